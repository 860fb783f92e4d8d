#pragma once

// A plan tree read from plan lines as the plan editor reads them, and the
// shape of a tree to compare trees by.

#include "rules/NodeText.h"
#include "rules/NodeTree.h"
#include "rules/PlanFile.h"

#include <QStringList>

#include <vector>

inline NodeTree treeOf(const QStringList &lines)
{
    NodeTree tree;
    PlanFile::readPlanLines(lines, tree, PlanFile::Mode::Edit);
    return tree;
}

// Every node as "key<parent bet" in pre-order ("A1.2<A1 P,20"): two trees
// with the same shape hold the same plan in the same order.
inline QStringList shape(const NodeTree &tree)
{
    QStringList out;
    std::vector<const Node *> pending;
    if (tree.Item1())
        pending.push_back(tree.Item1());
    while (!pending.empty()) {
        const Node *n = pending.back();
        pending.pop_back();
        out << n->Key() + QLatin1Char('<') + (n->Parent() ? n->Parent()->Key() : QString()) + QLatin1Char(' ')
                   + NodeText::betOfTag(n->Tag());
        std::vector<const Node *> children;
        for (const Node *c = n->Child(); c; c = c->Next())
            children.push_back(c);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return out;
}
