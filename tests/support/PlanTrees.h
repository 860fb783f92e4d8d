#pragma once

// Plan lines of a full plan, a plan tree read from plan lines as the plan
// editor reads them, and the shape of a tree to compare trees by.

#include "rules/NodeText.h"
#include "rules/NodeTree.h"
#include "rules/PlanFile.h"

#include <QStringList>

#include <vector>

// Every bet with both branches, `levels` levels deep (2^levels - 1 bets),
// stakes by level, in the order the plan file is written.
inline QStringList fullPlan(int levels)
{
    QStringList lines{QStringLiteral("B,10")};
    std::vector<QString> pending{QStringLiteral("2"), QStringLiteral("1")};
    while (!pending.empty()) {
        const QString place = pending.back();
        pending.pop_back();
        lines << place + QStringLiteral(" P,%1").arg(place.size());
        if (place.size() < 2 * levels - 1) {
            pending.push_back(place + QStringLiteral(".2"));
            pending.push_back(place + QStringLiteral(".1"));
        }
    }
    return lines;
}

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
