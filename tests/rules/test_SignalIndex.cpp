// The index of rule names against the plain scan over the same names: both
// must choose the same signal for every road.

#include "rules/PlayRules.h"
#include "rules/SignalIndex.h"

#include <QRandomGenerator>
#include <QtTest>

class TestSignalIndex : public QObject
{
    Q_OBJECT
private slots:
    void chooses_data();
    void chooses();
    void agreesWithThePlainScan_data();
    void agreesWithThePlainScan();
    void rebuildForgetsOldNames();
};

void TestSignalIndex::chooses_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("signal");

    const QStringList three{"B", "PB", "BPB"};
    QTest::newRow("longest of three") << three << 3 << "PPBPB" << "BPB";
    QTest::newRow("longest listed first") << QStringList{"BPB", "PB", "B"} << 3 << "PPBPB" << "BPB";
    QTest::newRow("name longer than road") << QStringList{"BPB", "B"} << 2 << "PB" << "B";
    QTest::newRow("road equal to name") << QStringList{"BPB"} << 1 << "BPB" << "BPB";
    QTest::newRow("only the end counts") << QStringList{"BP"} << 1 << "BPB" << "";
    QTest::newRow("case counts") << QStringList{"bpb", "Bpb"} << 2 << "BPB" << "";
    QTest::newRow("extension never matches") << QStringList{"BPB.txt"} << 1 << "BPBPB" << "";
    QTest::newRow("empty road") << three << 3 << "" << "";
    QTest::newRow("empty name never matches") << QStringList{"", "P"} << 2 << "B" << "";
    QTest::newRow("entries beyond the count ignored") << three << 1 << "PPBPB" << "B";
    QTest::newRow("longer name beyond the count") << QStringList{"B", "PPB"} << 1 << "PPB" << "B";
    QTest::newRow("no valid entries") << three << 0 << "PPBPB" << "";
    QTest::newRow("negative count") << three << -1 << "PPBPB" << "";
    QTest::newRow("count larger than list") << QStringList{"P"} << 5 << "BP" << "P";
    // A name listed twice: the plain scan keeps the first of the two, and
    // the rule shown is the same text either way; the index must not pick
    // an entry beyond the count.
    QTest::newRow("name listed twice") << QStringList{"PB", "B", "PB"} << 3 << "BPB" << "PB";
    QTest::newRow("twice, second beyond count") << QStringList{"B", "BB", "BB"} << 2 << "BBB" << "BB";
    QTest::newRow("long road, short names") << three << 3 << QString(5000, QLatin1Char('P')) + "PB" << "PB";
}

void TestSignalIndex::chooses()
{
    QFETCH(QStringList, names);
    QFETCH(int, count);
    QFETCH(QString, road);
    QFETCH(QString, signal);
    SignalIndex index;
    index.rebuild(names, count);
    QCOMPARE(index.longestSignal(road), signal);
    QCOMPARE(PlayRules::longestSignal(names, count, road), signal);
}

void TestSignalIndex::agreesWithThePlainScan_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("longest");
    QTest::addColumn<quint32>("seed");
    // Few long names leave most roads unmatched; many short ones make
    // repeats and ties common.
    QTest::newRow("few, long") << 20 << 15 << 1u;
    QTest::newRow("many, short, repeats") << 400 << 5 << 2u;
    QTest::newRow("a heavy folder") << 5000 << 15 << 3u;
}

void TestSignalIndex::agreesWithThePlainScan()
{
    QFETCH(int, names);
    QFETCH(int, longest);
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const auto signal = [&](int length) {
        QString s;
        for (int i = 0; i < length; ++i)
            s += random.bounded(2) ? QLatin1Char('B') : QLatin1Char('P');
        return s;
    };
    QStringList list;
    for (int i = 0; i < names; ++i)
        list << signal(1 + int(random.bounded(longest)));
    // Now and then a name that can never match, as the folder may hold.
    list << QStringLiteral("BPB.txt") << QStringLiteral("bp");
    for (int count : {names + 2, names / 2, 1}) {
        SignalIndex index;
        index.rebuild(list, count);
        for (int i = 0; i < 2000; ++i) {
            const QString road = signal(int(random.bounded(longest + 5)));
            QCOMPARE(index.longestSignal(road), PlayRules::longestSignal(list, count, road));
        }
    }
}

void TestSignalIndex::rebuildForgetsOldNames()
{
    SignalIndex index;
    index.rebuild({"BPB", "B"}, 2);
    QCOMPARE(index.longestSignal("PBPB"), QStringLiteral("BPB"));
    QStringList names{"P"};
    index.rebuild(names, 1);
    // The caller's list may change afterwards; the index keeps its own.
    names[0] = QStringLiteral("B");
    QCOMPARE(index.longestSignal("PBPB"), QString());
    QCOMPARE(index.longestSignal("BP"), QStringLiteral("P"));
}

QTEST_GUILESS_MAIN(TestSignalIndex)
#include "test_SignalIndex.moc"
