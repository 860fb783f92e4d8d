// Play over many shoes: the simulated game of each rule agrees with its
// exact distribution within sampling error, the payouts, the plain
// statement and the sessions.

#include "shoes/Dealer.h"
#include "simulation/ExactGame.h"
#include "simulation/Run.h"
#include "simulation/Summary.h"
#include "fixtures/RuleFolder.h"
#include "support/IndependentHands.h"
#include "support/SummaryOfDraws.h"

#include <QtTest>

#include <atomic>
#include <cmath>

using namespace backtest;

class TestBacktest : public QObject
{
    Q_OBJECT

private slots:
    void exactAgreesWithSimulated_data();
    void exactAgreesWithSimulated();
    void exactOfTheReadmePlan();
    void payouts_data();
    void payouts();
    void flatBankerSpreadsTheStakeOverDecidedHands();
    void betsNoTableTakes_data();
    void betsNoTableTakes();
    void significance_data();
    void significance();
    void wilsonIntervalEnds_data();
    void wilsonIntervalEnds();
    void sessionsCountWhenComplete_data();
    void sessionsCountWhenComplete();
    void stopCutsALongBlockShort_data();
    void stopCutsALongBlockShort();
};

namespace {

const QStringList readmePlan{"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20", "2.2 B,40"};

} // namespace

void TestBacktest::exactAgreesWithSimulated_data()
{
    QTest::addColumn<QStringList>("plan");
    QTest::addColumn<bool>("carryOver");
    QList<QPair<const char *, QStringList>> plans{
        {"the README's plan", readmePlan},
        {"halves, rounded to even", {"P,5.5", "1 P,2.5", "2 B,7.5", "2.1 P,1.5", "2.2 P,0.5"}},
        {"doubling up to six losses", {"B,1", "2 B,2", "2.2 B,4", "2.2.2 B,8", "2.2.2.2 B,16", "2.2.2.2.2 B,32"}},
        {"a score leaving 16 bits", {"B,20000", "1 B,20000", "2 P,20000", "2.2 P,20000"}},
    };
    // Long games lose: the ones a shoe's end cuts off are the worst.
    QStringList untilWon{"B,1"};
    for (int depth = 1; depth < 12; ++depth)
        untilWon << QStringLiteral("%1 B,1").arg(QStringList(depth, "2").join('.'));
    plans.append({"flat until won, up to twelve bets", untilWon});
    // Each shoe from an empty road, as users run it, cuts the long games
    // off most often; carried over, only the very last game is cut off.
    for (const auto &[name, plan] : plans) {
        QTest::addRow("%s, each shoe alone", name) << plan << false;
        QTest::addRow("%s, carried over", name) << plan << true;
    }
}

void TestBacktest::exactAgreesWithSimulated()
{
    QFETCH(QStringList, plan);
    QFETCH(bool, carryOver);
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("BP"), plan));
    const RuleSet rules = RuleSet::load().value;
    PlayOptions options;
    options.carryOver = carryOver;
    // Dealt 8-deck shoes, in blocks as a run plays them.
    ShoeSupply supply;
    // Enough games that cutting off the games open at a shoe's end would
    // show by 6 standard errors and more; the sanitizer build plays fewer.
#ifdef DQ_FEWER_HANDS
    supply.count = 2500;
#else
    supply.count = 20000;
#endif
    supply.blockShoes = carryOver ? supply.count : 0;
    supply.makeDealer = [] {
        auto dealer = std::make_shared<Dealer>(ShoeRules());
        return DealShoe([dealer](quint64 n, Shoe &hands) { dealer->deal(11, n, hands); });
    };
    const RunResult run = runShoes(rules, options, supply, RunControl());

    const RuleTally::GameFigures &g = run.tally->rules[0].game;
    QVERIFY2(g.ended > 20000, qPrintable(QString::number(g.ended)));
    // Left out: only a game open at the end of a block of shoes.
    QVERIFY(g.leftOpen * 1000 <= g.ended);
    const ExactGame exact = exactGame(rules.rules()[0].plan, options);
    const double n = double(g.ended);
    // Within 4.5 standard errors of one game, its deviation `sd`.
    const auto check = [n](const char *what, double simulated, double expected, double sd) {
        QVERIFY2(std::fabs(simulated - expected) <= 4.5 * sd / std::sqrt(n) + 1e-12,
                 qPrintable(QStringLiteral("%1: simulated %2, exact %3, sd %4").arg(what).arg(simulated).arg(expected).arg(sd)));
    };
    const auto share = [n](quint64 k) { return double(k) / n; };
    const auto binomial = [](double p) { return std::sqrt(p * (1 - p)); };
    check("mean score", g.score.mean(g.ended), exact.meanScore, exact.deviation);
    check("ahead", share(g.ahead), exact.ahead, binomial(exact.ahead));
    check("with result", share(g.withResult), exact.withResult, binomial(exact.withResult));
    check("out of range", share(g.scoreOutOfRange), exact.scoreOutOfRange, binomial(exact.scoreOutOfRange));
    check("money", g.money.mean(g.ended), exact.meanMoney, g.money.deviation(g.ended));
    double total = exact.withResult + exact.withoutResult + exact.stakeNoNumber + exact.scoreOutOfRange;
    QCOMPARE(total, 1.0);
}

