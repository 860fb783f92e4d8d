#pragma once

// The backtest program's steps, each a function of its own: the rule folder
// and its rules, the shoes, the run with its progress bar, the table, JSON
// and CSV, the export of the shoes and the report page. runProgram joins
// them as main() runs them; a test can call any of them alone.

#include "backtest/Options.h"
#include "backtest/Output.h"
#include "shoes/Dealer.h"
#include "shoes/ShoeFiles.h"
#include "simulation/Run.h"
#include "simulation/Summary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QCoreApplication;

namespace backtest {

// Where the program's text goes: the process's standard output and error,
// or a test's buffers.
struct Console
{
    std::function<void(const QByteArray &)> out;
    std::function<void(const QByteArray &)> err;
    // Whether a person watches standard error: only then is there a progress bar.
    bool errIsTerminal = false;
    // What went wrong writing `out`, if anything: the program then ends
    // with exit code 3. A reader that went away (`| head`) is nothing.
    std::function<std::optional<QString>()> outFailure;

    void print(const QString &text) const;    // in the system's code page
    void printErr(const QString &text) const;

    static Console standard();
};

class FileShoes;

// The shoes a run plays: those recorded (in memory, or in a file read shoe
// by shoe as they are played, so that a file of any length takes the room
// of a shoe), or those dealt from the seed and each shoe's number. Any shoe
// can be had again by its number.
class ShoeSource
{
public:
    static ShoeSource recorded(std::shared_ptr<const RecordedShoes> shoes);
    // `count` shoes of a file already read through once and found good.
    static ShoeSource recordedFile(const QString &path, quint64 count);
    static ShoeSource dealt(const ShoeRules &rules, quint64 seed, quint64 count);

    bool isRecorded() const { return m_recorded != nullptr || !m_file.isEmpty(); }
    quint64 count() const { return m_count; }
    // The supply the run deals from, one dealer a thread.
    ShoeSupply supply() const;
    // Shoe `n` into `hands` and, where `cards` is given, its cards (none for
    // a recorded shoe read without them).
    void shoe(quint64 n, Shoe &hands, std::vector<quint8> *cards = nullptr) const;

private:
    std::shared_ptr<const RecordedShoes> m_recorded;
    QString m_file;
    mutable std::shared_ptr<FileShoes> m_fileShoes; // for shoe(), opened on first use
    ShoeRules m_rules;
    quint64 m_seed = 0;
    quint64 m_count = 0;
    mutable std::shared_ptr<Dealer> m_dealer; // for shoe(), made on first use
};

// Makes the rule folder of --rules the program's. The message when there is
// no such folder.
std::optional<QString> chooseRuleFolder(ProgramOptions &options);
// The rule set; no rule at all is an error.
Expected<RuleSet> loadRules();
// What the program says about rules that cannot be played as they are.
QString ruleWarnings(const RuleSet &rules);
// The shoes the options ask for; draws the seed when none was given and
// sets the odds of the deck count.
Expected<ShoeSource> chooseShoes(ProgramOptions &options);
// The seed, drawn when none was given, and the odds of the deck count.
void drawSeedAndOdds(ProgramOptions &options);
// Whether a recorded shoe holds results only, without the totals that a
// game without commission needs.
bool resultsOnly(const Shoe &shoe);
// A recorded file read through once: how many shoes it holds, or what is
// wrong with it. With `needTotals` the reading stops at the first shoe that
// holds results only, and `withoutTotals` is its number (from 1).
struct RecordedCount
{
    quint64 count = 0;
    quint64 withoutTotals = 0;
};
Expected<RecordedCount> countRecordedShoes(const QString &path, bool needTotals);
// Plays the shoes; Ctrl-C stops the run, and a bar shows on the terminal
// once it takes a second.
RunResult runWithProgress(const RuleSet &rules, const ProgramOptions &options, const ShoeSource &shoes,
                          const Console &console);

RunSettingsText settingsText(const ProgramOptions &options);
// The table on standard output, or on standard error when JSON or CSV go there.
void printTable(const Summary &summary, const ProgramOptions &options, const Console &console);
// JSON and CSV to their files or standard output; what could not be written.
std::optional<QString> writeJson(const Summary &summary, const ProgramOptions &options, const Console &console);
std::optional<QString> writeCsv(const Summary &summary, const ProgramOptions &options, const Console &console);
// Whether the shoes can be exported as --export asks (cards need shoes
// read or dealt as cards); why not.
std::optional<QString> checkExport(const ShoeSource &shoes, const ProgramOptions &options);
// The first `count` shoes of `shoes` into the file of --export.
std::optional<QString> exportShoes(const ShoeSource &shoes, quint64 count, const ProgramOptions &options);
// The report page and its pictures in the folder of --report, written in a
// folder beside it that takes its place once complete; the first shoe's
// roads from `shoes`.
std::optional<QString> writeReport(const Summary &summary, const RunResult &run, const RuleSet &rules,
                                   const ShoeSource &shoes, const ProgramOptions &options);

// The whole program over `arguments` (the program's name first); its exit
// code: 0, 2 for bad arguments or input, 3 for an output that could not be
// written, 130 after Ctrl-C.
int runProgram(const QStringList &arguments, const Console &console);

// The application object for `arguments`: with the GUI where pictures are drawn.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv, const QStringList &arguments);
QStringList programArguments(int argc, char **argv);

} // namespace backtest
