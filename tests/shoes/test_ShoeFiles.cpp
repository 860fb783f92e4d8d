// Recorded shoes: the letter, card and CSV forms as users write them, the
// refusal of bad input with the place of each bad entry, and dealt shoes
// written out and read back unchanged.

#include "shoes/Dealer.h"
#include "shoes/ShoeFiles.h"

#include <QtTest>

using namespace backtest;

// Puts recorded shoes through parseShoes, readShoes, ShoeReader and writeShoes and compares what
// comes out with the expected results or the full error text. Text goes to parseShoes directly
// where only its content matters, and by way of a file in a temporary folder where bytes, code
// pages or reading in pieces matter. The round trips write shoes with writeShoes and read them
// back with readShoes. Errors name the file, then line and column counted from 1, then the reason,
// with one line for each bad entry. Each test that needs a folder makes its own, so the tests
// share no state and can run in any order.
class TestShoeFiles : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void cardLineKeepsTotalsAndCards();
    void csvKeepsTotals();
    void refuses_data();
    void refuses();
    void refusesFilesItCannotRead();
    void refusesBytesItCannotRead_data();
    void refusesBytesItCannotRead();
    void readsTheSystemCodePage();
    void readInPiecesAsInOne_data();
    void readInPiecesAsInOne();
    void dealtShoesReadBackUnchanged_data();
    void dealtShoesReadBackUnchanged();
    void recordedShoesReadBackUnchanged_data();
    void recordedShoesReadBackUnchanged();
    void writerRefusesWhatItCannotWrite();

private:
    // The shoes' results as letters, the shoes joined by "|".
    static QString letters(const std::vector<Shoe> &shoes);
};

QString TestShoeFiles::letters(const std::vector<Shoe> &shoes)
{
    QStringList out;
    for (const Shoe &shoe : shoes) {
        QString s;
        // Picks the letter by the number of the result, so Banker, Player and Tie must stay
        // numbered 0, 1 and 2.
        for (const Hand &h : shoe)
            s += QLatin1Char("BPT"[int(h.result)]);
        out << s;
    }
    return out.join(QLatin1Char('|'));
}

void TestShoeFiles::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("shoes");

    const QString txt = QStringLiteral("shoes.txt");
    const QString csv = QStringLiteral("shoes.csv");
    QTest::newRow("letters") << "BPT\n" << txt << "BPT";
    // The separators here include a full-width comma and a tab, and the line is still one shoe.
    QTest::newRow("blanks and commas ignored") << "B, P ,T，B\tP\n" << txt << "BPTBP";
    QTest::newRow("Chinese") << "庄闲和庄" << txt << "BPTB";
    QTest::newRow("lower case") << "bpt" << txt << "BPT";
    // Each line with hands is a shoe of its own. Blank lines and "#" lines add no empty shoe, and
    // a CR before the LF is no entry.
    QTest::newRow("shoes, blank and comment lines") << "BP\n\n# from the club\nPPT\r\nB\r\n" << txt << "BP|PPT|B";
    // The literal is in two parts because a hex escape takes in every hex digit that follows:
    // without the gap the B would become part of the last byte.
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF" "BP" << txt << "BP";
    QTest::newRow("ties alone") << "TT" << txt << "TT";
    // 4 3 5 5: player 9, banker 8; then 2 2 1 3 + 4 + 1: player 7, banker 6.
    QTest::newRow("cards") << "cards: 4 3 5 5 2 2 1 3 4 1" << txt << "PP";
    // 0 0 0 0, the player draws an ace, the banker a nine.
    QTest::newRow("cards: ten as 10, ace as 1, any case") << "CARDS: 10,j,q,K, 1,9" << txt << "B";
    // Blanks before "cards:" and between the cards are optional. 4 + 5 = 9 against 3 + 5 = 8 gives
    // the player's win.
    QTest::newRow("cards and letters in one file") << "BP\n  cards:4355\n" << txt << "BP|P";
    QTest::newRow("csv result column") << "hand,result\n1,B\n2,P\n3,T\n" << csv << "BPT";
    // The file name ends in .txt, so the CSV form has to be known by its first line.
    QTest::newRow("csv words in any case") << "Winner\nBanker\nplayer\nTIE\n" << txt << "BPT";
    QTest::newRow("csv in Chinese") << "结果\n庄\n闲\n和\n" << csv << "BPT";
    // A new value in the shoe column starts the next shoe. The numbers may skip, as from 2 to 7
    // here.
    QTest::newRow("csv shoe column") << "shoe,outcome\n1,B\n1,P\n2,T\n2,B\n7,P\n" << csv << "BP|TB|P";
    QTest::newRow("csv comments before and after the header")
        << "# club A, 19 December\n\nresult\nB\n# the dealer changed\nP\n" << csv << "BP";
    // Two blank rows in a line end one shoe and make no empty one between them.
    QTest::newRow("csv blank row ends a shoe") << "result\nB\nP\n\n\nT\n" << csv << "BP|T";
    // A comma inside quotes stays in its field and a doubled quote stands for one quote; otherwise
    // the result would be looked for in the wrong field. The blanks around P are dropped.
    QTest::newRow("csv quoted fields") << "\"note, with comma\",RESULT\n\"a,\"\"b\"\"\",  P \n" << csv << "P";
}

