#pragma once

#include "rules/FileError.h"

#include <QString>

#include <limits>
#include <optional>
#include <utility>

// The shared module: parsing of rule file lines, the small file helpers and
// the two program-wide values through which the windows talk to each other.
namespace modCommon {

// Name of the rule last clicked in the rule list; the plan editor opens and
// rewrites the file of this name.
extern QString SelectedRuleName;
// Set to 1 by the rule list after an add, edit or delete; the main window
// reloads its rule names when it is activated and the flag is 1.
extern qint16 RulesChanged;

// The two fields of `text` at `separator`: only when the text holds it
// exactly once (either field may be empty); nothing otherwise, and for an
// empty text. SplitBet and SplitRecord split this way.
std::optional<std::pair<QString, QString>> splitFields(const QString &text, QChar separator);

// "B,10" -> side "B", stake "10". Only when the text splits at "," into
// exactly two fields; otherwise side and stake keep their values.
void SplitBet(QString bet, QString &side, QString &stake);

// "1.2 P,40" -> first "1.2", second "P,40". Only when the text splits at " "
// into exactly two fields; otherwise both keep their values.
void SplitRecord(QString text, QString &first, QString &second);

// depth = number of "." in the path (-1 for an empty path), always assigned;
// outcome = "W" when the path ends in "1", "L" when it ends in "2",
// otherwise unchanged. The depth is counted at full width, for plans of
// any depth.
void ParsePlanPath(QString path, qsizetype &depth, QString &outcome);

// The first line of the rule's file, or "" when the file has no line, into
// the caller's variable. Only the first line is read. A missing or
// unreadable file gives an error and leaves `line` as it was.
FileError ReadFirstLine(const QString &name, QString &line);

// Deletes the file at the full path when it exists; a read-only file is
// refused with an error.
FileError DeleteFileIfExists(const QString &path);

// The one-line summary of a rule's plan that the rule list shows, built
// line by line in file order: the first bet, then every record with its
// outcome, a change of depth marked by a parenthesis.
class StrategyText
{
public:
    void addLine(const QString &line);
    // Characters so far, without the closing.
    qsizetype size() const { return m_opening.size() + m_text.size(); }
    QString result() const { return m_opening + m_text + QStringLiteral("）信号"); }

private:
    bool m_first = true;
    QString m_opening, m_text, m_side, m_stake, m_path, m_bet, m_outcome;
    // Plans can be deeper than 16 bits count, so the depths are compared
    // at full width.
    qsizetype m_previousDepth = 0;
};

// No limit to the length of a summary.
constexpr qsizetype WholeSummary = std::numeric_limits<qsizetype>::max();

// The summary of the rule `name`'s plan into the caller's variable, which
// keeps its value on error. When it is longer than `limit` characters: its
// first `limit` characters followed by "…", the file read only as far as
// that needs.
FileError GetStrategyText(const QString &name, QString &text, qsizetype limit = WholeSummary);

// Converts a stake to a number: blanks around it are allowed, and both the
// user's locale notation and the plain "." notation are accepted; group
// separators, infinities and NaN are not, and give no number.
std::optional<double> stakeToNumber(const QString &stake);

} // namespace modCommon
