#pragma once

// Reading a rule's plan for the plan editor. A large file is read on a
// worker thread while the program's windows go on painting; meanwhile the
// user's input waits and no window can be closed, so nothing can reach the
// plan, the rule list or the rule file before the editor is up.

#include "rules/FileError.h"
#include "rules/NodeTree.h"
#include "rules/PlanFile.h"

#include <QByteArray>
#include <QString>

#include <functional>

// A plan as the editor opens it.
struct LoadedPlan
{
    NodeTree tree;
    FileError error;       // the file could not be read at all
    PlanFile::PlanRead read;
    QByteArray digest;     // of the lines a save would write (planDigest)
    bool allExpanded = true;
};

// The lines the whole plan would be written as, as a digest of 128 bits: a
// plan of millions of bets is not kept twice to tell whether it changed.
QByteArray planDigest(const NodeTree &tree);

// Reads the plan at `path` for editing. With `inBackground` it is read on a
// worker thread while this thread runs the event loop for everything but
// input, and returns once it is read.
LoadedPlan loadPlanForEditing(const QString &path, bool inBackground);

// Runs `step` until it returns false, the event loop coming round between
// steps for everything but input, with no window closed meanwhile: work of
// the window's own thread done in pieces, as the worker's read is waited for.
void runInPieces(const std::function<bool()> &step);
