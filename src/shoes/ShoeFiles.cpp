// Reading and writing recorded shoes in the three forms of ShoeFiles.h.

#include "shoes/ShoeFiles.h"

#include "rules/OutputFile.h"
#include "shoes/BacktestText.h"
#include "shoes/Dealer.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace backtest {

namespace {

// How many bad entries a refusal lists before it stops counting them out.
constexpr int kListedErrors = 5;
// The writer's buffer, reserved once: a shoe's line or rows are far shorter
// than the margin.
constexpr int kFlushBytes = 256 * 1024;
constexpr int kBufferBytes = kFlushBytes + 64 * 1024;

// The most cards of one rank a shoe can hold: four in each of eight decks.
constexpr int kMostOfARank = 4 * 8;

const QString kCardsPrefix = QStringLiteral("cards:");
const QStringList kResultColumns{QStringLiteral("result"), QStringLiteral("winner"), QStringLiteral("outcome"),
                                 QStringLiteral("结果")};
const QStringList kShoeColumns{QStringLiteral("shoe"), QStringLiteral("靴")};
const QString kPlayerTotal = QStringLiteral("player_total");
const QString kBankerTotal = QStringLiteral("banker_total");
const QString kPlayerCards = QStringLiteral("player_cards");
const QString kBankerCards = QStringLiteral("banker_cards");
const char kRankLetters[] = "TA23456789TJQK"; // by rank; 0 is a zero-valued card

// The text of `bytes` in the system's code page, when it is text there:
// a code page passes over a byte it has no character for (Wine) or stands
// in for it with a character of the private use area (Windows), so only
// text that is written back as the same bytes, with no such character,
// counts.
std::optional<QString> readAsSystemText(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::System);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    for (const QChar c : std::as_const(text)) {
        if (c.category() == QChar::Other_PrivateUse)
            return std::nullopt;
    }
    QStringEncoder encoder(QStringEncoder::System);
    const QByteArray again = encoder(text);
    if (encoder.hasError() || again != bytes)
        return std::nullopt;
    return text;
}

bool systemIsUtf8()
{
    return QString::fromLocal8Bit("\xC3\xA9") == QString(QChar(0xE9));
}

struct TextPlace
{
    int line;
    int column;
};

// The column, counted in characters from 1 as the parser counts, of the
// first byte of `bytesOfLine` that the system's code page cannot read: the
// characters before it are read one at a time (none is longer than four
// bytes).
int firstUnreadableColumn(QByteArrayView bytesOfLine)
{
    qsizetype read = 0;
    int column = 1;
    for (qsizetype i = 1; i <= bytesOfLine.size() && i - read <= 4; ++i) {
        if (const std::optional<QString> character = readAsSystemText(bytesOfLine.sliced(read, i - read))) {
            column += int(character->size());
            read = i;
        }
    }
    return column;
}

// Where the system's code page first fails to read the file, from its
// start, in pieces of `pieceBytes`; nothing when it reads all of it. A line
// feed is never part of a character in a Windows code page, so the lines
// are found in the bytes and read one by one.
std::optional<TextPlace> firstUnreadableByte(QIODevice &file, qint64 pieceBytes)
{
    file.seek(0);
    QByteArray pending;
    int line = 1;
    for (;;) {
        const QByteArray piece = file.read(pieceBytes);
        const bool ended = piece.isEmpty();
        pending += piece;
        qsizetype start = 0;
        for (qsizetype end; (end = pending.indexOf('\n', start)) >= 0; start = end + 1, ++line) {
            const QByteArrayView bytesOfLine = QByteArrayView(pending).sliced(start, end - start);
            if (!readAsSystemText(bytesOfLine))
                return TextPlace{line, firstUnreadableColumn(bytesOfLine)};
        }
        pending.remove(0, start);
        if (ended) {
            if (!pending.isEmpty() && !readAsSystemText(pending))
                return TextPlace{line, firstUnreadableColumn(pending)};
            return std::nullopt;
        }
    }
}

