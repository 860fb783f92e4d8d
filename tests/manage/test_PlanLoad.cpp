// Reading a plan for the editor: on a worker thread for a large file, with
// the event loop going round meanwhile, to the same plan, problems, digest
// and errors as a read on the window's own thread.

#include "manage/PlanLoad.h"
#include "fixtures/RuleFolder.h"
#include "support/PlanTrees.h"

#include <QTimer>
#include <QtTest>

#include <vector>

namespace {

QStringList problemsOf(const LoadedPlan &plan)
{
    QStringList out;
    for (const PlanFile::Problem &p : plan.read.problems)
        out << p.describe();
    return out;
}

} // namespace

class TestPlanLoad : public QObject
{
    Q_OBJECT

private slots:
    void sameAsOnThisThread_data();
    void sameAsOnThisThread();
    void loopGoesRoundWhileRead();
};

void TestPlanLoad::sameAsOnThisThread_data()
{
    QTest::addColumn<QStringList>("lines"); // {"<none>"}: no file
    QTest::addColumn<int>("bets");
    QTest::addColumn<int>("problems");
    QTest::newRow("large plan") << fullPlan(15) << 65535 << 0;
    QStringList skipped = fullPlan(12);
    skipped.insert(3, QStringLiteral("9.1 P,20"));
    skipped << QStringLiteral("1 P,5") << QStringLiteral("no record");
    QTest::newRow("lines that cannot be placed") << skipped << 8191 << 3;
    QTest::newRow("one bet") << QStringList{QStringLiteral("B,10")} << 1 << 0;
    QTest::newRow("no line") << QStringList() << 0 << 0;
    QTest::newRow("no file") << QStringList{QStringLiteral("<none>")} << 0 << 0;
}

void TestPlanLoad::sameAsOnThisThread()
{
    QFETCH(QStringList, lines);
    QFETCH(int, bets);
    QFETCH(int, problems);
    RuleFolder dir;
    const bool noFile = lines == QStringList{QStringLiteral("<none>")};
    if (!noFile)
        QVERIFY(dir.write(QStringLiteral("R"), lines));
    const QString path = dir.file(QStringLiteral("R"));
    const LoadedPlan here = loadPlanForEditing(path, false);
    LoadedPlan worker = loadPlanForEditing(path, true);
    QCOMPARE(worker.tree.Count(), bets);
    QCOMPARE(shape(worker.tree), shape(here.tree));
    QCOMPARE(worker.read.hasRoot, bets > 0);
    QCOMPARE(worker.read.problems.size(), problems);
    QCOMPARE(problemsOf(worker), problemsOf(here));
    QCOMPARE(worker.digest, here.digest);
    QCOMPARE(worker.digest, planDigest(worker.tree));
    QVERIFY(worker.allExpanded);
    // A file that cannot be read is told as such, with nothing read.
    QCOMPARE(bool(worker.error), noFile);
    QCOMPARE(worker.error.kind, here.error.kind);
    if (noFile)
        QCOMPARE(worker.error.kind, FileError::NotFound);
    // The tree is the program's own from here on: it takes changes.
    if (Node *root = worker.tree.Item1()) {
        QVERIFY(worker.tree.Remove(root->Key()));
        QVERIFY(worker.tree.IsEmpty());
    }
}

// A timer of this thread keeps firing while the worker reads: the windows
// of this thread paint meanwhile.
void TestPlanLoad::loopGoesRoundWhileRead()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), fullPlan(16)));
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    timer.start();
    const LoadedPlan plan = loadPlanForEditing(dir.file(QStringLiteral("R")), true);
    timer.stop();
    QCOMPARE(plan.tree.Count(), 131071);
    QVERIFY(ticks > 0);
}

QTEST_GUILESS_MAIN(TestPlanLoad)
#include "test_PlanLoad.moc"
