// The parsing helpers of the rule file format, the stake conversion, the
// first-line reader, file deletion and the plan summary of the rule list.
#include "fixtures/RuleFolder.h"
#include "support/CodePage.h"
#include "rules/modCommon.h"
#include "rules/RuleFolder.h"
#include "rules/TextFiles.h"

#include <QtTest>

#include <limits>

using namespace modCommon;

// Follows a rule file from its raw text to the sentence shown for it. A record such as "1.2 P,40"
// is cut at its blank into path and bet, the bet at its comma into side and stake, and the path
// gives a depth and an outcome; the summary tests then check how these parts are worded for a
// whole file, line after line. Outputs are preset to "old" in many tests, since a helper that
// cannot use its input must leave them as they were. The file tests pass bare names, which are
// looked up in the current rule directory.
class TestModCommon : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and data row, so that bare file names in the next one are not looked up
    // in a folder that belonged to the last.
    void cleanup() { RuleFiles::setRuleDirectory(QString()); }

    void splitBet_data();
    void splitBet();
    void splitRecord_data();
    void splitRecord();
    void parsePlanPath_data();
    void parsePlanPath();
    void parsePlanPathBeyondSixteenBits();

    void stakeToNumber_data();
    void stakeToNumber();
    void stakeToNumberInTheUsersLocale_data();
    void stakeToNumberInTheUsersLocale();

    void readFirstLine_data();
    void readFirstLine();
    void readFirstLineErrors();

    void deleteFileIfExists();

    void strategyText_data();
    void strategyText();
    void strategyTextDepthBeyondSixteenBits();
    void strategyTextErrors();
    void strategyTextCut_data();
    void strategyTextCut();
};

// Outputs start as "old" so that a kept value is visible.
void TestModCommon::splitBet_data()
{
    QTest::addColumn<QString>("bet");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("stake");

    const QString old = QStringLiteral("old");
    QTest::newRow("side and stake") << "B,10" << "B" << "10";
    // Exactly one comma makes a bet. An empty part beside it is still a valid split, so the output
    // is overwritten with empty text and does not keep "old".
    QTest::newRow("empty stake") << "P," << "P" << "";
    QTest::newRow("empty side") << ",10" << "" << "10";
    QTest::newRow("comma alone") << "," << "" << "";
    QTest::newRow("blanks kept") << " B , 1.5 " << " B " << " 1.5 ";
    QTest::newRow("decimal stake") << "P,12.5" << "P" << "12.5";
    QTest::newRow("no comma") << "B10" << old << old;
    // With a second comma nothing is split: both outputs stay, rather than one being set and the
    // other not.
    QTest::newRow("two commas") << "B,10,5" << old << old;
    QTest::newRow("two commas in a row") << "B,,10" << old << old;
    QTest::newRow("empty text") << "" << old << old;
    QTest::newRow("full-width comma is no comma") << "B，10" << old << old;
}

void TestModCommon::splitBet()
{
    QFETCH(QString, bet);
    QFETCH(QString, side);
    QFETCH(QString, stake);
    QString s = QStringLiteral("old"), k = QStringLiteral("old");
    SplitBet(bet, s, k);
    QCOMPARE(s, side);
    QCOMPARE(k, stake);
}

void TestModCommon::splitRecord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    const QString old = QStringLiteral("old");
    QTest::newRow("record") << "1.2 P,40" << "1.2" << "P,40";
    QTest::newRow("root tag") << "0 B,10" << "0" << "B,10";
    // One blank is enough for a split even if nothing stands before or after it; the missing part
    // comes out empty.
    QTest::newRow("leading blank gives empty path") << " B,10" << "" << "B,10";
    QTest::newRow("trailing blank gives empty bet") << "1 " << "1" << "";
    QTest::newRow("blank alone") << " " << "" << "";
    // A second blank anywhere makes the record unusable as a whole, so neither output changes. The
    // same holds for "1 P,4 0", where the extra blank is in the stake.
    QTest::newRow("two blanks in a row") << "1  P,40" << old << old;
    QTest::newRow("blank inside the stake") << "1 P,4 0" << old << old;
    QTest::newRow("no blank") << "1P,40" << old << old;
    QTest::newRow("empty text") << "" << old << old;
    QTest::newRow("tab is no blank") << "1\tP,40" << old << old;
    QTest::newRow("blanks only") << "   " << old << old;
}

