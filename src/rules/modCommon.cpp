#include "rules/modCommon.h"

#include "rules/NodeText.h"
#include "rules/AtomicWrite.h"
#include "rules/RuleFolder.h"
#include "rules/TextFiles.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace modCommon {

QString SelectedRuleName;
qint16 RulesChanged = 0;

std::optional<std::pair<QString, QString>> splitFields(const QString &text, QChar separator)
{
    // As splitting at every separator, keeping empty fields, where only the
    // two-field case is of interest; an empty text gives no fields.
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype at = text.indexOf(separator);
    if (at < 0 || text.indexOf(separator, at + 1) >= 0)
        return std::nullopt;
    return std::make_pair(text.left(at), text.mid(at + 1));
}

void SplitBet(QString bet, QString &side, QString &stake)
{
    if (auto fields = splitFields(bet, QLatin1Char(','))) {
        side = std::move(fields->first);
        stake = std::move(fields->second);
    }
}

void SplitRecord(QString text, QString &first, QString &second)
{
    if (auto fields = splitFields(text, QLatin1Char(' '))) {
        first = std::move(fields->first);
        second = std::move(fields->second);
    }
}

void ParsePlanPath(QString path, qsizetype &depth, QString &outcome)
{
    depth = path.isEmpty() ? -1 : path.count(QLatin1Char('.'));
    if (path.endsWith(QLatin1Char('1')))
        outcome = QStringLiteral("W");
    else if (path.endsWith(QLatin1Char('2')))
        outcome = QStringLiteral("L");
}

FileError ReadFirstLine(const QString &name, QString &line)
{
    const FileResult<QString> read = RuleFiles::readFirstLineOfFile(RuleFiles::ruleFilePath(name));
    if (!read.error)
        line = read.value;
    return read.error;
}

FileError DeleteFileIfExists(const QString &path)
{
    return RuleFiles::deleteFileIfExists(path);
}

void StrategyText::addLine(const QString &line)
{
    if (m_first) {
        m_first = false;
        SplitBet(line, m_side, m_stake);
        m_opening = QStringLiteral("出现（") + NodeText::rootSentence(m_side, m_stake);
        return;
    }
    if (line.isEmpty())
        return;
    SplitRecord(line, m_path, m_bet);
    qsizetype depth = 0;
    ParsePlanPath(m_path, depth, m_outcome);
    if (depth > m_previousDepth)
        m_text += QLatin1Char('(');
    else if (depth < m_previousDepth)
        m_text += QLatin1Char(')');
    m_previousDepth = depth;
    if (m_outcome == QLatin1String("W"))
        m_text += QStringLiteral("赢");
    else if (m_outcome == QLatin1String("L"))
        m_text += QStringLiteral("输");
    SplitBet(m_bet, m_side, m_stake);
    m_text += NodeText::rewrittenRootSentence(m_side, m_stake) + QLatin1Char(',');
}

FileError GetStrategyText(const QString &name, QString &text, qsizetype limit)
{
    StrategyText summary;
    // Once the summary is longer than the limit, what follows is cut anyway.
    if (const FileError e = RuleFiles::readLinesUntil(RuleFiles::ruleFilePath(name), [&](const QString &line) {
            summary.addLine(line);
            return summary.size() <= limit;
        }))
        return e;
    text = summary.result();
    if (text.size() > limit) {
        // Never half a surrogate pair before the mark.
        qsizetype cut = qMax<qsizetype>(0, limit);
        if (cut > 0 && text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
        text += QChar(0x2026); // …
    }
    return {};
}

std::optional<double> stakeToNumber(const QString &stake)
{
    const QString t = stake.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Group separators are refused: a stake never holds one (a "," would
    // split the bet text), and "1.000" must not turn into a thousand.
    // The user's locale: the default locale, which is the system's as long
    // as the program sets no other.
    QLocale users;
    users.setNumberOptions(users.numberOptions() | QLocale::RejectGroupSeparator);
    QLocale plain = QLocale::c();
    plain.setNumberOptions(plain.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = users.toDouble(t, &ok);
    if (!ok)
        v = plain.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace modCommon
