/*
 * Keeps an ordered tree whose nodes sit in fixed blocks and refer to one another by number. A hash
 * table leads from a key to a number, and a node under a parent whose key begins its own stores
 * just the remainder. Adding and removing must keep the sibling links, the order of adding, the
 * table and the counts in step. A registered observer is called before and after nodes are added,
 * removed or cleared, and after a setter has stored its value.
 */
#include "rules/NodeTree.h"

#include <QHashFunctions>

#include <algorithm>
#include <utility>

QString Node::Key() const
{
    // Filled from its end, walking up to the first node that holds its
    // whole key.
    QString key(m_keyLength, Qt::Uninitialized);
    QChar *end = key.data() + m_keyLength;
    for (const Node *n = this;; n = n->Parent()) {
        // With the parts "a", "b" and "c" from the top down, the three characters are filled at 2,
        // then 1, then 0.
        end -= n->m_keyPart.size();
        std::copy(n->m_keyPart.cbegin(), n->m_keyPart.cend(), end);
        if (!n->m_keyFollowsParent)
            break;
    }
    return key;
}

bool Node::HasKey(QStringView key) const
{
    // Equal lengths also keep the slices below within the key.
    if (key.size() != m_keyLength)
        return false;
    // The node added last has its whole key at hand, which spares the walk upwards.
    if (m_self == m_tree->m_lastAdded)
        return key == m_tree->m_lastKey;
    qsizetype end = key.size();
    for (const Node *n = this;; n = n->Parent()) {
        const qsizetype size = n->m_keyPart.size();
        if (key.sliced(end - size, size) != QStringView(n->m_keyPart))
            return false;
        end -= size;
        if (!n->m_keyFollowsParent)
            return true;
    }
}

// `parentKey` must be the key of this node's own parent; it is ignored when the node holds its
// whole key.
QString Node::KeyUnder(const QString &parentKey) const
{
    return m_keyFollowsParent ? parentKey + m_keyPart : m_keyPart;
}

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

// Counts back through the siblings, so the cost grows with the position.
int Node::Row() const
{
    int row = 0;
    for (const Node *n = Previous(); n; n = n->Previous())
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
    m_blocks = std::move(other.m_blocks);
    m_used = std::exchange(other.m_used, 0);
    m_free = std::move(other.m_free);
    m_slots = std::move(other.m_slots);
    m_count = std::exchange(other.m_count, 0);
    m_addedFirst = std::exchange(other.m_addedFirst, Node::None);
    m_addedLast = std::exchange(other.m_addedLast, Node::None);
    m_lastTopLevel = std::exchange(other.m_lastTopLevel, Node::None);
    m_topLevelCount = std::exchange(other.m_topLevelCount, 0);
    m_selected = std::exchange(other.m_selected, nullptr);
    m_lastAdded = std::exchange(other.m_lastAdded, Node::None);
    m_lastKey = std::move(other.m_lastKey);
    // Observers do not move: this tree loses its own, and `other` keeps the one it had.
    m_observer = nullptr;
    // The blocks stay where they are, so Node pointers remain good, but each node's link to its
    // tree must be set anew.
    for (quint32 i = 0; i < m_used; ++i)
        at(i)->m_tree = this;
    other.destroyAll();
    return *this;
}

// Tells no observer; Clear does that around it. The blocks free their nodes without a walk through
// the tree.
void NodeTree::destroyAll()
{
    m_blocks.clear();
    m_used = 0;
    m_free.clear();
    m_slots.clear();
    m_count = 0;
    m_addedFirst = m_addedLast = m_lastTopLevel = Node::None;
    m_selected = nullptr;
    m_topLevelCount = 0;
    m_lastAdded = Node::None;
    m_lastKey = QString();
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

// Cut to 32 bits, so different keys may share a hash and look-ups must still compare the key
// itself.
quint32 NodeTree::hashOf(QStringView key)
{
    return quint32(qHash(key, QHashSeed::globalSeed()));
}

Node *NodeTree::Find(QStringView key) const
{
    if (m_slots.empty())
        return nullptr;
    const quint32 hash = hashOf(key);
    const size_t mask = m_slots.size() - 1;
    // Steps on from the home slot until the key or an empty slot turns up. The table is at most
    // half full, so there is an empty slot to stop at.
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint32 index = m_slots[slot];
        if (index == Node::None)
            return nullptr;
        Node *n = at(index);
        if (n->m_hash == hash && n->HasKey(key))
            return n;
    }
}

