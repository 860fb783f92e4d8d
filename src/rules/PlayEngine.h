#pragma once

// The state of play and its rules: the road, the rule names it is matched
// against, the plan of the matched rule and where play stands in it, the
// score and the log of signals. The main window shows this state and turns
// its buttons into the calls below; the backtest drives the same rules with
// dealt hands.

#include "rules/FileError.h"
#include "rules/FileStamp.h"
#include "rules/NodeTree.h"
#include "rules/PlayRules.h"
#include "rules/SignalIndex.h"

#include <QString>
#include <QStringList>

#include <list>
#include <optional>

class PlayEngine
{
public:
    // `planBudget`: how many bytes the plans kept for later matches may
    // hold, besides the one matched last.
    explicit PlayEngine(qint64 planBudget = PlanBudget) : m_planBudget(planBudget) {}
    PlayEngine(const PlayEngine &) = delete;
    PlayEngine &operator=(const PlayEngine &) = delete;

    // --- Rule names ---------------------------------------------------------

    // Reads the names from the rule folder. When the folder cannot be read,
    // no rule can match until the next successful read, and the error says
    // which folder failed. An empty folder leaves the old names in place;
    // only the count says how many of them are valid.
    FileError LoadRuleNames();

    // LoadRuleNames in two halves, so that the folder can be read on another
    // thread: readRuleNames lists and indexes the names and may run on any
    // thread; takeRuleNames puts what it read in place, as LoadRuleNames
    // does.
    struct ReadNames
    {
        FileResult<QStringList> listed;
        SignalIndex index; // of the listed names
    };
    static ReadNames readRuleNames();
    // The same for `folder`, which is not made when missing: a folder named
    // before the rule folder is chosen (RuleFiles::listFolder).
    static ReadNames readFolderNames(const QString &folder);
    FileError takeRuleNames(ReadNames read);
    const QStringList &RuleNames() const { return m_ruleNames; }
    int RuleCount() const { return m_ruleCount; }

    // --- The road -----------------------------------------------------------

    const QString &RoadText() const { return m_road; }
    // Adds a hand, "B" or "P", at the end of the road.
    void appendToRoad(QChar hand) { m_road += hand; }
    // Takes the last hand off the road. False when the road is empty.
    bool takeBackHand();

    // --- Matching -----------------------------------------------------------

    struct Match
    {
        enum Kind {
            NoRules,    // there is no rule at all: the user is asked for one
            NoSignal,   // the road ends with no rule's name
            BetStarted, // the plan of `signal` is in play, its first bet pending
            Refused     // `signal` matched but its file has no usable first bet
        };
        Kind kind = NoSignal;
        QString signal;
        QString message; // for Refused: what is wrong with which file
    };

    // How many bytes of a rule file matchRoad would read now: those of the
    // rule the road ends with, unless its plan is kept from an earlier match
    // and its file has not changed since; 0 when no rule matches.
    qint64 bytesToRead() const;
    // The plans kept for later matches hold about this much memory at most,
    // besides the one matched last, unless the engine is given another
    // budget.
    static constexpr qint64 PlanBudget = qint64(256) << 20;

    // Looks for the longest rule name that the road ends with and starts
    // that rule's plan. A refused match leaves the plan in play untouched.
    // A record that cannot be placed ends the plan silently at the line
    // before it.
    Match matchRoad();

    // --- Bets ---------------------------------------------------------------

    bool betPending() const { return m_betPending; }
    const QString &BetSide() const { return m_betSide; }
    const QString &BetStake() const { return m_betStake; }
    const Node *CurrentBetNode() const { return m_current; }
    // The rule whose plan is in play.
    const QString &planRuleName() const { return m_planRuleName; }

    struct Resolution
    {
        enum Kind {
            NotRecorded,           // nothing changed; `message` says why
            NextBet,               // the plan goes on with BetSide/BetStake
            GameOverWithResult,    // the bet had no branch: the result is logged
            GameOverWithoutResult  // the bet had branches, none for the outcome
        };
        Kind kind = NotRecorded;
        QString message;
    };

    // Settles the pending bet: the score moves by the stake and play goes
    // down the branch for the outcome. At game over the bet is no longer
    // pending, and the caller starts a new game once it has told the user.
    Resolution resolveBet(PlayRules::Outcome outcome);

    qint16 Score() const { return m_score; }

    // --- The log ------------------------------------------------------------

    // Lines separated by CR LF: "出现（BPB）信号", and ",本局战果为30" at
    // the end of a line when a game ended with its result.
    const QString &LogText() const { return m_log; }

    // --- New game and reset -------------------------------------------------

    // Empties the road, sets the score to 0; no bet is pending. The names,
    // the log and the plan last read stay.
    void NewGame();
    // As a new game, and the log is emptied too.
    void ResetSession();

private:
    // Puts the rule's plan in play at its root; gives what to tell the user
    // when the file has no usable first bet, and the plan in play stays.
    std::optional<QString> LoadMatchedPlan(const QString &name);

    QString m_road;
    QString m_log;
    QString m_betSide;
    QString m_betStake;
    qint16 m_score = 0;
    bool m_betPending = false;
    QStringList m_ruleNames;
    int m_ruleCount = 0; // every file counts, however many there are
    // The first m_ruleCount names, by signal.
    SignalIndex m_signals;
    // The plans read for play, the one matched last first, each with its
    // file as it was just before it was read. Older ones go once the plans
    // kept hold more than the budget; the newest always stays.
    struct KeptPlan
    {
        QString name;
        FileStamp stamp;
        NodeTree tree;
        qint64 bytes = 0;
    };
    std::list<KeptPlan> m_plans;
    qint64 m_plansBytes = 0;
    qint64 m_planBudget;
    // The kept plan of `name` whose file has not changed since, or null.
    const KeptPlan *keptPlan(const QString &name, const FileStamp &stamp) const;
    // Keeps the one plan of `plan` as the most recently used.
    void keepPlan(std::list<KeptPlan> &plan);
    // The plan in play: its bet, and its rule.
    Node *m_current = nullptr;
    QString m_planRuleName;
};
