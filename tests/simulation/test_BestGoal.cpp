// The highest chance of reaching a goal over every way of betting, against
// what is known without the program: every way gives B / (B + G) in a fair
// game; a goal one bet away is that bet's chance; flat stakes give the
// gambler's-ruin formula; even-money bets without a minimum give bold
// play's value from the binary digits of the fortune; and small cases with
// the banker's 0.95 payout solved by hand.

#include "simulation/BestGoal.h"

#include <QtTest>

#include <cmath>

using namespace backtest;

Q_DECLARE_METATYPE(backtest::BetLaw)

class TestBestGoal : public QObject
{
    Q_OBJECT

private slots:
    void bestChance_data();
    void bestChance();
    void realOddsLieBetweenBounds();
};

namespace {

BetLaw evenMoney(double p)
{
    BetLaw law;
    law.outcomes[0] = {1.0, p};
    law.outcomes[1] = {-1.0, 1 - p};
    law.outcomeCount = 2;
    law.mean = 2 * p - 1;
    law.variance = 1 - law.mean * law.mean;
    return law;
}

const CoupOdds eightDecks = exactOdds(8);

} // namespace

void TestBestGoal::bestChance_data()
{
    QTest::addColumn<BetLaw>("banker");
    QTest::addColumn<BetLaw>("player");
    QTest::addColumn<double>("bankroll");
    QTest::addColumn<double>("goal");
    QTest::addColumn<double>("minStake");
    QTest::addColumn<double>("maxStake");
    QTest::addColumn<double>("stakeStep");
    QTest::addColumn<double>("expected");

    const CoupOdds fairOdds{0.45, 0.45, 0.1, 0.05};
    const BetLaw fairBanker = bankerLaw(fairOdds, {0.0, false});
    const BetLaw fairPlayer = playerLaw(fairOdds);
    QTest::newRow("fair, B / (B + G)") << fairBanker << fairPlayer << 30.0 << 50.0 << 10.0 << 0.0 << 0.0 << 30.0 / 80;
    QTest::newRow("fair, quarter steps") << fairBanker << fairPlayer << 3.0 << 5.0 << 1.0 << 0.0 << 0.25 << 3.0 / 8;
    QTest::newRow("fair, a table maximum") << fairBanker << fairPlayer << 7.0 << 2.0 << 1.0 << 2.0 << 0.0 << 7.0 / 9;

    const BetLaw banker = bankerLaw(eightDecks, {0.05, false});
    const BetLaw player = playerLaw(eightDecks);
    const double b = banker.outcomes[0].chance, p = player.outcomes[0].chance;
    QTest::newRow("B = G = one minimum: one player bet") << banker << player << 10.0 << 10.0 << 10.0 << 0.0 << 0.0 << p;
    QTest::newRow("goal 0.95 of a minimum: one banker bet") << banker << player << 10.0 << 9.5 << 10.0 << 0.0 << 0.0 << b;
    // From 2 to 2.95 in stakes of 1: V(2) = b + p V(1) on banker, and
    // V(1) = p V(2) by a player bet (better than b V(1.95) = b^2).
    QTest::newRow("2 to 2.95, stakes of 1") << banker << player << 2.0 << 0.95 << 1.0 << 0.0 << 1.0 << b / (1 - p * p);

    // Even money at the player's chance on both sides.
    const BetLaw even = evenMoney(p);
    const double q = 1 - p, r = q / p;
    QTest::newRow("flat stakes: gambler's ruin") << even << even << 5.0 << 5.0 << 1.0 << 1.0 << 0.0
                                                 << (1 - std::pow(r, 5)) / (1 - std::pow(r, 10));
    QTest::newRow("flat stakes, 2 of 4") << even << even << 2.0 << 2.0 << 1.0 << 1.0 << 0.0 << 1 / (1 + r * r);
    // Bold play to 8: Q(3/8) = p Q(3/4) = p (p + q Q(1/2)) = p^2 (1 + q),
    // Q(5/8) = p + q Q(1/4) = p + q p^2.
    QTest::newRow("bold play, 3 to 8") << even << even << 3.0 << 5.0 << 1.0 << 0.0 << 0.0 << p * p * (1 + q);
    QTest::newRow("bold play, 5 to 8") << even << even << 5.0 << 3.0 << 1.0 << 0.0 << 0.0 << p + q * p * p;
    // A minimum of 2 from 3 to 6: all in wins with p; a stake of 2 leaves 5
    // or 1 (out), and from 5 a stake of 2 gives p + q V(3), so at most
    // p (p + q p) < p.
    QTest::newRow("a minimum of 2, 3 to 6") << even << even << 3.0 << 3.0 << 2.0 << 0.0 << 1.0 << p;
}

void TestBestGoal::bestChance()
{
    QFETCH(BetLaw, banker);
    QFETCH(BetLaw, player);
    QFETCH(double, bankroll);
    QFETCH(double, goal);
    QFETCH(double, minStake);
    QFETCH(double, maxStake);
    QFETCH(double, stakeStep);
    QFETCH(double, expected);
    GoalBetting betting;
    betting.bankroll = bankroll;
    betting.goal = goal;
    betting.minStake = minStake;
    betting.maxStake = maxStake;
    betting.stakeStep = stakeStep;
    const BestGoal best = bestGoalChance(banker, player, betting);
    QVERIFY2(std::fabs(best.chance - expected) <= 1e-12,
             qPrintable(QStringLiteral("%1, expected %2").arg(best.chance, 0, 'g', 15).arg(expected, 0, 'g', 15)));
    QVERIFY(best.exactPayouts);
}

void TestBestGoal::realOddsLieBetweenBounds()
{
    // 8 decks, 100 to 200 with a minimum of 10: the banker's 0.95 on a grid
    // of 1/20. No way beats a fair game's 1/2, and the best is at least one
    // player bet of everything.
    const BetLaw banker = bankerLaw(eightDecks, {0.05, false});
    const BetLaw player = playerLaw(eightDecks);
    GoalBetting betting;
    betting.bankroll = 100;
    betting.goal = 100;
    betting.minStake = 10;
    const BestGoal best = bestGoalChance(banker, player, betting);
    QCOMPARE(best.stakeStep, 1.0);
    QCOMPARE(best.fortunes, 4001);
    QVERIFY(best.exactPayouts);
    QVERIFY2(best.chance < 0.5 && best.chance >= player.outcomes[0].chance, qPrintable(QString::number(best.chance, 'g', 15)));
    // A larger bankroll for the same goal can only help.
    betting.bankroll = 150;
    QVERIFY(bestGoalChance(banker, player, betting).chance > best.chance);
}

QTEST_GUILESS_MAIN(TestBestGoal)
#include "test_BestGoal.moc"
