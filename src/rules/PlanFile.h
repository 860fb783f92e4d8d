#pragma once

#include "rules/FileError.h"
#include "rules/FileStamp.h"
#include "rules/NodeTree.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Reading a rule file into a node tree, and writing a whole plan back.
//
// Node keys: "Root" for the root bet, "A" + plan path for every other bet.
// Node tags: "0 " + line 1 for the root, outcome digit + " " + bet text for
// the others.
namespace PlanFile {

enum class Mode {
    // The main window: a line that does not split keeps the previous line's
    // path and bet; reading stops at the first line that cannot be placed
    // (its parent missing, its place repeated or no chain of 1 and 2), and
    // what was read up to there stays.
    Play,
    // The plan editor: every line that cannot be placed (including lines
    // that are no record, and places that are no chain of 1 and 2) is
    // skipped and reported, and the rest is read.
    Edit
};

struct Problem
{
    enum Reason { ParentMissing, PathRepeated, NotARecord, BadLastStep, BadPlace };
    int lineNumber = 0; // counted from 1
    QString text;       // the line as it stands in the file
    Reason reason = NotARecord;

    QString describe() const; // Chinese, for the user
};

// What reading a plan found.
struct PlanRead
{
    bool hasRoot = false;    // false for a file without any line
    QList<Problem> problems; // in Play mode at most one: where reading stopped
};

// Adds the plan held by `lines` to `tree` (which the caller has emptied).
PlanRead readPlanLines(const QStringList &lines, NodeTree &tree, Mode mode);
// Reads the file at `path` and adds its plan to `tree`; an error when the
// file could not be read at all.
FileResult<PlanRead> readPlan(const QString &path, NodeTree &tree, Mode mode);

// The lines of the whole plan, root first, in depth-first pre-order: every
// bet before what lies below it, its first branch's subtree before its
// second branch's. Empty for an empty tree.
QStringList planLines(const NodeTree &tree);
// The same lines one by one, none kept.
void forEachPlanLine(const NodeTree &tree, const std::function<void(const QString &)> &take);

// Writes the whole plan to `path`, replacing the old file only once the new
// one is complete; with `unchangedSince`, only while the file is still the
// one that stamp was taken of (Changed otherwise, and nothing written).
FileError writePlan(const QString &path, const NodeTree &tree,
                    const std::optional<FileStamp> &unchangedSince = std::nullopt);

} // namespace PlanFile
