#pragma once

// What every fuzz target checks about the plans it builds, and the way they
// turn the fuzzer's bytes into the program's text.

#include "rules/NodeText.h"
#include "rules/NodeTree.h"
#include "rules/PlanFile.h"
#include "rules/TextFiles.h"
#include "support/PlanTrees.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <vector>

// A broken promise ends the run with a report, which libFuzzer keeps as a
// crash input.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                       \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace FuzzChecks {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The lines of a rule file with these bytes, as every reader sees them.
inline QStringList linesOf(const QByteArray &file)
{
    return RuleFiles::splitLines(RuleFiles::decodeText(file));
}

// A plan as the readers and the editor build it: one root, and under every
// bet at most one branch per outcome, each branch's key its parent's path
// and its own step, its tag opening with that step.
inline void checkPlanShape(const NodeTree &tree)
{
    int seen = 0;
    std::vector<const Node *> pending;
    if (tree.Item1()) {
        FUZZ_CHECK(tree.Item1()->Key() == QLatin1String("Root"));
        FUZZ_CHECK(!tree.Item1()->Parent());
        pending.push_back(tree.Item1());
    }
    while (!pending.empty()) {
        const Node *n = pending.back();
        pending.pop_back();
        ++seen;
        FUZZ_CHECK(n->Children() <= 2);
        QString digits;
        for (const Node *c = n->Child(); c; c = c->Next()) {
            const QString step = c->Key().right(1);
            FUZZ_CHECK(step == QLatin1String("1") || step == QLatin1String("2"));
            const QString expected = n->Key() == QLatin1String("Root") ? QLatin1Char('A') + step
                                                                        : n->Key() + QLatin1Char('.') + step;
            FUZZ_CHECK(c->Key() == expected);
            FUZZ_CHECK(c->Tag().startsWith(step + QLatin1Char(' ')));
            FUZZ_CHECK(!digits.contains(step));
            digits += step;
            pending.push_back(c);
        }
    }
    FUZZ_CHECK(seen == tree.Count());
}

// Writing the tree and reading the file back gives the same tree, and the
// file the writer makes is read without a problem.
inline void checkRoundTrip(const NodeTree &tree)
{
    const QByteArray written = RuleFiles::joinLines(PlanFile::planLines(tree));
    for (PlanFile::Mode mode : {PlanFile::Mode::Edit, PlanFile::Mode::Play}) {
        NodeTree back;
        const PlanFile::PlanRead r = PlanFile::readPlanLines(linesOf(written), back, mode);
        FUZZ_CHECK(r.problems.isEmpty());
        FUZZ_CHECK(r.hasRoot == !tree.IsEmpty());
        FUZZ_CHECK(shape(back) == shape(tree));
    }
}

} // namespace FuzzChecks
