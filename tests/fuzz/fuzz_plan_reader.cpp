// The plan reader on any bytes, in both reading modes: what it builds is a
// plan, and the editor's tree written out reads back into the same tree.
#include "FuzzChecks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = FuzzChecks::linesOf(FuzzChecks::bytes(data, size));

    NodeTree play;
    const PlanFile::PlanRead p = PlanFile::readPlanLines(lines, play, PlanFile::Mode::Play);
    FuzzChecks::checkPlanShape(play);
    FUZZ_CHECK(p.problems.size() <= 1);
    FUZZ_CHECK(p.hasRoot == !lines.isEmpty());

    NodeTree edit;
    const PlanFile::PlanRead e = PlanFile::readPlanLines(lines, edit, PlanFile::Mode::Edit);
    FuzzChecks::checkPlanShape(edit);
    // Every line is either in the tree or reported: nothing goes silently.
    qsizetype records = 0;
    for (qsizetype i = 1; i < lines.size(); ++i)
        records += lines.at(i).isEmpty() ? 0 : 1;
    FUZZ_CHECK(edit.Count() - (e.hasRoot ? 1 : 0) + e.problems.size() == records);
    for (const PlanFile::Problem &problem : e.problems)
        FUZZ_CHECK(!problem.describe().isEmpty());
    // A file without problems is read alike in both modes.
    if (e.problems.isEmpty())
        FUZZ_CHECK(shape(play) == shape(edit));

    FuzzChecks::checkRoundTrip(edit);
    FuzzChecks::checkRoundTrip(play);
    return 0;
}
