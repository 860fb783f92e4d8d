// The backtest's option parser on any command line (one argument a line):
// it never fails without saying why, and what it accepts keeps its promises.
#include "FuzzChecks.h"

#include "backtest/Options.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

using namespace backtest;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // --help names the program as the application gives it.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList arguments = QString::fromUtf8(FuzzChecks::bytes(data, size)).split(QLatin1Char('\n'));
    if (arguments.size() > 64)
        return 0;
    arguments.prepend(QStringLiteral("DorvaneQuilletBacktest"));
    const Expected<ProgramOptions> parsed = parseOptions(arguments);
    const Expected<ProgramOptions> again = parseOptions(arguments);
    FUZZ_CHECK(bool(parsed.error) == bool(again.error));
    if (parsed.error) {
        FUZZ_CHECK(!parsed.error->trimmed().isEmpty());
        FUZZ_CHECK(*parsed.error == *again.error);
        return 0;
    }
    const ProgramOptions &o = parsed.value;
    if (!o.answer.isEmpty())
        return 0;
    FUZZ_CHECK(o.threads >= 1 && o.threads <= 1024);
    FUZZ_CHECK(o.shoeRules.decks >= 1 && o.shoeRules.decks <= 8);
    FUZZ_CHECK(o.input.isEmpty() || !arguments.contains(QStringLiteral("--shoes")));
    FUZZ_CHECK(o.shoes >= 1);
    FUZZ_CHECK(o.play.commission >= 0 && o.play.commission < 1);
    // Standard output takes one of them at most.
    const int toStandardOutput = int(o.json == QLatin1String("-")) + int(o.csv == QLatin1String("-"))
                                 + int(o.exportFile == QLatin1String("-"));
    FUZZ_CHECK(toStandardOutput <= 1);
    FUZZ_CHECK(o.json == again.value.json && o.csv == again.value.csv && o.exportFile == again.value.exportFile
               && o.report == again.value.report && o.input == again.value.input && o.shoes == again.value.shoes
               && o.seed == again.value.seed && o.seedGiven == again.value.seedGiven);
    return 0;
}