void TestShoeFiles::reads()
{
    QFETCH(QString, text);
    QFETCH(QString, fileName);
    QFETCH(QString, shoes);
    const Expected<RecordedShoes> r = parseShoes(text, fileName);
    QVERIFY2(!r.error, qPrintable(r.error.value_or(QString())));
    QCOMPARE(letters(r.value.shoes), shoes);
    // The cards run parallel to the shoes, with an entry for each shoe whatever form it came in.
    QCOMPARE(r.value.cards.size(), r.value.shoes.size());
}

void TestShoeFiles::cardLineKeepsTotalsAndCards()
{
    const Expected<RecordedShoes> r = parseShoes(QStringLiteral("B\ncards: 2 2 1 3 4 K 9 8 J J\n"), QStringLiteral("s.txt"));
    QVERIFY2(!r.error, qPrintable(r.error.value_or(QString())));
    QCOMPARE(r.value.shoes.size(), size_t(2));
    // A letter tells who won and nothing more, so the totals stay unknown and the shoe's list of
    // cards is empty.
    QVERIFY(!r.value.shoes[0][0].totalsKnown);
    QVERIFY(r.value.cards[0].empty());
    // Cards are kept as ranks, king 13 and jack 11, not as their value of zero, so that they can
    // be written out again as they were.
    QCOMPARE(r.value.cards[1], (std::vector<quint8>{2, 2, 1, 3, 4, 13, 9, 8, 11, 11}));
    // 2 2 1 3: player 3 draws 4, banker 5 draws on 4 a king: 7 against 5.
    // 9 8 J J: naturals, 9 against 8.
    const Shoe &shoe = r.value.shoes[1];
    QCOMPARE(shoe.size(), size_t(2));
    QCOMPARE(shoe[0].result, Result::Player);
    QCOMPARE(int(shoe[0].playerTotal), 7);
    QCOMPARE(int(shoe[0].bankerTotal), 5);
    QCOMPARE(int(shoe[0].playerCards), 3);
    QCOMPARE(int(shoe[0].bankerCards), 3);
    QCOMPARE(int(shoe[1].playerTotal), 9);
    QCOMPARE(int(shoe[1].bankerTotal), 8);
    QCOMPARE(int(shoe[1].bankerCards), 2);
}

