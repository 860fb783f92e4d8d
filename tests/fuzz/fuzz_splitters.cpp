// The record and bet splitters, the place parser, stake conversion and the
// score on any text.
#include "FuzzChecks.h"
#include "rules/PlayRules.h"
#include "rules/modCommon.h"
#include "rules/TextFiles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

// Holds for both splitters: text with exactly one separator is cut there, and text with none, or
// with two or more, leaves both outputs as the caller set them. With a comma, "B,10" gives "B" and
// "10", while "B,1,0" changes neither.
void checkSplit(const QString &text, QChar sep, void (*split)(QString, QString &, QString &))
{
    // Preset marks rather than empty strings, since an empty part is a proper result: "B," gives
    // "B" and "".
    const QString keptA = QStringLiteral("<a>"), keptB = QStringLiteral("<b>");
    QString a = keptA, b = keptB;
    split(text, a, b);
    if (!text.isEmpty() && text.count(sep) == 1) {
        FUZZ_CHECK(a + sep + b == text);
        FUZZ_CHECK(!a.contains(sep) && !b.contains(sep));
    } else {
        FUZZ_CHECK(a == keptA && b == keptB);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = RuleFiles::decodeText(FuzzChecks::bytes(data, size));
    checkSplit(text, QLatin1Char(','), modCommon::SplitBet);
    checkSplit(text, QLatin1Char(' '), modCommon::SplitRecord);

    QString outcome = QStringLiteral("?");
    qsizetype depth = 0;
    modCommon::ParsePlanPath(text, depth, outcome);
    // The depth counts the dots, so "1.2" gives 1 and "1" gives 0; -1 is kept for empty text.
    FUZZ_CHECK(depth == (text.isEmpty() ? -1 : text.count(QLatin1Char('.'))));
    if (text.endsWith(QLatin1Char('1')))
        FUZZ_CHECK(outcome == QLatin1String("W"));
    else if (text.endsWith(QLatin1Char('2')))
        FUZZ_CHECK(outcome == QLatin1String("L"));
    else
        FUZZ_CHECK(outcome == QLatin1String("?"));

    if (const std::optional<double> value = modCommon::stakeToNumber(text)) {
        FUZZ_CHECK(std::isfinite(*value));
        for (PlayRules::Outcome o : {PlayRules::Outcome::Won, PlayRules::Outcome::Lost}) {
            for (qint16 score : {qint16(0), qint16(-32768), qint16(32767)}) {
                const PlayRules::NewScore next = PlayRules::nextScore(score, text, o);
                FUZZ_CHECK(next.status != PlayRules::ScoreStatus::NotANumber);
                if (next.status == PlayRules::ScoreStatus::Ok) {
                    const double exact = o == PlayRules::Outcome::Won ? score + *value : score - *value;
                    // The score is a whole number and the stake need not be, so half a point
                    // either way is allowed: 2.5 won from 0 may give 2 or 3.
                    FUZZ_CHECK(std::fabs(double(next.score) - exact) <= 0.5);
                }
            }
        }
    } else {
        FUZZ_CHECK(PlayRules::nextScore(0, text, PlayRules::Outcome::Won).status == PlayRules::ScoreStatus::NotANumber);
    }
    return 0;
}