void TestModCommon::splitRecord()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QString a = QStringLiteral("old"), b = QStringLiteral("old");
    SplitRecord(text, a, b);
    QCOMPARE(a, first);
    QCOMPARE(b, second);
}

void TestModCommon::parsePlanPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("outcome");

    const QString old = QStringLiteral("old");
    // The depth is the number of dots, and the outcome depends on the last character alone: 1
    // gives W, 2 gives L. So "1.2.2" has depth 2 and outcome L, whatever the steps before the last
    // one are.
    QTest::newRow("1") << "1" << 0 << "W";
    QTest::newRow("2") << "2" << 0 << "L";
    QTest::newRow("2.1") << "2.1" << 1 << "W";
    QTest::newRow("1.2") << "1.2" << 1 << "L";
    QTest::newRow("1.2.2") << "1.2.2" << 2 << "L";
    QTest::newRow("2.1.1") << "2.1.1" << 2 << "W";
    // An empty path gets -1, one less than the depth of a single step. The summary rows for
    // records that do not split show the effect of this value.
    QTest::newRow("empty path") << "" << -1 << old;
    // Depth and outcome are set independently: the depth is written even when the last character
    // leaves the outcome as it was.
    QTest::newRow("one other character") << "3" << 0 << old;
    QTest::newRow("dot alone") << "." << 1 << old;
    QTest::newRow("ends with a dot") << "1." << 1 << old;
    // Without a dot the two digits are one step, so the depth is 0, and the final 2 makes it L.
    QTest::newRow("two digits") << "12" << 0 << "L";
    QTest::newRow("ends with other digit") << "1.3" << 1 << old;
}

void TestModCommon::parsePlanPath()
{
    QFETCH(QString, path);
    QFETCH(int, depth);
    QFETCH(QString, outcome);

    // No row expects 99, so a depth that was never written fails the comparison.
    qsizetype d = 99;
    QString o = QStringLiteral("old");
    ParsePlanPath(path, d, o);
    QCOMPARE(d, qsizetype(depth));
    QCOMPARE(o, outcome);
}

// A plan can be deeper than a 16-bit count; the depth must not wrap round
// to a negative number nor stop at the 16-bit limit.
void TestModCommon::parsePlanPathBeyondSixteenBits()
{
    // 40,000 steps are joined by 39,999 dots. A signed 16-bit count ends at 32,767 and would turn
    // this depth into -25,537.
    QStringList steps(40000, QStringLiteral("1"));
    steps.last() = QStringLiteral("2");
    const QString path = steps.join(QLatin1Char('.'));

    qsizetype depth = 0;
    QString o;
    ParsePlanPath(path, depth, o);
    QCOMPARE(depth, qsizetype(39999));
    QCOMPARE(o, QStringLiteral("L"));
}

void TestModCommon::stakeToNumber_data()
{
    QTest::addColumn<QString>("stake");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    QTest::newRow("integer") << "10" << true << 10.0;
    QTest::newRow("decimal point") << "12.5" << true << 12.5;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("blanks around") << "  20 " << true << 20.0;
    // The ideographic space U+3000 is trimmed like an ordinary blank.
    QTest::newRow("full-width blank around") << QStringLiteral("\u300020") << true << 20.0;
    QTest::newRow("negative") << "-5" << true << -5.0;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("zero") << "0" << true << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blanks only") << "   " << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("number then letters") << "10abc" << false << 0.0;
    QTest::newRow("blank inside") << "1 0" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    // A comma is not skipped as a thousands separator; the text is refused.
    QTest::newRow("group separator") << "1,000" << false << 0.0;
    // Number parsers commonly accept the words inf and nan, but a stake has to be a finite number,
    // so these rows expect no value.
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("negative inf") << "-inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    // The largest double is about 1.8e308, so 1e400 has no finite value and is refused, not
    // clamped.
    QTest::newRow("too large") << "1e400" << false << 0.0;
    QTest::newRow("hexadecimal") << "0x10" << false << 0.0;
}

void TestModCommon::stakeToNumber()
{
    QFETCH(QString, stake);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // The namespace has to be written out: inside this class the plain name finds the test
    // function, which hides the helper in spite of the using directive. The 0.0 in rows that
    // expect no value is only a filler and is never compared.
    const std::optional<double> v = modCommon::stakeToNumber(stake);
    QCOMPARE(v.has_value(), ok);
    if (ok)
        QCOMPARE(*v, value);
}

