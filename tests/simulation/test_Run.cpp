// A run over threads against its definition: the blocks of shoes played one
// after the other by one player, each into a new tally, and merged in block
// order. Every figure must be the same to the bit, for any number of
// threads, a short last block, sessions, carry-over and a run of one block;
// and the progress it reports only grows, up to the shoes planned.

#include "shoes/Dealer.h"
#include "simulation/Run.h"
#include "fixtures/RuleFolder.h"
#include "support/TallyDifferences.h"

#include <QtTest>

#include <mutex>

using namespace backtest;

class TestRun : public QObject
{
    Q_OBJECT

private slots:
    void figuresOfTheBlocksMergedInOrder_data();
    void figuresOfTheBlocksMergedInOrder();
};

namespace {

DealShoe dealer()
{
    auto dealer = std::make_shared<Dealer>(ShoeRules());
    return [dealer](quint64 n, Shoe &hands) { dealer->deal(3, n, hands); };
}

} // namespace

void TestRun::figuresOfTheBlocksMergedInOrder_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<quint64>("shoes");
    QTest::addColumn<quint64>("blockShoes"); // 0: as the run picks
    QTest::addColumn<bool>("carryOver");
    QTest::addColumn<int>("sessions"); // shoes per session, 0 none
    QTest::addColumn<int>("names");    // more rules, of long names
    // The shoes played as they are dealt, as simulated shoes are; or dealt
    // first, as shoes read are.
    QTest::addColumn<bool>("asDealt");

    // One thread plays block after block into the tallies merged before.
    QTest::newRow("one thread, a short last block") << 1 << quint64(5300) << quint64(0) << false << 0 << 0 << true;
    QTest::newRow("eight threads, a short last block") << 8 << quint64(5300) << quint64(0) << false << 0 << 0 << true;
    QTest::newRow("more threads than blocks") << 8 << quint64(2500) << quint64(0) << false << 0 << 0 << true;
    QTest::newRow("three threads, sessions of 7 shoes") << 3 << quint64(6000) << quint64(0) << false << 7 << 0 << true;
    QTest::newRow("four threads, carried over in blocks of 300") << 4 << quint64(3000) << quint64(300) << true << 0 << 0 << true;
    // Blocks of a few shoes over thousands of rules: the merging, in block
    // order, lags behind the players, which then clear the merged tallies
    // they play into again.
    QTest::newRow("eight threads, blocks of 20 shoes, 3,000 rules") << 8 << quint64(4000) << quint64(20) << false << 0 << 3000 << true;
    // The whole run one block: its curve and histograms fill as shoes end.
    QTest::newRow("one block, four threads") << 4 << quint64(1500) << quint64(1500) << false << 0 << 0 << true;
    QTest::newRow("eight threads, dealt first") << 8 << quint64(5300) << quint64(0) << false << 0 << 0 << false;
}

void TestRun::figuresOfTheBlocksMergedInOrder()
{
    QFETCH(int, threads);
    QFETCH(quint64, shoes);
    QFETCH(quint64, blockShoes);
    QFETCH(bool, carryOver);
    QFETCH(int, sessions);
    QFETCH(int, names);
    QFETCH(bool, asDealt);
    // Short signals, so that most rules bet in most shoes.
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("BPB"), {"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20", "2.2 B,40"}));
    QVERIFY(dir.write(QStringLiteral("PP"), {"B,5", "2 B,10", "2.2 P,20"}));
    QVERIFY(dir.write(QStringLiteral("BBB"), {"P,1", "1 P,3", "2 B,2"}));
    QVERIFY(dir.write(QStringLiteral("PBPB"), {"B,7"}));
    const RuleSet read = RuleSet::load().value;
    QCOMPARE(read.ruleCount(), 4);
    std::vector<Rule> all = read.rules();
    for (int i = 0; i < names; ++i) {
        Rule rule = read.rules()[size_t(i % 4)];
        rule.name.clear();
        for (int bit = 0; bit < 14; ++bit)
            rule.name += ((i * 7919) >> bit) & 1 ? QLatin1Char('B') : QLatin1Char('P');
        all.push_back(rule);
    }
    const RuleSet rules = RuleSet::fromRules(all);
    PlayOptions options;
    options.carryOver = carryOver;
    if (sessions) {
        options.shoesPerSession = quint64(sessions);
        options.bankroll = 100;
        options.stopLoss = 60;
        options.goal = 40;
    }
    ShoeSupply supply;
    if (asDealt) {
        supply = simulatedShoes(ShoeRules(), 3, shoes);
        QVERIFY(supply.makePlayingDealer);
    } else {
        supply.count = shoes;
        supply.makeDealer = dealer;
    }
    supply.blockShoes = blockShoes;

    std::mutex reports;
    QList<quint64> reported;
    RunControl control;
    control.threads = threads;
    control.progress = [&](quint64 done, quint64 planned) {
        std::lock_guard<std::mutex> hold(reports);
        reported.append(planned == shoes ? done : ~quint64(0));
    };
    const RunResult run = runShoes(rules, options, supply, control);
    QVERIFY(!run.interrupted);

    const quint64 perBlock = backtest::blockShoes(supply, options);
    const quint64 blocks = (shoes + perBlock - 1) / perBlock;
    Tally merged(rules.ruleCount());
    Player player(rules, options);
    const DealShoe deal = dealer();
    Shoe hands;
    for (quint64 block = 0; block < blocks; ++block) {
        Tally tally(rules.ruleCount());
        tally.whole = blocks == 1;
        player.startBlock(tally);
        for (quint64 shoe = block * perBlock; shoe < qMin(shoes, (block + 1) * perBlock); ++shoe) {
            deal(shoe, hands);
            player.playShoe(hands);
        }
        player.endBlock();
        merged.merge(tally);
    }
    QCOMPARE(merged.shoes, shoes);
    QVERIFY(merged.rules[0].bets > 0 && merged.rules[3].bets > 0);
    Differences differences;
    differences.tally(*run.tally, merged);
    QVERIFY2(differences.list().isEmpty(), qPrintable(differences.list().mid(0, 10).join(QLatin1Char('\n'))));

    for (qsizetype i = 0; i < reported.size(); ++i) {
        QVERIFY2(reported[i] <= shoes, qPrintable(QString::number(reported[i])));
        QVERIFY(i == 0 || reported[i - 1] <= reported[i]);
    }
}

QTEST_GUILESS_MAIN(TestRun)
#include "test_Run.moc"
