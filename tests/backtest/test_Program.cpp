// The backtest program's steps called alone: the shoes exported are the
// shoes the run plays, recorded shoes without cards are not exported as
// cards, and every output that cannot be written is named.

#include "backtest/Program.h"
#include "support/SummaryOfDraws.h"

#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

using namespace backtest;

// Exports shoes to files and reads them back, and drives the output steps into paths that cannot
// exist. The shoes come from a ShoeSource, either dealt or chosen from a recorded file, and the
// same source serves both the export and the comparison. Steps report failure as an optional text,
// empty when all went well. The slots share one temporary folder and keep apart by using different
// file names. ShoeFormat is declared to the meta type system here, ahead of its use as a test data
// column.
Q_DECLARE_METATYPE(backtest::ShoeFormat)

class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void exportedShoesAreThosePlayed_data();
    void exportedShoesAreThosePlayed();
    void recordedShoesWithoutCardsAreNotExportedAsCards();
    void unwritableOutputIsNamed_data();
    void unwritableOutputIsNamed();

private:
    QTemporaryDir m_dir;
};

namespace {

// Both streams get a function that drops the text, so the steps can write to the console without
// cluttering the test's output.
Console silent()
{
    Console console;
    console.out = [](const QByteArray &) {};
    console.err = [](const QByteArray &) {};
    return console;
}

// The number behind a hand's result picks the letter, 0 for B, 1 for P and 2 for T, so this relies
// on the order of the enum's values. An empty shoe gives an empty string.
QString results(const Shoe &shoe)
{
    QString letters;
    for (const Hand &hand : shoe)
        letters += QLatin1Char("BPT"[int(hand.result)]);
    return letters;
}

} // namespace

void TestProgram::exportedShoesAreThosePlayed_data()
{
    // readShoes is given the path alone, without the format, so each row also checks that the form
    // is recognised when read.
    QTest::addColumn<QString>("file");
    QTest::addColumn<ShoeFormat>("format");
    QTest::newRow("letters") << "dealt.txt" << ShoeFormat::Letters;
    QTest::newRow("CSV") << "dealt.csv" << ShoeFormat::Csv;
    QTest::newRow("cards") << "dealt.cards" << ShoeFormat::Cards;
}

void TestProgram::exportedShoesAreThosePlayed()
{
    QFETCH(QString, file);
    QFETCH(ShoeFormat, format);
    ProgramOptions options;
    options.exportFile = m_dir.filePath(file);
    options.exportFormat = format;
    const ShoeSource shoes = ShoeSource::dealt(ShoeRules(), 11, 25);
    // Success is an empty optional. Turning it into an empty string lets a failure show its own
    // message in the comparison.
    QCOMPARE(exportShoes(shoes, 25, options).value_or(QString()), QString());

    const Expected<RecordedShoes> read = readShoes(options.exportFile);
    QVERIFY2(!read.error, qPrintable(read.error.value_or(QString())));
    QCOMPARE(read.value.shoes.size(), size_t(25));
    // Shoe by shoe what a thread of the run deals: the results in every
    // form, and the whole hands where the cards or the totals are written.
    const DealShoe deal = shoes.supply().makeDealer();
    Shoe played;
    // Shoes are dealt again by number into the same buffer, and shoe n must match the n-th one in
    // the file, so order counts too.
    for (quint64 n = 0; n < 25; ++n) {
        deal(n, played);
        const Shoe &exported = read.value.shoes[size_t(n)];
        QCOMPARE(results(exported), results(played));
        // Letters keep only the results, so whole hands cannot be compared in that form. The
        // message gives the number of the first shoe that differs.
        if (format != ShoeFormat::Letters)
            QVERIFY2(exported == played, qPrintable(QString::number(n)));
    }
}

