#pragma once

#include <QString>
#include <QStringList>

class Node;

// The rules of play, kept apart from the main window so that they can be
// followed and checked without one.
namespace PlayRules {

// The longest rule name that the road ends with, looking at the first
// `count` entries of `names` only. Letters are compared exactly (case
// counts); a name longer than the road never matches; of two matching names
// of the same length the earlier one wins. "" when nothing matches.
QString longestSignal(const QStringList &names, int count, const QString &road);

// Rounds to the nearest integer; a value exactly halfway goes to the even
// neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double value);

enum class Outcome { Won, Lost };

// The digit that marks the branch taken after this outcome: "1" or "2".
QString outcomeDigit(Outcome outcome);

enum class ScoreStatus {
    Ok,
    NotANumber, // the stake is empty or no number
    OutOfRange  // the new score would leave -32768..32767
};

struct NewScore
{
    ScoreStatus status = ScoreStatus::Ok;
    qint16 score = 0; // meaningful only when the status is Ok
};

// The score after a bet of `stake` ended with `outcome`: the stake is added
// for a win and subtracted for a loss, in double precision, and the sum is
// rounded half to even.
NewScore nextScore(qint16 score, const QString &stake, Outcome outcome);

// Where the plan goes after the bet of a node ended.
struct Step
{
    enum Kind {
        NextBet,             // `node` is the branch for the outcome
        GameOverWithResult,  // the bet had no branch at all
        GameOverWithoutResult // it had branches, none for this outcome
    };
    Kind kind = GameOverWithResult;
    Node *node = nullptr; // the branch, for NextBet
    QString betText;      // the branch's bet text, for NextBet
};

// Finds the branch of `current` for the outcome by the digit that opens each
// child's tag: the first child, or the second when there are exactly two.
Step followPlan(const Node *current, Outcome outcome);

} // namespace PlayRules