void NodeTree::Reserve(qsizetype count)
{
    growSlots(count);
    // Makes room for the block pointers alone; newNode creates the blocks. For 1500 nodes that is
    // 2 blocks of 1024, and growSlots picks 4096 slots.
    m_blocks.reserve(size_t((count + BlockSize - 1) / BlockSize));
}

void NodeTree::growSlots(qsizetype count)
{
    // At most half full, so that a look-up takes a step or two.
    size_t size = 16;
    // Doubling keeps the size a power of two, which the masks used in probing need.
    while (size < size_t(count) * 2)
        size *= 2;
    if (size <= m_slots.size())
        return;
    m_slots.assign(size, Node::None);
    // Refilled from the hashes kept in the nodes; removed nodes have no number and are passed
    // over.
    for (quint32 i = 0; i < m_used; ++i) {
        if (at(i)->m_self != Node::None)
            insertSlot(i);
    }
}

void NodeTree::insertSlot(quint32 index)
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = at(index)->m_hash & mask;
    while (m_slots[slot] != Node::None)
        slot = (slot + 1) & mask;
    m_slots[slot] = index;
}

// The node must still be in the table and have its number, or the search would not end.
void NodeTree::removeSlot(const Node *node)
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = node->m_hash & mask;
    while (m_slots[slot] != node->m_self)
        slot = (slot + 1) & mask;
    // Moves back the entries after it that would no longer be found.
    size_t hole = slot;
    // Say A (home 3) is in slot 3, B (home 3) in 4 and C (home 5) in 5. Removing A moves B to 3
    // and leaves C, whose home lies within (4, 5]; slot 4 becomes the empty one.
    for (size_t next = (hole + 1) & mask; m_slots[next] != Node::None; next = (next + 1) & mask) {
        const size_t home = at(m_slots[next])->m_hash & mask;
        // The entry may fill the hole when its home is not within (hole, next].
        const bool between = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!between) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole] = Node::None;
}

quint32 NodeTree::newNode()
{
    if (!m_free.empty()) {
        const quint32 index = m_free.back();
        m_free.pop_back();
        return index;
    }
    // Node 1024 is the first to need a second block. A growing vector moves the block pointers,
    // not the nodes.
    if (m_used == m_blocks.size() * BlockSize)
        m_blocks.emplace_back(new Node[BlockSize]);
    return m_used++;
}

QString NodeTree::keyPart(QStringView part)
{
    for (const QString &p : m_parts) {
        if (QStringView(p) == part)
            return p;
    }
    // Not among the four recent parts: replaces them in turn. The copies handed out earlier keep
    // their text.
    QString &slot = m_parts[m_nextPart];
    m_nextPart = (m_nextPart + 1) % int(std::size(m_parts));
    slot = part.toString();
    return slot;
}