void TestShoeFiles::csvKeepsTotals()
{
    // The second row leaves its totals empty and the third ends before the card counts; neither is
    // an error.
    const Expected<RecordedShoes> r = parseShoes(
        QStringLiteral("result,player_total,banker_total,player_cards,banker_cards\nB,2,6,3,3\nT,,,,\nP,9,0\n"),
        QStringLiteral("s.csv"));
    QVERIFY2(!r.error, qPrintable(r.error.value_or(QString())));
    const Shoe &shoe = r.value.shoes.at(0);
    QVERIFY(shoe[0].totalsKnown);
    // Needs both the result and the totals: the banker won 6 to 2.
    QVERIFY(shoe[0].bankerWinsOnSix());
    QCOMPARE(int(shoe[0].playerCards), 3);
    QVERIFY(!shoe[1].totalsKnown);
    QVERIFY(shoe[2].totalsKnown);
    QCOMPARE(int(shoe[2].playerTotal), 9);
    // A count of zero means that the number of cards was not recorded. It can stand beside known
    // totals.
    QCOMPARE(int(shoe[2].bankerCards), 0);
}

void TestShoeFiles::refuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("error");

    const QString txt = QStringLiteral("f.txt");
    const QString csv = QStringLiteral("f.csv");
    QTest::newRow("unknown letter") << "BPX\n" << txt << "f.txt:1:3: unknown character \"X\"";
    // Reading goes on after a bad entry, so one pass names them all. In " P,YZ" the blank and the
    // comma count as columns, which puts Y at 4.
    QTest::newRow("bad entries over lines")
        << "BXP\nPP\n P,YZ\n" << txt
        << "f.txt:1:2: unknown character \"X\"\nf.txt:3:4: unknown character \"Y\"\nf.txt:3:5: unknown character \"Z\"";
    // Of the seven bad letters five are named with their place and the other two only counted.
    QTest::newRow("more than five")
        << "BXXXXXXX" << txt
        << "f.txt:1:2: unknown character \"X\"\nf.txt:1:3: unknown character \"X\"\nf.txt:1:4: unknown character \"X\"\n"
           "f.txt:1:5: unknown character \"X\"\nf.txt:1:6: unknown character \"X\"\nf.txt: 2 more bad entries";
    // A ten is written 10, so a lone 0 is no card.
    QTest::newRow("cards that do not exist")
        << "cards: A 0 2 X" << txt << "f.txt:1:10: unknown character \"0\"\nf.txt:1:14: unknown character \"X\"";
    // 4 3 5 5 is a natural and takes four cards. The place given is that of the first card left
    // over, the 2 in column 16.
    QTest::newRow("cards that cannot finish a coup")
        << "BP\ncards: 4 3 5 5 2 2 1" << txt << "f.txt:2:16: the last 3 card(s) cannot finish a coup";
    // Eight decks hold 8 * 4 = 32 aces. Card n stands in column 6 + 2n, so the 33rd is in column
    // 72. Coups of aces alone take six cards each and would leave three over, yet only the rank is
    // reported.
    QTest::newRow("more of a rank than eight decks hold")
        << "cards:" + QString(" A").repeated(33) << txt << "f.txt:1:72: card 33 of rank A: eight decks hold 32";
    QTest::newRow("a line of cards without cards") << "cards:  \n" << txt << "f.txt:1:7: no cards after \"cards:\"";
    // The hint about "cards:" comes with the first bad character only, not with each one.
    QTest::newRow("cards without \"cards:\"")
        << "BP\n4 3 5 K\n" << txt
        << "f.txt:2:1: unknown character \"4\" (a line of cards starts with \"cards:\")\n"
           "f.txt:2:3: unknown character \"3\"\nf.txt:2:5: unknown character \"5\"\nf.txt:2:7: unknown character \"K\"";
    QTest::newRow("empty file") << "" << txt << "f.txt: holds no hands";
    QTest::newRow("blank lines and comments") << "\n# none yet\n  \n" << txt << "f.txt: holds no hands";
    QTest::newRow("csv header alone") << "result\n" << csv << "f.csv: holds no hands";
    QTest::newRow("csv unknown result") << "result\nB\nX\nBanker\nBank\n" << csv
                                        << "f.csv:3:1: unknown result \"X\"\nf.csv:5:1: unknown result \"Bank\"";
    // The row ends after its first field, so the place given is the column just behind the text.
    QTest::newRow("csv row without result") << "hand,result\n1\n2,B\n" << csv << "f.csv:2:2: no result";
    // 7 against 5 is a win for the player. The place given is that of the result, not of a total.
    QTest::newRow("csv total contradicts the result")
        << "result,player_total,banker_total\nB,7,5\n" << csv
        << "f.csv:2:1: result \"B\" contradicts the totals 7 (player) and 5 (banker)";
    // CSV columns are counted in characters, not in fields: the 10 is the second field but starts
    // at character 3.
    QTest::newRow("csv total out of range") << "result,player_total,banker_total\nP,10,5\n" << csv
                                            << "f.csv:2:3: player total \"10\" is not 0 to 9";
    // Totals come in pairs or not at all; one alone cannot tell how the hand ended.
    QTest::newRow("csv one total of two") << "result,player_total,banker_total\nP,,5\n" << csv
                                          << "f.csv:2:4: a banker total without a player total";
    QTest::newRow("csv named file without a result column")
        << "hand,side\n1,B\n" << csv << "f.csv:1:1: the first line names no result column (result, winner or outcome)";
}