void TestBacktest::exactOfTheReadmePlan()
{
    // With b the banker's chance over banker plus player and p = 1 - b:
    // B won, P won (30), then B,40: 70 or -10; B won, P lost, P,20: 10 or
    // -30; B lost, B won: 10 (no branch for it); B lost twice, B,40: 10 or -70.
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("BPB"), readmePlan));
    const RuleSet rules = RuleSet::load().value;
    const PlayOptions options;
    const ExactGame exact = exactGame(rules.rules()[0].plan, options);
    const double b = options.odds.banker / (options.odds.banker + options.odds.player);
    const double p = 1 - b;
    QCOMPARE(exact.scores.size(), size_t(5));
    QCOMPARE(exact.scores.at(70), b * p * b);
    QCOMPARE(exact.scores.at(-10), b * p * p);
    QCOMPARE(exact.scores.at(-30), b * b * b);
    QCOMPARE(exact.scores.at(10), b * b * p + p * b + p * p * b);
    QCOMPARE(exact.scores.at(-70), p * p * p);
    QCOMPARE(exact.withoutResult, p * b);
    QCOMPARE(exact.ahead, b * p * b + b * b * p + p * b + p * p * b);
}

void TestBacktest::payouts_data()
{
    QTest::addColumn<bool>("noCommission6");
    QTest::addColumn<double>("money");        // the rule's
    QTest::addColumn<double>("bankerUnits");  // flat banker on every hand, stake 1
    // The rule P bets B,10 after every player hand. The shoe: P, then a
    // banker win with 6, P, a banker win with 7, P, a player win.
    QTest::newRow("5% commission") << false << 9.5 + 9.5 - 10 << 0.95 * 2 - 4;
    QTest::newRow("no commission, 1:2 on 6") << true << 5.0 + 10 - 10 << 0.5 + 1 - 4;
}

void TestBacktest::payouts()
{
    QFETCH(bool, noCommission6);
    QFETCH(double, money);
    QFETCH(double, bankerUnits);
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("P"), {"B,10"}));
    const RuleSet rules = RuleSet::load().value;
    const auto hand = [](Result result, int banker, int player) {
        Hand h;
        h.result = result;
        h.totalsKnown = true;
        h.bankerTotal = quint8(banker);
        h.playerTotal = quint8(player);
        return h;
    };
    const Shoe shoe{hand(Result::Player, 2, 7), hand(Result::Banker, 6, 5), hand(Result::Player, 0, 9),
                    hand(Result::Banker, 7, 1), hand(Result::Player, 3, 8), hand(Result::Player, 4, 6)};
    PlayOptions options;
    options.noCommission6 = noCommission6;
    Player player(rules, options);
    Tally tally(rules.ruleCount());
    player.startBlock(tally);
    player.playShoe(shoe);
    player.endBlock();
    QCOMPARE(tally.rules[0].bets, quint64(3));
    QCOMPARE(tally.rules[0].money, money);
    QCOMPARE(tally.shoeBankerUnits.sum, bankerUnits);
}

void TestBacktest::flatBankerSpreadsTheStakeOverDecidedHands()
{
    // The rule B bets B,10 on the hand after a banker win. In a shoe of
    // banker wins and ties every decided hand pays 0.95 a unit, so the rule
    // and flat banker with the same total stake must end level: the same
    // expectation, whatever the ties.
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("B"), {"B,10"}));
    const RuleSet rules = RuleSet::load().value;
    Shoe shoe;
    for (const Result r : {Result::Banker, Result::Tie, Result::Banker, Result::Tie, Result::Tie, Result::Banker,
                           Result::Banker, Result::Tie, Result::Banker})
        shoe.push_back(Hand{r});
    const PlayOptions options;
    Player player(rules, options);
    RunResult run;
    run.tally = std::make_unique<Tally>(rules.ruleCount());
    player.startBlock(*run.tally);
    player.playShoe(shoe);
    player.endBlock();
    const Summary summary = summarize(rules, options, run, true);
    QCOMPARE(summary.total.bets, quint64(2));
    QCOMPARE(summary.total.money, 19.0);
    QCOMPARE(summary.total.bankerMoney, summary.total.money);
}