bool isComment(const QString &line)
{
    return line.trimmed().startsWith(QLatin1Char('#'));
}

bool isSeparator(QChar c)
{
    return c.isSpace() || c == QLatin1Char(',') || c == QChar(0xFF0C) /* ， */;
}

std::optional<Result> letterResult(QChar c)
{
    switch (c.unicode()) {
    case 'B': case 'b': case 0x5E84 /* 庄 */: return Result::Banker;
    case 'P': case 'p': case 0x95F2 /* 闲 */: return Result::Player;
    case 'T': case 't': case 0x548C /* 和 */: return Result::Tie;
    default: return std::nullopt;
    }
}

std::optional<Result> wordResult(const QString &word)
{
    if (word.size() == 1)
        return letterResult(word.at(0));
    if (word.compare(QLatin1String("banker"), Qt::CaseInsensitive) == 0)
        return Result::Banker;
    if (word.compare(QLatin1String("player"), Qt::CaseInsensitive) == 0)
        return Result::Player;
    if (word.compare(QLatin1String("tie"), Qt::CaseInsensitive) == 0)
        return Result::Tie;
    return std::nullopt;
}

int cardRank(QChar c)
{
    const char16_t u = c.toUpper().unicode();
    if (u >= '2' && u <= '9')
        return u - '0';
    switch (u) {
    case 'A': case '1': return 1;
    case 'T': return 10;
    case 'J': return 11;
    case 'Q': return 12;
    case 'K': return 13;
    default: return 0;
    }
}

QString describe(QChar c)
{
    if (c == QChar::ReplacementCharacter)
        return BacktestText::tr("bytes that are not UTF-8");
    return BacktestText::tr("unknown character \"%1\"").arg(c);
}

// The first bad entries of a file, in the order found.
class Complaints
{
public:
    explicit Complaints(const QString &fileName) : m_fileName(fileName) {}

    void add(int line, int column, const QString &what)
    {
        if (m_count++ < kListedErrors)
            m_lines << QStringLiteral("%1:%2:%3: %4").arg(m_fileName).arg(line).arg(column).arg(what);
    }
    bool any() const { return m_count > 0; }
    QString text() const
    {
        QString t = m_lines.join(QLatin1Char('\n'));
        if (m_count > kListedErrors)
            t += BacktestText::tr("\n%1: %2 more bad entries").arg(m_fileName).arg(m_count - kListedErrors);
        return t;
    }

private:
    QString m_fileName;
    QStringList m_lines;
    int m_count = 0;
};

// Whether a line holds nothing but cards: one that lacks its "cards:".
bool onlyCards(const QString &line)
{
    bool any = false;
    for (const QChar c : line) {
        if (isSeparator(c))
            continue;
        if (!cardRank(c) && c != QLatin1Char('0'))
            return false;
        any = true;
    }
    return any;
}

void readLetterLine(const QString &line, int lineNumber, Shoe &shoe, Complaints &bad)
{
    // Only the line's first bad entry says so.
    QString hint = onlyCards(line) ? BacktestText::tr(" (a line of cards starts with \"cards:\")") : QString();
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (isSeparator(c))
            continue;
        if (const auto r = letterResult(c)) {
            Hand hand;
            hand.result = *r;
            shoe.push_back(hand);
        } else {
            bad.add(lineNumber, i + 1, describe(c) + hint);
            hint.clear();
        }
    }
}

