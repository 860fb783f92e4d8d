/*
 * Changes a betting plan held as a tree in which a node can have a win and a lose branch. Every
 * change checks its input first and touches the tree only afterwards, so a refused one leaves it
 * as it was. A node carries its bet twice, as a sentence in its text and in compact form in its
 * tag, and both are set together. The keys made here follow the same scheme as those PlanFile
 * builds when it reads a plan.
 */
#include "rules/PlanEditing.h"

#include "rules/NodeText.h"
#include "rules/RuleChecks.h"

namespace PlanEditing {

namespace {
const QString rootKey = QStringLiteral("Root");
}

QString winKey(const QString &key)
{
    // "A1.2" gives "A1.2.1" here and "A1.2.2" in loseKey().
    return key == rootKey ? QStringLiteral("A1") : key + QStringLiteral(".1");
}

QString loseKey(const QString &key)
{
    return key == rootKey ? QStringLiteral("A2") : key + QStringLiteral(".2");
}

AddResult AddBranches(NodeTree &tree, Node *current, const Branches &f)
{
    AddResult result;
    if (!current)
        return result;

    if (f.winSide.isEmpty() || f.winStake.isEmpty() || f.loseSide.isEmpty() || f.loseStake.isEmpty()) {
        result.outcome = AddOutcome::FieldEmpty;
        result.message = QStringLiteral("请填好之后再保存。");
        return result;
    }
    const struct {
        const char *what;
        const QString &text;
    } fields[] = {{"赢：买入", f.winSide}, {"赢：注码", f.winStake}, {"输：买入", f.loseSide}, {"输：注码", f.loseStake}};
    // The table's order decides which bad field is reported: the first one, win before lose and
    // side before stake.
    for (const auto &field : fields) {
        if (std::optional<QString> bad = RuleChecks::checkBetField(QString::fromUtf8(field.what), field.text)) {
            result.outcome = AddOutcome::FieldInvalid;
            result.message = *bad;
            return result;
        }
    }

    const QString key = current->Key();
    const QString win = winKey(key);
    const QString lose = loseKey(key);
    // Checked before adding either, so that a refusal leaves no half pair.
    if (tree.Find(win) || tree.Find(lose)) {
        result.outcome = AddOutcome::KeyExists;
        result.message = QStringLiteral("下面已经有输赢，不能再添加。");
        return result;
    }

    using namespace NodeText;
    // The win branch goes in first because plan lines are written in child order.
    if (Node *n = tree.AddChild(key, win, branchSentence(winDigit(), f.winSide, f.winStake)))
        n->SetTag(branchTag(winDigit(), f.winSide, f.winStake));
    if (Node *n = tree.AddChild(key, lose, branchSentence(loseDigit(), f.loseSide, f.loseStake)))
        n->SetTag(branchTag(loseDigit(), f.loseSide, f.loseStake));
    result.outcome = AddOutcome::Added;
    return result;
}

std::optional<QString> ModifyNode(Node *current, const QString &caption, const QString &side, const QString &stake)
{
    if (!current)
        return std::nullopt;
    // Both fields are checked before the node is touched, so a bad stake cannot leave a new side
    // behind.
    for (const auto &field : {std::make_pair(QStringLiteral("买入"), side), std::make_pair(QStringLiteral("注码"), stake)}) {
        if (std::optional<QString> bad = RuleChecks::checkBetField(field.first, field.second))
            return bad;
    }

    // The caption tells the branch kind; without one the node is the root,
    // whose rewritten text has no "如果..." before it.
    QString digit = NodeText::rootDigit();
    if (caption == QStringLiteral("赢："))
        digit = NodeText::winDigit();
    else if (caption == QStringLiteral("输："))
        digit = NodeText::loseDigit();
    current->SetText(digit == NodeText::rootDigit() ? NodeText::rewrittenRootSentence(side, stake)
                                                    : NodeText::branchSentence(digit, side, stake));
    // Saving a plan takes the bet from the tag, not the text; with a stale tag the old bet would
    // be written.
    current->SetTag(NodeText::branchTag(digit, side, stake));
    return std::nullopt;
}

bool deleteNode(NodeTree &tree, const Node *node)
{
    if (!node)
        return false;
    return tree.Remove(node->Key());
}

} // namespace PlanEditing
