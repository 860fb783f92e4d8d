// The keyed tree that holds a plan while it is played or edited.
#include "rules/NodeTree.h"
#include "fixtures/RuleFolder.h"
#include "support/SmallStack.h"

#include <QtTest>

namespace {

// Records every notification as one short line.
class Recorder : public NodeTreeObserver
{
public:
    QStringList calls;
    static QString keyOf(const Node *n) { return n ? n->Key() : QStringLiteral("-"); }
    void nodeAboutToBeAdded(Node *parent, int row) override
    {
        calls << QStringLiteral("adding %1 %2").arg(keyOf(parent)).arg(row);
    }
    void nodeAdded(Node *node) override { calls << QStringLiteral("added %1").arg(keyOf(node)); }
    void nodeAboutToBeRemoved(Node *node) override { calls << QStringLiteral("removing %1").arg(keyOf(node)); }
    void nodeRemoved(Node *parent, int row) override
    {
        calls << QStringLiteral("removed %1 %2").arg(keyOf(parent)).arg(row);
    }
    void nodeChanged(Node *node) override { calls << QStringLiteral("changed %1").arg(keyOf(node)); }
    void treeAboutToBeCleared() override { calls << QStringLiteral("clearing"); }
    void treeCleared() override { calls << QStringLiteral("cleared"); }
};

// Root with A1 (children A1.1, A1.2) and A2 (child A2.2), in that order.
void buildExample(NodeTree &tree)
{
    tree.AddTopLevel(QStringLiteral("Root"), QStringLiteral("root"));
    tree.AddChild(QStringLiteral("Root"), QStringLiteral("A1"), QStringLiteral("win"));
    tree.AddChild(QStringLiteral("A1"), QStringLiteral("A1.1"), QStringLiteral("win win"));
    tree.AddChild(QStringLiteral("A1"), QStringLiteral("A1.2"), QStringLiteral("win lose"));
    tree.AddChild(QStringLiteral("Root"), QStringLiteral("A2"), QStringLiteral("lose"));
    tree.AddChild(QStringLiteral("A2"), QStringLiteral("A2.2"), QStringLiteral("lose lose"));
}

QStringList keysOfChildren(const Node *n)
{
    QStringList keys;
    for (const Node *c = n->Child(); c; c = c->Next())
        keys << c->Key();
    return keys;
}

} // namespace

class TestNodeTree : public QObject
{
    Q_OBJECT

private slots:
    void emptyTree();
    void addAndNavigate();
    void addRefusals_data();
    void addRefusals();
    void clearThenAddGivesItem1();
    void item1IsFirstAddedStillPresent();
    void removeLeafAndSubtree();
    void removeFreesKeysOfWholeSubtree();
    void removeRootEmptiesTree();
    void removeClearsSelection();
    void observerHearsEveryChange();
    void moveKeepsNodes();
    void keysAndNumbersUnderRandomEdits();
    void deepChainOnSmallStack();
};

void TestNodeTree::emptyTree()
{
    NodeTree tree;
    QVERIFY(tree.IsEmpty());
    QCOMPARE(tree.Item1(), nullptr);
    QCOMPARE(tree.Find(QStringLiteral("Root")), nullptr);
    QVERIFY(!tree.Remove(QStringLiteral("Root")));
    QCOMPARE(tree.SelectedNode(), nullptr);
    tree.Clear();
    QVERIFY(tree.IsEmpty());
}

