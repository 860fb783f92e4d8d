#include "rules/PlayEngine.h"

#include "rules/NodeText.h"
#include "rules/PlanFile.h"
#include "rules/RuleFolder.h"
#include "rules/modCommon.h"

#include <QDir>

FileError PlayEngine::LoadRuleNames()
{
    return takeRuleNames(readRuleNames());
}

PlayEngine::ReadNames PlayEngine::readRuleNames()
{
    ReadNames read;
    read.listed = RuleFiles::listRuleFiles();
    if (!read.listed.error)
        read.index.rebuild(read.listed.value, int(read.listed.value.size()));
    return read;
}

FileError PlayEngine::takeRuleNames(ReadNames read)
{
    if (read.listed.error) {
        m_ruleCount = 0;
        m_signals = SignalIndex();
        return read.listed.error;
    }
    m_ruleCount = int(read.listed.value.size());
    // An empty folder leaves the old names, of which none is indexed.
    if (m_ruleCount > 0)
        m_ruleNames = std::move(read.listed.value);
    m_signals = std::move(read.index);
    return {};
}

bool PlayEngine::takeBackHand()
{
    if (m_road.isEmpty())
        return false;
    m_road.chop(1);
    return true;
}

PlayEngine::Match PlayEngine::matchRoad()
{
    Match match;
    if (m_ruleCount == 0) {
        match.kind = Match::NoRules;
        return match;
    }
    match.signal = m_signals.longestSignal(m_road);
    if (match.signal.isEmpty()) {
        match.kind = Match::NoSignal;
        return match;
    }
    if (const std::optional<QString> refusal = LoadMatchedPlan(match.signal)) {
        match.kind = Match::Refused;
        match.message = *refusal;
        return match;
    }

    // The bet announced is the file's first line, read again; should the
    // file be gone by now, the line the plan was read with. A line that
    // does not split announces an empty side and stake.
    QString firstLine = NodeText::betOfTag(m_current->Tag());
    modCommon::ReadFirstLine(match.signal, firstLine);
    QString side, stake;
    modCommon::SplitBet(firstLine, side, stake);
    m_betSide = side;
    m_betStake = stake;

    const QString entry = QStringLiteral("出现（") + match.signal + QStringLiteral("）信号");
    if (m_log.isEmpty())
        m_log = entry;
    else
        m_log += QStringLiteral("\r\n") + entry;
    m_betPending = true;
    match.kind = Match::BetStarted;
    return match;
}

std::optional<QString> PlayEngine::LoadMatchedPlan(const QString &name)
{
    // The new plan is read into a tree of its own and replaces the old one
    // only when it has a first bet.
    const QString path = RuleFiles::ruleFilePath(name);
    // A file that has not changed since its plan was read gives the same
    // tree again: play restarts at its root.
    const FileStamp stamp = FileStamp::of(path);
    if (stamp.isValid() && stamp == m_planStamp && name == m_planRuleName && m_plan.Item1()) {
        m_current = m_plan.Item1();
        return std::nullopt;
    }
    NodeTree plan;
    const FileResult<PlanFile::PlanRead> read = PlanFile::readPlan(path, plan, PlanFile::Mode::Play);
    if (read.error) {
        return QStringLiteral("无法读取规则“%1”的文件，这个信号不能下注。\n").arg(name) + read.error.message();
    }
    if (!read.value.hasRoot) {
        return QStringLiteral("无法读取规则“%1”的文件，这个信号不能下注。\n文件“%2”是空的，没有第一注。")
            .arg(name, QDir::toNativeSeparators(path));
    }
    // Reading stopped at a record it could not place: the plan ends at the
    // line before it. The plan editor lists such lines.
    m_plan = std::move(plan);
    m_current = m_plan.Item1();
    m_planRuleName = name;
    m_planStamp = stamp;
    return std::nullopt;
}

PlayEngine::Resolution PlayEngine::resolveBet(PlayRules::Outcome outcome)
{
    Resolution resolution;
    if (!m_betPending || !m_current)
        return resolution;

    const PlayRules::NewScore next = PlayRules::nextScore(m_score, m_betStake, outcome);
    switch (next.status) {
    case PlayRules::ScoreStatus::Ok:
        break;
    case PlayRules::ScoreStatus::NotANumber:
        resolution.message = QStringLiteral("注码“%1”不是一个数字，无法计算战果，这次操作没有被记录。\n请在规则“%2”中改正这一注的注码。")
                                 .arg(m_betStake, m_planRuleName);
        return resolution;
    case PlayRules::ScoreStatus::OutOfRange:
        resolution.message = QStringLiteral("计入注码“%1”后，战果将超出 -32768 到 32767 的范围，这次操作没有被记录。")
                                 .arg(m_betStake);
        return resolution;
    }
    m_score = next.score;

    const PlayRules::Step step = PlayRules::followPlan(m_current, outcome);
    switch (step.kind) {
    case PlayRules::Step::NextBet:
        m_current = step.node;
        // A bet text that does not split keeps the bet before it.
        modCommon::SplitBet(step.betText, m_betSide, m_betStake);
        resolution.kind = Resolution::NextBet;
        return resolution;
    case PlayRules::Step::GameOverWithResult:
        // Only a bet without any branch puts the result into the log.
        m_log += QStringLiteral(",本局战果为") + QString::number(m_score);
        resolution.kind = Resolution::GameOverWithResult;
        break;
    case PlayRules::Step::GameOverWithoutResult:
        resolution.kind = Resolution::GameOverWithoutResult;
        break;
    }
    m_betPending = false;
    return resolution;
}

void PlayEngine::NewGame()
{
    m_road.clear();
    m_score = 0;
    m_betPending = false;
}

void PlayEngine::ResetSession()
{
    NewGame();
    m_log.clear();
}
