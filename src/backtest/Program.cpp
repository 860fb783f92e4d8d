// The backtest program's steps and the order runProgram takes them in.

#include "backtest/Program.h"

#include "backtest/Language.h"
#include "backtest/Report.h"
#include "backtest/ReportPictures.h"
#include "rules/OutputFile.h"
#include "rules/RuleFolder.h"
#include "shoes/BacktestText.h"
#include "shoes/Odds.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
// The Windows C runtime spells these two POSIX names with a leading underscore; with the aliases
// Console::standard() reads the same on either platform.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace backtest {

namespace {

// One flag for the whole process, as a signal handler is given no pointer of its own. The run
// polls it through control.stop, and runProgram looks at it again afterwards to choose the exit
// code, so it has to keep its value once the run is over.
std::atomic<bool> interrupted{false};

// Stores into an atomic and does no more: a handler may break in at any instruction, where
// printing or allocating memory is not allowed. The stopping itself is left to the run that polls
// the flag.
extern "C" void onInterrupt(int)
{
    interrupted.store(true);
}

// Flushed after each write, since the text of the progress bar carries no line end that would
// bring it to the screen.
void writeTo(FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The line end is added here because runProgram joins the messages of several outputs into one
// string and prints them together.
std::optional<QString> writeFile(const QString &path, const QByteArray &bytes)
{
    if (std::optional<QString> problem = OutputFile::writeWhole(path, bytes))
        return *problem + QLatin1Char('\n');
    return std::nullopt;
}

// A bar on the terminal once a run has taken a second.
class ProgressBar
{
public:
    // The clock starts with the object, so the bar is to be made just before the run it measures.
    explicit ProgressBar(const Console &console) : m_console(console), m_shown(console.errIsTerminal)
    {
        m_clock.start();
    }
    void update(quint64 done, quint64 planned)
    {
        // A run shorter than a second draws nothing at all. A plan of no shoes is turned away here
        // because both divisions below are by `planned`.
        if (!m_shown || m_clock.elapsed() < 1000 || planned == 0)
            return;
        const int width = 40;
        // Divided as doubles, since whole numbers would give 0 until the last shoe. With 250 of
        // 1000 shoes done, int(0.25 * 40) makes 10 marks, which leaves 30 dots.
        const int filled = int(double(done) / double(planned) * width);
        // The carriage return goes back to the start of the line, so each update is written over
        // the one before. The percentage is padded to three places and 5% takes the room of 100%.
        m_console.printErr(QStringLiteral("\r") + BacktestText::tr("[%1%2] %3% %4/%5 shoes")
                               .arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('.')))
                               .arg(int(100.0 * double(done) / double(planned)), 3)
                               .arg(done)
                               .arg(planned));
        m_drawn = true;
    }
    // The bar leaves the cursor on its own line; the line end lets the table that follows start on
    // a fresh one. When no bar was drawn there is no line to end.
    void finish()
    {
        if (m_drawn)
            m_console.printErr(QStringLiteral("\n"));
    }

private:
    // Held by reference: the console has to outlive the bar.
    const Console &m_console;
    bool m_shown;
    bool m_drawn = false;
    QElapsedTimer m_clock;
};

// The file name that stands for standard output. While JSON, CSV or the exported shoes go there,
// printTable moves its text to standard error to keep the two apart.
const QString kStdout = QStringLiteral("-");

} // namespace

// For text meant to be read. JSON and CSV are handed to `out` as bytes and skip this conversion,
// so their encoding does not depend on the system's.
void Console::print(const QString &text) const
{
    out(text.toLocal8Bit());
}

void Console::printErr(const QString &text) const
{
    err(text.toLocal8Bit());
}

Console Console::standard()
{
    Console console;
    // Every write to standard output is checked: a full disk or a closed
    // terminal ends the run with the reason.
    auto out = std::make_shared<OutputFile>(QStringLiteral("-"));
    out->open();
    // Both functions share ownership of the one OutputFile. It lives as long as any copy of the
    // console does, and the problem asked for at the end is that of the very object written to.
    console.out = [out](const QByteArray &bytes) { out->write(bytes); };
    console.outFailure = [out] { return out->problem(); };
    console.err = [](const QByteArray &bytes) { writeTo(stderr, bytes); };
    // Asked of standard error and not of standard output, because the bar is drawn there: with the
    // table sent to a file or a pipe the bar still shows.
    console.errIsTerminal = isatty(fileno(stderr));
    return console;
}

