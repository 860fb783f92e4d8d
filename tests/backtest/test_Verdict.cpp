// The verdict on worked cases, every figure found by hand or by a formula of
// the test's own: recorded shoes played by the README's plan, with observed
// minus expected against each bet's own variance and the means over shoes
// with Student's t; a doubling plan whose large losses a short run cannot
// show; a run whose simulated games lie far from the exact game; and the
// best chance of a goal beside the rules' own.

#include "backtest/Output.h"
#include "backtest/ReportPictures.h"
#include "shoes/Dealer.h"
#include "simulation/Run.h"
#include "simulation/Summary.h"
#include "fixtures/RuleFolder.h"
#include "support/ShoeLetters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <cmath>

using namespace backtest;

class TestVerdict : public QObject
{
    Q_OBJECT

private slots:
    void recordedShoes_data();
    void recordedShoes();
    void rareLargeLossesAreTold_data();
    void rareLargeLossesAreTold();
    void simulatedFarFromExactIsAFault_data();
    void simulatedFarFromExactIsAFault();
    void bestPossibleGoal_data();
    void bestPossibleGoal();
};

namespace {

const QStringList readmePlan{"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20", "2.2 B,40"};

// The 8-deck chances of a decided bet, from the exact counts of the coups;
// the program plays with the odds of the same counts.
const double bankerWins = 2292252566437888.0 / (2292252566437888.0 + 2230518282592256.0);
const double playerWins = 1 - bankerWins;
// A banker bet wins 0.95 or loses 1; a player bet wins or loses 1.
const double bankerMean = 0.95 * bankerWins - playerWins;
const double bankerVariance = bankerWins * playerWins * 1.95 * 1.95;
const double playerMean = playerWins - bankerWins;
const double playerVariance = 1 - playerMean * playerMean;

PlayOptions eightDecks()
{
    PlayOptions options;
    options.odds = exactOdds(8);
    return options;
}

// The shoes played as the program plays a recorded file: one block, each
// shoe from an empty road.
RunResult play(const RuleSet &rules, const PlayOptions &options, const std::vector<Shoe> &shoes)
{
    RunResult run;
    run.tally = std::make_unique<Tally>(rules.ruleCount());
    run.shoesPlanned = shoes.size();
    Player player(rules, options);
    player.startBlock(*run.tally);
    for (const Shoe &shoe : shoes)
        player.playShoe(shoe);
    player.endBlock();
    // A block's drawdowns reach their histogram when it is merged.
    auto merged = std::make_unique<Tally>(rules.ruleCount());
    merged->merge(*run.tally);
    run.tally = std::move(merged);
    return run;
}

QString english(const Summary &s)
{
    return s.statementEnglish.join(QLatin1Char(' '));
}

} // namespace

void TestVerdict::recordedShoes_data()
{
    QTest::addColumn<QStringList>("shoes");
    QTest::addColumn<QList<double>>("results");   // each shoe's money, worked by hand
    QTest::addColumn<double>("bankerStaked");
    QTest::addColumn<double>("bankerSquares");    // the banker stakes squared, summed
    QTest::addColumn<double>("playerStaked");
    QTest::addColumn<double>("playerSquares");
    QTest::addColumn<double>("worstDrawdown");
    QTest::addColumn<double>("t975");             // Student's t, n - 1 degrees of freedom; 0: none

    // BPBB: B,10 won (+9.5), P,20 pending at the end.
    // BPBPB: B,10 lost (-10), B,20 won (+19); 2 has no win branch: over.
    QTest::newRow("two shoes") << QStringList{"BPBB", "BPBPB"} << QList<double>{9.5, 9.0}
                               << 40.0 << 600.0 << 0.0 << 0.0 << 10.0 << 12.706204736;
    // BPBPP: B,10 and B,20 lost (-30), B,40 pending. BPBBB: B,10 won
    // (+9.5), P,20 lost (-20), P,20 pending. PPPP: no signal.
    QTest::newRow("five shoes") << QStringList{"BPBB", "BPBPB", "BPBPP", "BPBBB", "PPPP"}
                                << QList<double>{9.5, 9.0, -30.0, -10.5, 0.0} << 80.0 << 1200.0 << 20.0 << 400.0
                                << 30.0 << 2.776445105;
    QTest::newRow("one shoe") << QStringList{"BPBPB"} << QList<double>{9.0} << 30.0 << 500.0 << 0.0 << 0.0
                              << 10.0 << 0.0;
}

