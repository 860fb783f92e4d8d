#include "manage/ReadAheadTexts.h"

#include <QThreadPool>

#include <atomic>
#include <thread>
#include <vector>

namespace {

enum State : unsigned char { Waiting, Making, Made };

} // namespace

// What the owner and the workers share; the workers keep it alive after the
// table is gone.
struct ReadAheadTexts::Shared
{
    Shared(const QStringList &k, Maker m)
        : keys(k)
        , make(std::move(m))
        , texts(std::size_t(k.size()))
        , states(std::size_t(k.size()))
    {
    }

    // Makes the text at `index` unless another thread has started it; true
    // when this thread made it.
    bool claim(int index)
    {
        unsigned char expected = Waiting;
        if (!states[std::size_t(index)].compare_exchange_strong(expected, Making, std::memory_order_acquire))
            return false;
        // Only the thread that moved the state to Making writes the text;
        // others read it only once they see Made.
        texts[std::size_t(index)] = make(keys.at(index));
        states[std::size_t(index)].store(Made, std::memory_order_release);
        return true;
    }

    void work()
    {
        for (;;) {
            // Counted busy before looking at the flag: stop() either sees
            // this worker busy and waits, or this worker sees the flag.
            busy.fetch_add(1);
            const int index = stopped.load() ? int(keys.size()) : next.fetch_add(1, std::memory_order_relaxed);
            if (index >= keys.size()) {
                busy.fetch_sub(1);
                return;
            }
            claim(index);
            busy.fetch_sub(1);
        }
    }

    const QStringList keys;
    const Maker make;
    std::vector<QString> texts;
    std::vector<std::atomic<unsigned char>> states;
    std::atomic<int> next{0};
    std::atomic<bool> stopped{false};
    std::atomic<int> busy{0};
};

ReadAheadTexts::ReadAheadTexts(const QStringList &keys, Maker make, int workers)
    : m_shared(std::make_shared<Shared>(keys, std::move(make)))
{
    // A short list is read sooner than threads are started for it.
    const int wanted = qMin(workers, int(keys.size() / 64));
    for (int i = 0; i < wanted; ++i)
        QThreadPool::globalInstance()->start([shared = m_shared] { shared->work(); });
}

ReadAheadTexts::~ReadAheadTexts()
{
    m_shared->stopped.store(true);
}

void ReadAheadTexts::stop()
{
    m_shared->stopped.store(true);
    // Each is making one file's summary at most.
    while (m_shared->busy.load() != 0)
        std::this_thread::yield();
}

int ReadAheadTexts::size() const
{
    return int(m_shared->keys.size());
}

QString ReadAheadTexts::at(int index)
{
    Shared &shared = *m_shared;
    if (!shared.claim(index)) {
        // A worker is making it: one file's summary, not long.
        while (shared.states[std::size_t(index)].load(std::memory_order_acquire) != Made)
            std::this_thread::yield();
    }
    return shared.texts[std::size_t(index)];
}
