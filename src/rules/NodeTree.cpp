#include "rules/NodeTree.h"

#include <vector>

void Node::SetText(const QString &text)
{
    m_text = text;
    m_tree->changed(this);
}

void Node::SetTag(const QString &tag)
{
    m_tag = tag;
    m_tree->changed(this);
}

void Node::SetExpanded(bool expanded)
{
    m_expanded = expanded;
    m_tree->changed(this);
}

int Node::Row() const
{
    int row = 0;
    for (const Node *n = m_previous; n; n = n->m_previous)
        ++row;
    return row;
}

NodeTree::~NodeTree()
{
    destroyAll();
}

NodeTree::NodeTree(NodeTree &&other) noexcept
{
    *this = std::move(other);
}

NodeTree &NodeTree::operator=(NodeTree &&other) noexcept
{
    if (this == &other)
        return *this;
    destroyAll();
    m_byKey = std::move(other.m_byKey);
    m_addedFirst = other.m_addedFirst;
    m_addedLast = other.m_addedLast;
    m_lastTopLevel = other.m_lastTopLevel;
    m_topLevelCount = other.m_topLevelCount;
    m_selected = other.m_selected;
    m_observer = nullptr;
    for (Node *n = m_addedFirst; n; n = n->m_addedNext)
        n->m_tree = this;
    other.m_byKey.clear();
    other.m_addedFirst = other.m_addedLast = other.m_lastTopLevel = other.m_selected = nullptr;
    other.m_topLevelCount = 0;
    return *this;
}

void NodeTree::destroyAll()
{
    Node *n = m_addedFirst;
    while (n) {
        Node *next = n->m_addedNext;
        delete n;
        n = next;
    }
    m_byKey.clear();
    m_addedFirst = m_addedLast = m_lastTopLevel = m_selected = nullptr;
    m_topLevelCount = 0;
}

void NodeTree::Clear()
{
    if (m_observer)
        m_observer->treeAboutToBeCleared();
    destroyAll();
    if (m_observer)
        m_observer->treeCleared();
}

Node *NodeTree::AddTopLevel(const QString &key, const QString &text)
{
    return add(nullptr, key, text);
}

Node *NodeTree::AddChild(const QString &parentKey, const QString &key, const QString &text)
{
    Node *parent = Find(parentKey);
    if (!parent)
        return nullptr;
    return add(parent, key, text);
}

Node *NodeTree::add(Node *parent, const QString &key, const QString &text)
{
    // One look-up for both: the key's place is made empty when it is new.
    const qsizetype before = m_byKey.size();
    Node *&slot = m_byKey[key];
    if (m_byKey.size() == before)
        return nullptr;
    const int row = parent ? parent->m_childCount : m_topLevelCount;
    if (m_observer)
        m_observer->nodeAboutToBeAdded(parent, row);

    Node *node = new Node(this, key, text);
    slot = node;
    node->m_parent = parent;
    Node *&last = parent ? parent->m_lastChild : m_lastTopLevel;
    node->m_previous = last;
    if (last)
        last->m_next = node;
    else if (parent)
        parent->m_firstChild = node;
    last = node;
    if (parent)
        ++parent->m_childCount;
    else
        ++m_topLevelCount;

    node->m_addedPrevious = m_addedLast;
    if (m_addedLast)
        m_addedLast->m_addedNext = node;
    else
        m_addedFirst = node;
    m_addedLast = node;

    if (m_observer)
        m_observer->nodeAdded(node);
    return node;
}

void NodeTree::unlinkAdded(Node *node)
{
    if (node->m_addedPrevious)
        node->m_addedPrevious->m_addedNext = node->m_addedNext;
    else
        m_addedFirst = node->m_addedNext;
    if (node->m_addedNext)
        node->m_addedNext->m_addedPrevious = node->m_addedPrevious;
    else
        m_addedLast = node->m_addedPrevious;
}

bool NodeTree::Remove(const QString &key)
{
    Node *node = Find(key);
    if (!node)
        return false;
    Node *parent = node->m_parent;
    const int row = node->Row();
    if (m_observer)
        m_observer->nodeAboutToBeRemoved(node);

    // Unlink the subtree from its siblings.
    if (node->m_previous)
        node->m_previous->m_next = node->m_next;
    else if (parent)
        parent->m_firstChild = node->m_next;
    if (node->m_next)
        node->m_next->m_previous = node->m_previous;
    else if (parent)
        parent->m_lastChild = node->m_previous;
    else
        m_lastTopLevel = node->m_previous;
    if (parent)
        --parent->m_childCount;
    else
        --m_topLevelCount;

    // Free the whole subtree without recursion.
    std::vector<Node *> pending{node};
    while (!pending.empty()) {
        Node *n = pending.back();
        pending.pop_back();
        for (Node *c = n->m_firstChild; c; c = c->m_next)
            pending.push_back(c);
        m_byKey.remove(n->m_key);
        unlinkAdded(n);
        if (m_selected == n)
            m_selected = nullptr;
        delete n;
    }
    if (m_observer)
        m_observer->nodeRemoved(parent, row);
    return true;
}

void NodeTree::SetSelectedNode(Node *node)
{
    m_selected = node;
}
