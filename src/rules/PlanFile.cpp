#include "rules/PlanFile.h"

#include "rules/NodeText.h"
#include "rules/AtomicWrite.h"
#include "rules/TextFiles.h"
#include "rules/modCommon.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace PlanFile {

QString Problem::describe() const
{
    QString why;
    switch (reason) {
    case ParentMissing:
        why = QStringLiteral("它的上一级不在前面的行里");
        break;
    case PathRepeated:
        why = QStringLiteral("前面已经有同样的位置");
        break;
    case NotARecord:
        why = QStringLiteral("格式不对");
        break;
    case BadLastStep:
        why = QStringLiteral("位置的最后一位不是1或2");
        break;
    case BadPlace:
        why = QStringLiteral("位置不是由1和2以“.”连成的，例如1.2");
        break;
    }
    return QStringLiteral("第%1行“%2”：%3").arg(lineNumber).arg(text, why);
}

namespace {

// A place is a chain of steps "1" or "2" joined by ".". Anything else names
// no bet of the plan, even when a parent could be guessed from it, and must
// never become a third branch of some bet.
std::optional<Problem::Reason> placeProblem(const QString &path)
{
    if (!path.endsWith(QLatin1Char('1')) && !path.endsWith(QLatin1Char('2')))
        return Problem::BadLastStep;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        const bool ok = i % 2 ? c == QLatin1Char('.') : (c == QLatin1Char('1') || c == QLatin1Char('2'));
        if (!ok)
            return Problem::BadPlace;
    }
    return std::nullopt;
}

} // namespace

PlanRead readPlanLines(const QStringList &lines, NodeTree &tree, Mode mode)
{
    PlanRead result;
    if (lines.isEmpty())
        return result;

    // Shared by all lines, as a line that does not split keeps the values
    // of the line before it.
    QString side, stake, path, bet;

    const QString &first = lines.first();
    modCommon::SplitBet(first, side, stake);
    Node *root = tree.AddTopLevel(QStringLiteral("Root"), NodeText::rootSentence(side, stake));
    if (!root) {
        // Only possible when the caller left a root in the tree.
        result.problems.append({1, first, Problem::PathRepeated});
        return result;
    }
    root->SetExpanded(true);
    root->SetTag(NodeText::rootTag(first));
    result.hasRoot = true;
    // A bet a line, at most.
    tree.Reserve(tree.Count() + lines.size() - 1);

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty())
            continue;
        const int lineNumber = int(i + 1);

        if (mode == Mode::Edit) {
            // A record is exactly a path and a bet, separated by one blank.
            if (line.count(QLatin1Char(' ')) != 1) {
                result.problems.append({lineNumber, line, Problem::NotARecord});
                continue;
            }
        }
        modCommon::SplitRecord(line, path, bet);
        if (const std::optional<Problem::Reason> bad = placeProblem(path)) {
            result.problems.append({lineNumber, line, *bad});
            if (mode == Mode::Play)
                return result;
            continue;
        }

        const QString parentKey = path.size() <= 1 ? QStringLiteral("Root")
                                                   : QLatin1Char('A') + path.left(path.size() - 2);
        const QString digit = path.right(1);
        modCommon::SplitBet(bet, side, stake);

        Node *node = tree.AddChild(parentKey, QLatin1Char('A') + path, NodeText::branchSentence(digit, side, stake));
        if (!node) {
            // Refused for a missing parent, or else for a place already taken.
            result.problems.append({lineNumber, line, tree.Find(parentKey) ? Problem::PathRepeated : Problem::ParentMissing});
            if (mode == Mode::Play)
                return result;
            continue;
        }
        node->SetExpanded(true);
        node->SetTag(NodeText::branchTag(digit, bet));
    }
    return result;
}

FileResult<PlanRead> readPlan(const QString &path, NodeTree &tree, Mode mode)
{
    const FileResult<QStringList> read = RuleFiles::readLines(path);
    if (read.error)
        return {{}, read.error};
    return {readPlanLines(read.value, tree, mode), {}};
}

QStringList planLines(const NodeTree &tree)
{
    QStringList lines;
    Node *root = tree.Item1();
    if (!root)
        return lines;
    std::vector<const Node *> pending{root};
    while (!pending.empty()) {
        const Node *n = pending.back();
        pending.pop_back();
        if (n->Key() == QLatin1String("Root"))
            lines.append(NodeText::betOfTag(n->Tag()));
        else
            // The path (the key without its "A"), then the tag's blank and bet.
            lines.append(n->Key().mid(1) + n->Tag().mid(1));
        // The first branch's subtree is written before the second's. The
        // reader and the editor give a bet two branches at most; should a
        // tree ever hold more, they are written too rather than lost.
        const qsizetype mark = qsizetype(pending.size());
        for (const Node *c = n->Child(); c; c = c->Next())
            pending.push_back(c);
        std::reverse(pending.begin() + mark, pending.end());
    }
    return lines;
}

FileError writePlan(const QString &path, const NodeTree &tree, const std::optional<FileStamp> &unchangedSince)
{
    return RuleFiles::writeFileAtomically(path, RuleFiles::joinLines(planLines(tree)), unchangedSince);
}

} // namespace PlanFile