// A recorded file read shoe by shoe from its start; asked for an earlier
// shoe, it reads the file again from the start.
class FileShoes
{
public:
    explicit FileShoes(const QString &path) : m_path(path) {}

    // Reads forward until the reader has given shoe `n`. With m_next at 3, a call for shoe 5 reads
    // 3, 4 and 5 through the same `hands` and leaves m_next at 6. Going up one by one costs one
    // read a shoe; going back costs all the shoes from the start.
    void shoe(quint64 n, Shoe &hands, std::vector<quint8> *cards)
    {
        // The reader only moves forward, so asking for the same shoe twice also counts as going
        // back: after shoe 5, m_next is 6 and 5 < 6. A failure leaves no reader either, and the
        // next call then opens the file afresh.
        if (!m_reader || n < m_next) {
            m_reader = std::make_unique<ShoeReader>();
            m_next = 0;
            if (m_reader->open(m_path))
                m_reader.reset();
        }
        while (m_reader && m_next <= n) {
            if (!m_reader->next(hands, cards)) {
                // The file changed since it was read through: no more shoes.
                m_reader.reset();
                break;
            }
            ++m_next;
        }
        // The loop may have left an earlier shoe in `hands`. Emptying both results keeps it from
        // being taken for shoe `n`; an empty shoe is the only sign of the failure the caller gets.
        if (!m_reader) {
            hands.clear();
            if (cards)
                cards->clear();
        }
    }

private:
    QString m_path;
    std::unique_ptr<ShoeReader> m_reader;
    quint64 m_next = 0; // the number of the shoe the reader gives next
};

ShoeSource ShoeSource::recordedFile(const QString &path, quint64 count)
{
    ShoeSource source;
    source.m_file = path;
    source.m_count = count;
    return source;
}

ShoeSource ShoeSource::recorded(std::shared_ptr<const RecordedShoes> shoes)
{
    ShoeSource source;
    // Counted before the pointer is moved from on the next line, which leaves `shoes` empty.
    source.m_count = shoes->shoes.size();
    source.m_recorded = std::move(shoes);
    return source;
}

ShoeSource ShoeSource::dealt(const ShoeRules &rules, quint64 seed, quint64 count)
{
    ShoeSource source;
    source.m_rules = rules;
    source.m_seed = seed;
    source.m_count = count;
    return source;
}

ShoeSupply ShoeSource::supply() const
{
    // The three kinds are told apart only by the members the factories set: a file name, a pointer
    // to shoes in memory, or neither for shoes that are dealt. shoe() tests them in the same
    // order.
    if (m_file.isEmpty() && !m_recorded)
        return simulatedShoes(m_rules, m_seed, m_count);
    ShoeSupply supply;
    supply.count = m_count;
    if (!m_file.isEmpty()) {
        // One block: with --carry-over the whole file is one sitting. The
        // block is played on one thread, in order, from a reader of its own.
        supply.blockShoes = qMax<quint64>(1, m_count);
        // A local copy, so that the function below captures the path and not this object, which
        // may be gone when a dealer is made.
        const QString path = m_file;
        // Each call makes a FileShoes of its own. A reader shared by two dealers would be sent
        // back to the start of the file whenever they asked for shoes out of order.
        supply.makeDealer = [path] {
            auto shoes = std::make_shared<FileShoes>(path);
            return DealShoe([shoes](quint64 n, Shoe &hands) { shoes->shoe(n, hands, nullptr); });
        };
    } else {
        // One block: with --carry-over the whole file is one sitting.
        supply.blockShoes = qMax<quint64>(1, m_count);
        const std::shared_ptr<const RecordedShoes> recorded = m_recorded;
        // Dealers share the recorded shoes, which are const, and copy out the one asked for. `n`
        // has to be below the count, as the vector does not check its index.
        supply.makeDealer = [recorded] {
            return DealShoe([recorded](quint64 n, Shoe &hands) { hands = recorded->shoes[size_t(n)]; });
        };
    }
    return supply;
}