void TestNodeTree::addAndNavigate()
{
    NodeTree tree;
    buildExample(tree);
    QCOMPARE(tree.Count(), 6);
    Node *root = tree.Item1();
    QVERIFY(root);
    QCOMPARE(root->Key(), QStringLiteral("Root"));
    QCOMPARE(root->Parent(), nullptr);
    QCOMPARE(root->Children(), 2);
    // Win child added first is Child, the lose child is Child's Next.
    QCOMPARE(root->Child()->Key(), QStringLiteral("A1"));
    QCOMPARE(root->Child()->Next()->Key(), QStringLiteral("A2"));
    QCOMPARE(root->Child()->Next()->Next(), nullptr);
    QCOMPARE(root->LastChild()->Key(), QStringLiteral("A2"));
    QCOMPARE(keysOfChildren(tree.Find(QStringLiteral("A1"))), (QStringList{QStringLiteral("A1.1"), QStringLiteral("A1.2")}));
    QCOMPARE(keysOfChildren(tree.Find(QStringLiteral("A2"))), QStringList{QStringLiteral("A2.2")});
    Node *leaf = tree.Find(QStringLiteral("A1.2"));
    QCOMPARE(leaf->Children(), 0);
    QCOMPARE(leaf->Child(), nullptr);
    QCOMPARE(leaf->Parent()->Key(), QStringLiteral("A1"));
    QCOMPARE(leaf->Previous()->Key(), QStringLiteral("A1.1"));
    QCOMPARE(leaf->Row(), 1);

    // Insertion order, not key order: a lose child added first stays first.
    NodeTree other;
    other.AddTopLevel(QStringLiteral("Root"), QString());
    other.AddChild(QStringLiteral("Root"), QStringLiteral("A2"), QString());
    other.AddChild(QStringLiteral("Root"), QStringLiteral("A1"), QString());
    QCOMPARE(keysOfChildren(other.Item1()), (QStringList{QStringLiteral("A2"), QStringLiteral("A1")}));
}

void TestNodeTree::addRefusals_data()
{
    QTest::addColumn<QString>("parent"); // empty: add top-level
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("added");
    QTest::newRow("parent missing") << "A9" << "A9.1" << false;
    QTest::newRow("key used by a leaf") << "Root" << "A1.1" << false;
    QTest::newRow("key used, same parent") << "A1" << "A1.2" << false;
    QTest::newRow("second Root") << "" << "Root" << false;
    QTest::newRow("key case matters") << "Root" << "a1" << true;
    QTest::newRow("parent key case matters") << "root" << "A3" << false;
}

void TestNodeTree::addRefusals()
{
    QFETCH(QString, parent);
    QFETCH(QString, key);
    QFETCH(bool, added);
    NodeTree tree;
    buildExample(tree);
    Node *n = parent.isEmpty() ? tree.AddTopLevel(key, QStringLiteral("new"))
                               : tree.AddChild(parent, key, QStringLiteral("new"));
    if (added) {
        QVERIFY(n);
        QCOMPARE(n->Key(), key);
        QCOMPARE(tree.Find(key), n);
        QCOMPARE(tree.Count(), 7);
        return;
    }
    QCOMPARE(n, nullptr);
    // The tree is as it was; the existing node keeps its text.
    QCOMPARE(tree.Count(), 6);
    if (Node *existing = tree.Find(key))
        QVERIFY(existing->Text() != QLatin1String("new"));
    QCOMPARE(tree.Item1()->Children(), 2);
    QCOMPARE(tree.Find(QStringLiteral("A1"))->Children(), 2);
}

void TestNodeTree::clearThenAddGivesItem1()
{
    NodeTree tree;
    buildExample(tree);
    tree.Clear();
    QVERIFY(tree.IsEmpty());
    QCOMPARE(tree.Item1(), nullptr);
    QCOMPARE(tree.Find(QStringLiteral("A1")), nullptr);

    Node *root = tree.AddTopLevel(QStringLiteral("Root"), QStringLiteral("again"));
    QCOMPARE(tree.Item1(), root);
    QCOMPARE(root->Next(), nullptr);
    QCOMPARE(root->Previous(), nullptr);
    QVERIFY(tree.AddChild(QStringLiteral("Root"), QStringLiteral("A1"), QString()));
    QCOMPARE(root->Children(), 1);
}

