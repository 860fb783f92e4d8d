// Play over a plan read from any bytes: following the plan outcome by
// outcome always lands on the branch for that outcome or ends the game, and
// the score stays a 16-bit number.
#include "FuzzChecks.h"
#include "rules/PlayRules.h"
#include "rules/modCommon.h"

#include <cstddef>
#include <cstdint>

namespace {

// Where play goes from `current` after `outcome`, checked against the plan.
const Node *followed(const NodeTree &tree, const Node *current, PlayRules::Outcome outcome)
{
    const QString digit = PlayRules::outcomeDigit(outcome) + QLatin1Char(' ');
    const PlayRules::Step step = PlayRules::followPlan(current, outcome);
    switch (step.kind) {
    case PlayRules::Step::NextBet:
        FUZZ_CHECK(step.node && step.node->Parent() == current);
        FUZZ_CHECK(step.node->Tag().startsWith(digit));
        FUZZ_CHECK(step.betText == NodeText::betOfTag(step.node->Tag()));
        return step.node;
    case PlayRules::Step::GameOverWithResult:
        FUZZ_CHECK(current->Children() == 0);
        break;
    case PlayRules::Step::GameOverWithoutResult:
        // Had there been a branch for this outcome, play would have taken it.
        FUZZ_CHECK(current->Children() > 0);
        for (const Node *child = current->Child(); child; child = child->Next())
            FUZZ_CHECK(!child->Tag().startsWith(digit));
        break;
    }
    return tree.Item1(); // a new game on the same plan
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = FuzzChecks::bytes(data, size);
    NodeTree tree;
    PlanFile::readPlanLines(FuzzChecks::linesOf(file), tree, PlanFile::Mode::Play);
    FuzzChecks::checkPlanShape(tree);
    if (tree.IsEmpty())
        return 0;

    // Every bet of the plan, after either outcome.
    std::vector<const Node *> pending{tree.Item1()};
    while (!pending.empty()) {
        const Node *n = pending.back();
        pending.pop_back();
        followed(tree, n, PlayRules::Outcome::Won);
        followed(tree, n, PlayRules::Outcome::Lost);
        for (const Node *c = n->Child(); c; c = c->Next())
            pending.push_back(c);
    }

    // Games of outcomes drawn from the file's own bytes, with the score.
    quint32 state = quint32(qHash(file)) | 1u;
    const Node *current = tree.Item1();
    QString side, stake;
    modCommon::SplitBet(NodeText::betOfTag(current->Tag()), side, stake);
    qint16 score = 0;
    for (int hand = 0; hand < 256; ++hand) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const PlayRules::Outcome outcome = (state & 1) ? PlayRules::Outcome::Won : PlayRules::Outcome::Lost;
        const PlayRules::NewScore next = PlayRules::nextScore(score, stake, outcome);
        if (next.status == PlayRules::ScoreStatus::Ok)
            score = next.score;
        current = followed(tree, current, outcome);
        if (current == tree.Item1())
            score = 0;
        modCommon::SplitBet(NodeText::betOfTag(current->Tag()), side, stake);
    }
    return 0;
}
