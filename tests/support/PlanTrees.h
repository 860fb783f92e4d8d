#pragma once

// A plan tree read from plan lines as the plan editor reads them.

#include "rules/NodeTree.h"
#include "rules/PlanFile.h"

#include <QStringList>

inline NodeTree treeOf(const QStringList &lines)
{
    NodeTree tree;
    PlanFile::readPlanLines(lines, tree, PlanFile::Mode::Edit);
    return tree;
}