void TestNodeTree::item1IsFirstAddedStillPresent()
{
    NodeTree tree;
    buildExample(tree);
    Node *second = tree.AddTopLevel(QStringLiteral("Other"), QString());
    QCOMPARE(tree.Item1()->Key(), QStringLiteral("Root"));
    QCOMPARE(tree.Item1()->Next(), second);
    QVERIFY(tree.Remove(QStringLiteral("Root")));
    QCOMPARE(tree.Item1(), second);
    QCOMPARE(second->Previous(), nullptr);
    QCOMPARE(tree.Count(), 1);
}

void TestNodeTree::removeLeafAndSubtree()
{
    NodeTree tree;
    buildExample(tree);
    Node *root = tree.Item1();

    // Removing the win child leaves the lose child as the only one.
    QVERIFY(tree.Remove(QStringLiteral("A1")));
    QCOMPARE(tree.Count(), 3);
    QCOMPARE(root->Children(), 1);
    QCOMPARE(root->Child()->Key(), QStringLiteral("A2"));
    QCOMPARE(root->Child()->Previous(), nullptr);
    QCOMPARE(root->LastChild(), root->Child());
    QVERIFY(!tree.Remove(QStringLiteral("A1.1")));

    // A last child goes: the one before it is last again.
    NodeTree t2;
    buildExample(t2);
    QVERIFY(t2.Remove(QStringLiteral("A1.2")));
    Node *a1 = t2.Find(QStringLiteral("A1"));
    QCOMPARE(a1->Children(), 1);
    QCOMPARE(a1->Child()->Next(), nullptr);
    QCOMPARE(a1->LastChild()->Key(), QStringLiteral("A1.1"));
    QVERIFY(t2.AddChild(QStringLiteral("A1"), QStringLiteral("A1.2"), QString()));
    QCOMPARE(keysOfChildren(a1), (QStringList{QStringLiteral("A1.1"), QStringLiteral("A1.2")}));
}

void TestNodeTree::removeFreesKeysOfWholeSubtree()
{
    NodeTree tree;
    buildExample(tree);
    QVERIFY(tree.Remove(QStringLiteral("A1")));
    for (const char *key : {"A1", "A1.1", "A1.2"})
        QCOMPARE(tree.Find(QString::fromLatin1(key)), nullptr);

    // The keys below the removed node are free again, in any place.
    QVERIFY(tree.AddChild(QStringLiteral("A2.2"), QStringLiteral("A1.2"), QStringLiteral("moved")));
    QVERIFY(tree.AddChild(QStringLiteral("Root"), QStringLiteral("A1"), QStringLiteral("new win")));
    QVERIFY(tree.AddChild(QStringLiteral("A1"), QStringLiteral("A1.1"), QString()));
    QCOMPARE(tree.Count(), 6);
    // The re-added win child comes after the lose child that stayed.
    QCOMPARE(keysOfChildren(tree.Item1()), (QStringList{QStringLiteral("A2"), QStringLiteral("A1")}));
    QCOMPARE(tree.Find(QStringLiteral("A1"))->Text(), QStringLiteral("new win"));
    QCOMPARE(tree.Find(QStringLiteral("A1.2"))->Parent()->Key(), QStringLiteral("A2.2"));
}

