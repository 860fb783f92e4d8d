/*
 * Checks the rounding, the score arithmetic and the walk through a betting plan that PlayRules
 * offers. Qt Test runs a slot once for each row of the slot with the same name plus "_data", and
 * the columns are fetched by name, so a column's name and type must agree with its QFETCH. The
 * table for plans goes through PlanFile first, so those rows also depend on plan lines being read
 * properly. Tree shapes that no plan file gives are built by hand in the last test.
 */
#include "rules/NodeTree.h"
#include "rules/PlanFile.h"
#include "rules/PlayRules.h"

#include <QtTest>

using PlayRules::Outcome;
using PlayRules::ScoreStatus;
using PlayRules::Step;

// Test data travels in QVariants, so these types must be known to the meta-type system before
// addColumn or QFETCH is used with them.
Q_DECLARE_METATYPE(PlayRules::Outcome)
Q_DECLARE_METATYPE(PlayRules::ScoreStatus)
Q_DECLARE_METATYPE(PlayRules::Step::Kind)

class TestPlayRules : public QObject
{
    Q_OBJECT
private slots:
    void roundHalfEven_data();
    void roundHalfEven();
    void nextScore_data();
    void nextScore();
    void followPlan_data();
    void followPlan();
    void followPlanReadsOnlyTheFirstTwoChildren();
};

// Ties go to the even neighbour on both sides of zero: 2.5 gives 2 but 3.5 gives 4. The rows just
// beside a half make sure that only exact ties are treated so.
void TestPlayRules::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("3.5") << 3.5 << 4.0;
    QTest::newRow("0.5") << 0.5 << 0.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("-3.5") << -3.5 << -4.0;
    QTest::newRow("just below half") << 2.4999 << 2.0;
    QTest::newRow("just above half") << 2.5001 << 3.0;
    QTest::newRow("negative above half") << -2.6 << -3.0;
    QTest::newRow("whole") << -7.0 << -7.0;
}

void TestPlayRules::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(PlayRules::roundHalfEven(value), rounded);
}

void TestPlayRules::nextScore_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("stake");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<ScoreStatus>("status");
    QTest::addColumn<int>("result");

    const Outcome W = Outcome::Won, L = Outcome::Lost;
    QTest::newRow("win 10") << 0 << "10" << W << ScoreStatus::Ok << 10;
    QTest::newRow("lose 10") << 0 << "10" << L << ScoreStatus::Ok << -10;
    QTest::newRow("win 2.5 from 0") << 0 << "2.5" << W << ScoreStatus::Ok << 2;
    // The sum is rounded, not the stake: 1 + 2.5 = 3.5 gives 4, while a stake rounded first would
    // give 1 + 2 = 3.
    QTest::newRow("win 2.5 from 1") << 1 << "2.5" << W << ScoreStatus::Ok << 4;
    QTest::newRow("lose 2.5 from 0") << 0 << "2.5" << L << ScoreStatus::Ok << -2;
    QTest::newRow("blanks around") << 5 << " 10 " << W << ScoreStatus::Ok << 15;
    // Scores end where a signed 16-bit number ends, and both ends can be reached: 32760 + 7 =
    // 32767.
    QTest::newRow("highest score") << 32760 << "7" << W << ScoreStatus::Ok << 32767;
    QTest::newRow("lowest score") << -32760 << "8" << L << ScoreStatus::Ok << -32768;
    // The range is judged after rounding. 32767.5 ties to the even 32768 and is out, while
    // -32768.5 in the next row ties to the even -32768 and still fits.
    QTest::newRow("half above the top rounds out") << 32767 << "0.5" << W << ScoreStatus::OutOfRange << 0;
    QTest::newRow("half below the bottom rounds in") << -32768 << "0.5" << L << ScoreStatus::Ok << -32768;
    QTest::newRow("over the top") << 32760 << "8" << W << ScoreStatus::OutOfRange << 0;
    QTest::newRow("under the bottom") << -32760 << "9" << L << ScoreStatus::OutOfRange << 0;
    // This parses as a number, so it must fail on range and not on form. The range has to be
    // judged while the sum is still a double, since converting such a value to an integer is
    // undefined.
    QTest::newRow("huge stake") << 0 << "1e300" << W << ScoreStatus::OutOfRange << 0;
    QTest::newRow("empty stake") << 0 << "" << W << ScoreStatus::NotANumber << 0;
    QTest::newRow("blank stake") << 0 << "  " << L << ScoreStatus::NotANumber << 0;
    QTest::newRow("words") << 0 << "abc" << W << ScoreStatus::NotANumber << 0;
    QTest::newRow("number then words") << 0 << "10元" << W << ScoreStatus::NotANumber << 0;
}

void TestPlayRules::nextScore()
{
    QFETCH(int, score);
    QFETCH(QString, stake);
    QFETCH(Outcome, outcome);
    QFETCH(ScoreStatus, status);
    QFETCH(int, result);

    const PlayRules::NewScore next = PlayRules::nextScore(qint16(score), stake, outcome);
    QCOMPARE(next.status, status);
    // In the other rows the result column is just a filler 0 and is not compared.
    if (status == ScoreStatus::Ok)
        QCOMPARE(int(next.score), result);
}