void TestModCommon::stakeToNumberInTheUsersLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("stake");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    // The user's own notation, and the plain one the rule files carry.
    QTest::newRow("arabic notation") << "ar_EG" << QStringLiteral("\u0662\u066B\u0665") << true << 2.5;
    QTest::newRow("plain notation, arabic user") << "ar_EG" << "2.5" << true << 2.5;
    // The two characters are the Persian digits one and zero, so the user's own digits are read as
    // well as ASCII ones.
    QTest::newRow("persian notation") << "fa_IR" << QStringLiteral("\u06F1\u06F0") << true << 10.0;
    QTest::newRow("plain notation, german user") << "de_DE" << "2.5" << true << 2.5;
    // "." is the german group separator: no thousand made of a plain 1.000.
    QTest::newRow("german group separator") << "de_DE" << "1.000" << true << 1.0;
    QTest::newRow("swiss notation") << "de_CH" << " 12.5 " << true << 12.5;
    QTest::newRow("words, german user") << "de_DE" << "zehn" << false << 0.0;
}

void TestModCommon::stakeToNumberInTheUsersLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, stake);
    QFETCH(bool, ok);
    QFETCH(double, value);

    // A default-constructed QLocale copies the current default. It is put back before the first
    // comparison, because a failed QCOMPARE returns at once and would leave the foreign locale to
    // the tests that follow.
    const QLocale previous;
    QLocale::setDefault(QLocale(locale));
    const std::optional<double> v = modCommon::stakeToNumber(stake);
    QLocale::setDefault(previous);
    QCOMPARE(v.has_value(), ok);
    if (ok)
        QCOMPARE(*v, value);
}

void TestModCommon::readFirstLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");

    QTest::newRow("one line") << QByteArray("B,10\r\n") << "B,10";
    QTest::newRow("no line end") << QByteArray("B,10") << "B,10";
    QTest::newRow("more lines") << QByteArray("P,5\r\n1 B,5\r\n") << "P,5";
    QTest::newRow("LF") << QByteArray("P,5\n1 B,5\n") << "P,5";
    QTest::newRow("CR") << QByteArray("P,5\r1 B,5\r") << "P,5";
    // An empty file is a success with an empty line, not an error, so the preset "old" must be
    // replaced.
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("empty first line") << QByteArray("\r\nB,10\r\n") << "";
    QTest::newRow("blanks kept") << QByteArray("  B,10 \r\n") << "  B,10 ";
    QTest::newRow("system code page") << QString::fromUtf8("庄,10\r\n").toLocal8Bit() << QString::fromUtf8("庄,10");
    // 204,800 characters without a line end, to make sure that the line is put together from
    // several reads and not cut after the first.
    const QByteArray longLine(200 * 1024, 'x');
    QTest::newRow("first line longer than one read") << (longLine + "\r\n1 B,5\r\n") << QString::fromLatin1(longLine);
    QTest::newRow("long line without end") << longLine << QString::fromLatin1(longLine);
}

void TestModCommon::readFirstLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    if (QByteArray(QTest::currentDataTag()) == "system code page")
        DQ_SKIP_UNLESS_CODE_PAGE_HOLDS_CHINESE();
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.writeBytes(QStringLiteral("BPB"), bytes));
    QString got = QStringLiteral("old");
    const FileError e = ReadFirstLine(QStringLiteral("BPB"), got);
    QVERIFY2(!e, qPrintable(e.message()));
    QCOMPARE(got, line);
}

void TestModCommon::readFirstLineErrors()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.make());
    QVERIFY(QDir().mkdir(dir.file(QStringLiteral("folder"))));

    QString got = QStringLiteral("old");
    FileError e = ReadFirstLine(QStringLiteral("missing"), got);
    QCOMPARE(e.kind, FileError::NotFound);
    QCOMPARE(e.path, dir.file(QStringLiteral("missing")));
    // The message names the path in the notation of the platform, with backslashes on Windows, so
    // the expected text is converted likewise.
    QVERIFY(e.message().contains(QDir::toNativeSeparators(dir.file(QStringLiteral("missing")))));
    QCOMPARE(got, QStringLiteral("old"));

    e = ReadFirstLine(QStringLiteral("folder"), got);
    QCOMPARE(e.kind, FileError::NotAFile);
    QCOMPARE(got, QStringLiteral("old"));

    // An empty name names the folder itself.
    e = ReadFirstLine(QString(), got);
    // Only the fact of an error is checked here, not its kind.
    QVERIFY(e.isError());
    QCOMPARE(got, QStringLiteral("old"));
}