void TestNodeTree::removeRootEmptiesTree()
{
    NodeTree tree;
    buildExample(tree);
    QVERIFY(tree.Remove(QStringLiteral("Root")));
    QVERIFY(tree.IsEmpty());
    QCOMPARE(tree.Count(), 0);
    QCOMPARE(tree.Item1(), nullptr);
    QVERIFY(!tree.Remove(QStringLiteral("A1")));
    // Everything can be built again under the same keys.
    buildExample(tree);
    QCOMPARE(tree.Count(), 6);
    QCOMPARE(tree.Item1()->Key(), QStringLiteral("Root"));
    QCOMPARE(keysOfChildren(tree.Item1()), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
}

void TestNodeTree::removeClearsSelection()
{
    NodeTree tree;
    buildExample(tree);
    tree.SetSelectedNode(tree.Find(QStringLiteral("A1.2")));
    QCOMPARE(tree.SelectedNode()->Key(), QStringLiteral("A1.2"));
    QVERIFY(tree.Remove(QStringLiteral("A2")));
    QCOMPARE(tree.SelectedNode()->Key(), QStringLiteral("A1.2")); // elsewhere: kept
    QVERIFY(tree.Remove(QStringLiteral("A1")));                   // its ancestor goes
    QCOMPARE(tree.SelectedNode(), nullptr);

    tree.SetSelectedNode(tree.Item1());
    tree.Clear();
    QCOMPARE(tree.SelectedNode(), nullptr);
}

void TestNodeTree::observerHearsEveryChange()
{
    NodeTree tree;
    Recorder rec;
    tree.SetObserver(&rec);
    buildExample(tree);
    tree.AddTopLevel(QStringLiteral("Second"), QString());
    tree.Find(QStringLiteral("A1"))->SetTag(QStringLiteral("1 P,20"));
    tree.Remove(QStringLiteral("A1"));
    tree.Remove(QStringLiteral("Second"));
    tree.Clear();
    QCOMPARE(rec.calls, (QStringList{
        QStringLiteral("adding - 0"), QStringLiteral("added Root"),
        QStringLiteral("adding Root 0"), QStringLiteral("added A1"),
        QStringLiteral("adding A1 0"), QStringLiteral("added A1.1"),
        QStringLiteral("adding A1 1"), QStringLiteral("added A1.2"),
        QStringLiteral("adding Root 1"), QStringLiteral("added A2"),
        QStringLiteral("adding A2 0"), QStringLiteral("added A2.2"),
        // A second top-level node goes after the first one.
        QStringLiteral("adding - 1"), QStringLiteral("added Second"),
        QStringLiteral("changed A1"),
        QStringLiteral("removing A1"), QStringLiteral("removed Root 0"),
        QStringLiteral("removing Second"), QStringLiteral("removed - 1"),
        QStringLiteral("clearing"), QStringLiteral("cleared")}));

    // Refused additions tell nothing.
    rec.calls.clear();
    tree.AddChild(QStringLiteral("nowhere"), QStringLiteral("x"), QString());
    QVERIFY(rec.calls.isEmpty());
    tree.SetObserver(nullptr);
}

void TestNodeTree::moveKeepsNodes()
{
    NodeTree tree;
    buildExample(tree);
    NodeTree moved(std::move(tree));
    QCOMPARE(moved.Count(), 6);
    QVERIFY(tree.IsEmpty());
    // Changing a moved node tells its new tree's observer.
    Recorder rec;
    moved.SetObserver(&rec);
    moved.Find(QStringLiteral("A2"))->SetText(QStringLiteral("x"));
    QCOMPARE(rec.calls, QStringList{QStringLiteral("changed A2")});
    moved.SetObserver(nullptr);
    // The emptied tree works as a new one.
    QVERIFY(tree.AddTopLevel(QStringLiteral("Root"), QString()));
    QCOMPARE(tree.Item1()->Key(), QStringLiteral("Root"));
}

// Thousands of additions and removals of subtrees, with keys that extend
// their parent's and keys that do not, against a plain map of the keys: every
// key is found or not as it should be, made back whole, told apart from its
// neighbours, and each node comes back by its number.
void TestNodeTree::keysAndNumbersUnderRandomEdits()
{
    NodeTree tree;
    QHash<QString, QString> parentOf; // key -> parent key ("" for top level)
    QStringList everKeys;
    QRandomGenerator random(7);
    const auto checkAll = [&] {
        QCOMPARE(tree.Count(), int(parentOf.size()));
        for (const QString &key : std::as_const(everKeys)) {
            Node *n = tree.Find(key);
            QCOMPARE(n != nullptr, parentOf.contains(key));
            if (!n)
                continue;
            QCOMPARE(n->Key(), key);
            QVERIFY(n->HasKey(key));
            QVERIFY(!n->HasKey(key + QLatin1Char('x')));
            QVERIFY(!n->HasKey(QStringView(key).chopped(1)));
            QCOMPARE(tree.Numbered(n->Number()), n);
            const QString parent = parentOf.value(key);
            QCOMPARE(n->Parent() ? n->Parent()->Key() : QString(), parent);
            if (n->Parent())
                QCOMPARE(n->KeyUnder(parent), key);
        }
    };
    tree.AddTopLevel(QStringLiteral("Root"), QString());
    parentOf.insert(QStringLiteral("Root"), QString());
    everKeys << QStringLiteral("Root");
    for (int step = 0; step < 3000; ++step) {
        const QStringList keys = parentOf.keys();
        const QString at = keys.at(int(random.bounded(qsizetype(keys.size()))));
        if (random.bounded(5) == 0 && at != QLatin1String("Root")) {
            QVERIFY(tree.Remove(at));
            // The whole subtree goes.
            QStringList gone{at};
            for (qsizetype i = 0; i < gone.size(); ++i) {
                for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
                    if (it.value() == gone.at(i))
                        gone << it.key();
                }
            }
            for (const QString &key : std::as_const(gone))
                parentOf.remove(key);
        } else {
            // Mostly the parent's key and a step, sometimes a key of its own.
            const int kind = int(random.bounded(4));
            const QString key = kind == 0 ? QStringLiteral("k%1").arg(random.bounded(500))
                                          : at + QStringLiteral(".%1").arg(random.bounded(kind == 1 ? 3 : 2) + 1);
            Node *added = tree.AddChild(at, key, key);
            QCOMPARE(added != nullptr, !parentOf.contains(key));
            if (added) {
                parentOf.insert(key, at);
                everKeys << key;
            }
        }
        if (step % 500 == 0)
            checkAll();
    }
    checkAll();
    QCOMPARE(tree.Numbered(quint32(everKeys.size()) * 2), nullptr);
}

