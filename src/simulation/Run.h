#pragma once

// Plays a rule set over many shoes on several threads. The shoes are cut
// into blocks of consecutive shoe numbers; each block is played by one
// thread from the state after "重来" and the blocks are merged in order, so
// the figures are the same for any number of threads.

#include "simulation/Player.h"

#include <atomic>
#include <functional>
#include <memory>

namespace backtest {

// Deals the shoe with this number into `hands`; one per thread.
using DealShoe = std::function<void(quint64 shoeNumber, Shoe &hands)>;
// Deals it into `hands` and plays it through `player`; one per thread.
using DealAndPlay = std::function<void(quint64 shoeNumber, Shoe &hands, Player &player)>;

struct ShoeSupply
{
    quint64 count = 0;
    std::function<DealShoe()> makeDealer;
    // Where the shoes can be played as they are dealt, what a run plays
    // them with in place of makeDealer's; null where there is no such way.
    std::function<DealAndPlay()> makePlayingDealer;
    // Shoes per block; 0 picks about 1000, a whole number of sessions.
    quint64 blockShoes = 0;
};

// Simulated shoes 0 to count - 1 of the run `seed`, played as they are dealt.
ShoeSupply simulatedShoes(const ShoeRules &rules, quint64 seed, quint64 count);
// What a run plays each thread's shoes with: the supply's playing dealer,
// or else the shoes of its dealer, played once they are dealt.
std::function<DealAndPlay()> playingDealer(const ShoeSupply &supply);

struct RunResult
{
    std::unique_ptr<Tally> tally;
    quint64 shoesPlanned = 0;
    bool interrupted = false; // stopped early: the tally holds the shoes played
    double seconds = 0;
};

struct RunControl
{
    int threads = 1;
    const std::atomic<bool> *stop = nullptr;
    // Called now and then from the calling thread with the shoes done.
    std::function<void(quint64 done, quint64 planned)> progress;
};

quint64 blockShoes(const ShoeSupply &supply, const PlayOptions &options);

RunResult runShoes(const RuleSet &rules, const PlayOptions &options, const ShoeSupply &supply,
                   const RunControl &control);

} // namespace backtest