void TestModCommon::deleteFileIfExists()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.writeBytes(QStringLiteral("B"), "B,10\r\n"));
    QVERIFY(dir.writeBytes(QStringLiteral("locked"), "P,5\r\n"));
    // Write permission is taken away only after the content has been written.
    QVERIFY(QFile::setPermissions(dir.file(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QVERIFY(QDir().mkdir(dir.file(QStringLiteral("folder"))));

    // An existing file goes.
    QVERIFY(!DeleteFileIfExists(dir.file(QStringLiteral("B"))));
    QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("B"))));

    // Nothing there: nothing happens, nothing is reported.
    QVERIFY(!DeleteFileIfExists(dir.file(QStringLiteral("B"))));

    // A folder is no file: left alone.
    QVERIFY(!DeleteFileIfExists(dir.file(QStringLiteral("folder"))));
    QVERIFY(QFileInfo(dir.file(QStringLiteral("folder"))).isDir());

    // A read-only file is refused and stays, even for a user who could remove it.
    const FileError e = DeleteFileIfExists(dir.file(QStringLiteral("locked")));
    QCOMPARE(e.kind, FileError::ReadOnly);
    QCOMPARE(e.path, dir.file(QStringLiteral("locked")));
    QVERIFY(!e.message().isEmpty());
    // The content is compared too, so a refusal that had already emptied the file would be
    // noticed.
    QCOMPARE(dir.bytes(QStringLiteral("locked")), QByteArray("P,5\r\n"));
}

void TestModCommon::strategyText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // The depths after the root are 0, 1, 1, 0, 1. Going deeper writes "(" before the entry, going
    // back writes ")", and an equal depth writes neither: 1.1 opens, 1.2 follows plainly, 2
    // closes, 2.2 opens again. The end of the file does not close that last "("; the full-width
    // "）" belongs to the "（" of the opening words.
    const QByteArray example("B,10\r\n1 P,20\r\n1.1 B,40\r\n1.2 P,20\r\n2 B,20\r\n2.2 B,40\r\n");
    const QString exampleText = QStringLiteral(
        "出现（下一局请下10个注码到B，赢下注20到P,(赢下注40到B,输下注20到P,)输下注20到B,(输下注40到B,）信号");

    QTest::newRow("worked example") << example << exampleText;
    QTest::newRow("worked example, LF") << QByteArray(example).replace("\r\n", "\n") << exampleText;
    QTest::newRow("worked example, CR") << QByteArray(example).replace("\r\n", "\r") << exampleText;
    QTest::newRow("worked example, no final line end") << example.left(example.size() - 2) << exampleText;
    // Empty lines are skipped anywhere after the first line. The first is different: it is the
    // root even when empty, as a row below shows.
    QTest::newRow("empty lines leave no trace")
        << QByteArray("B,10\r\n\r\n1 P,20\r\n1.1 B,40\r\n\r\n\r\n1.2 P,20\r\n2 B,20\r\n2.2 B,40\r\n\r\n")
        << exampleText;
    // The step from 1.1.1 to 2 goes from depth 2 to 0 but writes a single ")", although two were
    // opened. Parentheses mark the direction of a change in depth, not its size, so they need not
    // balance.
    QTest::newRow("two down, straight back")
        << QByteArray("P,5\r\n1 B,5\r\n1.1 B,10\r\n1.1.1 P,20\r\n2 P,5\r\n")
        << QStringLiteral("出现（下一局请下5个注码到P，赢下注5到B,(赢下注10到B,(赢下注20到P,)输下注5到P,）信号");

    // The opening words come with the first line, so a file without lines has only the closing.
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("）信号");
    QTest::newRow("root only") << QByteArray("B,10\r\n") << QStringLiteral("出现（下一局请下10个注码到B，）信号");
    // The root's stake and side are simply empty, and the records after it are worded as usual.
    QTest::newRow("empty first line")
        << QByteArray("\r\n1 P,20\r\n") << QStringLiteral("出现（下一局请下个注码到，赢下注20到P,）信号");
    QTest::newRow("only an empty line") << QByteArray("\r\n") << QStringLiteral("出现（下一局请下个注码到，）信号");
    QTest::newRow("root does not split")
        << QByteArray("B10\r\n1 P,20\r\n") << QStringLiteral("出现（下一局请下个注码到，赢下注20到P,）信号");
    QTest::newRow("same depth joined by commas")
        << QByteArray("B,10\r\n1 P,20\r\n2 B,30\r\n")
        << QStringLiteral("出现（下一局请下10个注码到B，赢下注20到P,输下注30到B,）信号");
    QTest::newRow("jump of three levels, one parenthesis each way")
        << QByteArray("B,10\r\n1 P,20\r\n1.1.1.1 B,5\r\n2 P,5\r\n")
        << QStringLiteral("出现（下一局请下10个注码到B，赢下注20到P,(赢下注5到B,)输下注5到P,）信号");
    // "P 20 x" has two blanks and gives no path, which acts like an empty one with depth -1. That
    // is below 0, hence the ")"; there is no outcome word yet, and stake and side are still the
    // root's 10 and B. The next record, at depth 0, is deeper than -1 and so opens a "(".
    QTest::newRow("first record does not split")
        << QByteArray("B,10\r\nP 20 x\r\n1 P,20\r\n")
        << QStringLiteral("出现（下一局请下10个注码到B，)下注10到B,(赢下注20到P,）信号");
    // Three blanks are not an empty line, so they are treated as a record that does not split,
    // with the same result as above.
    QTest::newRow("blank line is a record, not skipped")
        << QByteArray("B,10\r\n   \r\n") << QStringLiteral("出现（下一局请下10个注码到B，)下注10到B,）信号");
    // Path and bet both stay those of the record before. The depth is therefore unchanged too, and
    // no parenthesis appears.
    QTest::newRow("later record does not split: repeats the previous entry")
        << QByteArray("B,10\r\n1 P,20\r\n1.1 B 40\r\n")
        << QStringLiteral("出现（下一局请下10个注码到B，赢下注20到P,赢下注20到P,）信号");
    // The path is still good and gives depth 1 and L, hence "(" and the word for a loss; only 20
    // and P are carried over.
    QTest::newRow("bet does not split: previous stake and side")
        << QByteArray("B,10\r\n1 P,20\r\n1.2 B40\r\n")
        << QStringLiteral("出现（下一局请下10个注码到B，赢下注20到P,(输下注20到P,）信号");
    // The 3 sets no outcome, so the word for a loss stays from the 2 before it, while the new
    // stake and side are used.
    QTest::newRow("last step neither 1 nor 2: previous outcome word")
        << QByteArray("B,10\r\n2 P,20\r\n3 B,5\r\n")
        << QStringLiteral("出现（下一局请下10个注码到B，输下注20到P,输下注5到B,）信号");
    QTest::newRow("blanks in the root are kept")
        << QByteArray("B, 10\r\n") << QStringLiteral("出现（下一局请下 10个注码到B，）信号");
    // The stake is a word here, not a number: the summary copies it as text and does not convert
    // it.
    QTest::newRow("system code page")
        << QString::fromUtf8("庄,十\r\n1 闲,二十\r\n").toLocal8Bit()
        << QStringLiteral("出现（下一局请下十个注码到庄，赢下注二十到闲,）信号");
}