void TestPlayRules::followPlan_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("from");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<Step::Kind>("kind");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("bet");

    // The first line is the root's bet; the digits before a later bet give the way to it, 1 for a
    // win and 2 for a loss. So "1.2 P,20" is the bet after a win and then a loss, at key A1.2.
    const QStringList worked{"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20", "2.2 B,40"};
    // Same bets with the loss branch first, so a choice by position instead of by digit would give
    // the wrong child.
    const QStringList loseFirst{"B,10", "2 B,20", "2.2 B,40", "1 P,20", "1.1 B,40", "1.2 P,20"};
    const Outcome W = Outcome::Won, L = Outcome::Lost;

    QTest::newRow("root won") << worked << "Root" << W << Step::NextBet << "A1" << "P,20";
    QTest::newRow("root lost: second child") << worked << "Root" << L << Step::NextBet << "A2" << "B,20";
    QTest::newRow("won, then lost") << worked << "A1" << L << Step::NextBet << "A1.2" << "P,20";
    QTest::newRow("won twice") << worked << "A1" << W << Step::NextBet << "A1.1" << "B,40";
    QTest::newRow("leaf") << worked << "A1.2" << W << Step::GameOverWithResult << "" << "";
    // A2 has a child for a loss but none for a win. That ends the game without a result, unlike a
    // leaf, which ends it with one.
    QTest::newRow("only the other branch") << worked << "A2" << W << Step::GameOverWithoutResult << "" << "";
    QTest::newRow("only branch wanted") << worked << "A2" << L << Step::NextBet << "A2.2" << "B,40";
    QTest::newRow("lose branch first, won") << loseFirst << "Root" << W << Step::NextBet << "A1" << "P,20";
    QTest::newRow("lose branch first, lost") << loseFirst << "Root" << L << Step::NextBet << "A2" << "B,20";
    QTest::newRow("one-line plan") << QStringList{"B,10"} << "Root" << L << Step::GameOverWithResult << "" << "";
}

void TestPlayRules::followPlan()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, from);
    QFETCH(Outcome, outcome);
    QFETCH(Step::Kind, kind);
    QFETCH(QString, to);
    QFETCH(QString, bet);

    NodeTree tree;
    const PlanFile::PlanRead read = PlanFile::readPlanLines(lines, tree, PlanFile::Mode::Play);
    // A plan that was misread should fail here and not show up later as a wrong step.
    QVERIFY(read.problems.isEmpty());
    const Node *current = tree.Find(from);
    QVERIFY(current);

    const Step step = PlayRules::followPlan(current, outcome);
    QCOMPARE(step.kind, kind);
    // Both game-over kinds leave the last two columns empty, so node and bet are compared for a
    // next bet alone.
    if (kind == Step::NextBet) {
        QVERIFY(step.node);
        QCOMPARE(step.node->Key(), to);
        QCOMPARE(step.betText, bet);
    }
}

void TestPlayRules::followPlanReadsOnlyTheFirstTwoChildren()
{
    // No file gives a bet a branch of another digit or a third branch any
    // more; a tree built by hand still gets the same answers.
    NodeTree tree;
    tree.AddTopLevel("Root", "")->SetTag("0 B,10");
    tree.AddChild("Root", "A1", "")->SetTag("1 P,20");
    tree.AddChild("Root", "A3", "")->SetTag("3 B,5");
    // Two children, neither for a loss.
    QCOMPARE(PlayRules::followPlan(tree.Item1(), Outcome::Lost).kind, Step::GameOverWithoutResult);
    // Two children, the second one wanted.
    NodeTree swapped;
    swapped.AddTopLevel("Root", "")->SetTag("0 B,10");
    swapped.AddChild("Root", "A3", "")->SetTag("3 B,5");
    swapped.AddChild("Root", "A1", "")->SetTag("1 P,20");
    const Step won = PlayRules::followPlan(swapped.Item1(), Outcome::Won);
    QCOMPARE(won.kind, Step::NextBet);
    QCOMPARE(won.node->Key(), QStringLiteral("A1"));
    QCOMPARE(won.betText, QStringLiteral("P,20"));
    // A third branch is never looked at, even when it is the one wanted.
    tree.AddChild("Root", "A2", "")->SetTag("2 B,20");
    // Makes sure the third branch is really in the tree; otherwise the next check would pass for
    // the wrong reason.
    QCOMPARE(tree.Item1()->Children(), 3);
    QCOMPARE(PlayRules::followPlan(tree.Item1(), Outcome::Lost).kind, Step::GameOverWithoutResult);

    // A second tag that does not split keeps the first one's digit, which
    // was not the wanted one.
    NodeTree odd;
    odd.AddTopLevel("Root", "")->SetTag("0 B,10");
    odd.AddChild("Root", "A1", "")->SetTag("1 P,20");
    // The tag begins with the 2 that a loss wants, but the blank after the comma keeps it from
    // splitting, so the digit stays 1 and no branch is found.
    odd.AddChild("Root", "Ax", "")->SetTag("2 B, 5");
    QCOMPARE(PlayRules::followPlan(odd.Item1(), Outcome::Lost).kind, Step::GameOverWithoutResult);
}

QTEST_GUILESS_MAIN(TestPlayRules)
#include "test_PlayRules.moc"