// A plan a hundred thousand levels deep is built, walked, partly removed,
// cleared and destroyed on a stack far too small for recursion.
void TestNodeTree::deepChainOnSmallStack()
{
    const int depth = 100000;
    bool built = false;
    int walked = 0;
    int countAfterRemove = -1;
    bool keysFree = false;
    bool clearedAndRebuilt = false;
    runOnSmallStack([&] {
        NodeTree tree;
        tree.AddTopLevel(QStringLiteral("Root"), QString());
        QString parent = QStringLiteral("Root");
        built = true;
        for (int i = 1; i <= depth; ++i) {
            const QString key = QStringLiteral("n%1").arg(i);
            if (!tree.AddChild(parent, key, QString())) {
                built = false;
                break;
            }
            parent = key;
        }
        for (const Node *n = tree.Item1(); n; n = n->Child())
            ++walked;
        tree.Remove(QStringLiteral("n50001"));
        countAfterRemove = tree.Count();
        keysFree = tree.Find(QStringLiteral("n99999")) == nullptr
                   && tree.AddChild(QStringLiteral("n50000"), QStringLiteral("n99999"), QString()) != nullptr;
        tree.Remove(QStringLiteral("Root"));
        tree.AddTopLevel(QStringLiteral("Root"), QString());
        parent = QStringLiteral("Root");
        for (int i = 1; i <= depth; ++i) {
            const QString key = QStringLiteral("n%1").arg(i);
            tree.AddChild(parent, key, QString());
            parent = key;
        }
        tree.Clear();
        clearedAndRebuilt = tree.IsEmpty();
        parent = QStringLiteral("Root");
        tree.AddTopLevel(parent, QString());
        for (int i = 1; i <= depth; ++i) {
            const QString key = QStringLiteral("n%1").arg(i);
            tree.AddChild(parent, key, QString());
            parent = key;
        }
        // ...and the destructor frees the last chain.
    });
    QVERIFY(built);
    QCOMPARE(walked, depth + 1);
    QCOMPARE(countAfterRemove, 50001);
    QVERIFY(keysFree);
    QVERIFY(clearedAndRebuilt);
}

QTEST_GUILESS_MAIN(TestNodeTree)
#include "test_NodeTree.moc"
