// DorvaneQuilletBacktest: plays the user's rule folder over recorded or
// simulated shoes and reports the figures on the terminal, as JSON and CSV,
// and as a page with pictures.

#include "backtest/Dealer.h"
#include "backtest/Odds.h"
#include "backtest/Options.h"
#include "backtest/Output.h"
#include "backtest/Report.h"
#include "backtest/ReportPictures.h"
#include "backtest/Run.h"
#include "backtest/ShoeFiles.h"
#include "backtest/Summary.h"
#include "rules/RuleFolder.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>

#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

using namespace backtest;

namespace {

std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int)
{
    interrupted.store(true);
}

void printErr(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void printOut(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("Cannot write \"%1\": %2\n").arg(QDir::toNativeSeparators(path), file.errorString());
    return QString();
}

// A bar on the terminal once a run has taken a second.
class ProgressBar
{
public:
    ProgressBar() : m_shown(isatty(fileno(stderr))) { m_clock.start(); }
    void update(quint64 done, quint64 planned)
    {
        if (!m_shown || m_clock.elapsed() < 1000 || planned == 0)
            return;
        const int width = 40;
        const int filled = int(double(done) / double(planned) * width);
        printErr(QStringLiteral("\r[%1%2] %3% %4/%5 shoes")
                     .arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('.')))
                     .arg(int(100.0 * double(done) / double(planned)), 3)
                     .arg(done)
                     .arg(planned));
        m_drawn = true;
    }
    void finish()
    {
        if (m_drawn)
            printErr(QStringLiteral("\n"));
    }

private:
    bool m_shown;
    bool m_drawn = false;
    QElapsedTimer m_clock;
};