void TestProgram::recordedShoesWithoutCardsAreNotExportedAsCards()
{
    const QString input = m_dir.filePath(QStringLiteral("recorded.txt"));
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("BPTB\nPPB\n");
    // Closing flushes the two shoes to disk before chooseShoes opens the file by name.
    file.close();
    ProgramOptions options;
    options.input = input;
    const Expected<ShoeSource> shoes = chooseShoes(options);
    QVERIFY2(!shoes.error, qPrintable(shoes.error.value_or(QString())));
    QVERIFY(shoes.value.isRecorded());
    QCOMPARE(shoes.value.count(), quint64(2));

    // The input stays set in the options while the export fields change, so both exports below
    // work from the same recorded shoes.
    options.exportFile = m_dir.filePath(QStringLiteral("recorded.cards"));
    options.exportFormat = ShoeFormat::Cards;
    const std::optional<QString> refused = exportShoes(shoes.value, 2, options);
    QCOMPARE(refused.value_or(QString()),
             QStringLiteral("\"%1\" holds no cards to export.\n").arg(QDir::toNativeSeparators(input)));
    // A refused export must not leave even an empty file behind.
    QVERIFY(!QFile::exists(options.exportFile));
    // As letters they go out as they came in.
    options.exportFile = m_dir.filePath(QStringLiteral("again.txt"));
    options.exportFormat = ShoeFormat::Letters;
    QCOMPARE(exportShoes(shoes.value, 2, options).value_or(QString()), QString());
    QFile again(options.exportFile);
    QVERIFY(again.open(QIODevice::ReadOnly));
    // The file is opened without text translation, so the line ends must be a bare newline on
    // every platform.
    QCOMPARE(again.readAll(), QByteArray("BPTB\nPPB\n"));
}

void TestProgram::unwritableOutputIsNamed_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("says");
    // The %1 is filled in later with the blocked path. The report is a folder and not a single
    // file, hence its different message.
    QTest::newRow("JSON") << "json" << "Cannot write \"%1\"";
    QTest::newRow("CSV") << "csv" << "Cannot write \"%1\"";
    QTest::newRow("export") << "export" << "Cannot write \"%1\"";
    QTest::newRow("report") << "report" << "Cannot make the folder \"%1\".";
}

void TestProgram::unwritableOutputIsNamed()
{
    QFETCH(QString, output);
    QFETCH(QString, says);
    // Under a file, where no folder can be made.
    const QString blocker = m_dir.filePath(QStringLiteral("a-file"));
    // Opening for writing creates the empty file, which then stands where the path below needs a
    // folder.
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString path = blocker + QStringLiteral("/out");

    // The chain of conditions yields a reference to one member, so a row sets exactly one output
    // path and the other three stay as they were.
    ProgramOptions options;
    (output == QLatin1String("json")     ? options.json
     : output == QLatin1String("csv")    ? options.csv
     : output == QLatin1String("export") ? options.exportFile
                                         : options.report) = path;
    const Summary summary = summaryOfDraws(3, -1, false);
    RunResult run;
    run.tally = std::make_unique<Tally>();
    const ShoeSource shoes = ShoeSource::dealt(ShoeRules(), 1, 3);
    const RuleSet rules = RuleSet::fromRules({});
    const Console console = silent();
    std::optional<QString> problem;
    // The braced list is built whole, so all four steps run in every row before the loop looks at
    // the first result. The last problem reported is the one kept.
    for (const std::optional<QString> &step : {writeJson(summary, options, console), writeCsv(summary, options, console),
                                               exportShoes(shoes, 3, options), writeReport(summary, run, rules, shoes, options)})
        if (step)
            problem = step;
    // A failed check returns from the slot here, so the dereference below is reached only with a
    // message present.
    QVERIFY(problem);
    const QString named = says.contains(QLatin1String("cannot be written")) ? path : QDir::toNativeSeparators(path);
    // Only the start is compared, which leaves room for a reason after the path.
    QVERIFY2(problem->startsWith(says.arg(named)), qPrintable(*problem));
}

QTEST_MAIN(TestProgram)
#include "test_Program.moc"
