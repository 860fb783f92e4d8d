#include "rules/PlayRules.h"

#include "rules/NodeTree.h"
#include "rules/NodeText.h"
#include "rules/modCommon.h"

#include <cmath>

namespace PlayRules {

QString longestSignal(const QStringList &names, int count, const QString &road)
{
    QString best;
    qsizetype bestLength = 0;
    const qsizetype n = qMin<qsizetype>(count, names.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString &name = names.at(i);
        const qsizetype length = name.size();
        // right() gives the whole road when it is shorter than the name, and
        // then the two can never be equal.
        if (length > bestLength && road.right(length) == name) {
            best = name;
            bestLength = length;
        }
    }
    return best;
}

double roundHalfEven(double value)
{
    const double down = std::floor(value);
    const double fraction = value - down;
    if (fraction < 0.5)
        return down;
    if (fraction > 0.5)
        return down + 1.0;
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

QString outcomeDigit(Outcome outcome)
{
    return outcome == Outcome::Won ? NodeText::winDigit() : NodeText::loseDigit();
}

NewScore nextScore(qint16 score, const QString &stake, Outcome outcome)
{
    const std::optional<double> amount = modCommon::stakeToNumber(stake);
    if (!amount)
        return {ScoreStatus::NotANumber, 0};
    const double sum = outcome == Outcome::Won ? double(score) + *amount : double(score) - *amount;
    const double rounded = roundHalfEven(sum);
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        return {ScoreStatus::OutOfRange, 0};
    return {ScoreStatus::Ok, qint16(rounded)};
}

Step followPlan(const Node *current, Outcome outcome)
{
    Step step;
    const int children = current ? current->Children() : 0;
    if (children == 0) {
        step.kind = Step::GameOverWithResult;
        return step;
    }
    const QString wanted = outcomeDigit(outcome);
    // Both start empty, and a tag that does not split keeps what the
    // previous one gave.
    QString digit, bet;
    const auto take = [&digit, &bet](const Node *node) {
        if (auto parts = NodeText::splitTag(node->Tag())) {
            digit = std::move(parts->digit);
            bet = std::move(parts->betText);
        }
    };
    Node *candidate = current->Child();
    take(candidate);
    if (digit != wanted && children == 2) {
        candidate = candidate->Next();
        take(candidate);
    }
    if (digit != wanted) {
        // One branch only, for the other outcome; or two branches of which
        // neither is marked for this outcome (a hand-edited file).
        step.kind = Step::GameOverWithoutResult;
        return step;
    }
    step.kind = Step::NextBet;
    step.node = candidate;
    step.betText = bet;
    return step;
}

} // namespace PlayRules
