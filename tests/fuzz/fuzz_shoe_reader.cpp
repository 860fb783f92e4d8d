// The recorded-shoe reader on any bytes, in its three forms (letters, CSV,
// cards): what it reads is a shoe a dealer could have dealt as far as the
// file says, a file read in pieces reads as the same text at once, and what
// it read, exported in each form that holds it, reads back the same.
#include "FuzzChecks.h"

#include "shoes/ShoeFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace backtest;

namespace {

const QTemporaryDir &workFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

// What survives an export: the shoes that hold hands (an empty shoe is
// written as nothing).
RecordedShoes withHands(const RecordedShoes &read)
{
    RecordedShoes kept;
    for (size_t n = 0; n < read.shoes.size(); ++n) {
        if (read.shoes[n].empty())
            continue;
        kept.shoes.push_back(read.shoes[n]);
        kept.cards.push_back(read.cards[n]);
    }
    return kept;
}

QString resultsOf(const std::vector<Shoe> &shoes)
{
    QString text;
    for (const Shoe &shoe : shoes) {
        for (const Hand &hand : shoe)
            text += QLatin1Char("BPT"[int(hand.result)]);
        text += QLatin1Char('|');
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzChecks::bytes(data, size);
    const QString text = QString::fromUtf8(bytes);
    const Expected<RecordedShoes> read = parseShoes(text, QStringLiteral("fuzz"));
    if (read.error) {
        FUZZ_CHECK(!read.error->isEmpty());
        FUZZ_CHECK(read.error->startsWith(QStringLiteral("fuzz")));
        return 0;
    }
    const RecordedShoes &shoes = read.value;
    FUZZ_CHECK(shoes.cards.size() == shoes.shoes.size());
    for (size_t n = 0; n < shoes.shoes.size(); ++n) {
        for (const Hand &hand : shoes.shoes[n]) {
            if (!hand.totalsKnown)
                continue;
            FUZZ_CHECK(hand.playerTotal <= 9 && hand.bankerTotal <= 9);
            const Result byTotals = hand.bankerTotal > hand.playerTotal   ? Result::Banker
                                    : hand.playerTotal > hand.bankerTotal ? Result::Player
                                                                          : Result::Tie;
            FUZZ_CHECK(byTotals == hand.result);
            FUZZ_CHECK(hand.playerCards == 0 || hand.playerCards == 2 || hand.playerCards == 3);
            FUZZ_CHECK(hand.bankerCards == 0 || hand.bankerCards == 2 || hand.bankerCards == 3);
        }
        for (const quint8 card : shoes.cards[n])
            FUZZ_CHECK(card >= 1 && card <= 13);
    }

    // The same bytes as a file, read in pieces.
    const QString file = workFolder().filePath(QStringLiteral("input"));
    {
        QFile f(file);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
    }
    if (text.toUtf8() == bytes) {
        const Expected<RecordedShoes> again = readShoes(file);
        FUZZ_CHECK(!again.error);
        FUZZ_CHECK(again.value.shoes == shoes.shoes);
        FUZZ_CHECK(again.value.cards == shoes.cards);
    }

    // Exported and read back: the results always, totals in CSV, cards in
    // the card form.
    const RecordedShoes kept = withHands(shoes);
    if (kept.shoes.empty())
        return 0;
    bool allCards = true;
    for (const std::vector<quint8> &cards : kept.cards)
        allCards = allCards && !cards.empty();
    for (const ShoeFormat format : {ShoeFormat::Letters, ShoeFormat::Csv, ShoeFormat::Cards}) {
        if (format == ShoeFormat::Cards && !allCards)
            continue;
        const QString path = workFolder().filePath(QStringLiteral("export.") + shoeFormatName(format));
        const std::optional<QString> written = writeShoes(path, kept.shoes, format, kept.cards);
        FUZZ_CHECK(!written);
        const Expected<RecordedShoes> back = readShoes(path);
        if (back.error)
            std::fprintf(stderr, "%s\n", qPrintable(*back.error));
        FUZZ_CHECK(!back.error);
        FUZZ_CHECK(resultsOf(back.value.shoes) == resultsOf(kept.shoes));
        if (format != ShoeFormat::Letters)
            FUZZ_CHECK(back.value.shoes == kept.shoes);
        if (format == ShoeFormat::Cards)
            FUZZ_CHECK(back.value.cards == kept.cards);
    }
    return 0;
}
