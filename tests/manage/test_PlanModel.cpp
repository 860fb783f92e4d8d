// The item model that shows the plan editor's tree, checked by Qt's own
// model tester while the editing rules change the tree.

#include "manage/PlanModel.h"
#include "rules/PlanEditing.h"
#include "rules/PlanFile.h"
#include "support/PlanTrees.h"

#include <QAbstractItemModelTester>
#include <QtTest>

class TestPlanModel : public QObject
{
    Q_OBJECT

private slots:
    void modelFollowsTree();
    void modelStructure();
};

// Every change the editor makes, checked by Qt's own model tester.
void TestPlanModel::modelFollowsTree()
{
    // The tree comes first because the model refers to it, and the tester last, so that it watches
    // from the empty tree on and is destroyed before the model.
    NodeTree tree;
    PlanModel model(tree);
    // In this mode a broken model rule is reported as a failure of the running test, not just
    // logged.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    PlanFile::readPlanLines({"B,10", "1 P,20", "1.2 B,40", "2 B,20"}, tree, PlanFile::Mode::Edit);
    QCOMPARE(model.rowCount(), 1);
    // These two calls have to create A1.2.2 and A2.1, which later steps look up by key.
    PlanEditing::AddBranches(tree, tree.Find(QStringLiteral("A1.2")), {"B", "1", "P", "2"});
    PlanEditing::AddBranches(tree, tree.Find(QStringLiteral("A2")), {"B", "3", "P", "4"});
    PlanEditing::ModifyNode(tree.Find(QStringLiteral("A1.2.2")), QStringLiteral("输："), QStringLiteral("B"), QStringLiteral("9"));
    // Collapsed first, so that the next step removes a node with branches of its own from under a
    // closed parent.
    tree.Find(QStringLiteral("A1"))->SetExpanded(false);
    PlanEditing::deleteNode(tree, tree.Find(QStringLiteral("A1.2")));
    PlanEditing::deleteNode(tree, tree.Find(QStringLiteral("A2.1")));
    QCOMPARE(model.rowCount(model.indexOf(tree.Find(QStringLiteral("A2")))), 1);
    // Deleting the root empties the model, and the same tree is then filled again, so the model
    // must survive both.
    PlanEditing::deleteNode(tree, tree.Item1());
    QCOMPARE(model.rowCount(), 0);
    PlanFile::readPlanLines({"P,5", "2 B,5"}, tree, PlanFile::Mode::Edit);
    QCOMPARE(model.rowCount(), 1);
    tree.Clear();
    QCOMPARE(model.rowCount(), 0);
}

void TestPlanModel::modelStructure()
{
    NodeTree tree = treeOf({"B,10", "2 B,20", "1 P,20", "1.2 B,40"});
    PlanModel model(tree);
    const QModelIndex root = model.index(0, 0);
    QCOMPARE(model.data(root).toString(), QStringLiteral("下一局请下10个注码到B，"));
    QCOMPARE(model.rowCount(root), 2);
    // The lose branch came first in the file and stays first.
    const QModelIndex first = model.index(0, 0, root);
    const QModelIndex second = model.index(1, 0, root);
    QCOMPARE(model.nodeAt(first)->Key(), QStringLiteral("A2"));
    QCOMPARE(model.data(first).toString(), QStringLiteral("如果输，下注20到B"));
    QCOMPARE(model.nodeAt(second)->Key(), QStringLiteral("A1"));
    QCOMPARE(model.parent(second), root);
    const QModelIndex deep = model.indexOf(tree.Find(QStringLiteral("A1.2")));
    // Looking a node up and walking down row by row must give equal indexes, or views would lose
    // their place.
    QCOMPARE(deep, model.index(0, 0, second));
    QCOMPARE(model.parent(deep), second);
    // One past the end at each level: A1 has a single branch, there is only column 0, and only one
    // root.
    QVERIFY(!model.index(1, 0, second).isValid());
    QVERIFY(!model.index(0, 1, root).isValid());
    QVERIFY(!model.index(1, 0).isValid());
}

// An item model needs no window, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestPlanModel)
#include "test_PlanModel.moc"
