#pragma once

#include <QHash>
#include <QString>

#include <memory>

class NodeTree;

// One bet of a plan while it is played or edited.
class Node
{
public:
    const QString &Key() const { return m_key; }
    const QString &Text() const { return m_text; }
    void SetText(const QString &text);
    const QString &Tag() const { return m_tag; }
    void SetTag(const QString &tag);
    bool Expanded() const { return m_expanded; }
    void SetExpanded(bool expanded);

    int Children() const { return m_childCount; } // number of direct children
    Node *Child() const { return m_firstChild; }  // first child, or null
    Node *Next() const { return m_next; }         // following sibling, or null
    Node *Previous() const { return m_previous; }
    Node *Parent() const { return m_parent; }
    Node *LastChild() const { return m_lastChild; }
    int Row() const; // position among its siblings, from 0

private:
    friend class NodeTree;
    Node(NodeTree *tree, const QString &key, const QString &text)
        : m_tree(tree), m_key(key), m_text(text) {}

    NodeTree *m_tree;
    QString m_key;
    QString m_text;
    QString m_tag;
    bool m_expanded = false;
    int m_childCount = 0;
    Node *m_parent = nullptr;
    Node *m_firstChild = nullptr;
    Node *m_lastChild = nullptr;
    Node *m_previous = nullptr;
    Node *m_next = nullptr;
    // Order in which nodes were added, for Item(1).
    Node *m_addedPrevious = nullptr;
    Node *m_addedNext = nullptr;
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
// constant time. Nothing here recurses, so plans of any depth are fine.
// A Node pointer stays valid until that node is removed or the tree cleared.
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
    Node *Item1() const { return m_addedFirst; }
    // The node with this key, or null.
    Node *Find(const QString &key) const { return m_byKey.value(key, nullptr); }
    // Removes the node with this key and all its descendants; their keys
    // become free again. Returns false when there is no such node.
    bool Remove(const QString &key);

    // The selected node (used by the editor), or null.
    Node *SelectedNode() const { return m_selected; }
    void SetSelectedNode(Node *node);

    int Count() const { return int(m_byKey.size()); }
    // Makes room for `count` nodes in all, so that adding that many does
    // not grow the key lookup step by step.
    void Reserve(qsizetype count) { m_byKey.reserve(count); }
    bool IsEmpty() const { return m_byKey.isEmpty(); }

    void SetObserver(NodeTreeObserver *observer) { m_observer = observer; }
    NodeTreeObserver *Observer() const { return m_observer; }

private:
    friend class Node;
    Node *add(Node *parent, const QString &key, const QString &text);
    void unlinkAdded(Node *node);
    void destroyAll();
    void changed(Node *node) { if (m_observer) m_observer->nodeChanged(node); }

    QHash<QString, Node *> m_byKey;
    Node *m_addedFirst = nullptr;
    Node *m_addedLast = nullptr;
    Node *m_lastTopLevel = nullptr;
    int m_topLevelCount = 0;
    Node *m_selected = nullptr;
    NodeTreeObserver *m_observer = nullptr;
};