void TestModCommon::strategyText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    if (QByteArray(QTest::currentDataTag()) == "system code page")
        DQ_SKIP_UNLESS_CODE_PAGE_HOLDS_CHINESE();
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.writeBytes(QStringLiteral("BPB"), bytes));
    QString got = QStringLiteral("old");
    const FileError e = GetStrategyText(QStringLiteral("BPB"), got);
    QVERIFY2(!e, qPrintable(e.message()));
    QCOMPARE(got, text);
    QCOMPARE(dir.bytes(QStringLiteral("BPB")), bytes); // reading changes nothing
    // Read for the list, with room to spare: the same text.
    QString listed;
    // A limit equal to the length of the summary must neither cut it nor add "…".
    QVERIFY(!GetStrategyText(QStringLiteral("BPB"), listed, text.size()));
    QCOMPARE(listed, text);
}

// A record 32,768 levels below the root is deeper than the one before it:
// a 16-bit depth would wrap to a negative number and close a parenthesis.
void TestModCommon::strategyTextDepthBeyondSixteenBits()
{
    const QString deep = QStringList(32769, QStringLiteral("1")).join(QLatin1Char('.'));
    const QStringList lines{QStringLiteral("B,10"), QStringLiteral("1 P,20"), deep + QStringLiteral(" B,5"),
                            QStringLiteral("2 P,5")};
    // Fed directly, without a file: lines go in one at a time, in file order and without their
    // line ends, the root first, and result() is asked for after the last.
    StrategyText summary;
    for (const QString &line : lines)
        summary.addLine(line);
    // The jump down to the deep record opens one parenthesis and the return to 2 closes it.
    QCOMPARE(summary.result(),
             QStringLiteral("出现（下一局请下10个注码到B，赢下注20到P,(赢下注5到B,)输下注5到P,）信号"));
}

