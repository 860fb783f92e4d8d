#include "simulation/Run.h"

#include <QElapsedTimer>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace backtest {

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
    std::atomic<quint64> shoesDone{0};
    std::mutex lock;
    std::condition_variable wake;
    std::map<quint64, std::unique_ptr<Tally>> finished;
    // The first block cut short by a stop: it is merged with the shoes it
    // played, and nothing after it, so the figures are those of the first
    // shoes in order. A recorded file is one block, and a stop must not
    // wait for its end.
    quint64 cutAt = std::numeric_limits<quint64>::max();
    const int workers = qMax(1, control.threads);
    int running = workers;
    const auto stopped = [&] { return control.stop && control.stop->load(std::memory_order_relaxed); };

    const auto work = [&] {
        const DealShoe deal = supply.makeDealer();
        Player player(rules, options);
        Shoe hands;
        hands.reserve(128);
        for (;;) {
            if (stopped())
                break;
            const quint64 block = nextBlock.fetch_add(1);
            if (block >= blocks)
                break;
            auto tally = std::make_unique<Tally>(rules.ruleCount());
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
                deal(shoe, hands);
                player.playShoe(hands);
                shoesDone.fetch_add(1, std::memory_order_relaxed);
            }
            player.endBlock();
            std::lock_guard<std::mutex> hold(lock);
            if (cut)
                cutAt = std::min(cutAt, block);
            finished.emplace(block, std::move(tally));
            wake.notify_one();
        }
        std::lock_guard<std::mutex> hold(lock);
        --running;
        wake.notify_one();
    };

    // The calling thread merges and reports; the workers play.
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back(work);

    quint64 merged = 0;
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        while (!finished.empty() && finished.begin()->first == merged && merged <= cutAt) {
            std::unique_ptr<Tally> block = std::move(finished.begin()->second);
            finished.erase(finished.begin());
            hold.unlock();
            result.tally->merge(*block);
            hold.lock();
            ++merged;
        }
        if (running == 0 && (finished.empty() || finished.begin()->first != merged || merged > cutAt))
            break;
        if (control.progress) {
            hold.unlock();
            control.progress(shoesDone.load(), supply.count);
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