// The coups of a line of cards into `shoe`; false when the line is bad.
bool readCardLine(const QString &line, int start, int lineNumber, Shoe &shoe, std::vector<quint8> &cards,
                  Complaints &bad)
{
    std::vector<int> columns; // of each card, for the messages
    bool clean = true;
    for (int i = start; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (isSeparator(c))
            continue;
        if (c == QLatin1Char('1') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('0')) {
            cards.push_back(10);
            columns.push_back(i + 1);
            ++i;
        } else if (const int rank = cardRank(c)) {
            cards.push_back(quint8(rank));
            columns.push_back(i + 1);
        } else {
            bad.add(lineNumber, i + 1, describe(c));
            clean = false;
        }
    }
    if (!clean)
        return false;
    if (cards.empty()) {
        bad.add(lineNumber, start + 1, BacktestText::tr("no cards after \"cards:\""));
        return false;
    }
    int ofRank[kCardRanks + 1] = {};
    for (size_t i = 0; i < cards.size(); ++i) {
        if (++ofRank[cards[i]] > kMostOfARank) {
            bad.add(lineNumber, columns[i],
                    BacktestText::tr("card %1 of rank %2: eight decks hold %3")
                        .arg(kMostOfARank + 1).arg(QLatin1Char(kRankLetters[cards[i]])).arg(kMostOfARank));
            return false;
        }
    }
    const int count = int(cards.size());
    for (int next = 0; next < count;) {
        int used = 0;
        const Hand hand = playCoup(cards.data() + next, count - next, &used);
        if (used == 0) {
            bad.add(lineNumber, columns[size_t(next)],
                    BacktestText::tr("the last %1 card(s) cannot finish a coup").arg(count - next));
            return false;
        }
        shoe.push_back(hand);
        next += used;
    }
    return true;
}

struct Field
{
    QString text;
    int column = 0; // 1-based, of the field's first character
};

// One CSV row; a quoted field may hold commas and doubled quotes.
std::vector<Field> splitCsv(const QString &line)
{
    std::vector<Field> fields;
    Field field{QString(), 1};
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field.text += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.text += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            field.text = field.text.trimmed();
            fields.push_back(field);
            field = Field{QString(), i + 2};
        } else {
            field.text += c;
        }
    }
    field.text = field.text.trimmed();
    fields.push_back(field);
    return fields;
}