void TestBacktest::betsNoTableTakes_data()
{
    QTest::addColumn<QStringList>("plan");
    QTest::addColumn<QString>("warned"); // the bet the rule is warned about
    QTest::addColumn<int>("score");      // the window's, at the game's end
    // The shoe: B (the signal), T, P settles the first bet, lost; then
    // B,10 wins on B and the game is over with its result.
    QTest::newRow("a side neither B nor P") << QStringList{"X,10", "2 B,10"} << "X,10" << 0;
    QTest::newRow("a stake below 0") << QStringList{"B,-10", "2 B,10"} << "B,-10" << 20;
}

void TestBacktest::betsNoTableTakes()
{
    QFETCH(QStringList, plan);
    QFETCH(QString, warned);
    QFETCH(int, score);
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("B"), plan));
    const RuleSet rules = RuleSet::load().value;
    const Rule &rule = rules.rules()[0];
    QCOMPARE(rule.notAtTable.size(), 1);
    QVERIFY2(rule.notAtTable.first().contains(warned), qPrintable(rule.notAtTable.first()));
    const Shoe shoe{Hand{Result::Banker}, Hand{Result::Tie}, Hand{Result::Player}, Hand{Result::Banker}};
    Player player(rules, PlayOptions());
    Tally tally(rules.ruleCount());
    player.startBlock(tally);
    player.playShoe(shoe);
    player.endBlock();
    // Only the banker bet was made at the table.
    const RuleTally &t = tally.rules[0];
    QCOMPARE(t.bets, quint64(1));
    QCOMPARE(t.wins, quint64(1));
    QCOMPARE(t.losses, quint64(0));
    QCOMPARE(t.pushes, quint64(0));
    QCOMPARE(t.losingRun.longest, quint64(0));
    QCOMPARE(t.staked, 10.0);
    QCOMPARE(t.money, 9.5);
    QCOMPARE(t.overWithResult, quint64(1));
    QCOMPARE(t.game.score.sum, double(score));
    QCOMPARE(t.game.money.sum, 9.5);
}

void TestBacktest::significance_data()
{
    QTest::addColumn<int>("shoes");
    QTest::addColumn<double>("mean"); // observed minus expected per shoe; its deviation is 10
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("never");
    // 100 shoes: a standard error of 1.
    QTest::newRow("within chance") << 100 << -1.0 << false << "within what luck gives (z = -1.00, p = 0.32)" << "outside";
    QTest::newRow("outside, simulated") << 100 << -3.0 << false << "(z = -3.00): chance alone gives one as large with probability 0.0027. Run again with another seed" << "within";
    QTest::newRow("outside, recorded") << 100 << 3.0 << true << "(z = 3.00): chance alone gives one as large with probability 0.0027. Play more recorded shoes" << "seed";
    // One shoe: no interval from the shoe's own spread, but the bets' own
    // variance still gives one.
    QTest::newRow("one shoe") << 1 << -3.0 << true << "(per shoe -3.00, no interval from one shoe). The house edge alone expects 0.00 from these bets. Observed minus expected is -3.00 per shoe (95% interval -22.60 to 16.60" << "outside";
}

void TestBacktest::significance()
{
    QFETCH(int, shoes);
    QFETCH(double, mean);
    QFETCH(bool, recorded);
    QFETCH(QString, says);
    QFETCH(QString, never);
    const Summary summary = summaryOfDraws(shoes, mean, recorded);
    const QString statement = summary.statementEnglish.join(QLatin1Char(' '));
    QVERIFY2(statement.contains(says), qPrintable(statement));
    QVERIFY2(!statement.contains(never), qPrintable(statement));
    // From one draw an interval has no width to give.
    QCOMPARE(std::isnan(summary.total.perShoe.low), shoes == 1);
    QCOMPARE(std::isnan(summary.total.perShoe.high), shoes == 1);
}

void TestBacktest::wilsonIntervalEnds_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // The ends by the Wilson score formula at z = 1.96.
    QTest::newRow("none of 100") << 0 << 100 << 0.0 << 0.036994;
    QTest::newRow("all of 100") << 100 << 100 << 0.963006 << 1.0;
    QTest::newRow("half of 100") << 50 << 100 << 0.403832 << 0.596168;
}

