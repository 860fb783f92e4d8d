// Reading and writing recorded shoes in the three forms of ShoeFiles.h.

#include "shoes/ShoeFiles.h"

#include "shoes/Dealer.h"
#include "rules/OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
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
        return QStringLiteral("bytes that are not UTF-8");
    return QStringLiteral("unknown character \"%1\"").arg(c);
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
            t += QStringLiteral("\n%1: %2 more bad entries").arg(m_fileName).arg(m_count - kListedErrors);
        return t;
    }

private:
    QString m_fileName;
    QStringList m_lines;
    int m_count = 0;
};

struct Reading
{
    std::vector<Shoe> shoes;
    std::vector<std::vector<quint8>> cards;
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

void readLetterLine(const QString &line, int lineNumber, Reading &out, Complaints &bad)
{
    Shoe shoe;
    // Only the line's first bad entry says so.
    QString hint = onlyCards(line) ? QStringLiteral(" (a line of cards starts with \"cards:\")") : QString();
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
    out.shoes.push_back(std::move(shoe));
    out.cards.emplace_back();
}

void readCardLine(const QString &line, int start, int lineNumber, Reading &out, Complaints &bad)
{
    std::vector<quint8> cards;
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
        return;
    if (cards.empty()) {
        bad.add(lineNumber, start + 1, QStringLiteral("no cards after \"cards:\""));
        return;
    }
    int ofRank[kCardRanks + 1] = {};
    for (size_t i = 0; i < cards.size(); ++i) {
        if (++ofRank[cards[i]] > kMostOfARank) {
            bad.add(lineNumber, columns[i],
                    QStringLiteral("card %1 of rank %2: eight decks hold %3")
                        .arg(kMostOfARank + 1).arg(QLatin1Char(kRankLetters[cards[i]])).arg(kMostOfARank));
            return;
        }
    }
    Shoe shoe;
    const int count = int(cards.size());
    for (int next = 0; next < count;) {
        int used = 0;
        const Hand hand = playCoup(cards.data() + next, count - next, &used);
        if (used == 0) {
            bad.add(lineNumber, columns[size_t(next)],
                    QStringLiteral("the last %1 card(s) cannot finish a coup").arg(count - next));
            return;
        }
        shoe.push_back(hand);
        next += used;
    }
    out.shoes.push_back(std::move(shoe));
    out.cards.push_back(std::move(cards));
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
    bad.add(lineNumber, f.column, QStringLiteral("%1 \"%2\" is not %3 to %4").arg(what, f.text).arg(low).arg(high));
    return -2;
}

void readCsv(const QStringList &lines, int headerIndex, Reading &out, Complaints &bad)
{
    const std::vector<Field> header = splitCsv(lines.at(headerIndex));
    const int resultColumn = findColumn(header, kResultColumns);
    const int shoeColumn = findColumn(header, kShoeColumns);
    const int playerTotal = findColumn(header, {kPlayerTotal});
    const int bankerTotal = findColumn(header, {kBankerTotal});
    const int playerCards = findColumn(header, {kPlayerCards});
    const int bankerCards = findColumn(header, {kBankerCards});

    bool shoeOpen = false;
    QString shoeName;
    const auto startShoe = [&] {
        out.shoes.emplace_back();
        out.cards.emplace_back();
        shoeOpen = true;
    };
    for (int i = headerIndex + 1; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        const QString &line = lines.at(i);
        if (line.trimmed().isEmpty()) {
            shoeOpen = false;
            continue;
        }
        if (isComment(line))
            continue;
        const std::vector<Field> row = splitCsv(line);
        if (size_t(resultColumn) >= row.size() || row[size_t(resultColumn)].text.isEmpty()) {
            bad.add(lineNumber, int(line.size()) + 1, QStringLiteral("no result"));
            continue;
        }
        const Field &resultField = row[size_t(resultColumn)];
        const auto result = wordResult(resultField.text);
        if (!result) {
            bad.add(lineNumber, resultField.column, QStringLiteral("unknown result \"%1\"").arg(resultField.text));
            continue;
        }
        Hand hand;
        hand.result = *result;
        const int p = readDigit(row, playerTotal, 0, 9, QStringLiteral("player total"), lineNumber, bad);
        const int b = readDigit(row, bankerTotal, 0, 9, QStringLiteral("banker total"), lineNumber, bad);
        const int pc = readDigit(row, playerCards, 2, 3, QStringLiteral("player cards"), lineNumber, bad);
        const int bc = readDigit(row, bankerCards, 2, 3, QStringLiteral("banker cards"), lineNumber, bad);
        if (p >= 0 && b >= 0) {
            const Result byTotals = b > p ? Result::Banker : p > b ? Result::Player : Result::Tie;
            if (byTotals != hand.result) {
                bad.add(lineNumber, resultField.column,
                        QStringLiteral("result \"%1\" contradicts the totals %2 (player) and %3 (banker)")
                            .arg(resultField.text).arg(p).arg(b));
                continue;
            }
            hand.totalsKnown = true;
            hand.playerTotal = quint8(p);
            hand.bankerTotal = quint8(b);
            hand.playerCards = quint8(qMax(pc, 0));
            hand.bankerCards = quint8(qMax(bc, 0));
        } else if (p == -1 && b >= 0) {
            bad.add(lineNumber, row[size_t(bankerTotal)].column, QStringLiteral("a banker total without a player total"));
        } else if (b == -1 && p >= 0) {
            bad.add(lineNumber, row[size_t(playerTotal)].column, QStringLiteral("a player total without a banker total"));
        }
        if (shoeColumn >= 0) {
            const QString name = size_t(shoeColumn) < row.size() ? row[size_t(shoeColumn)].text : QString();
            if (!shoeOpen || name != shoeName) {
                startShoe();
                shoeName = name;
            }
        } else if (!shoeOpen) {
            startShoe();
        }
        out.shoes.back().push_back(hand);
    }
}

} // namespace