int findColumn(const std::vector<Field> &header, const QStringList &names)
{
    for (size_t i = 0; i < header.size(); ++i) {
        for (const QString &name : names) {
            if (header[i].text.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
    }
    return -1;
}

bool isCsvHeader(const QString &line)
{
    return findColumn(splitCsv(line), kResultColumns) >= 0;
}

// A digit from `low` to `high` in column `index` of `row`; -1 for an empty
// or missing field, -2 (with a complaint) for anything else.
int readDigit(const std::vector<Field> &row, int index, int low, int high, const QString &what, int lineNumber,
              Complaints &bad)
{
    if (index < 0 || size_t(index) >= row.size() || row[size_t(index)].text.isEmpty())
        return -1;
    const Field &f = row[size_t(index)];
    if (f.text.size() == 1 && f.text.at(0) >= QLatin1Char('0' + low) && f.text.at(0) <= QLatin1Char('0' + high))
        return f.text.at(0).unicode() - '0';
    bad.add(lineNumber, f.column, BacktestText::tr("%1 \"%2\" is not %3 to %4").arg(what, f.text).arg(low).arg(high));
    return -2;
}

// The columns of a CSV file, from its header.
struct CsvColumns
{
    int result = -1, shoe = -1, playerTotal = -1, bankerTotal = -1, playerCards = -1, bankerCards = -1;
};

CsvColumns csvColumns(const QString &headerLine)
{
    const std::vector<Field> header = splitCsv(headerLine);
    return {findColumn(header, kResultColumns), findColumn(header, kShoeColumns), findColumn(header, {kPlayerTotal}),
            findColumn(header, {kBankerTotal}), findColumn(header, {kPlayerCards}), findColumn(header, {kBankerCards})};
}

// One CSV row as a hand; false for a row that is bad (and said so).
bool readCsvRow(const QString &line, int lineNumber, const CsvColumns &c, Hand &hand, QString &shoeName,
                Complaints &bad)
{
    const std::vector<Field> row = splitCsv(line);
    if (size_t(c.result) >= row.size() || row[size_t(c.result)].text.isEmpty()) {
        bad.add(lineNumber, int(line.size()) + 1, BacktestText::tr("no result"));
        return false;
    }
    const Field &resultField = row[size_t(c.result)];
    const auto result = wordResult(resultField.text);
    if (!result) {
        bad.add(lineNumber, resultField.column, BacktestText::tr("unknown result \"%1\"").arg(resultField.text));
        return false;
    }
    hand = Hand();
    hand.result = *result;
    const int p = readDigit(row, c.playerTotal, 0, 9, BacktestText::tr("player total"), lineNumber, bad);
    const int b = readDigit(row, c.bankerTotal, 0, 9, BacktestText::tr("banker total"), lineNumber, bad);
    const int pc = readDigit(row, c.playerCards, 2, 3, BacktestText::tr("player cards"), lineNumber, bad);
    const int bc = readDigit(row, c.bankerCards, 2, 3, BacktestText::tr("banker cards"), lineNumber, bad);
    if (p >= 0 && b >= 0) {
        const Result byTotals = b > p ? Result::Banker : p > b ? Result::Player : Result::Tie;
        if (byTotals != hand.result) {
            bad.add(lineNumber, resultField.column,
                    BacktestText::tr("result \"%1\" contradicts the totals %2 (player) and %3 (banker)")
                        .arg(resultField.text).arg(p).arg(b));
            return false;
        }
        hand.totalsKnown = true;
        hand.playerTotal = quint8(p);
        hand.bankerTotal = quint8(b);
        hand.playerCards = quint8(qMax(pc, 0));
        hand.bankerCards = quint8(qMax(bc, 0));
    } else if (p == -1 && b >= 0) {
        bad.add(lineNumber, row[size_t(c.bankerTotal)].column, BacktestText::tr("a banker total without a player total"));
    } else if (b == -1 && p >= 0) {
        bad.add(lineNumber, row[size_t(c.playerTotal)].column, BacktestText::tr("a player total without a banker total"));
    }
    shoeName = c.shoe >= 0 && size_t(c.shoe) < row.size() ? row[size_t(c.shoe)].text : QString();
    return true;
}

} // namespace

// The reading of a file's lines into shoes, one line at a time, so that a
// file of any length is read in the room of a shoe.
class ShoeParser
{
public:
    explicit ShoeParser(const QString &fileName) : m_fileName(fileName), m_bad(fileName) {}

    // The next line, without its end. A shoe the line completes is handed
    // to `take`.
    template<class Take>
    void line(QString text, Take &&take);
    // The end of the text: the last CSV shoe is complete.
    template<class Take>
    void finish(Take &&take);

    bool refused() const { return m_bad.any(); }
    QString complaints() const { return m_bad.text(); }
    quint64 hands() const { return m_hands; }

private:
    enum class Form { Unknown, Letters, Csv, Refused };

    template<class Take>
    void endCsvShoe(Take &&take);

    QString m_fileName;
    Complaints m_bad;
    Form m_form = Form::Unknown;
    int m_lineNumber = 0;
    quint64 m_hands = 0;
    CsvColumns m_columns;
    bool m_shoeOpen = false;
    QString m_shoeName;
    Shoe m_shoe;
    std::vector<quint8> m_cards;
};

template<class Take>
void ShoeParser::line(QString text, Take &&take)
{
    const int lineNumber = ++m_lineNumber;
    if (lineNumber == 1 && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    switch (m_form) {
    case Form::Refused:
        return;
    case Form::Unknown:
        if (text.trimmed().isEmpty() || isComment(text))
            return;
        if (isCsvHeader(text)) {
            m_form = Form::Csv;
            m_columns = csvColumns(text);
            return;
        }
        // A file named as CSV whose header lacks the result column is not
        // read as letters, which would only list its header's letters.
        if (m_fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
            m_bad.add(lineNumber, 1, BacktestText::tr("the first line names no result column (result, winner or outcome)"));
            m_form = Form::Refused;
            return;
        }
        m_form = Form::Letters;
        break;
    case Form::Letters:
    case Form::Csv:
        break;
    }
    if (m_form == Form::Letters) {
        int start = 0;
        while (start < text.size() && isSeparator(text.at(start)))
            ++start;
        if (start == text.size() || text.at(start) == QLatin1Char('#'))
            return;
        m_shoe.clear();
        m_cards.clear();
        bool good = true;
        if (text.mid(start, kCardsPrefix.size()).compare(kCardsPrefix, Qt::CaseInsensitive) == 0)
            good = readCardLine(text, start + int(kCardsPrefix.size()), lineNumber, m_shoe, m_cards, m_bad);
        else
            readLetterLine(text, lineNumber, m_shoe, m_bad);
        if (good && !m_bad.any()) {
            m_hands += m_shoe.size();
            take(m_shoe, m_cards);
        }
        return;
    }
    // CSV.
    if (text.trimmed().isEmpty()) {
        endCsvShoe(take);
        return;
    }
    if (isComment(text))
        return;
    Hand hand;
    QString name;
    if (!readCsvRow(text, lineNumber, m_columns, hand, name, m_bad))
        return;
    if (m_columns.shoe >= 0 && m_shoeOpen && name != m_shoeName)
        endCsvShoe(take);
    if (!m_shoeOpen) {
        m_shoeOpen = true;
        m_shoeName = name;
    }
    m_shoe.push_back(hand);
}

template<class Take>
void ShoeParser::endCsvShoe(Take &&take)
{
    if (!m_shoeOpen)
        return;
    m_shoeOpen = false;
    m_cards.clear();
    if (!m_bad.any()) {
        m_hands += m_shoe.size();
        take(m_shoe, m_cards);
    }
    m_shoe.clear();
}

template<class Take>
void ShoeParser::finish(Take &&take)
{
    if (m_form == Form::Csv)
        endCsvShoe(take);
}

// Reads a file in pieces, decoded as UTF-8 or, where it is not, in the
// system's code page, into lines ending in LF or CR LF.
class LineSource
{
public:
    // Opens the file and chooses its text: one pass over the bytes tells
    // whether they are UTF-8.
    std::optional<QString> open(const QString &path)
    {
        m_file.setFileName(path);
        if (QFileInfo(path).isDir() || !m_file.open(QIODevice::ReadOnly))
            return BacktestText::tr("%1: cannot be read: %2").arg(path, m_file.errorString());
        QStringDecoder utf8(QStringDecoder::Utf8);
        bool local = false;
        for (;;) {
            const QByteArray piece = m_file.read(kPieceBytes);
            if (piece.isEmpty())
                break;
            // The decoder finds an error only as it makes the text: the
            // text is made, for the check alone.
            const QString checked = utf8(piece);
            Q_UNUSED(checked);
            if (utf8.hasError()) {
                local = true;
                break;
            }
        }
        if (local) {
            // Saved as ANSI text by a Chinese Windows editor: the system's
            // code page reads it. Where that is UTF-8 as well, the bad bytes
            // stay and are named where they are; elsewhere they are named
            // here.
            const std::optional<TextPlace> bad = firstUnreadableByte(m_file, kPieceBytes);
            if (bad && !systemIsUtf8())
                return QStringLiteral("%1:%2:%3: bytes that are neither UTF-8 nor text in the system's code page")
                    .arg(path)
                    .arg(bad->line)
                    .arg(bad->column);
            local = !bad;
        }
        m_decoder = QStringDecoder(local ? QStringDecoder::System : QStringDecoder::Utf8);
        m_file.seek(0);
        return std::nullopt;
    }

    // The next line into `line`; false at the end.
    bool next(QString &line)
    {
        for (;;) {
            const qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_at);
            if (end >= 0) {
                line = m_text.mid(m_at, end - m_at);
                m_at = end + 1;
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                return true;
            }
            if (m_ended) {
                if (m_at >= m_text.size() && !m_lastLine)
                    return false;
                // The text after the last line end is a line, empty or not.
                line = m_text.mid(m_at);
                m_at = m_text.size();
                m_lastLine = false;
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                return true;
            }
            const QByteArray piece = m_file.read(kPieceBytes);
            m_text = m_text.mid(m_at);
            m_at = 0;
            if (piece.isEmpty()) {
                m_ended = true;
                m_lastLine = true;
                continue;
            }
            m_text += m_decoder.decode(piece);
        }
    }

private:
    static constexpr qint64 kPieceBytes = 64 * 1024;
    QFile m_file;
    QStringDecoder m_decoder;
    QString m_text;
    qsizetype m_at = 0;
    bool m_ended = false;
    bool m_lastLine = false;
};

ShoeReader::ShoeReader() = default;
ShoeReader::~ShoeReader() = default;

std::optional<QString> ShoeReader::open(const QString &path)
{
    m_lines = std::make_unique<LineSource>();
    m_parser = std::make_unique<ShoeParser>(path);
    m_path = path;
    m_finished = false;
    if (auto problem = m_lines->open(path)) {
        m_lines.reset();
        return problem;
    }
    return std::nullopt;
}

bool ShoeReader::next(Shoe &shoe, std::vector<quint8> *cards)
{
    if (!m_lines || m_finished)
        return false;
    bool taken = false;
    const auto take = [&](const Shoe &s, const std::vector<quint8> &c) {
        shoe = s;
        if (cards)
            *cards = c;
        taken = true;
    };
    QString line;
    while (!taken) {
        if (!m_lines->next(line)) {
            m_parser->finish(take);
            m_finished = true;
            break;
        }
        m_parser->line(std::move(line), take);
        if (m_parser->refused()) {
            // The rest of the file is read for the complaints alone.
            while (m_lines->next(line))
                m_parser->line(std::move(line), take);
            m_finished = true;
            return false;
        }
    }
    return taken;
}

std::optional<QString> ShoeReader::error() const
{
    if (!m_parser)
        return std::nullopt;
    if (m_parser->refused())
        return m_parser->complaints();
    if (m_finished && m_parser->hands() == 0)
        return BacktestText::tr("%1: holds no hands").arg(m_path);
    return std::nullopt;
}

Expected<RecordedShoes> parseShoes(const QString &text, const QString &fileName)
{
    Expected<RecordedShoes> result;
    ShoeParser parser(fileName);
    RecordedShoes &read = result.value;
    const auto take = [&read](const Shoe &shoe, const std::vector<quint8> &cards) {
        read.shoes.push_back(shoe);
        read.cards.push_back(cards);
    };
    qsizetype at = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), at);
        QString line = text.mid(at, end < 0 ? -1 : end - at);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        parser.line(std::move(line), take);
        if (end < 0)
            break;
        at = end + 1;
    }
    parser.finish(take);
    if (parser.refused()) {
        result.value = RecordedShoes();
        result.error = parser.complaints();
    } else if (parser.hands() == 0) {
        result.value = RecordedShoes();
        result.error = BacktestText::tr("%1: holds no hands").arg(fileName);
    }
    return result;
}

