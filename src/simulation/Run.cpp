#include "simulation/Run.h"

#include <QElapsedTimer>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace backtest {

namespace {

// Each player's count of shoes played, on a cache line of its own: it
// changes with every shoe, and one count shared by all the players would
// move its line from core to core as often. The merging thread reads them
// only when it reports progress.
struct alignas(64) ShoeCount
{
    std::atomic<quint64> shoes{0};
};

} // namespace

ShoeSupply simulatedShoes(const ShoeRules &rules, quint64 seed, quint64 count)
{
    ShoeSupply supply;
    supply.count = count;
    supply.makeDealer = [rules, seed] {
        auto dealer = std::make_shared<Dealer>(rules);
        return DealShoe([dealer, seed](quint64 n, Shoe &hands) { dealer->deal(seed, n, hands); });
    };
    supply.makePlayingDealer = [rules, seed] {
        auto dealer = std::make_shared<Dealer>(rules);
        return DealAndPlay(
            [dealer, seed](quint64 n, Shoe &hands, Player &player) { player.dealAndPlay(*dealer, seed, n, hands); });
    };
    return supply;
}

std::function<DealAndPlay()> playingDealer(const ShoeSupply &supply)
{
    if (supply.makePlayingDealer)
        return supply.makePlayingDealer;
    return [makeDealer = supply.makeDealer] {
        return DealAndPlay([deal = makeDealer()](quint64 n, Shoe &hands, Player &player) {
            deal(n, hands);
            player.playShoe(hands);
        });
    };
}

quint64 blockShoes(const ShoeSupply &supply, const PlayOptions &options)
{
    if (supply.blockShoes)
        return supply.blockShoes;
    const quint64 k = options.shoesPerSession;
    if (k == 0)
        return 1000;
    return k * qMax<quint64>(1, 1000 / k);
}

RunResult runShoes(const RuleSet &rules, const PlayOptions &options, const ShoeSupply &supply,
                   const RunControl &control)
{
    QElapsedTimer clock;
    clock.start();
    RunResult result;
    result.shoesPlanned = supply.count;
    result.tally = std::make_unique<Tally>(rules.ruleCount());

    const quint64 perBlock = blockShoes(supply, options);
    const quint64 blocks = (supply.count + perBlock - 1) / perBlock;
    std::atomic<quint64> nextBlock{0};
    std::mutex lock;
    std::condition_variable wake;
    std::map<quint64, std::unique_ptr<Tally>> finished;
    // Tallies merged, for the blocks still to play: a block's tally is made
    // once, then cleared and played into again, rather than allocated and
    // filled page by page on a player's thread and freed on this one. This
    // thread clears them while it has nothing to merge; the merging, in
    // block order, is the one part of a run that no other thread can share,
    // so when blocks wait to be merged the players clear their own.
    std::vector<std::unique_ptr<Tally>> toClear;
    std::vector<std::unique_ptr<Tally>> cleared;
    // The first block cut short by a stop: it is merged with the shoes it
    // played, and nothing after it, so the figures are those of the first
    // shoes in order. A recorded file is one block, and a stop must not
    // wait for its end.
    quint64 cutAt = std::numeric_limits<quint64>::max();
    const int workers = qMax(1, control.threads);
    int running = workers;
    std::vector<ShoeCount> played(static_cast<size_t>(workers));
    const auto stopped = [&] { return control.stop && control.stop->load(std::memory_order_relaxed); };
    const std::function<DealAndPlay()> makePlayingDealer = playingDealer(supply);

    const auto work = [&](ShoeCount &count) {
        quint64 shoesPlayed = 0;
        const DealAndPlay play = makePlayingDealer();
        Player player(rules, options);
        Shoe hands;
        hands.reserve(128);
        std::unique_ptr<Tally> tally;
        bool dirty = false; // the tally holds a block merged already
        for (;;) {
            if (stopped())
                break;
            const quint64 block = nextBlock.fetch_add(1);
            if (block >= blocks)
                break;
            if (!tally)
                tally = std::make_unique<Tally>(rules.ruleCount());
            else if (dirty)
                tally->clear();
            tally->whole = blocks == 1;
            player.startBlock(*tally);
            const quint64 first = block * perBlock;
            const quint64 last = qMin(supply.count, first + perBlock);
            bool cut = false;
            for (quint64 shoe = first; shoe < last; ++shoe) {
                if (stopped()) {
                    cut = true;
                    break;
                }
                play(shoe, hands, player);
                count.shoes.store(++shoesPlayed, std::memory_order_relaxed);
            }
            player.endBlock();
            {
                std::lock_guard<std::mutex> hold(lock);
                if (cut)
                    cutAt = std::min(cutAt, block);
                finished.emplace(block, std::move(tally));
                std::vector<std::unique_ptr<Tally>> &from = cleared.empty() ? toClear : cleared;
                dirty = &from == &toClear;
                if (!from.empty()) {
                    tally = std::move(from.back());
                    from.pop_back();
                }
            }
            wake.notify_one();
        }
        std::lock_guard<std::mutex> hold(lock);
        --running;
        wake.notify_one();
    };

    // The calling thread merges and reports; the workers play.
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back(work, std::ref(played[size_t(i)]));

    quint64 merged = 0;
    const auto mergeable = [&] { return !finished.empty() && finished.begin()->first == merged && merged <= cutAt; };
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        if (mergeable()) {
            std::unique_ptr<Tally> block = std::move(finished.begin()->second);
            finished.erase(finished.begin());
            hold.unlock();
            result.tally->merge(*block);
            hold.lock();
            toClear.push_back(std::move(block));
            ++merged;
            continue;
        }
        if (running == 0)
            break;
        if (!toClear.empty() && nextBlock.load(std::memory_order_relaxed) < blocks) {
            std::unique_ptr<Tally> tally = std::move(toClear.back());
            toClear.pop_back();
            hold.unlock();
            tally->clear();
            hold.lock();
            cleared.push_back(std::move(tally));
            continue;
        }
        if (control.progress) {
            hold.unlock();
            quint64 done = 0;
            for (const ShoeCount &count : played)
                done += count.shoes.load(std::memory_order_relaxed);
            control.progress(done, supply.count);
            hold.lock();
        }
        wake.wait_for(hold, std::chrono::milliseconds(100));
    }
    hold.unlock();
    for (std::thread &t : threads)
        t.join();
    result.interrupted = result.tally->shoes < supply.count;
    result.seconds = double(clock.nsecsElapsed()) / 1e9;
    return result;
}

} // namespace backtest