void TestVerdict::recordedShoes()
{
    QFETCH(QStringList, shoes);
    QFETCH(QList<double>, results);
    QFETCH(double, bankerStaked);
    QFETCH(double, bankerSquares);
    QFETCH(double, playerStaked);
    QFETCH(double, playerSquares);
    QFETCH(double, worstDrawdown);
    QFETCH(double, t975);
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("BPB"), readmePlan));
    const RuleSet rules = RuleSet::load().value;
    std::vector<Shoe> played;
    for (const QString &s : shoes)
        played.push_back(shoeOf(s));
    const PlayOptions options = eightDecks();
    const Summary summary = summarize(rules, options, play(rules, options, played), true);
    const Figures &t = summary.total;

    const double n = results.size();
    double sum = 0, squares = 0;
    for (const double r : results)
        sum += r;
    const double mean = sum / n;
    for (const double r : results)
        squares += (r - mean) * (r - mean);
    QCOMPARE(t.money, sum);

    // Observed minus expected against the bets' own variances.
    const double expected = bankerMean * bankerStaked + playerMean * playerStaked;
    const double variance = bankerVariance * bankerSquares + playerVariance * playerSquares;
    const double z = (sum - expected) / std::sqrt(variance);
    const double p = std::erfc(std::fabs(z) / std::sqrt(2.0));
    const double sd = std::sqrt(variance) / n;
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); };
    QVERIFY2(near(t.expected, expected), qPrintable(QString::number(t.expected, 'g', 12)));
    QVERIFY2(near(t.excess.z, z), qPrintable(QString::number(t.excess.z, 'g', 12)));
    QVERIFY(near(t.excess.p, p));
    QVERIFY(near(t.excess.value, (sum - expected) / n));
    QVERIFY(near(t.excess.sd, sd));
    QVERIFY(near(t.excess.low, (sum - expected) / n - 1.959963985 * sd));
    QVERIFY(near(t.excess.high, (sum - expected) / n + 1.959963985 * sd));
    // None of these tell the plan from one that pays the edge.
    QVERIFY(std::fabs(t.excess.z) < 1.96);
    QVERIFY2(english(summary).contains(QStringLiteral("(z = %1, p = %2): the figures agree with the rules doing nothing against the house edge")
                                           .arg(z, 0, 'f', 2).arg(p, 0, 'g', 2)),
             qPrintable(english(summary)));
    const QJsonObject json = toJson(summary, RunSettingsText()).value("total").toObject().value("excess").toObject();
    QVERIFY(near(json.value("z").toDouble(), z));
    QVERIFY(near(json.value("p").toDouble(), p));
    QVERIFY(near(json.value("sd").toDouble(), sd));
    QVERIFY(tableText(summary).contains(QStringLiteral("z = %1, p = %2").arg(z, 0, 'f', 2).arg(p, 0, 'g', 2)));

    // The cumulative picture's band is the spread the house edge alone gives
    // these bets, shared out over the shoes: a few shoes that happen to agree
    // draw no narrow funnel around the expectation.
    const RunResult run = play(rules, options, played);
    const ReportCharts charts = reportCharts(summary, *run.tally, rules, options, Shoe());
    QCOMPARE(run.tally->curve.step, quint64(1));
    QVERIFY2(near(charts.cumulative.sdPerShoe, std::sqrt(variance / n)),
             qPrintable(QString::number(charts.cumulative.sdPerShoe, 'g', 12)));

    // The result per shoe with Student's t, and none from one shoe.
    QVERIFY(near(t.perShoe.value, mean));
    if (t975 > 0) {
        const double half = t975 * std::sqrt(squares / (n - 1) / n);
        QVERIFY2(std::fabs(t.perShoe.low - (mean - half)) <= 1e-6 && std::fabs(t.perShoe.high - (mean + half)) <= 1e-6,
                 qPrintable(QStringLiteral("%1 to %2").arg(t.perShoe.low).arg(t.perShoe.high)));
        QVERIFY(std::isfinite(t.drawdown.low));
    } else {
        QVERIFY(std::isnan(t.perShoe.low) && std::isnan(t.perShoe.high) && std::isnan(t.drawdown.low));
        QVERIFY(english(summary).contains(QStringLiteral("no interval from one shoe")));
        QVERIFY(toJson(summary, RunSettingsText()).value("total").toObject().value("result_per_shoe").toObject().value("low").isNull());
    }
    // A percentile never lies beyond what was seen.
    QCOMPARE(t.drawdownWorst, worstDrawdown);
    QVERIFY2(t.drawdown95 <= t.drawdownWorst, qPrintable(QString::number(t.drawdown95)));
}