void TestShoeFiles::refuses()
{
    QFETCH(QString, text);
    QFETCH(QString, fileName);
    QFETCH(QString, error);
    const Expected<RecordedShoes> r = parseShoes(text, fileName);
    QCOMPARE(r.error.value_or(QString()), error);
    // A refusal is complete: even the good line PP among the bad ones above hands out no shoe.
    QVERIFY(r.value.shoes.empty());
    QVERIFY(r.value.cards.empty());
}

void TestShoeFiles::refusesFilesItCannotRead()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    Expected<RecordedShoes> r = readShoes(missing);
    QVERIFY2(r.error.value_or(QString()).startsWith(missing + QStringLiteral(": cannot be read")), qPrintable(r.error.value_or(QString())));

    // The folder exists but is no file, so the reader must refuse it just as it refuses a missing
    // path. Only the start of the message is compared, since the rest may depend on the system.
    r = readShoes(dir.path());
    QVERIFY2(r.error.value_or(QString()).startsWith(dir.path() + QStringLiteral(": cannot be read")), qPrintable(r.error.value_or(QString())));
}

void TestShoeFiles::refusesBytesItCannotRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("gbk"); // written as a Chinese Windows writes text
    QTest::addColumn<QString>("place");

    // The byte 0xFF occurs nowhere in valid UTF-8.
    QTest::newRow("a byte no code page reads") << QByteArray("BP\nB\xffP\n") << false << ":2:2: ";
    // 庄闲 / 庄, the bad byte, 闲.
    QTest::newRow("GBK: a bad byte after a Chinese character")
        << QByteArray("\xD7\xAF\xCF\xD0\r\n\xD7\xAF\xff\xCF\xD0\r\n") << true << ":2:2: ";
    // 庄闲 / 和庄, then the first byte of a character and nothing after it.
    QTest::newRow("GBK: half a character at the end")
        << QByteArray("\xD7\xAF\xCF\xD0\r\n\xBA\xCD\xD7\xAF\xD7") << true << ":2:3: ";
}

void TestShoeFiles::refusesBytesItCannotRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, gbk);
    QFETCH(QString, place);

    // Finds out the system's code page by decoding two bytes that are one known character in GBK.
    const bool systemGbk = QString::fromLocal8Bit("\xD7\xAF") == QStringLiteral("庄");
    if (gbk && !systemGbk)
        QSKIP("the system code page is not GBK");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shoes.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing writes out what QFile still holds in its buffer; reading before that could find a
    // shorter file.
    f.close();

    const Expected<RecordedShoes> r = readShoes(path);
    // The bytes are named where they are, whatever the system's code page;
    // a code page that passes over them or stands in for them with a
    // character of its own does not make them text. A Western code page
    // reads 0xFF as "ÿ", a character a shoe may not hold.
    const bool systemUtf8 = QString::fromLocal8Bit("\xC3\xA9") == QString(QChar(0xE9));
    // Looked at only when the code page is not UTF-8, because the choice of the expected text
    // below asks for UTF-8 first.
    const bool systemWestern = QString::fromLocal8Bit("\xff") == QString(QChar(0xFF));
    const QString what = systemUtf8      ? QStringLiteral("bytes that are not UTF-8")
                         : systemWestern ? QStringLiteral("unknown character \"\u00FF\"")
                                         : QStringLiteral("bytes that are neither UTF-8 nor text in the system's code page");
    QCOMPARE(r.error.value_or(QString()), path + place + what);
    QVERIFY(r.value.shoes.empty());
}

