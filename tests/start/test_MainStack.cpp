// The windows' thread has room for deep plans: the plan editor's tree view
// lays out every unfolded level with one more call, so a plan tens of
// thousands of bets deep overflowed the system's usual stack (8 MiB on
// Linux, 2 MiB in a Windows program) and ended the program.

#include "manage/PlanModel.h"
#include "manage/PlanTreeView.h"
#include "rules/NodeTree.h"
#include "start/MainStack.h"

#include <QScrollBar>
#include <QtTest>

class TestMainStack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void deepPlanShown_data();
    void deepPlanShown();

private:
    unsigned long long m_stackBytes = 0;
};

// As the program's start does, before anything else.
void TestMainStack::initTestCase()
{
    m_stackBytes = MainStack::allowDeepCalls();
    QVERIFY2(m_stackBytes == 0 || m_stackBytes >= 60ull << 20,
             qPrintable(QStringLiteral("the main thread may use only %1 bytes").arg(m_stackBytes)));
}

void TestMainStack::deepPlanShown_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("lossBranches");
    // Past what 8 MiB holds (some 25,000 levels), well within 64 MiB.
    QTest::newRow("a chain of wins 30,000 deep") << 30000 << false;
    QTest::newRow("a bet after a loss too at every level") << 30000 << true;
}

namespace {

// On the view's lines, scrolled to from the top: a deep bet is indented
// far past the column's right edge, so only its line is looked at.
bool onScreen(const QTreeView &view, const QModelIndex &index)
{
    const QRect line = view.visualRect(index);
    return line.height() > 0 && line.top() >= 0 && line.bottom() <= view.viewport()->height()
           && view.verticalScrollBar()->value() > 0;
}

} // namespace

// The whole plan unfolded, shown, scrolled to its deepest bet, folded at the
// top and unfolded again: each lays out every level.
void TestMainStack::deepPlanShown()
{
    QFETCH(int, depth);
    QFETCH(bool, lossBranches);
    NodeTree tree;
    Node *parent = tree.AddTopLevel(QStringLiteral("A"), QStringLiteral("下一局请下10个注码到B，"));
    QVERIFY(parent);
    Node *deepest = parent;
    for (int level = 1; level <= depth; ++level) {
        const QString won = QStringLiteral("w%1").arg(level);
        if (lossBranches)
            QVERIFY(tree.AddChild(parent, QStringLiteral("l%1").arg(level), QStringLiteral("如果输，下注40到B")));
        deepest = tree.AddChild(parent, won, QStringLiteral("如果赢，下注20到P"));
        QVERIFY(deepest);
        parent = deepest;
    }

    PlanModel model(tree);
    PlanTreeView view;
    view.setModel(&model);
    view.expandAll();
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex last = model.indexOf(deepest);
    QVERIFY(last.isValid());
    view.scrollTo(last);
    QCoreApplication::processEvents();
    QVERIFY(onScreen(view, last));

    const QModelIndex top = model.index(0, 0);
    view.collapse(top);
    QCoreApplication::processEvents();
    QVERIFY(!view.visualRect(last).isValid());
    view.expand(top);
    view.scrollTo(last);
    QCoreApplication::processEvents();
    QVERIFY(onScreen(view, last));
}

QTEST_MAIN(TestMainStack)
#include "test_MainStack.moc"