void TestBacktest::wilsonIntervalEnds()
{
    QFETCH(int, k);
    QFETCH(int, n);
    QFETCH(double, low);
    QFETCH(double, high);
    const Interval i = wilsonInterval(quint64(k), quint64(n));
    // The ends at 0 and 1 are exact: a table prints them as they are.
    if (low == 0.0)
        QVERIFY2(i.low == 0.0, qPrintable(QString::number(i.low)));
    if (high == 1.0)
        QVERIFY2(i.high == 1.0, qPrintable(QString::number(i.high)));
    QVERIFY2(std::fabs(i.low - low) < 1e-6 && std::fabs(i.high - high) < 1e-6,
             qPrintable(QStringLiteral("%1 to %2").arg(i.low).arg(i.high)));
}

void TestBacktest::sessionsCountWhenComplete_data()
{
    QTest::addColumn<bool>("lastWins");
    // Sessions of two shoes with a goal of 9: the first reaches it on its
    // first shoe and is counted with its second; the second loses 20; the
    // third is cut short after one shoe, however it went.
    QTest::newRow("the last one reaches the goal") << true;
    QTest::newRow("the last one plays on") << false;
}

void TestBacktest::sessionsCountWhenComplete()
{
    QFETCH(bool, lastWins);
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("B"), {"B,10"}));
    const RuleSet rules = RuleSet::load().value;
    PlayOptions options;
    options.shoesPerSession = 2;
    options.bankroll = 100;
    options.goal = 9;
    // B B: the bet wins 9.5; B P: it loses 10.
    const Shoe won{Hand{Result::Banker}, Hand{Result::Banker}};
    const Shoe lost{Hand{Result::Banker}, Hand{Result::Player}};
    Player player(rules, options);
    Tally tally(rules.ruleCount());
    player.startBlock(tally);
    for (const Shoe *shoe : {&won, &lost, &lost, &lost, lastWins ? &won : &lost})
        player.playShoe(*shoe);
    player.endBlock();
    const SessionTally &s = tally.sessions;
    QCOMPARE(s.sessions, quint64(2));
    QCOMPARE(s.incomplete, quint64(1));
    QCOMPARE(s.reachedGoal, quint64(1));
    QCOMPARE(s.result.sum, 9.5 - 20);
}

QTEST_GUILESS_MAIN(TestBacktest)
#include "test_Backtest.moc"

void TestBacktest::stopCutsALongBlockShort_data()
{
    QTest::addColumn<quint64>("blockShoes"); // 0: blocks of about 1000
    QTest::addColumn<int>("threads");
    // A recorded file is played as one block, from its first shoe.
    QTest::newRow("one block, as a recorded file") << quint64(2000000) << 1;
    QTest::newRow("blocks of 1000, four threads") << quint64(0) << 4;
}

// A stop does not wait for the end of a block, however long: the run ends
// at once with the first shoes in order, and their figures are those of a
// run over just those shoes.
void TestBacktest::stopCutsALongBlockShort()
{
    QFETCH(quint64, blockShoes);
    QFETCH(int, threads);
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("BPB"), readmePlan));
    const RuleSet rules = RuleSet::load().value;
    const PlayOptions options;
    ShoeSupply supply;
    supply.count = 2000000;
    supply.blockShoes = blockShoes;
    supply.makeDealer = [] {
        auto dealer = std::make_shared<Dealer>(ShoeRules());
        return DealShoe([dealer](quint64 n, Shoe &hands) { dealer->deal(5, n, hands); });
    };
    std::atomic<bool> stop{false};
    RunControl control;
    control.threads = threads;
    control.stop = &stop;
    // Stopped once some shoes are played, long before the end.
    control.progress = [&stop](quint64 done, quint64) {
        if (done >= 3000)
            stop.store(true);
    };
    const RunResult stopped = runShoes(rules, options, supply, control);
    QVERIFY(stopped.interrupted);
    const quint64 played = stopped.tally->shoes;
    QVERIFY2(played > 0 && played < supply.count / 2, qPrintable(QString::number(played)));

    ShoeSupply same = supply;
    same.count = played;
    same.blockShoes = blockShoes ? played : 0;
    const RunResult whole = runShoes(rules, options, same, RunControl());
    QVERIFY(!whole.interrupted);
    const Tally &a = *stopped.tally;
    const Tally &b = *whole.tally;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(a.hands[i], b.hands[i]);
    QCOMPARE(a.rules[0].bets, b.rules[0].bets);
    QCOMPARE(a.rules[0].money, b.rules[0].money);
    QCOMPARE(a.rules[0].game.ended, b.rules[0].game.ended);
    QCOMPARE(a.curve.points.size(), b.curve.points.size());
}