// Though const, this makes and moves a reader or a dealer that copies of the source share once it
// exists. Calls on a source and its copies therefore have to come one at a time; the threads of a
// run use supply() instead.
void ShoeSource::shoe(quint64 n, Shoe &hands, std::vector<quint8> *cards) const
{
    if (!m_file.isEmpty()) {
        if (!m_fileShoes)
            m_fileShoes = std::make_shared<FileShoes>(m_file);
        m_fileShoes->shoe(n, hands, cards);
        return;
    }
    if (m_recorded) {
        hands = m_recorded->shoes[size_t(n)];
        // The list of cards may be shorter than that of the shoes. A shoe beyond its end gets an
        // empty list, which the export takes to mean that no cards were recorded.
        if (cards)
            *cards = n < m_recorded->cards.size() ? m_recorded->cards[size_t(n)] : std::vector<quint8>();
        return;
    }
    if (!m_dealer)
        m_dealer = std::make_shared<Dealer>(m_rules);
    m_dealer->deal(m_seed, n, hands, cards);
}

std::optional<QString> chooseRuleFolder(ProgramOptions &o)
{
    // Only a folder that was named is tested; an empty name goes on to useRuleFolder() as it is.
    if (!o.rules.isEmpty() && !QFileInfo(o.rules).isDir())
        return BacktestText::tr("The rule folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(o.rules));
    RuleFiles::useRuleFolder(o.rules);
    return std::nullopt;
}

// Takes no folder: RuleSet::load() uses the one last chosen, so chooseRuleFolder has to come
// first.
Expected<RuleSet> loadRules()
{
    Expected<RuleSet> rules = RuleSet::load();
    // The count is looked at only when loading succeeded, so that the loader's own message is not
    // replaced by this one.
    if (!rules.error && rules.value.ruleCount() == 0)
        rules.error = BacktestText::tr("There is no rule in \"%1\": 请先输入规则。").arg(QDir::toNativeSeparators(RuleFiles::ruleDirectory()));
    return rules;
}

// A rule may give several lines: one for a refusal, one for its stake and one for each bet that no
// table takes. With nothing to say the text is empty, and runProgram prints it without a test.
QString ruleWarnings(const RuleSet &rules)
{
    QString text;
    for (const Rule &rule : rules.rules()) {
        // Line breaks inside a refusal become spaces to keep each warning on one line. The name
        // and the reason go into one arg() call, which fills both places in a single pass: a name
        // that holds "%2" is left as it is.
        if (!rule.refusal.isEmpty())
            text += BacktestText::tr("Rule \"%1\" cannot be played; its signal starts no bet, as in the main window: %2\n")
                        .arg(rule.name, QString(rule.refusal).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        if (!rule.stakeProblem.isEmpty())
            text += BacktestText::tr("Rule \"%1\" has a stake that is no number; a game that reaches it stops there: %2\n")
                        .arg(rule.name, rule.stakeProblem);
        for (const QString &bet : rule.notAtTable)
            text += BacktestText::tr("Rule \"%1\" has a bet no table takes; it moves the score as in the main window, "
                                   "and counts no bet and no money: %2\n")
                        .arg(rule.name, bet);
    }
    return text;
}

// The drawn seed is stored in the options, from where the table and the settings text take it, so
// a run can be repeated. `seedGiven` stays false, and a second call would draw another seed: call
// this once a run.
void drawSeedAndOdds(ProgramOptions &o)
{
    if (!o.seedGiven)
        o.seed = QRandomGenerator::system()->generate64();
    o.play.odds = exactOdds(o.shoeRules.decks);
}

// One hand without totals is enough. An empty shoe has no such hand and gives false.
bool resultsOnly(const Shoe &shoe)
{
    return std::any_of(shoe.begin(), shoe.end(), [](const Hand &h) { return !h.totalsKnown; });
}

Expected<RecordedCount> countRecordedShoes(const QString &path, bool needTotals)
{
    // Read through once for its bad entries and its count, in the room of a
    // shoe; the run reads it again as it plays.
    ShoeReader reader;
    if (const auto problem = reader.open(path))
        return {RecordedCount(), problem};
    Shoe shoe;
    RecordedCount counted;
    while (reader.next(shoe)) {
        ++counted.count;
        // The count has been raised already, so the number starts from 1 and 0 stays free to mean
        // "none": if the third shoe is the first without totals, both fields are 3. `count` is
        // then not the length of the file.
        if (needTotals && resultsOnly(shoe)) {
            counted.withoutTotals = counted.count;
            return {counted};
        }
    }
    // next() gives false at the end of the file and at a bad entry alike; only error() tells the
    // two apart.
    if (const auto problem = reader.error())
        return {RecordedCount(), problem};
    return {counted};
}

Expected<ShoeSource> chooseShoes(ProgramOptions &o)
{
    // Comes first because dealt() below copies the seed. The odds are set for recorded shoes too,
    // from the deck count in the options.
    drawSeedAndOdds(o);
    if (o.input.isEmpty())
        return {ShoeSource::dealt(o.shoeRules, o.seed, o.shoes)};
    // A banker win pays 1:2 with a 6 only where the totals are known.
    const Expected<RecordedCount> counted = countRecordedShoes(o.input, o.play.noCommission6);
    if (counted.error)
        return {ShoeSource(), counted.error};
    // Can be other than 0 only when --no-commission-6 had the totals looked for, so the option
    // needs no second test here.
    if (counted.value.withoutTotals)
        return {ShoeSource(),
                BacktestText::tr("--no-commission-6 needs the banker's totals, and shoe %1 of \"%2\" holds "
                               "results only (B/P/T): record it as cards or as CSV with banker_total.")
                    .arg(counted.value.withoutTotals)
                    .arg(QDir::toNativeSeparators(o.input))};
    return {ShoeSource::recordedFile(o.input, counted.value.count)};
}

RunResult runWithProgress(const RuleSet &rules, const ProgramOptions &o, const ShoeSource &shoes,
                          const Console &console)
{
    // Cleared before the handler is set, or a Ctrl-C arriving between the two would be lost. A
    // flag left from an earlier run in the same process would otherwise stop this one at its
    // start.
    interrupted.store(false);
    std::signal(SIGINT, onInterrupt);
    ProgressBar bar(console);
    RunControl control;
    control.threads = o.threads;
    control.stop = &interrupted;
    // The function refers to the local bar, so `control` is good only until this function returns.
    control.progress = [&bar](quint64 done, quint64 planned) { bar.update(done, planned); };
    RunResult run = runShoes(rules, o.play, shoes.supply(), control);
    bar.finish();
    // From here on nothing polls the flag, so Ctrl-C goes back to ending the process at once, also
    // while the outputs are being written.
    std::signal(SIGINT, SIG_DFL);
    return run;
}

RunSettingsText settingsText(const ProgramOptions &o)
{
    RunSettingsText settings;
    // The folder in use and not the option, which is empty when --rules was not given.
    settings.rules = RuleFiles::ruleDirectory();
    settings.input = o.input;
    settings.decks = o.shoeRules.decks;
    settings.seed = o.seed;
    settings.threads = o.threads;
    settings.commission = o.play.commission;
    settings.noCommission6 = o.play.noCommission6;
    settings.carryOver = o.play.carryOver;
    return settings;
}

void printTable(const Summary &summary, const ProgramOptions &o, const Console &console)
{
    // For dealt shoes the first line carries the seed, also one that was drawn, so that the same
    // shoes can be asked for again.
    const QString table = (!o.input.isEmpty() ? BacktestText::tr("recorded shoes: %1\n").arg(QDir::toNativeSeparators(o.input))
                                              : BacktestText::tr("simulated, %1 decks, seed %2\n").arg(o.shoeRules.decks).arg(o.seed))
                          + tableText(summary);
    // Standard output is the machine's when it asked for it.
    if (o.json == kStdout || o.csv == kStdout || o.exportFile == kStdout)
        console.printErr(table);
    else
        console.print(table);
}

std::optional<QString> writeJson(const Summary &summary, const ProgramOptions &o, const Console &console)
{
    if (o.json.isEmpty())
        return std::nullopt;
    const QByteArray json = QJsonDocument(toJson(summary, settingsText(o))).toJson();
    if (o.json != kStdout)
        return writeFile(o.json, json);
    // A failure here is not returned: runProgram asks console.outFailure for it once all is
    // written.
    console.out(json);
    return std::nullopt;
}

std::optional<QString> writeCsv(const Summary &summary, const ProgramOptions &o, const Console &console)
{
    if (o.csv.isEmpty())
        return std::nullopt;
    const QByteArray csv = toCsv(summary);
    if (o.csv != kStdout)
        return writeFile(o.csv, csv);
    console.out(csv);
    return std::nullopt;
}

// Called before the run, so that an export that cannot be made is refused at once and not after
// hours of play. It may read every shoe for that and stops at the first without cards.
std::optional<QString> checkExport(const ShoeSource &shoes, const ProgramOptions &o)
{
    if (o.exportFile.isEmpty() || o.exportFormat != ShoeFormat::Cards || !shoes.isRecorded())
        return std::nullopt;
    Shoe hands;
    std::vector<quint8> cards;
    for (quint64 n = 0; n < shoes.count(); ++n) {
        shoes.shoe(n, hands, &cards);
        if (cards.empty())
            return BacktestText::tr("\"%1\" holds no cards to export.").arg(QDir::toNativeSeparators(o.input));
    }
    return std::nullopt;
}

// `count` is the number of shoes played, so after Ctrl-C the file holds the shoes behind the
// figures and not all that were planned.
std::optional<QString> exportShoes(const ShoeSource &shoes, quint64 count, const ProgramOptions &o)
{
    if (o.exportFile.isEmpty())
        return std::nullopt;
    const bool withCards = o.exportFormat == ShoeFormat::Cards;
    Shoe hands;
    std::vector<quint8> cards;
    // Recorded shoes go out as cards only where every one was recorded so;
    // otherwise the file is left as it was.
    if (withCards && shoes.isRecorded()) {
        // Repeats the test of checkExport, since a recorded file may have changed during the run.
        // It goes through all the shoes before open(), as one without cards may come last.
        for (quint64 n = 0; n < count; ++n) {
            shoes.shoe(n, hands, &cards);
            if (cards.empty())
                return BacktestText::tr("\"%1\" holds no cards to export.\n").arg(QDir::toNativeSeparators(o.input));
        }
    }
    ShoeWriter writer;
    std::optional<QString> problem = writer.open(o.exportFile, o.exportFormat);
    if (!problem) {
        for (quint64 n = 0; n < count; ++n) {
            // Recorded shoes hand over their cards whatever the format. Where none are asked for,
            // `cards` stays empty as it was declared.
            shoes.shoe(n, hands, withCards || shoes.isRecorded() ? &cards : nullptr);
            writer.write(hands, cards);
        }
        // The loop asks nothing of write(), so a failure after open() is picked up here or not at
        // all.
        problem = writer.close();
    }
    if (!problem)
        return std::nullopt;
    return *problem + QLatin1Char('\n');
}

std::optional<QString> writeReport(const Summary &summary, const RunResult &run, const RuleSet &rules,
                                   const ShoeSource &shoes, const ProgramOptions &o)
{
    if (o.report.isEmpty())
        return std::nullopt;
    // The new report is made in a folder beside the old one (at the end of
    // its links) and takes its place once complete: a failure leaves the
    // old report whole.
    const QFileInfo place(RuleFiles::endOfLinks(o.report).value_or(o.report));
    std::optional<QString> problem;
    // absolutePath() is the folder that holds the report and not the report itself; it has to
    // exist before a folder can be made in it.
    if (!QDir().mkpath(place.absolutePath()))
        problem = BacktestText::tr("Cannot make the folder \"%1\".").arg(QDir::toNativeSeparators(o.report));
    // For a report named "out" this makes ".out." followed by six characters that Qt puts for the
    // X's. After a failure the destructor removes the folder and what was drawn in it.
    QTemporaryDir work(place.absolutePath() + QStringLiteral("/.") + place.fileName() + QStringLiteral(".XXXXXX"));
    if (!problem && !work.isValid())
        problem = BacktestText::tr("Cannot make a folder beside \"%1\": %2")
                      .arg(QDir::toNativeSeparators(o.report), work.errorString());
    if (!problem) {
        // Readable as a folder made by hand would be.
        QFile::setPermissions(work.path(), place.isDir() ? place.permissions()
                                                         : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                               | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                               | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                               | QFileDevice::ExeOther);
        Shoe firstShoe;
        // With no shoe played `firstShoe` stays empty; a source without shoes has no shoe 0 to
        // give.
        if (summary.shoes > 0)
            shoes.shoe(0, firstShoe);
        const Expected<std::vector<ReportPicture>> drawn
            = drawReportPictures(work.path(), reportCharts(summary, *run.tally, rules, o.play, firstShoe));
        // The page comes after the pictures because it names their files, and it is not written
        // when drawing failed.
        problem = drawn.error ? drawn.error : writeReportPage(work.path(), summary, settingsText(o), drawn.value);
        // The user knows the report by its own folder's name.
        if (problem)
            problem = problem->replace(QDir::toNativeSeparators(work.path()), QDir::toNativeSeparators(o.report))
                      + BacktestText::tr(" (the report in \"%1\" is as it was)").arg(QDir::toNativeSeparators(o.report));
        else
            problem = OutputFile::replaceFolder(work.path(), o.report);
    }
    if (problem)
        return *problem + QLatin1Char('\n');
    return std::nullopt;
}

int runProgram(const QStringList &arguments, const Console &console)
{
    Expected<ProgramOptions> parsed = parseOptions(arguments);
    if (parsed.error) {
        console.printErr(*parsed.error + BacktestText::tr("\nSee --help.\n"));
        return 2;
    }
    ProgramOptions &o = parsed.value;
    // The arguments were answered by a text alone: it is printed, and no rule or shoe is read.
    if (!o.answer.isEmpty()) {
        console.print(o.answer);
        return 0;
    }
    // For what is found wrong before the first shoe is played; no output has been written by then.
    const auto refuse = [&console](const QString &message) {
        console.printErr(message + QLatin1Char('\n'));
        return 2;
    };
    if (const std::optional<QString> failure = chooseRuleFolder(o))
        return refuse(*failure);
    const Expected<RuleSet> rules = loadRules();
    if (rules.error)
        return refuse(*rules.error);
    // The rules the program can only play in part are named, and the run goes on.
    console.printErr(ruleWarnings(rules.value));
    // Comes after the rules, so a wrong rule folder is reported before a long recorded file is
    // read through.
    const Expected<ShoeSource> shoes = chooseShoes(o);
    if (shoes.error)
        return refuse(*shoes.error);
    if (const std::optional<QString> unfit = checkExport(shoes.value, o))
        return refuse(*unfit);

    const RunResult run = runWithProgress(rules.value, o, shoes.value, console);
    const Summary summary = summarize(rules.value, o.play, run, shoes.value.isRecorded());
    printTable(summary, o, console);
    QString failures;
    // The list is built whole, from left to right, before the loop starts. Each output is thus
    // tried even when one before it failed, and JSON comes before CSV when both go to standard
    // output. An output that went well adds an empty string.
    for (const std::optional<QString> &problem :
         {writeJson(summary, o, console), writeCsv(summary, o, console), exportShoes(shoes.value, summary.shoes, o),
          writeReport(summary, run, rules.value, shoes.value, o)})
        failures += problem.value_or(QString());
    // Asked after the last write to `out`, so it covers the table, JSON and CSV together. A
    // console may leave this function unset, and calling an empty std::function throws.
    if (console.outFailure) {
        if (const std::optional<QString> problem = console.outFailure())
            failures += *problem + QLatin1Char('\n');
    }
    // An output that could not be written is no fault of the input.
    if (!failures.isEmpty()) {
        console.printErr(failures);
        return 3;
    }
    // Reached only when the outputs were written: a failed one gives 3 even after Ctrl-C. The flag
    // is asked as well, to tie the message to the signal.
    if (run.interrupted && interrupted.load()) {
        console.printErr(BacktestText::tr("Interrupted: the figures above are those of the %1 shoes played.\n").arg(summary.shoes));
        // The shell's way of naming a death by signal: 128 plus 2, the number of SIGINT.
        return 130;
    }
    return 0;
}

// Made from `argv` directly, as makeApplication needs the arguments before there is an application
// object to ask.
QStringList programArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Qt keeps the reference to `argc` and the pointer `argv`, so both have to live as long as the
// object returned.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv, const QStringList &arguments)
{
    // Pictures need the GUI; the rest runs anywhere.
    bool pictures = false;
    // Matches "--report dir" and "--report=dir". The prefix is tested with its equals sign, so a
    // longer option that merely begins with the same letters does not count.
    for (const QString &a : arguments)
        pictures = pictures || a == QLatin1String("--report") || a.startsWith(QLatin1String("--report="));
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Without a display the pictures are drawn off screen.
    if (pictures && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // Comes after the environment is settled, because QGuiApplication chooses its platform plugin
    // from QT_QPA_PLATFORM while it is constructed.
    std::unique_ptr<QCoreApplication> app;
    if (pictures)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("DorvaneQuilletBacktest"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DQ_VERSION));
    // The terminal speaks the system's language.
    installTranslation(QLocale::system());
    return app;
}

} // namespace backtest
