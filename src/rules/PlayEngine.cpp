#include "rules/PlayEngine.h"

#include "rules/NodeText.h"
#include "rules/PlanFile.h"
#include "rules/RuleFolder.h"
#include "rules/modCommon.h"

#include <QDir>

#include <vector>

FileError PlayEngine::LoadRuleNames()
{
    return takeRuleNames(readRuleNames());
}

namespace {

PlayEngine::ReadNames indexed(FileResult<QStringList> listed)
{
    PlayEngine::ReadNames read;
    read.listed = std::move(listed);
    if (!read.listed.error)
        read.index.rebuild(read.listed.value, int(read.listed.value.size()));
    return read;
}

} // namespace

PlayEngine::ReadNames PlayEngine::readRuleNames()
{
    return indexed(RuleFiles::listRuleFiles());
}

PlayEngine::ReadNames PlayEngine::readFolderNames(const QString &folder)
{
    return indexed({RuleFiles::listFolder(folder), {}});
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

namespace {

// About what a plan's tree holds in memory: the nodes and the key lookup,
// and the texts, which hold each line's place and bet twice and a sentence,
// two bytes a letter. Counted without going through millions of nodes.
qint64 treeBytes(const NodeTree &tree, qint64 fileBytes)
{
    return qint64(tree.Count()) * qint64(sizeof(Node) + 160) + 6 * fileBytes;
}

} // namespace

const PlayEngine::KeptPlan *PlayEngine::keptPlan(const QString &name, const FileStamp &stamp) const
{
    for (const KeptPlan &plan : m_plans) {
        if (plan.name == name)
            return stamp.isValid() && stamp == plan.stamp && plan.tree.Item1() ? &plan : nullptr;
    }
    return nullptr;
}

void PlayEngine::keepPlan(std::list<KeptPlan> &plan)
{
    // The rule's older plan goes; so do the least recently matched ones
    // while they are over the budget.
    for (auto it = m_plans.begin(); it != m_plans.end(); ++it) {
        if (it->name == plan.front().name) {
            m_plansBytes -= it->bytes;
            m_plans.erase(it);
            break;
        }
    }
    m_plansBytes += plan.front().bytes;
    m_plans.splice(m_plans.begin(), plan);
    while (m_plans.size() > 1 && m_plansBytes > m_planBudget + m_plans.front().bytes) {
        m_plansBytes -= m_plans.back().bytes;
        m_plans.pop_back();
    }
}

qint64 PlayEngine::bytesToRead() const
{
    if (m_ruleCount == 0)
        return 0;
    const QString signal = m_signals.longestSignal(m_road);
    if (signal.isEmpty())
        return 0;
    const FileStamp stamp = FileStamp::of(RuleFiles::ruleFilePath(signal));
    return keptPlan(signal, stamp) ? 0 : stamp.size();
}

std::optional<QString> PlayEngine::LoadMatchedPlan(const QString &name)
{
    // The new plan is read into a tree of its own and replaces the old one
    // only when it has a first bet.
    const QString path = RuleFiles::ruleFilePath(name);
    // A file that has not changed since its plan was read gives the same
    // tree again: play restarts at its root. The plan matched becomes the
    // most recently used.
    const FileStamp stamp = FileStamp::of(path);
    if (keptPlan(name, stamp)) {
        for (auto it = m_plans.begin(); it != m_plans.end(); ++it) {
            if (it->name == name) {
                m_plans.splice(m_plans.begin(), m_plans, it);
                break;
            }
        }
        m_current = m_plans.front().tree.Item1();
        m_planRuleName = name;
        return std::nullopt;
    }
    // Read where it is kept, so that the nodes of a large plan are not
    // gone through again to move them.
    std::list<KeptPlan> read(1);
    KeptPlan &plan = read.front();
    const FileResult<PlanFile::PlanRead> result = PlanFile::readPlan(path, plan.tree, PlanFile::Mode::Play);
    if (result.error) {
        return QStringLiteral("无法读取规则“%1”的文件，这个信号不能下注。\n").arg(name) + result.error.message();
    }
    if (!result.value.hasRoot) {
        return QStringLiteral("无法读取规则“%1”的文件，这个信号不能下注。\n文件“%2”是空的，没有第一注。")
            .arg(name, QDir::toNativeSeparators(path));
    }
    // Reading stopped at a record it could not place: the plan ends at the
    // line before it. The plan editor lists such lines.
    plan.name = name;
    plan.stamp = stamp;
    plan.bytes = treeBytes(plan.tree, stamp.size());
    keepPlan(read);
    m_current = m_plans.front().tree.Item1();
    m_planRuleName = name;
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
