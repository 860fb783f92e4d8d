#pragma once

#include "rules/NodeTree.h"

#include <QAbstractItemModel>

// Shows a node tree in a Qt item view. The tree stays the only place where
// the plan is held: the model keeps nothing of its own and follows every
// change of the tree as it happens. One column; the display text is the
// node's text. A model index carries its node's number (Node::Number), not
// its address: the view keeps an index for every unfolded bet in a hash of
// indexes, which takes the internal id as it is, and the numbers of a tree's
// nodes spread over it where addresses 128 bytes apart would pile up.
class PlanModel : public QAbstractItemModel, private NodeTreeObserver
{
    Q_OBJECT
public:
    explicit PlanModel(NodeTree &tree, QObject *parent = nullptr);
    ~PlanModel() override;

    NodeTree &tree() const { return m_tree; }
    Node *nodeAt(const QModelIndex &index) const;
    QModelIndex indexOf(const Node *node) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A bet without branches tells the view it never has any, so that the
    // view keeps no note of it as unfolded: a plan of millions of bets has
    // as many of them. While the keys that fold and unfold are handled, a
    // bet without branches may be folded and unfolded like any other, as
    // the user has always seen it.
    void setLeavesFold(bool fold) { m_leavesFold = fold; }

private:
    Node *firstTopLevel() const;
    int topLevelCount() const;

    void nodeAboutToBeAdded(Node *parent, int row) override;
    void nodeAdded(Node *node) override;
    void nodeAboutToBeRemoved(Node *node) override;
    void nodeRemoved(Node *parent, int row) override;
    void nodeChanged(Node *node) override;
    void treeAboutToBeCleared() override;
    void treeCleared() override;

    NodeTree &m_tree;
    bool m_leavesFold = false;
};