void TestShoeFiles::readsTheSystemCodePage()
{
    // 庄闲和 as a Chinese Windows saves ANSI text: GBK.
    const QByteArray gbk("\xD7\xAF\xCF\xD0\xBA\xCD\r\n");
    // Trimmed because the bytes end in CR LF, which the expected text does not have.
    if (QString::fromLocal8Bit(gbk).trimmed() != QStringLiteral("庄闲和"))
        QSKIP("the system code page is not GBK");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ansi.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(gbk);
    f.close();
    const Expected<RecordedShoes> r = readShoes(path);
    QVERIFY2(!r.error, qPrintable(r.error.value_or(QString())));
    QCOMPARE(letters(r.value.shoes), QStringLiteral("BPT"));
}

void TestShoeFiles::readInPiecesAsInOne_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("shoes");     // what a reader hands out before its end
    QTest::addColumn<QString>("error"); // after the file's name, "" for none
    // Files far longer than the pieces a file is read in, whose lines are
    // cut anywhere by them: in a character of three bytes, between CR and LF.
    QByteArray chinese;
    // The lines are 17 and 11 bytes long, so the ends of the pieces fall at changing places within
    // them. The whole is about 150,000 bytes.
    for (int i = 0; i < 10000; ++i)
        chinese += (i % 3 ? "庄闲和庄闲\r\n" : "闲闲庄\r\n");
    QTest::newRow("Chinese, CR LF") << chinese << "zh.txt" << 10000 << "";
    // The banker's total stands before the player's here, so the columns have to be found by name
    // and not by position.
    QByteArray csv("shoe,result,banker_total,player_total\r\n");
    // Seven rows share a shoe number. 20000 rows give the numbers 0 to 2857, so 2858 shoes, the
    // last with a single hand; the expected count rounds up in the same way.
    for (int i = 0; i < 20000; ++i)
        csv += QByteArray::number(i / 7) + (i % 2 ? ",庄,7,3\r\n" : ",P,2,9\r\n");
    QTest::newRow("CSV with a shoe column") << csv << "rows.csv" << (20000 + 6) / 7 << "";
    // A bad entry far behind good shoes refuses the file, whatever a
    // reader handed out before it.
    QByteArray late = chinese + "庄X闲\n";
    QTest::newRow("a bad entry at the end") << late << "late.txt" << 10000 << ":10001:2: unknown character \"X\"";
    // The last shoe has no line end behind it and must still be handed out when the file ends.
    QTest::newRow("no line end at the end") << chinese + "庄和" << "open.txt" << 10001 << "";
}

void TestShoeFiles::readInPiecesAsInOne()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(int, shoes);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QFile f(path);
    // Checks the number of bytes written, so a short write is not mistaken for a fault in reading.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    f.close();
    // The whole text at once against the file in pieces.
    const Expected<RecordedShoes> whole = parseShoes(QString::fromUtf8(bytes), path);
    const Expected<RecordedShoes> read = readShoes(path);
    // The same path was given to parseShoes as the name, so the two messages can be compared
    // whole.
    QCOMPARE(read.error.value_or(QString()), whole.error.value_or(QString()));
    QCOMPARE(read.error.value_or(QString()), error.isEmpty() ? QString() : path + error);
    QCOMPARE(read.value.shoes, whole.value.shoes);
    // Shoe by shoe, as a run reads it.
    ShoeReader reader;
    QVERIFY(!reader.open(path));
    Shoe shoe;
    int handed = 0;
    size_t hands = 0;
    // next returns false at the end of the file and at a bad entry alike. Only error(), asked
    // after the loop, tells the two apart.
    while (reader.next(shoe)) {
        ++handed;
        hands += shoe.size();
        // With an error expected, the shoes of the whole reading are empty and at() would throw,
        // so only the count of shoes is checked then.
        if (error.isEmpty())
            QCOMPARE(shoe, whole.value.shoes.at(size_t(handed - 1)));
    }
    QCOMPARE(handed, shoes);
    QCOMPARE(reader.error().value_or(QString()), read.error.value_or(QString()));
    QVERIFY(hands > 0);
}

