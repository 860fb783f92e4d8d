// The rule list's summaries made ahead on worker threads: every text is the
// maker's, made exactly once, whichever order the list asks in and however
// the workers race it; a table dropped while its workers read stops them.

#include "manage/ReadAheadTexts.h"

#include <QRandomGenerator>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

class TestReadAheadTexts : public QObject
{
    Q_OBJECT

private slots:
    void eachTextOnceInAnyOrder_data();
    void eachTextOnceInAnyOrder();
    void droppedTableStopsItsWorkers();
    void stopWaitsForTheFilesBeingRead();
    void cleanup() { QThreadPool::globalInstance()->waitForDone(); }
};

namespace {

// How often the maker was called for each key ("0", "1", ...).
struct Calls
{
    explicit Calls(int keys)
        : counts(std::size_t(keys))
    {
    }
    std::vector<std::atomic<int>> counts;
    int total() const
    {
        int sum = 0;
        for (const std::atomic<int> &c : counts)
            sum += c.load();
        return sum;
    }
};

QStringList keysUpTo(int count)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys << QString::number(i);
    return keys;
}

// Returns the key's text, now and then after a pause, so that the workers
// and the asking thread come to the same keys at the same time.
ReadAheadTexts::Maker countingMaker(const std::shared_ptr<Calls> &calls, std::chrono::microseconds pause)
{
    return [calls, pause](const QString &key) {
        const int i = key.toInt();
        calls->counts[std::size_t(i)].fetch_add(1);
        if (i % 5 == 0)
            std::this_thread::sleep_for(pause);
        return QStringLiteral("text of ") + key;
    };
}

} // namespace

void TestReadAheadTexts::eachTextOnceInAnyOrder_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("workers");
    for (const int workers : {0, 1, ReadAheadTexts::MaxWorkers}) {
        for (const char *order : {"first to last", "last to first", "shuffled"})
            QTest::addRow("%s, %d workers", order, workers) << QString::fromLatin1(order) << workers;
    }
}

void TestReadAheadTexts::eachTextOnceInAnyOrder()
{
    QFETCH(QString, order);
    QFETCH(int, workers);
    const int count = 1000;
    auto calls = std::make_shared<Calls>(count);
    ReadAheadTexts texts(keysUpTo(count), countingMaker(calls, std::chrono::microseconds(50)), workers);
    QCOMPARE(texts.size(), count);

    std::vector<int> asked(static_cast<std::size_t>(count));
    std::iota(asked.begin(), asked.end(), 0);
    if (order == QLatin1String("last to first"))
        std::reverse(asked.begin(), asked.end());
    else if (order == QLatin1String("shuffled"))
        std::shuffle(asked.begin(), asked.end(), *QRandomGenerator::global());

    for (const int i : asked) {
        QCOMPARE(texts.at(i), QStringLiteral("text of %1").arg(i));
        // Asked again, the same text, not made again.
        QCOMPARE(texts.at(i), QStringLiteral("text of %1").arg(i));
    }
    for (int i = 0; i < count; ++i)
        QVERIFY2(calls->counts[std::size_t(i)].load() == 1, qPrintable(QStringLiteral("key %1").arg(i)));
}

void TestReadAheadTexts::droppedTableStopsItsWorkers()
{
    const int count = 4000;
    auto calls = std::make_shared<Calls>(count);
    {
        ReadAheadTexts texts(keysUpTo(count), countingMaker(calls, std::chrono::milliseconds(2)),
                             ReadAheadTexts::MaxWorkers);
        QCOMPARE(texts.at(count - 1), QStringLiteral("text of %1").arg(count - 1));
    }
    // Reading everything would take the workers well over a second; they
    // stop after the text each was making when the table went.
    QThreadPool::globalInstance()->waitForDone();
    const int made = calls->total();
    QVERIFY2(made < count / 2, qPrintable(QString::number(made)));
}

// Before the rule list changes a rule file, no worker may have one open.
void TestReadAheadTexts::stopWaitsForTheFilesBeingRead()
{
    const int count = 2000;
    std::atomic<int> inside{0}, made{0};
    ReadAheadTexts texts(
        keysUpTo(count),
        [&](const QString &key) {
            inside.fetch_add(1);
            made.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            inside.fetch_sub(1);
            return key;
        },
        ReadAheadTexts::MaxWorkers);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    texts.stop();
    QCOMPARE(inside.load(), 0);
    const int madeByWorkers = made.load();
    QVERIFY(madeByWorkers < count);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    QCOMPARE(made.load(), madeByWorkers);
    // What is left is made when asked for.
    QCOMPARE(texts.at(count - 1), QString::number(count - 1));
    QCOMPARE(made.load(), madeByWorkers + 1);
}

QTEST_GUILESS_MAIN(TestReadAheadTexts)
#include "test_ReadAheadTexts.moc"