void TestVerdict::rareLargeLossesAreTold_data()
{
    QTest::addColumn<int>("bets");        // doubling from 1 for this many banker bets
    QTest::addColumn<bool>("understated");
    // Fourteen losses in a row cost 16383 and come once in about 20,000
    // games: 1,000 shoes of the rule B play some 25,000 games, too few.
    QTest::newRow("fourteen doublings") << 14 << true;
    // One flat bet: its loss, half the games, carries half the variance.
    QTest::newRow("one flat bet") << 1 << false;
}

void TestVerdict::rareLargeLossesAreTold()
{
    QFETCH(int, bets);
    QFETCH(bool, understated);
    QStringList plan{"B,1"};
    for (int k = 1; k < bets; ++k)
        plan << QStringLiteral("%1 B,%2").arg(QStringList(k, "2").join('.')).arg(1 << k);
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("B"), plan));
    const RuleSet rules = RuleSet::load().value;
    const PlayOptions options = eightDecks();
    ShoeSupply supply;
    supply.count = 1000;
    supply.makeDealer = [] {
        auto dealer = std::make_shared<Dealer>(ShoeRules());
        return DealShoe([dealer](quint64 n, Shoe &hands) { dealer->deal(5, n, hands); });
    };
    const Summary summary = summarize(rules, options, runShoes(rules, options, supply, RunControl()), false);
    const Figures &f = summary.rules[0];
    const double worst = -(std::ldexp(1.0, bets) - 1);
    const double chance = std::pow(playerWins, bets);
    QCOMPARE(f.tail.worst, worst);
    QVERIFY(std::fabs(f.tail.worstChance - chance) <= 1e-12 * chance);
    QVERIFY(std::fabs(f.tail.worstExpected - double(f.gamesEnded) * chance) <= 1e-9 * f.tail.worstExpected);
    QVERIFY(f.worstSeen <= f.gamesEnded);
    QCOMPARE(f.tail.understated, understated);
    const QString said = english(summary);
    const QString warning = QStringLiteral("Rule B's worst game, %1, comes with chance").arg(worst, 0, 'f', 2);
    QCOMPARE(said.contains(warning), understated);
    QCOMPARE(said.contains(QStringLiteral("the intervals understate its risk")), understated);
    QCOMPARE(said.contains(QStringLiteral("saw it %1 times").arg(f.worstSeen)), understated);
    QCOMPARE(toJson(summary, RunSettingsText()).value("rules").toArray().at(0).toObject().value("tail").toObject().value("understated").toBool(),
             understated);
    // Whatever the tail, the simulated games agree with the exact game.
    QVERIFY(!f.check.fault);
}

void TestVerdict::simulatedFarFromExactIsAFault_data()
{
    QTest::addColumn<double>("errors"); // simulated mean money per game minus exact, in standard errors
    QTest::addColumn<bool>("fault");
    QTest::newRow("3.9 errors off") << 3.9 << false;
    QTest::newRow("4.1 errors off") << 4.1 << true;
    QTest::newRow("5 errors below") << -5.0 << true;
}