void TestShoeFiles::dealtShoesReadBackUnchanged_data()
{
    QTest::addColumn<ShoeFormat>("format");
    // Whether the hands come back equal in full. Letters hold the results alone, so their totals
    // are lost on the way.
    QTest::addColumn<bool>("totalsKept");
    QTest::newRow("letters") << ShoeFormat::Letters << false;
    QTest::newRow("csv") << ShoeFormat::Csv << true;
    QTest::newRow("cards") << ShoeFormat::Cards << true;
}

void TestShoeFiles::dealtShoesReadBackUnchanged()
{
    QFETCH(ShoeFormat, format);
    QFETCH(bool, totalsKept);
    // Enough shoes that the writer's buffer goes out several times.
    Dealer dealer{ShoeRules()};
    std::vector<Shoe> shoes(1000);
    // One list of cards for each shoe, in the same order; the card form is written from these and
    // not from the hands.
    std::vector<std::vector<quint8>> cards(shoes.size());
    for (size_t n = 0; n < shoes.size(); ++n)
        dealer.deal(11, n, shoes[n], &cards[n]);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.") + shoeFormatName(format));
    // A successful write returns no message. Comparing with an empty string makes a failure print
    // the writer's own words.
    QCOMPARE(writeShoes(path, shoes, format, cards).value_or(QString()), QString());
    const Expected<RecordedShoes> r = readShoes(path);
    QVERIFY2(!r.error, qPrintable(r.error.value_or(QString())));
    // Checked for each format before the stricter comparison, since the results are what all three
    // of them keep.
    QCOMPARE(letters(r.value.shoes), letters(shoes));
    if (totalsKept)
        QCOMPARE(r.value.shoes, shoes);
    else
        QVERIFY(!r.value.shoes.at(0).at(0).totalsKnown);
    // The ranks themselves must come back, not merely cards that lead to the same hands.
    if (format == ShoeFormat::Cards)
        QCOMPARE(r.value.cards, cards);
}

void TestShoeFiles::recordedShoesReadBackUnchanged_data()
{
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<ShoeFormat>("format");
    QTest::addColumn<bool>("whole"); // the format holds all that was read; else the results alone come back

    // The second line mixes a Latin letter with Chinese ones; both mean the same results and are
    // written out in one form.
    const QString letters = QStringLiteral("BPT\nP 闲 庄\n");
    const QString withCounts = QStringLiteral("shoe,result,player_total,banker_total,player_cards,banker_cards\n"
                                              "1,B,2,7,3,2\n1,T,5,5,2,2\n2,P,8,0,2,3\n");
    // Known totals with card counts of zero: the CSV has to bring back both, without making up a
    // number of cards.
    const QString totalsOnly = QStringLiteral("shoe,result,player_total,banker_total\n1,B,2,7\n1,P,9,3\n2,T,4,4\n");
    const QString resultsOnly = QStringLiteral("shoe,result\n1,B\n1,P\n2,T\n");
    // The second line is two coups of four cards: a natural 9 against 0, then 2 + 4 = 6 against 3
    // + 4 = 7, where both sides stand.
    const QString cards = QStringLiteral("cards: 2 2 1 3 4 K\ncards: 9 K K K 2 3 4 4\n");
    QTest::newRow("letters as letters") << letters << ShoeFormat::Letters << true;
    QTest::newRow("letters as CSV") << letters << ShoeFormat::Csv << true;
    QTest::newRow("CSV with card counts as CSV") << withCounts << ShoeFormat::Csv << true;
    QTest::newRow("CSV with totals only as CSV") << totalsOnly << ShoeFormat::Csv << true;
    // The letter form drops the totals, so the hands cannot be equal in full and only their
    // results are compared.
    QTest::newRow("CSV with totals only as letters") << totalsOnly << ShoeFormat::Letters << false;
    // One count is given without the other. The banker's must survive while the player's stays at
    // zero.
    QTest::newRow("CSV with the banker's cards alone as CSV")
        << QStringLiteral("shoe,result,player_total,banker_total,banker_cards\n1,B,2,7,3\n1,P,9,3,2\n") << ShoeFormat::Csv << true;
    QTest::newRow("CSV of results as CSV") << resultsOnly << ShoeFormat::Csv << true;
    QTest::newRow("CSV of results as letters") << resultsOnly << ShoeFormat::Letters << true;
    QTest::newRow("cards as cards") << cards << ShoeFormat::Cards << true;
    QTest::newRow("cards as CSV") << cards << ShoeFormat::Csv << true;
    // Shoes without totals and a shoe with them share one file, so the CSV must be able to leave
    // the totals of some rows open.
    QTest::newRow("letters and cards as CSV") << QStringLiteral("庄 闲 和\nT\ncards: 2 2 1 3 4 K\n") << ShoeFormat::Csv << true;
}