bool runByTool()
{
    // A test or a build server runs the program without anyone to look.
    return qEnvironmentVariableIsSet("CI") || qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen");
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Pictures and the browser need the GUI; the rest runs anywhere.
    bool pictures = argc <= 1;
    for (const QString &a : arguments)
        pictures = pictures || a == QLatin1String("--report") || a.startsWith(QLatin1String("--report="));
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Without a display the pictures are drawn off screen.
    if (pictures && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    std::unique_ptr<QCoreApplication> app;
    if (pictures)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("DorvaneQuilletBacktest"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DQ_VERSION));

    const ParsedOptions parsed = parseOptions(arguments);
    if (!parsed.error.isEmpty()) {
        printErr(parsed.error + QStringLiteral("\nSee --help.\n"));
        return 2;
    }
    if (!parsed.output.isEmpty()) {
        printOut(parsed.output);
        return 0;
    }
    ProgramOptions o = parsed.options;

    // The rules, read once.
    if (!o.rules.isEmpty()) {
        if (!QFileInfo(o.rules).isDir()) {
            printErr(QStringLiteral("The rule folder \"%1\" does not exist.\n").arg(QDir::toNativeSeparators(o.rules)));
            return 2;
        }
        RuleFiles::setRuleDirectory(QFileInfo(o.rules).absoluteFilePath());
    }
    // Without arguments the page goes beside the rule folder: beside the
    // program where the rules are kept there.
    if (o.bare)
        o.report = QFileInfo(RuleFiles::ruleDirectory()).dir().filePath(QStringLiteral("BacktestReport"));
    QString folderError;
    const RuleSet rules = RuleSet::load(&folderError);
    if (!folderError.isEmpty()) {
        printErr(folderError + QLatin1Char('\n'));
        return 2;
    }
    if (rules.ruleCount() == 0) {
        printErr(QStringLiteral("There is no rule in \"%1\": 请先输入规则。\n").arg(QDir::toNativeSeparators(RuleFiles::ruleDirectory())));
        return 2;
    }
    for (const Rule &rule : rules.rules()) {
        if (!rule.refusal.isEmpty())
            printErr(QStringLiteral("Rule \"%1\" cannot be played; its signal starts no bet, as in the main window: %2\n")
                         .arg(rule.name, QString(rule.refusal).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        if (!rule.stakeProblem.isEmpty())
            printErr(QStringLiteral("Rule \"%1\" has a stake that is no number; a game that reaches it stops there: %2\n")
                         .arg(rule.name, rule.stakeProblem));
        for (const QString &bet : rule.notAtTable)
            printErr(QStringLiteral("Rule \"%1\" has a bet no table takes; it moves the score as in the main window, "
                                    "and counts no bet and no money: %2\n")
                         .arg(rule.name, bet));
    }

    // The shoes.
    if (!o.seedGiven)
        o.seed = QRandomGenerator::system()->generate64();
    o.play.odds = exactOdds(o.shoeRules.decks);
    ShoeSupply supply;
    std::shared_ptr<ShoeReadResult> recorded;
    if (!o.input.isEmpty()) {
        recorded = std::make_shared<ShoeReadResult>(readShoes(o.input));
        if (!recorded->ok()) {
            printErr(recorded->error + QLatin1Char('\n'));
            return 2;
        }
        // A banker win pays 1:2 with a 6 only where the totals are known.
        if (o.play.noCommission6) {
            for (size_t n = 0; n < recorded->shoes.size(); ++n) {
                const Shoe &shoe = recorded->shoes[n];
                if (std::any_of(shoe.begin(), shoe.end(), [](const Hand &h) { return !h.totalsKnown; })) {
                    printErr(QStringLiteral("--no-commission-6 needs the banker's totals, and shoe %1 of \"%2\" holds "
                                            "results only (B/P/T): record it as cards or as CSV with banker_total.\n")
                                 .arg(n + 1)
                                 .arg(QDir::toNativeSeparators(o.input)));
                    return 2;
                }
            }
        }
        supply.count = recorded->shoes.size();
        // One block: with --carry-over the whole file is one sitting.
        supply.blockShoes = qMax<quint64>(1, supply.count);
        supply.makeDealer = [recorded] {
            return DealShoe([recorded](quint64 n, Shoe &hands) { hands = recorded->shoes[size_t(n)]; });
        };
    } else {
        supply.count = o.shoes;
        const ShoeRules shoeRules = o.shoeRules;
        const quint64 seed = o.seed;
        supply.makeDealer = [shoeRules, seed] {
            auto dealer = std::make_shared<Dealer>(shoeRules);
            return DealShoe([dealer, seed](quint64 n, Shoe &hands) { dealer->deal(seed, n, hands); });
        };
    }

    std::signal(SIGINT, onInterrupt);
    ProgressBar bar;
    RunControl control;
    control.threads = o.threads;
    control.stop = &interrupted;
    control.progress = [&bar](quint64 done, quint64 planned) { bar.update(done, planned); };
    const RunResult run = runShoes(rules, o.play, supply, control);
    bar.finish();
    std::signal(SIGINT, SIG_DFL);

    const Summary summary = summarize(rules, o.play, run, recorded != nullptr);
    RunSettingsText settings;
    settings.rules = RuleFiles::ruleDirectory();
    settings.input = o.input;
    settings.decks = o.shoeRules.decks;
    settings.seed = o.seed;
    settings.threads = o.threads;
    settings.commission = o.play.commission;
    settings.noCommission6 = o.play.noCommission6;
    settings.carryOver = o.play.carryOver;

    QString failures;
    const QString table = (recorded ? QStringLiteral("recorded shoes: %1\n").arg(QDir::toNativeSeparators(o.input))
                                    : QStringLiteral("simulated, %1 decks, seed %2\n").arg(o.shoeRules.decks).arg(o.seed))
                          + tableText(summary);
    // Standard output is the machine's when it asked for it.
    const QString toStdout = QStringLiteral("-");
    if (o.json == toStdout || o.csv == toStdout)
        printErr(table);
    else
        printOut(table);
    if (!o.json.isEmpty()) {
        const QByteArray json = QJsonDocument(toJson(summary, settings)).toJson();
        if (o.json == toStdout)
            std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        else
            failures += writeFile(o.json, json);
    }
    if (!o.csv.isEmpty()) {
        const QByteArray csv = toCsv(summary);
        if (o.csv == toStdout)
            std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout);
        else
            failures += writeFile(o.csv, csv);
    }
    if (!o.exportFile.isEmpty()) {
        ShoeWriter writer;
        QString problem = writer.open(o.exportFile, o.exportFormat);
        if (problem.isEmpty()) {
            // The shoes are dealt again in order rather than kept.
            Dealer dealer(o.shoeRules);
            Shoe hands;
            std::vector<quint8> cards;
            for (quint64 n = 0; n < summary.shoes; ++n) {
                if (recorded) {
                    const std::vector<quint8> none;
                    const std::vector<quint8> &shoeCards = n < recorded->cards.size() ? recorded->cards[size_t(n)] : none;
                    if (o.exportFormat == ShoeFormat::Cards && shoeCards.empty()) {
                        problem = QStringLiteral("\"%1\" holds no cards to export.").arg(QDir::toNativeSeparators(o.input));
                        break;
                    }
                    writer.write(recorded->shoes[size_t(n)], shoeCards);
                } else {
                    dealer.deal(o.seed, n, hands, o.exportFormat == ShoeFormat::Cards ? &cards : nullptr);
                    writer.write(hands, cards);
                }
            }
            const QString closed = writer.close();
            if (problem.isEmpty())
                problem = closed;
        }
        if (!problem.isEmpty())
            failures += problem + QLatin1Char('\n');
    }
    if (!o.report.isEmpty()) {
        QString problem;
        std::vector<ReportPicture> drawn;
        if (!QDir().mkpath(o.report)) {
            problem = QStringLiteral("Cannot make the folder \"%1\".").arg(QDir::toNativeSeparators(o.report));
        } else {
            Shoe firstShoe;
            if (summary.shoes > 0) {
                if (recorded)
                    firstShoe = recorded->shoes.front();
                else
                    Dealer(o.shoeRules).deal(o.seed, 0, firstShoe);
            }
            drawn = drawReportPictures(o.report, summary, *run.tally, rules, o.play, firstShoe, &problem);
            if (problem.isEmpty())
                problem = writeReportPage(o.report, summary, settings, drawn);
        }
        if (!problem.isEmpty())
            failures += problem + QLatin1Char('\n');
        else if (o.bare && !runByTool())
            QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(o.report).filePath(QStringLiteral("index.html"))));
    }
    if (!failures.isEmpty()) {
        printErr(failures);
        return 2;
    }
    if (run.interrupted && interrupted.load()) {
        printErr(QStringLiteral("Interrupted: the figures above are those of the %1 shoes played.\n").arg(summary.shoes));
        return 130;
    }
    return 0;
}