Expected<RecordedShoes> readShoes(const QString &path)
{
    Expected<RecordedShoes> result;
    ShoeReader reader;
    if (const auto problem = reader.open(path)) {
        result.error = problem;
        return result;
    }
    Shoe shoe;
    std::vector<quint8> cards;
    while (reader.next(shoe, &cards)) {
        result.value.shoes.push_back(shoe);
        result.value.cards.push_back(cards);
    }
    if (const auto problem = reader.error()) {
        result.value = RecordedShoes();
        result.error = problem;
    }
    return result;
}

std::optional<ShoeFormat> shoeFormatFromName(const QString &name)
{
    for (ShoeFormat f : {ShoeFormat::Letters, ShoeFormat::Csv, ShoeFormat::Cards}) {
        if (name.compare(shoeFormatName(f), Qt::CaseInsensitive) == 0)
            return f;
    }
    return std::nullopt;
}

QString shoeFormatName(ShoeFormat format)
{
    switch (format) {
    case ShoeFormat::Letters: return QStringLiteral("letters");
    case ShoeFormat::Csv: return QStringLiteral("csv");
    case ShoeFormat::Cards: return QStringLiteral("cards");
    }
    return QString();
}

ShoeWriter::ShoeWriter() = default;
ShoeWriter::~ShoeWriter() = default;