// What was read and exported reads back as the same shoes, whatever the
// file held: totals kept with or without the number of cards.
void TestShoeFiles::recordedShoesReadBackUnchanged()
{
    QFETCH(QString, recorded);
    QFETCH(ShoeFormat, format);
    QFETCH(bool, whole);
    // The name has no ending to go by, so the form of the text must be known from its content, for
    // the CSV rows too.
    const Expected<RecordedShoes> first = parseShoes(recorded, QStringLiteral("recorded"));
    QVERIFY2(!first.error, qPrintable(first.error.value_or(QString())));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("again.") + shoeFormatName(format));
    // The cards are passed for each format. For shoes read from letters or CSV their lists are
    // empty, which only the card form would refuse.
    QCOMPARE(writeShoes(path, first.value.shoes, format, first.value.cards).value_or(QString()), QString());
    const Expected<RecordedShoes> again = readShoes(path);
    QVERIFY2(!again.error, qPrintable(again.error.value_or(QString())));
    QCOMPARE(letters(again.value.shoes), letters(first.value.shoes));
    if (whole)
        QCOMPARE(again.value.shoes, first.value.shoes);
    if (format == ShoeFormat::Cards)
        QCOMPARE(again.value.cards, first.value.cards);
}

void TestShoeFiles::writerRefusesWhatItCannotWrite()
{
    QTemporaryDir dir;
    // The card form needs cards; the file is not made.
    const QString path = dir.filePath(QStringLiteral("cards.txt"));
    // Three hands but no cards: the hands alone cannot be written in the card form.
    Shoe shoe(3);
    const QString error = writeShoes(path, {shoe}, ShoeFormat::Cards).value_or(QString());
    QCOMPARE(error, path + QStringLiteral(": shoe 1 has no cards to write"));
    // The refusal has to come before the file is opened, so that it leaves no empty file behind.
    QVERIFY(!QFile::exists(path));

    // The folders in between do not exist and the writer does not make them. The message shows the
    // path with the system's own separators.
    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/shoes.txt"));
    const QString refused = writeShoes(nowhere, {shoe}, ShoeFormat::Letters).value_or(QString());
    QVERIFY2(refused.startsWith(QStringLiteral("Cannot write \"%1\": ").arg(QDir::toNativeSeparators(nowhere))),
             qPrintable(refused));

    // Names match in any case, and an unknown one gives no format at all, not a default.
    QCOMPARE(shoeFormatFromName(QStringLiteral("CSV")), std::optional<ShoeFormat>(ShoeFormat::Csv));
    QCOMPARE(shoeFormatFromName(QStringLiteral("xml")), std::nullopt);
}

// These tests use files and text but no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestShoeFiles)
#include "test_ShoeFiles.moc"