Node *NodeTree::add(Node *parent, const QString &key, const QString &text)
{
    const quint32 hash = hashOf(key);
    // A duplicate is turned away before the observer hears of it or anything changes.
    if (!m_slots.empty()) {
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = hash & mask; m_slots[slot] != Node::None; slot = (slot + 1) & mask) {
            const Node *n = at(m_slots[slot]);
            if (n->m_hash == hash && n->HasKey(key))
                return nullptr;
        }
    }
    const int row = parent ? parent->m_childCount : m_topLevelCount;
    if (m_observer)
        m_observer->nodeAboutToBeAdded(parent, row);

    const quint32 index = newNode();
    Node *node = at(index);
    node->m_tree = this;
    node->m_self = index;
    node->m_text = text;
    node->m_tag = QString();
    node->m_expanded = false;
    node->m_childCount = 0;
    node->m_firstChild = node->m_lastChild = node->m_next = node->m_addedNext = Node::None;
    node->m_hash = hash;
    node->m_keyLength = int(key.size());
    const qsizetype above = parent ? parent->m_keyLength : 0;
    // Under "ab", the key "abc" stores "c", while "xyz" is stored whole. Done before m_lastAdded
    // moves on, so a parent just added is checked against its cached key.
    node->m_keyFollowsParent = parent && key.size() > above && parent->HasKey(QStringView(key).first(above));
    node->m_keyPart = node->m_keyFollowsParent ? keyPart(QStringView(key).sliced(above)) : key;

    node->m_parent = parent ? parent->m_self : Node::None;
    // A reference, so that setting `last` below updates the parent or the tree itself.
    quint32 &last = parent ? parent->m_lastChild : m_lastTopLevel;
    node->m_previous = last;
    if (last != Node::None)
        at(last)->m_next = index;
    else if (parent)
        parent->m_firstChild = index;
    last = index;
    if (parent)
        ++parent->m_childCount;
    else
        ++m_topLevelCount;

    node->m_addedPrevious = m_addedLast;
    if (m_addedLast != Node::None)
        at(m_addedLast)->m_addedNext = index;
    else
        m_addedFirst = index;
    m_addedLast = index;

    m_lastAdded = index;
    m_lastKey = key;
    ++m_count;
    // Growing rebuilds the table from the nodes, the new one included; inserting it as well would
    // enter it twice.
    if (m_slots.size() < size_t(m_count) * 2)
        growSlots(m_count);
    else
        insertSlot(index);

    if (m_observer)
        m_observer->nodeAdded(node);
    return node;
}

void NodeTree::unlinkAdded(Node *node)
{
    if (node->m_addedPrevious != Node::None)
        at(node->m_addedPrevious)->m_addedNext = node->m_addedNext;
    else
        m_addedFirst = node->m_addedNext;
    if (node->m_addedNext != Node::None)
        at(node->m_addedNext)->m_addedPrevious = node->m_addedPrevious;
    else
        m_addedLast = node->m_addedPrevious;
}

bool NodeTree::Remove(const QString &key)
{
    Node *node = Find(key);
    if (!node)
        return false;
    // Parent and row are taken now, because nodeRemoved needs them when the node is gone.
    Node *parent = node->Parent();
    const int row = node->Row();
    if (m_observer)
        m_observer->nodeAboutToBeRemoved(node);

    // Unlink the subtree from its siblings.
    if (Node *previous = node->Previous())
        previous->m_next = node->m_next;
    else if (parent)
        parent->m_firstChild = node->m_next;
    if (Node *next = node->Next())
        next->m_previous = node->m_previous;
    else if (parent)
        parent->m_lastChild = node->m_previous;
    else
        m_lastTopLevel = node->m_previous;
    if (parent)
        --parent->m_childCount;
    else
        --m_topLevelCount;

    // Free the whole subtree without recursion.
    std::vector<quint32> pending{node->m_self};
    // Starts at the node itself and adds children, so its former siblings are not touched.
    while (!pending.empty()) {
        Node *n = at(pending.back());
        pending.pop_back();
        for (quint32 c = n->m_firstChild; c != Node::None; c = at(c)->m_next)
            pending.push_back(c);
        // Must come before m_self is reset below, as the search goes by that number.
        removeSlot(n);
        unlinkAdded(n);
        if (m_selected == n)
            m_selected = nullptr;
        if (m_lastAdded == n->m_self) {
            m_lastAdded = Node::None;
            m_lastKey = QString();
        }
        // The node stays in its block for reuse, so its texts are released here.
        n->m_text = QString();
        n->m_tag = QString();
        n->m_keyPart = QString();
        m_free.push_back(n->m_self);
        // Marks the node as removed for Numbered and growSlots.
        n->m_self = Node::None;
        --m_count;
    }
    if (m_observer)
        m_observer->nodeRemoved(parent, row);
    return true;
}

// Takes null or a node of this tree; the observer is not told.
void NodeTree::SetSelectedNode(Node *node)
{
    m_selected = node;
}