std::optional<QString> ShoeWriter::open(const QString &path, ShoeFormat format)
{
    m_file = std::make_unique<OutputFile>(path);
    m_format = format;
    m_buffer.clear();
    m_buffer.reserve(kBufferBytes);
    m_shoes = 0;
    m_error.reset();
    if (std::optional<QString> problem = m_file->open()) {
        m_error = problem;
        m_file.reset();
        return m_error;
    }
    if (format == ShoeFormat::Csv)
        m_buffer += "shoe,hand,result,player_total,banker_total,player_cards,banker_cards\n";
    return std::nullopt;
}

void ShoeWriter::write(const Shoe &shoe, const std::vector<quint8> &cards)
{
    if (!m_file || m_error)
        return;
    ++m_shoes;
    if (shoe.empty())
        return;
    static const char letters[] = "BPT";
    switch (m_format) {
    case ShoeFormat::Letters:
        for (const Hand &hand : shoe)
            m_buffer += letters[int(hand.result)];
        m_buffer += '\n';
        break;
    case ShoeFormat::Csv: {
        const QByteArray number = QByteArray::number(m_shoes);
        for (size_t i = 0; i < shoe.size(); ++i) {
            const Hand &hand = shoe[i];
            m_buffer += number;
            m_buffer += ',';
            m_buffer += QByteArray::number(qulonglong(i + 1));
            m_buffer += ',';
            m_buffer += letters[int(hand.result)];
            if (hand.totalsKnown) {
                const char known[] = {',', char('0' + hand.playerTotal), ',', char('0' + hand.bankerTotal), ','};
                m_buffer.append(known, sizeof known);
                // A hand recorded with its totals but not with its number
                // of cards is written as it was read: without it.
                if (hand.playerCards)
                    m_buffer += char('0' + hand.playerCards);
                m_buffer += ',';
                if (hand.bankerCards)
                    m_buffer += char('0' + hand.bankerCards);
                m_buffer += '\n';
            } else {
                m_buffer += ",,,,\n";
            }
        }
        break;
    }
    case ShoeFormat::Cards:
        if (cards.empty()) {
            m_error = BacktestText::tr("%1: shoe %2 has no cards to write").arg(m_file->path()).arg(m_shoes);
            return;
        }
        m_buffer += "cards:";
        for (const quint8 card : cards) {
            m_buffer += ' ';
            m_buffer += card <= kCardRanks ? kRankLetters[card] : '?';
        }
        m_buffer += '\n';
        break;
    }
    if (m_buffer.size() >= kFlushBytes)
        flush();
}

void ShoeWriter::flush()
{
    m_file->write(m_buffer);
    if (!m_error)
        m_error = m_file->problem();
    m_buffer.clear();
}

std::optional<QString> ShoeWriter::close()
{
    if (!m_file)
        return m_error;
    if (!m_error)
        flush();
    if (!m_error)
        m_error = m_file->finish();
    m_file.reset(); // unfinished, the file stays as it was

    return m_error;
}

std::optional<QString> writeShoes(const QString &path, const std::vector<Shoe> &shoes, ShoeFormat format,
                                  const std::vector<std::vector<quint8>> &cards)
{
    ShoeWriter writer;
    if (std::optional<QString> error = writer.open(path, format))
        return error;
    static const std::vector<quint8> none;
    for (size_t i = 0; i < shoes.size(); ++i)
        writer.write(shoes[i], i < cards.size() ? cards[i] : none);
    return writer.close();
}

} // namespace backtest
