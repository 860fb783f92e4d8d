// The one-line summary of the rule list on any bytes: it is always built,
// framed as the list shows it.
#include "FuzzChecks.h"
#include "rules/modCommon.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = FuzzChecks::linesOf(FuzzChecks::bytes(data, size));
    modCommon::StrategyText summary;
    for (const QString &line : lines)
        summary.addLine(line);
    const QString text = summary.result();
    FUZZ_CHECK(text.endsWith(QStringLiteral("）信号")));
    FUZZ_CHECK(lines.isEmpty() ? text == QStringLiteral("）信号") : text.startsWith(QStringLiteral("出现（")));
    // One entry per record, each closed by ",".
    qsizetype records = 0;
    for (qsizetype i = 1; i < lines.size(); ++i)
        records += lines.at(i).isEmpty() ? 0 : 1;
    FUZZ_CHECK(text.count(QLatin1Char(',')) >= records);
    return 0;
}