Expected<RecordedShoes> parseShoes(const QString &text, const QString &fileName)
{
    Expected<RecordedShoes> result;
    Complaints bad(fileName);
    Reading reading;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);

    int first = 0;
    while (first < lines.size() && (lines.at(first).trimmed().isEmpty() || isComment(lines.at(first))))
        ++first;
    if (first < lines.size() && isCsvHeader(lines.at(first))) {
        readCsv(lines, first, reading, bad);
    } else {
        // A file named as CSV whose header lacks the result column is not
        // read as letters, which would only list its header's letters.
        if (fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) && first < lines.size())
            bad.add(first + 1, 1, QStringLiteral("the first line names no result column (result, winner or outcome)"));
        const bool refused = bad.any();
        for (int i = first; i < lines.size() && !refused; ++i) {
            const QString &line = lines.at(i);
            int start = 0;
            while (start < line.size() && isSeparator(line.at(start)))
                ++start;
            if (start == line.size() || line.at(start) == QLatin1Char('#'))
                continue;
            if (line.mid(start, kCardsPrefix.size()).compare(kCardsPrefix, Qt::CaseInsensitive) == 0)
                readCardLine(line, start + int(kCardsPrefix.size()), i + 1, reading, bad);
            else
                readLetterLine(line, i + 1, reading, bad);
        }
    }
    if (bad.any()) {
        result.error = bad.text();
        return result;
    }
    size_t hands = 0;
    for (const Shoe &shoe : reading.shoes)
        hands += shoe.size();
    if (hands == 0) {
        result.error = QStringLiteral("%1: holds no hands").arg(fileName);
        return result;
    }
    result.value.shoes = std::move(reading.shoes);
    result.value.cards = std::move(reading.cards);
    return result;
}

Expected<RecordedShoes> readShoes(const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        Expected<RecordedShoes> result;
        result.error = QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        // Saved as ANSI text by a Chinese Windows editor: the system's code
        // page reads it. Where that is UTF-8 as well, the bad bytes stay
        // and are named.
        QStringDecoder local(QStringDecoder::System);
        const QString localText = local(bytes);
        if (!local.hasError())
            text = localText;
    }
    return parseShoes(text, path);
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
            if (hand.totalsKnown && hand.playerCards && hand.bankerCards) {
                const char known[] = {',', char('0' + hand.playerTotal), ',', char('0' + hand.bankerTotal),
                                      ',', char('0' + hand.playerCards), ',', char('0' + hand.bankerCards), '\n'};
                m_buffer.append(known, sizeof known);
            } else if (hand.totalsKnown) {
                // Recorded with its totals but not with its number of
                // cards: written as it was read.
                const char totals[] = {',', char('0' + hand.playerTotal), ',', char('0' + hand.bankerTotal), ',', ',', '\n'};
                m_buffer.append(totals, sizeof totals);
            } else {
                m_buffer += ",,,,\n";
            }
        }
        break;
    }
    case ShoeFormat::Cards:
        if (cards.empty()) {
            m_error = QStringLiteral("%1: shoe %2 has no cards to write").arg(m_file->path()).arg(m_shoes);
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
