// The plan editor's operations in any order on a plan read from any bytes,
// followed by a save and a re-read: the plan stays a plan, and what is
// saved reads back into the tree the editor held.
#include "FuzzChecks.h"
#include "rules/PlanEditing.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

namespace {

// What the editor's fields may hold: mostly short bets, sometimes anything.
QString field(FuzzedDataProvider &in)
{
    static const char *const usual[] = {"B", "P", "10", "2.5", "", " ", "1,0", "20\n40", "\t", "X"};
    if (in.ConsumeBool())
        return QString::fromUtf8(usual[in.ConsumeIntegralInRange<size_t>(0, std::size(usual) - 1)]);
    const std::string s = in.ConsumeRandomLengthString(8);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The caption the modify frame shows for a node chosen by a click, or for
// the root before any click.
QString captionFor(const Node *node, bool clicked)
{
    if (node->Key() == QLatin1String("Root"))
        return clicked ? QString() : QStringLiteral("赢：");
    return node->Key().endsWith(QLatin1Char('1')) ? QStringLiteral("赢：") : QStringLiteral("输：");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string plan = in.ConsumeRandomLengthString(4096);
    NodeTree tree;
    PlanFile::readPlanLines(FuzzChecks::linesOf(QByteArray(plan.data(), qsizetype(plan.size()))), tree,
                            PlanFile::Mode::Edit);

    bool clicked = false;
    Node *current = tree.Item1();
    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        if (tree.IsEmpty())
            break;
        switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: { // a click on some node
            const QStringList keys = shape(tree);
            const QString key = keys.at(in.ConsumeIntegralInRange<qsizetype>(0, keys.size() - 1)).section(QLatin1Char('<'), 0, 0);
            current = tree.Find(key);
            FUZZ_CHECK(current);
            clicked = true;
            break;
        }
        case 1: { // the add frame's 保存
            const int before = tree.Count();
            PlanEditing::Branches b{field(in), field(in), field(in), field(in)};
            const PlanEditing::AddResult r = PlanEditing::AddBranches(tree, current, b);
            FUZZ_CHECK(tree.Count() == before + (r.outcome == PlanEditing::AddOutcome::Added ? 2 : 0));
            FUZZ_CHECK((r.outcome == PlanEditing::AddOutcome::Added || r.outcome == PlanEditing::AddOutcome::NoNode)
                       == r.message.isEmpty());
            break;
        }
        case 2: // the modify frame's 保存
            if (current)
                PlanEditing::ModifyNode(current, captionFor(current, clicked), field(in), field(in));
            break;
        case 3: // 删除
            if (current) {
                FUZZ_CHECK(PlanEditing::deleteNode(tree, current));
                current = nullptr;
            }
            break;
        }
        FuzzChecks::checkPlanShape(tree);
    }
    FuzzChecks::checkRoundTrip(tree);
    return 0;
}
