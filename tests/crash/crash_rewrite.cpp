// Kills a save at random moments and checks what is left: a multi-megabyte
// rule is rewritten again and again through the program's own save path by
// a child process, which is killed with SIGKILL at a random moment. After
// every kill each rule file holds, byte for byte, its old or its new
// content, the listing shows exactly the rules, and the next save leaves
// nothing behind in the rule folder.
//
//   test_crashRewrite [--rounds N] [--seed S]
#include "rules/NodeTree.h"
#include "rules/PlanFile.h"
#include "rules/AtomicWrite.h"
#include "rules/RuleFolder.h"
#include "rules/TextFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int failures = 0;

void fail(const char *what, int round)
{
    std::fprintf(stderr, "round %d: %s\n", round, what);
    ++failures;
}

// A full plan `depth` levels deep (some 2.5 MB at depth 15); `variant`
// changes every stake, so the two contents differ all along the file.
QStringList bigPlan(int depth, int variant)
{
    QStringList lines{QStringLiteral("B,%1").arg(10 + variant)};
    // Pre-order, as the writer writes it.
    QStringList places;
    std::vector<QString> pending{QStringLiteral("2"), QStringLiteral("1")};
    while (!pending.empty()) {
        const QString p = pending.back();
        pending.pop_back();
        places << p;
        if (p.count(QLatin1Char('.')) + 1 < depth) {
            pending.push_back(p + QStringLiteral(".2"));
            pending.push_back(p + QStringLiteral(".1"));
        }
    }
    for (qsizetype i = 0; i < places.size(); ++i)
        lines << places.at(i) + (i % 2 ? QStringLiteral(" P,") : QStringLiteral(" B,")) + QString::number((i * 7 + variant) % 1000);
    return lines;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Every entry of the folder, hidden ones and folders included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 200;
    quint32 seed = QRandomGenerator::global()->generate();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed"))
            seed = quint32(std::strtoul(argv[i + 1], nullptr, 10));
    }
    std::printf("rounds %d, seed %u\n", rounds, seed);
    QRandomGenerator random(seed);

    QTemporaryDir base;
    if (!base.isValid())
        return 2;
    const QString folder = base.filePath(QStringLiteral("Rules"));
    RuleFiles::setRuleDirectory(folder);
    RuleFiles::ensureRuleDirectory();

    // Small rules that no save touches, and the big one that is rewritten.
    const QList<QPair<QString, QByteArray>> others{
        {QStringLiteral("B"), QByteArray("B,10\r\n")},
        {QStringLiteral("PB"), QByteArray("P,5\r\n1 B,5\r\n2 P,10\r\n")},
        {QString::fromUtf8("庄闲"), QByteArray("B,1\r\n")}};
    for (const auto &rule : others) {
        if (RuleFiles::writeFileAtomically(RuleFiles::ruleFilePath(rule.first), rule.second))
            return 2;
    }
    const QString big = RuleFiles::ruleFilePath(QStringLiteral("BPBPB"));
    NodeTree plans[2];
    QByteArray contents[2];
    for (int v = 0; v < 2; ++v) {
        const QStringList lines = bigPlan(15, v);
        PlanFile::readPlanLines(lines, plans[v], PlanFile::Mode::Edit);
        contents[v] = RuleFiles::joinLines(lines);
    }
    const QStringList rules = sorted({QStringLiteral("B"), QStringLiteral("PB"), QString::fromUtf8("庄闲"),
                                      QStringLiteral("BPBPB")});

    // The two ways the program saves: the editor's whole plan, and prepared
    // bytes (as the new rule dialog saves). Each is timed once, to know how
    // long the moments to hit last.
    const auto save = [&](bool wholePlan, int v) {
        return wholePlan ? PlanFile::writePlan(big, plans[v]) : RuleFiles::writeFileAtomically(big, contents[v]);
    };
    qint64 saveTime[2] = {0, 0};
    for (bool wholePlan : {false, true}) {
        const auto t0 = std::chrono::steady_clock::now();
        if (save(wholePlan, 0))
            return 2;
        saveTime[wholePlan] = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    }
    std::printf("one save of %lld bytes takes %lld us, of the whole plan %lld us\n",
                static_cast<long long>(contents[0].size()), static_cast<long long>(saveTime[0]),
                static_cast<long long>(saveTime[1]));
    int current = 0;

    int sawOld = 0, sawNew = 0, sawLeftover = 0, killed = 0;
    for (int round = 1; round <= rounds && failures == 0; ++round) {
        ++killed;
        const bool wholePlan = round % 4 == 0;
        const pid_t child = fork();
        if (child < 0)
            return 2;
        if (child == 0) {
            // Saves the other content, then both in turn, until killed.
            for (int v = 1 - current;; v = 1 - v)
                save(wholePlan, v);
        }
        // Anywhere in the first two saves: opening, writing, flushing, renaming.
        const qint64 delay = qint64(random.bounded(quint32(2 * saveTime[wholePlan] + 1000)));
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        const QByteArray now = bytesOf(big);
        if (now == contents[current]) {
            ++sawOld;
        } else if (now == contents[1 - current]) {
            ++sawNew;
            current = 1 - current;
        } else {
            fail("the big rule is neither the old nor the new content", round);
        }
        for (const auto &rule : others) {
            if (bytesOf(RuleFiles::ruleFilePath(rule.first)) != rule.second)
                fail("a rule that was not saved changed", round);
        }
        const FileResult<QStringList> listed = RuleFiles::listRuleFiles();
        if (sorted(listed.value) != rules || listed.error)
            fail("the listing shows something else than the rules", round);
        if (entries(folder).contains(RuleFiles::workFolderName())
            && !entries(folder + QLatin1Char('/') + RuleFiles::workFolderName()).isEmpty())
            ++sawLeftover;

        // The next save clears what the killed one left.
        if (FileError e = save(false, 1 - current))
            fail(qPrintable(e.message()), round);
        current = 1 - current;
        if (bytesOf(big) != contents[current])
            fail("the save after the kill did not write the new content", round);
        if (entries(folder) != rules)
            fail("the save after the kill left something behind", round);
    }

    std::printf("killed %d saves: old content %d times, new content %d times, leftovers cleared %d times\n", killed,
                sawOld, sawNew, sawLeftover);
    // Without kills in the middle of a save the run proves nothing.
    if (failures == 0 && rounds >= 50 && (sawLeftover == 0 || sawNew == 0 || sawOld == 0)) {
        std::fprintf(stderr, "the kills never fell inside a save\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