void TestVerdict::simulatedFarFromExactIsAFault()
{
    QFETCH(double, errors);
    QFETCH(bool, fault);
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("BPB"), readmePlan));
    const RuleSet rules = RuleSet::load().value;
    const PlayOptions options = eightDecks();
    const ExactGame exact = exactGame(rules.rules()[0].plan, options);
    // 10,000 games whose mean money lies `errors` standard errors from the
    // exact mean and whose scores agree with it.
    const double games = 10000;
    RunResult run;
    run.tally = std::make_unique<Tally>(rules.ruleCount());
    run.tally->shoes = 1000;
    RuleTally::GameFigures &g = run.tally->rules[0].game;
    g.ended = quint64(games);
    g.money.sum = games * (exact.meanMoney + errors * exact.moneyDeviation / std::sqrt(games));
    g.score.sum = games * exact.meanScore;
    const Summary summary = summarize(rules, options, run, false);
    const Figures &f = summary.rules[0];
    QVERIFY(std::fabs(f.check.moneyZ - errors) <= 1e-9);
    QVERIFY(std::fabs(f.check.scoreZ) <= 1e-9);
    QCOMPARE(f.check.fault, fault);
    QCOMPARE(english(summary).contains(QStringLiteral("FAULT: rule BPB's simulated games lie %1 standard errors").arg(std::fabs(errors), 0, 'f', 1)), fault);
    QCOMPARE(tableText(summary).contains(QStringLiteral("FAULT")), fault);
    const QJsonObject check = toJson(summary, RunSettingsText()).value("rules").toArray().at(0).toObject().value("simulated_against_exact").toObject();
    QCOMPARE(check.value("fault").toBool(), fault);
    QVERIFY(std::fabs(check.value("result_z").toDouble() - errors) <= 1e-9);
    const QStringList csv = QString::fromUtf8(toCsv(summary)).split("\r\n");
    QCOMPARE(csv.at(1).split(',').at(csv.at(0).split(',').indexOf("game_fault")), QString::number(int(fault)));
}

void TestVerdict::bestPossibleGoal_data()
{
    QTest::addColumn<double>("bankroll");
    QTest::addColumn<double>("goal");
    QTest::addColumn<double>("minStake"); // 0: the rules' smallest stake, 10
    QTest::addColumn<double>("best");     // -1: only bounds are known
    // One minimum each way: nothing beats a single player bet.
    QTest::newRow("B = G = the rules' smallest stake") << 10.0 << 10.0 << 0.0 << playerWins;
    QTest::newRow("B = G = --min-stake") << 5.0 << 5.0 << 5.0 << playerWins;
    QTest::newRow("200 for 100 more") << 200.0 << 100.0 << 0.0 << -1.0;
}

void TestVerdict::bestPossibleGoal()
{
    QFETCH(double, bankroll);
    QFETCH(double, goal);
    QFETCH(double, minStake);
    QFETCH(double, best);
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("BPB"), readmePlan));
    const RuleSet rules = RuleSet::load().value;
    PlayOptions options = eightDecks();
    options.shoesPerSession = 5;
    options.bankroll = bankroll;
    options.goal = goal;
    options.minStake = minStake;
    ShoeSupply supply;
    supply.count = 2000;
    supply.makeDealer = [] {
        auto dealer = std::make_shared<Dealer>(ShoeRules());
        return DealShoe([dealer](quint64 n, Shoe &hands) { dealer->deal(3, n, hands); });
    };
    const Summary summary = summarize(rules, options, runShoes(rules, options, supply, RunControl()), false);
    const SessionFigures &ss = summary.sessions;
    QVERIFY(ss.hasBestGoal);
    if (best >= 0)
        QVERIFY2(std::fabs(ss.bestGoal.chance - best) <= 1e-12, qPrintable(QString::number(ss.bestGoal.chance, 'g', 15)));
    // A bound: never below what the rules' own sessions show, never above
    // a fair game's B / (B + G).
    QVERIFY2(ss.bestGoal.chance >= ss.reachedGoal.low, qPrintable(QStringLiteral("%1 < %2").arg(ss.bestGoal.chance).arg(ss.reachedGoal.low)));
    QVERIFY(ss.bestGoal.chance < bankroll / (bankroll + goal));
    const QJsonObject json = toJson(summary, RunSettingsText()).value("sessions").toObject();
    QCOMPARE(json.value("best_possible_goal").toDouble(), ss.bestGoal.chance);
    QVERIFY(english(summary).contains(QStringLiteral("however clever, reaches the goal with a chance above")));
}

QTEST_GUILESS_MAIN(TestVerdict)
#include "test_Verdict.moc"
