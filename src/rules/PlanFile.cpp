#include "rules/PlanFile.h"

#include "rules/NodeText.h"
#include "rules/AtomicWrite.h"
#include "rules/TextFiles.h"
#include "rules/modCommon.h"

#include <QHash>
#include <QStringBuilder>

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

namespace {

// Adds a plan to a tree line by line, so that a file need not be held whole
// to be read.
class PlanReader
{
public:
    PlanReader(NodeTree &tree, Mode mode) : m_tree(tree), m_mode(mode) {}

    // Takes the file's next line; false when reading stops there.
    bool take(const QString &line);
    const PlanRead &result() const { return m_result; }

private:
    bool takeFirst(const QString &first);
    // The node with `key`, or null. A file in the writer's order gives every
    // bet right after its parent or after another bet below that parent, so
    // the parent is looked for among the last bet added and the bets above
    // it first, a few steps at most, and then among all bets.
    Node *parentOf(QStringView key) const;
    struct Texts
    {
        QString text, tag, side, stake;
    };
    // The text and tag of the bet in m_bet at a place ending in `digit`;
    // takes the bet's side and stake, when it splits, into m_side and m_stake.
    const Texts &textsOf(const QString &digit);

    NodeTree &m_tree;
    const Mode m_mode;
    PlanRead m_result;
    int m_lineNumber = 0;
    Node *m_last = nullptr; // the last bet added
    // Shared by all lines, as a line that does not split keeps the values
    // of the line before it.
    QString m_side, m_stake, m_path, m_bet;
    QHash<QString, Texts> m_shared[2]; // by bet, for a win and for a loss
    Texts m_own;
};

bool PlanReader::takeFirst(const QString &first)
{
    modCommon::SplitBet(first, m_side, m_stake);
    Node *root = m_tree.AddTopLevel(QStringLiteral("Root"), NodeText::rootSentence(m_side, m_stake));
    if (!root) {
        // Only possible when the caller left a root in the tree.
        m_result.problems.append({1, first, Problem::PathRepeated});
        return false;
    }
    root->SetExpanded(true);
    root->SetTag(NodeText::rootTag(first));
    m_result.hasRoot = true;
    m_last = root;
    return true;
}

Node *PlanReader::parentOf(QStringView key) const
{
    int steps = 0;
    for (Node *n = m_last; n && steps < 64; n = n->Parent(), ++steps) {
        if (n->HasKey(key))
            return n;
    }
    return m_tree.Find(key);
}

const PlanReader::Texts &PlanReader::textsOf(const QString &digit)
{
    // A plan's bets repeat a few stakes over and over: their texts are
    // made once and shared by every bet that has them. A bet that does not
    // split takes the side and stake of the line before it, so its texts
    // are its own.
    QHash<QString, Texts> &shared = m_shared[digit == NodeText::winDigit() ? 0 : 1];
    if (const auto it = shared.constFind(m_bet); it != shared.cend()) {
        m_side = it->side;
        m_stake = it->stake;
        return *it;
    }
    const std::optional<std::pair<QString, QString>> fields = modCommon::splitFields(m_bet, QLatin1Char(','));
    if (fields) {
        m_side = fields->first;
        m_stake = fields->second;
    }
    Texts texts{NodeText::branchSentence(digit, m_side, m_stake), NodeText::branchTag(digit, m_bet), m_side, m_stake};
    if (!fields) {
        m_own = std::move(texts);
        return m_own;
    }
    // Bounded, for a file whose bets are all different.
    if (shared.size() >= 4096)
        shared.clear();
    return *shared.insert(m_bet, std::move(texts));
}

bool PlanReader::take(const QString &line)
{
    const int lineNumber = ++m_lineNumber;
    if (lineNumber == 1)
        return takeFirst(line);
    if (line.isEmpty())
        return true;

    if (m_mode == Mode::Edit) {
        // A record is exactly a path and a bet, separated by one blank.
        if (line.count(QLatin1Char(' ')) != 1) {
            m_result.problems.append({lineNumber, line, Problem::NotARecord});
            return true;
        }
    }
    modCommon::SplitRecord(line, m_path, m_bet);
    if (const std::optional<Problem::Reason> bad = placeProblem(m_path)) {
        m_result.problems.append({lineNumber, line, *bad});
        return m_mode != Mode::Play;
    }

    const QString key = QLatin1Char('A') % m_path;
    const QStringView parentKey = m_path.size() <= 1 ? QStringView(u"Root") : QStringView(key).chopped(2);
    const QString digit = m_path.endsWith(QLatin1Char('1')) ? NodeText::winDigit() : NodeText::loseDigit();
    const Texts &texts = textsOf(digit);

    Node *parent = parentOf(parentKey);
    Node *node = parent ? m_tree.AddChild(parent, key, texts.text) : nullptr;
    if (!node) {
        // Refused for a missing parent, or else for a place already taken.
        m_result.problems.append({lineNumber, line, parent ? Problem::PathRepeated : Problem::ParentMissing});
        return m_mode != Mode::Play;
    }
    m_last = node;
    node->SetExpanded(true);
    node->SetTag(texts.tag);
    return true;
}

} // namespace

PlanRead readPlanLines(const QStringList &lines, NodeTree &tree, Mode mode)
{
    // A bet a line, at most.
    if (!lines.isEmpty())
        tree.Reserve(tree.Count() + lines.size());
    PlanReader reader(tree, mode);
    for (const QString &line : lines) {
        if (!reader.take(line))
            break;
    }
    return reader.result();
}

FileResult<PlanRead> readPlan(const QString &path, NodeTree &tree, Mode mode)
{
    // Line by line: a plan of millions of bets is never held as text too.
    PlanReader reader(tree, mode);
    if (const FileError error = RuleFiles::readLinesUntil(path, [&reader](const QString &line) { return reader.take(line); }))
        return {{}, error};
    return {reader.result(), {}};
}

void forEachPlanLine(const NodeTree &tree, const std::function<void(const QString &)> &take)
{
    Node *root = tree.Item1();
    if (!root)
        return;
    // Each bet with its key, made from its parent's: a deep plan's keys are
    // never made from the root down again.
    std::vector<std::pair<const Node *, QString>> pending{{root, root->Key()}};
    while (!pending.empty()) {
        const auto [n, key] = std::move(pending.back());
        pending.pop_back();
        if (key == QLatin1String("Root"))
            take(NodeText::betOfTag(n->Tag()));
        else
            // The path (the key without its "A"), then the tag's blank and bet.
            take(QStringView(key).sliced(qMin<qsizetype>(1, key.size()))
                 % QStringView(n->Tag()).sliced(qMin<qsizetype>(1, n->Tag().size())));
        // The first branch's subtree is written before the second's. The
        // reader and the editor give a bet two branches at most; should a
        // tree ever hold more, they are written too rather than lost.
        const qsizetype mark = qsizetype(pending.size());
        for (const Node *c = n->Child(); c; c = c->Next())
            pending.emplace_back(c, c->KeyUnder(key));
        std::reverse(pending.begin() + mark, pending.end());
    }
}

QStringList planLines(const NodeTree &tree)
{
    QStringList lines;
    forEachPlanLine(tree, [&lines](const QString &line) { lines.append(line); });
    return lines;
}

FileError writePlan(const QString &path, const NodeTree &tree, const std::optional<FileStamp> &unchangedSince)
{
    return RuleFiles::writeFileAtomically(path, RuleFiles::joinLines(planLines(tree)), unchangedSince);
}

} // namespace PlanFile
