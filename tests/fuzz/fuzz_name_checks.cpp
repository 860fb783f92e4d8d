// The checks of what the user types: an accepted rule name is a plain file
// name that the listing gives back unchanged; an accepted side or stake
// makes a line that reads back as it was typed.
#include "FuzzChecks.h"
#include "rules/RuleChecks.h"
#include "rules/modCommon.h"
#include "rules/AtomicWrite.h"
#include "rules/TextFiles.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Texts as typed: any UTF-16, lone halves of pairs included.
    const QByteArray raw = FuzzChecks::bytes(data, size);
    QString typed(reinterpret_cast<const QChar *>(raw.constData()), raw.size() / 2);
    const QString decoded = RuleFiles::decodeText(raw);

    for (const QString &text : {typed, decoded}) {
        if (!RuleChecks::checkSignal(text)) {
            FUZZ_CHECK(!text.isEmpty());
            FUZZ_CHECK(!text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\')));
            FUZZ_CHECK(text != QLatin1String(".") && text != QLatin1String(".."));
            FUZZ_CHECK(text.compare(RuleFiles::workFolderName(), Qt::CaseInsensitive) != 0);
            for (const QChar c : text)
                FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7f);
            // The name the file gets is the name the listing shows.
            FUZZ_CHECK(QFile::decodeName(QFile::encodeName(text)) == text);
        }

        if (!RuleChecks::checkBetField(QStringLiteral("注码"), text)) {
            const QString line = QStringLiteral("1 B,") + text;
            NodeTree tree;
            const QStringList lines{QStringLiteral("P,5"), line};
            const QStringList back = FuzzChecks::linesOf(RuleFiles::joinLines(lines));
            FUZZ_CHECK(back == lines);
            FUZZ_CHECK(PlanFile::readPlanLines(back, tree, PlanFile::Mode::Edit).problems.isEmpty());
            FUZZ_CHECK(tree.Find(QStringLiteral("A1"))->Tag() == QStringLiteral("1 B,") + text);
        }

        const bool firstBetTaken = !RuleChecks::checkFirstBet(QStringLiteral("B"), text);
        FUZZ_CHECK(firstBetTaken == (!RuleChecks::checkBetField(QString(), text) && !text.isEmpty()
                                     && modCommon::stakeToNumber(text).has_value()));
    }
    return 0;
}
