/*
 * Answers the view by walking the node tree on each call, and turns the tree's observer calls into
 * Qt's row, data and reset signals. Additions, removals and clearing arrive in pairs, one call
 * before the change and one after it. The first must come while the tree still has its old shape,
 * since the rows it announces are worked out from that. Indexes carry node numbers, which nodeAt
 * turns back into nodes through the tree.
 */
#include "manage/PlanModel.h"

PlanModel::PlanModel(NodeTree &tree, QObject *parent)
    : QAbstractItemModel(parent), m_tree(tree)
{
    m_tree.SetObserver(this);
}

PlanModel::~PlanModel()
{
    // The tree must outlive the model, as it is used here. An observer set since then is left in
    // place.
    if (m_tree.Observer() == this)
        m_tree.SetObserver(nullptr);
}

Node *PlanModel::firstTopLevel() const
{
    // Parents are always added before their children and removing a node
    // removes its children, so the earliest node still present has no
    // parent. Other top-level nodes, if any, are its siblings.
    Node *n = m_tree.Item1();
    while (n && n->Parent())
        n = n->Parent();
    while (n && n->Previous())
        n = n->Previous();
    return n;
}

int PlanModel::topLevelCount() const
{
    int count = 0;
    for (Node *n = firstTopLevel(); n; n = n->Next())
        ++count;
    return count;
}

Node *PlanModel::nodeAt(const QModelIndex &index) const
{
    // The id of another model's index would mean nothing as a node number in this tree.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return m_tree.Numbered(quint32(index.internalId()));
}

QModelIndex PlanModel::indexOf(const Node *node) const
{
    if (!node)
        return QModelIndex();
    return createIndex(node->Row(), 0, quintptr(node->Number()));
}

QModelIndex PlanModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column != 0)
        return QModelIndex();
    // Siblings are walked from the first one, so the cost grows with the row; a row past the last
    // gives an invalid index.
    Node *n = parent.isValid() ? nodeAt(parent)->Child() : firstTopLevel();
    for (int i = 0; n && i < row; ++i)
        n = n->Next();
    return n ? createIndex(row, 0, quintptr(n->Number())) : QModelIndex();
}

QModelIndex PlanModel::parent(const QModelIndex &child) const
{
    const Node *n = nodeAt(child);
    return n ? indexOf(n->Parent()) : QModelIndex();
}

int PlanModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return topLevelCount();
    if (parent.column() != 0)
        return 0;
    return nodeAt(parent)->Children();
}

int PlanModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool PlanModel::hasChildren(const QModelIndex &parent) const
{
    // Asked for every line the view lays out.
    if (!parent.isValid())
        return firstTopLevel() != nullptr;
    const Node *n = parent.column() == 0 ? nodeAt(parent) : nullptr;
    return n && n->Child();
}

QVariant PlanModel::data(const QModelIndex &index, int role) const
{
    const Node *n = nodeAt(index);
    if (!n)
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return n->Text();
    return QVariant();
}

Qt::ItemFlags PlanModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Node *n = nodeAt(index);
    const bool leaf = n && !n->Child() && !m_leavesFold;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (leaf ? Qt::ItemNeverHasChildren : Qt::NoItemFlags);
}

void PlanModel::nodeAboutToBeAdded(Node *parent, int row)
{
    // A top-level node goes after the top-level nodes already there.
    if (!parent)
        row = topLevelCount();
    // With two top-level nodes present, a third is announced at row 2, whatever row was passed in.
    // A null parent becomes the invalid index, which is Qt's root.
    beginInsertRows(indexOf(parent), row, row);
}

void PlanModel::nodeAdded(Node *)
{
    endInsertRows();
}

void PlanModel::nodeAboutToBeRemoved(Node *node)
{
    // Parent and row are read while the node is still linked in; nodeRemoved only closes the
    // removal opened here.
    beginRemoveRows(indexOf(node->Parent()), node->Row(), node->Row());
}

void PlanModel::nodeRemoved(Node *, int)
{
    endRemoveRows();
}

void PlanModel::nodeChanged(Node *node)
{
    const QModelIndex i = indexOf(node);
    // With a single column, the same index is both corners of the changed range.
    emit dataChanged(i, i);
}

void PlanModel::treeAboutToBeCleared()
{
    beginResetModel();
}

void PlanModel::treeCleared()
{
    endResetModel();
}