void TestModCommon::strategyTextErrors()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.make());
    QString got = QStringLiteral("old");
    FileError e = GetStrategyText(QStringLiteral("gone"), got);
    QCOMPARE(e.kind, FileError::NotFound);
    // A failed read must not leave a partial or empty summary behind.
    QCOMPARE(got, QStringLiteral("old"));

    QVERIFY(QDir().mkdir(dir.file(QStringLiteral("folder"))));
    e = GetStrategyText(QStringLiteral("folder"), got);
    QCOMPARE(e.kind, FileError::NotAFile);
    QCOMPARE(got, QStringLiteral("old"));
}

void TestModCommon::strategyTextCut_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("limit");
    // The "…" comes on top of this count, so a cut summary is one character longer than the number
    // given here.
    QTest::addColumn<int>("shown"); // characters of the whole summary kept, -1: all of it

    const QByteArray example("B,10\r\n1 P,20\r\n1.1 B,40\r\n1.2 P,20\r\n2 B,20\r\n2.2 B,40\r\n");
    const int whole = 62; // characters of the worked example's summary
    QTest::newRow("exactly the limit") << example << whole << -1;
    QTest::newRow("one over the limit") << example << whole - 1 << whole - 1;
    // The closing "）信号" has three characters, so a limit two short of the whole falls inside it:
    // the closing counts towards the limit like the rest.
    QTest::newRow("only the closing over") << example << whole - 2 << whole - 2;
    // A character outside the basic plane is never split by the cut.
    QTest::newRow("no half character") << QString::fromUtf8("B,\xF0\x9F\x98\x80\r\n").toUtf8() << 9 << 8;
    // Larger than the chunks the file is read in, with every kind of line
    // end, so that lines and line ends are cut across chunks.
    QByteArray records;
    // The paths alternate between 1 and 2, so the depth stays 0 and no parentheses appear. Every
    // third record is one byte shorter, which keeps the line ends from falling at regular
    // distances. The file has about 307,000 bytes and its summary about as many characters, far
    // below the limit of 1,000,000, so nothing is cut.
    for (int i = 0; i < 40000; ++i)
        records += QByteArray::number(1 + i % 2) + (i % 3 ? " P,20\r\n" : " B,5\r\n");
    const QByteArray big = "B,10\r\n" + records;
    QTest::newRow("large, CR LF") << big << 1000000 << -1;
    QTest::newRow("large, LF") << QByteArray(big).replace("\r\n", "\n") << 1000000 << -1;
    QTest::newRow("large, CR") << QByteArray(big).replace("\r\n", "\r") << 1000000 << -1;
    // A plan of hundreds of thousands of bets shows its first characters.
    QTest::newRow("large, cut") << big.repeated(8) << 4000 << 4000;
}

void TestModCommon::strategyTextCut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, limit);
    QFETCH(int, shown);
    // The row's bytes are UTF-8, while rule files are read in the system's code page. If the two
    // decodings differ, the emoji would not arrive as one character and the row would prove
    // nothing.
    if (QByteArray(QTest::currentDataTag()) == "no half character"
        && RuleFiles::decodeText(bytes) != QString::fromUtf8(bytes))
        QSKIP("the system's code page is not UTF-8");
    RuleFolder dir;
    QVERIFY(dir.writeBytes(QStringLiteral("BPB"), bytes));
    // The summary read without a limit is the yardstick, so the rows need to give only the number
    // of characters kept.
    QString whole;
    QVERIFY(!GetStrategyText(QStringLiteral("BPB"), whole));
    QString got;
    const FileError e = GetStrategyText(QStringLiteral("BPB"), got, limit);
    QVERIFY2(!e, qPrintable(e.message()));
    if (shown < 0)
        QCOMPARE(got, whole);
    else
        QCOMPARE(got, whole.left(shown) + QStringLiteral("…"));

    // A file that cannot be read gives the reader's error.
    QCOMPARE(GetStrategyText(QStringLiteral("gone"), got, limit).kind, FileError::NotFound);
}

// No test here needs a window, so a QCoreApplication is enough to run them.
QTEST_GUILESS_MAIN(TestModCommon)
#include "test_modCommon.moc"
