#pragma once

// Recorded shoes: reading them from files a user keeps, and writing dealt
// shoes out in the same forms so that a run can be replayed and checked.
//
// A shoe file is one of:
//  - lines of hands, one shoe per line: B, P, T (either case) or 庄, 闲, 和;
//    blanks and commas (also ，) are ignored. A line that starts with
//    "cards:" holds the cards of a shoe in dealt order instead: A (or 1),
//    2-9, T (or 10), J, Q, K in either case, played through the drawing
//    rules; its burn is left out. No line holds more of a rank than eight
//    decks do, nor cards that end in the middle of a coup. Blank lines and
//    lines starting with # are skipped.
//  - CSV, recognised by its first line naming a result column ("result",
//    "winner", "outcome" or "结果", any case): one hand per row, B/P/T,
//    Banker/Player/Tie or 庄/闲/和. A column "shoe" (or "靴") numbers the
//    shoes, a new value starting the next shoe; without one, a blank row
//    ends a shoe. Optional columns "player_total" and "banker_total" (0-9)
//    and "player_cards" and "banker_cards" (2 or 3) keep what a dealt hand
//    knows; a total that contradicts the result is refused. Lines starting
//    with # are skipped here too, before the header as after it.
// Text is UTF-8, with or without a byte order mark; text that is not UTF-8
// is read in the system's code page (GBK on a Chinese Windows) if it can be.

#include "rules/Expected.h"
#include "shoes/Hand.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class OutputFile;

namespace backtest {

struct RecordedShoes
{
    std::vector<Shoe> shoes;
    // For each shoe read from a "cards:" line, its cards (ranks 1-13, a ten
    // as 10); empty for the others.
    std::vector<std::vector<quint8>> cards;
};

// The shoes of the file, or the first bad entries, one a line as
// "file:line:column: what".
Expected<RecordedShoes> readShoes(const QString &path);
// The same for text already read; `fileName` names it in the messages.
Expected<RecordedShoes> parseShoes(const QString &text, const QString &fileName);

class LineSource;
class ShoeParser;

// Reads a shoe file one shoe at a time in the room of a shoe, as a run plays
// a recorded file of any length. A file is refused as a whole for its bad
// entries, which can come after good shoes: a reader hands those out before
// it finds them, so a caller that must not play a bad file reads it through
// once first.
class ShoeReader
{
public:
    ShoeReader();
    ~ShoeReader();
    ShoeReader(const ShoeReader &) = delete;
    ShoeReader &operator=(const ShoeReader &) = delete;

    // What went wrong, naming the file.
    std::optional<QString> open(const QString &path);
    // The next shoe and, where given, its cards (empty unless it was read
    // from a "cards:" line); false at the end or once the file is found bad.
    bool next(Shoe &shoe, std::vector<quint8> *cards = nullptr);
    // Once next() is false: the first bad entries, or that the file holds
    // no hands; nothing when it was read to its end.
    std::optional<QString> error() const;

private:
    std::unique_ptr<LineSource> m_lines;
    std::unique_ptr<ShoeParser> m_parser;
    QString m_path;
    bool m_finished = false;
};

enum class ShoeFormat { Letters, Csv, Cards };

// "letters", "csv" or "cards".
std::optional<ShoeFormat> shoeFormatFromName(const QString &name);
QString shoeFormatName(ShoeFormat format);

// Writes shoes one at a time, so that a long run is exported without keeping
// its shoes. An empty shoe is written as nothing at all in the letter and
// card forms, and as no rows in CSV.
class ShoeWriter
{
public:
    ShoeWriter();
    ~ShoeWriter();
    ShoeWriter(const ShoeWriter &) = delete;
    ShoeWriter &operator=(const ShoeWriter &) = delete;

    // What went wrong, naming the file.
    std::optional<QString> open(const QString &path, ShoeFormat format);
    // The card form needs the shoe's cards as Dealer::deal gives them.
    void write(const Shoe &shoe, const std::vector<quint8> &cards = {});
    // Replaces the file with what was written, or leaves it as it was and
    // says why.
    std::optional<QString> close();

private:
    void flush();

    std::unique_ptr<OutputFile> m_file;
    ShoeFormat m_format = ShoeFormat::Letters;
    QByteArray m_buffer;
    int m_shoes = 0;
    std::optional<QString> m_error;
};

// All of `shoes` at once; `cards` as RecordedShoes::cards, needed for the
// card form only.
std::optional<QString> writeShoes(const QString &path, const std::vector<Shoe> &shoes, ShoeFormat format,
                   const std::vector<std::vector<quint8>> &cards = {});

} // namespace backtest
