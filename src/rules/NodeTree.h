#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class NodeTree;

// One bet of a plan while it is played or edited.
class Node
{
public:
    // The node's key, made on each call from the keys above it.
    QString Key() const;
    // Whether the node's key is `key`, without making the key.
    bool HasKey(QStringView key) const;
    // The key, given the parent's key (what Key() makes, without walking up
    // the tree: for a walk down a deep plan).
    QString KeyUnder(const QString &parentKey) const;
    const QString &Text() const { return m_text; }
    void SetText(const QString &text);
    const QString &Tag() const { return m_tag; }
    void SetTag(const QString &tag);
    bool Expanded() const { return m_expanded; }
    void SetExpanded(bool expanded);

    int Children() const { return m_childCount; } // number of direct children
    Node *Child() const { return at(m_firstChild); } // first child, or null
    Node *Next() const { return at(m_next); }        // following sibling, or null
    Node *Previous() const { return at(m_previous); }
    Node *Parent() const { return at(m_parent); }
    Node *LastChild() const { return at(m_lastChild); }
    int Row() const; // position among its siblings, from 0
    // The node's number in its tree, which NodeTree::Numbered takes back
    // while the node is in the tree; the number of a removed node may be
    // given to a new one.
    quint32 Number() const { return m_self; }

private:
    friend class NodeTree;
    static constexpr quint32 None = 0xffffffffu;
    Node() = default;
    inline Node *at(quint32 index) const;

    NodeTree *m_tree = nullptr;
    // The whole key, or, with m_keyFollowsParent, what follows the
    // parent's key: a plan's keys repeat the key above them, and a deep
    // plan would otherwise hold its keys' text many times over.
    QString m_keyPart;
    QString m_text;
    QString m_tag;
    quint32 m_self = None;
    quint32 m_parent = None;
    quint32 m_firstChild = None;
    quint32 m_lastChild = None;
    quint32 m_previous = None;
    quint32 m_next = None;
    // Order in which nodes were added, for Item(1).
    quint32 m_addedPrevious = None;
    quint32 m_addedNext = None;
    int m_childCount = 0;
    int m_keyLength = 0;
    quint32 m_hash = 0;
    bool m_expanded = false;
    bool m_keyFollowsParent = false;
};

// Told about every change of a tree, so that a view can follow it.
class NodeTreeObserver
{
public:
    virtual ~NodeTreeObserver() = default;
    virtual void nodeAboutToBeAdded(Node *parent, int row) { Q_UNUSED(parent) Q_UNUSED(row) }
    virtual void nodeAdded(Node *node) { Q_UNUSED(node) }
    virtual void nodeAboutToBeRemoved(Node *node) { Q_UNUSED(node) }
    virtual void nodeRemoved(Node *parent, int row) { Q_UNUSED(parent) Q_UNUSED(row) }
    virtual void nodeChanged(Node *node) { Q_UNUSED(node) }
    virtual void treeAboutToBeCleared() {}
    virtual void treeCleared() {}
};

// An ordered tree of keyed nodes. Keys are unique; lookup by key takes
// constant time (for a key of bounded length). Nothing here recurses, so
// plans of any depth are fine. A Node pointer stays valid until that node is
// removed or the tree cleared, also when the tree is moved.
//
// The nodes are kept in blocks of many, linked by their numbers, and a key
// shares the text of the key above it: a plan of millions of bets costs
// little more than its file, and goes in a moment.
class NodeTree
{
public:
    NodeTree() = default;
    ~NodeTree();
    NodeTree(const NodeTree &) = delete;
    NodeTree &operator=(const NodeTree &) = delete;
    NodeTree(NodeTree &&other) noexcept;
    NodeTree &operator=(NodeTree &&other) noexcept;

    // Removes every node.
    void Clear();
    // Adds a node without parent. Returns null when the key is already in
    // the tree.
    Node *AddTopLevel(const QString &key, const QString &text);
    // Appends a node as the last child of the node with `parentKey`. Returns
    // null when the parent is not in the tree (Find tells) or the key is
    // already used.
    Node *AddChild(const QString &parentKey, const QString &key, const QString &text);
    // The same under a parent already found, a node of this tree.
    Node *AddChild(Node *parent, const QString &key, const QString &text) { return add(parent, key, text); }
    // The first node added that is still in the tree, or null when empty.
    Node *Item1() const { return at(m_addedFirst); }
    // The node with this key, or null.
    Node *Find(QStringView key) const;
    // The node with this number (Node::Number), or null.
    Node *Numbered(quint32 number) const
    {
        Node *n = number < m_used ? at(number) : nullptr;
        return n && n->m_self == number ? n : nullptr;
    }
    // Removes the node with this key and all its descendants; their keys
    // become free again. Returns false when there is no such node.
    bool Remove(const QString &key);

    // The selected node (used by the editor), or null.
    Node *SelectedNode() const { return m_selected; }
    void SetSelectedNode(Node *node);

    int Count() const { return m_count; }
    // Makes room for `count` nodes in all, so that adding that many does
    // not grow the key lookup step by step.
    void Reserve(qsizetype count);
    bool IsEmpty() const { return m_count == 0; }

    void SetObserver(NodeTreeObserver *observer) { m_observer = observer; }
    NodeTreeObserver *Observer() const { return m_observer; }

private:
    friend class Node;
    static constexpr int BlockBits = 10;
    static constexpr quint32 BlockSize = 1u << BlockBits;

    Node *at(quint32 index) const
    {
        return index == Node::None ? nullptr : &m_blocks[index >> BlockBits][index & (BlockSize - 1)];
    }
    Node *add(Node *parent, const QString &key, const QString &text);
    quint32 newNode();
    void unlinkAdded(Node *node);
    void destroyAll();
    void changed(Node *node) { if (m_observer) m_observer->nodeChanged(node); }
    // What follows a parent's key, shared among the nodes that have it.
    QString keyPart(QStringView part);

    static quint32 hashOf(QStringView key);
    void insertSlot(quint32 index);
    void removeSlot(const Node *node);
    void growSlots(qsizetype count);

    std::vector<std::unique_ptr<Node[]>> m_blocks;
    quint32 m_used = 0;            // nodes handed out from the blocks
    std::vector<quint32> m_free;   // numbers of removed nodes, for reuse
    std::vector<quint32> m_slots;  // the key lookup: node numbers, open addressing
    QString m_parts[4];            // recent key parts, shared
    // The key of the node added last, whose children come next in a plan's
    // file: a deep plan's parent is told by its key without walking up.
    quint32 m_lastAdded = Node::None;
    QString m_lastKey;
    int m_nextPart = 0;
    int m_count = 0;
    quint32 m_addedFirst = Node::None;
    quint32 m_addedLast = Node::None;
    quint32 m_lastTopLevel = Node::None;
    int m_topLevelCount = 0;
    Node *m_selected = nullptr;
    NodeTreeObserver *m_observer = nullptr;
};

inline Node *Node::at(quint32 index) const
{
    return m_tree->at(index);
}
