#pragma once

// The backtest's window, for players who never open a terminal: what to
// play (the rule folder, simulated or recorded shoes), how the table pays,
// a run on its own threads with its progress, and the answer: the verdict
// in words, the per-rule table and the report's pictures, with buttons that
// save the report, the JSON and the CSV, and open the report in the browser.
// The choices are remembered from one start to the next.

#include "backtestwindow/BacktestChoices.h"
#include "backtestwindow/RunJob.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTextBrowser;
class QTimer;

namespace backtestwindow {

class ChartView;
class FiguresModel;
class FiguresSortModel;

class BacktestWindow : public QWidget
{
    Q_OBJECT
public:
    explicit BacktestWindow(QWidget *parent = nullptr);
    ~BacktestWindow() override;

    // The settings the window remembers its choices in, once every save
    // made so far is written.
    static std::unique_ptr<QSettings> settings();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void showChoices(const BacktestChoices &choices);
    BacktestChoices choices() const;
    // Saved on a thread of its own, in the order of the calls.
    void saveChoices() const;
    void showRuleFolder();
    // The folder whose rules a run plays.
    QString ruleFolder() const;
    void enableControls();

    // The checks of the fields in use, in the order they are shown: the
    // field and its message for the first that fails.
    struct Refusal
    {
        QWidget *field;
        QString message;
    };
    std::optional<Refusal> firstRefusal() const;
    std::optional<QString> refusalOf(QWidget *field) const;
    void refuse(const Refusal &refusal);

    void cmdRulesDir_Click();
    void cmdRulesDefault_Click();
    void cmdShoeFile_Click();
    void cmdStart_Click();
    void cmdStop_Click();
    void showProgress();
    void showBar(int value);
    void runFinished(std::shared_ptr<const RunOutcome> outcome);
    void showAnswer();
    void cmdSaveReport_Click();
    void cmdSaveJson_Click();
    void cmdSaveCsv_Click();
    void cmdOpenReport_Click();
    // Asks where to save a file and has `write` write it there.
    void saveFile(const QString &caption, const QString &name, const QString &filter,
                  const std::function<std::optional<QString>(backtest::ProgramOptions &, const QString &)> &write);

    // Refuses a place inside the rule folder, which counts every file as a
    // rule: true when `path` may be written.
    bool mayWrite(const QString &path);
    // Writes the report into `dir`; "" or what went wrong.
    QString writeReport(const QString &dir) const;

    // What to play.
    QLineEdit *txtRulesDir = nullptr;
    QPushButton *cmdRulesDir = nullptr;
    QPushButton *cmdRulesDefault = nullptr;
    QRadioButton *optSimulated = nullptr;
    QRadioButton *optFile = nullptr;
    QRadioButton *optTyped = nullptr;
    QLineEdit *txtShoes = nullptr;
    QComboBox *cboDecks = nullptr;
    QLineEdit *txtCut = nullptr;
    QLineEdit *txtSeed = nullptr;
    QLineEdit *txtShoeFile = nullptr;
    QPushButton *cmdShoeFile = nullptr;
    QPlainTextEdit *txtRoads = nullptr;
    // How the table pays.
    QComboBox *cboPayout = nullptr;
    QLineEdit *txtCommission = nullptr;
    QCheckBox *chkCarryOver = nullptr;
    QCheckBox *chkSessions = nullptr;
    QLineEdit *txtBankroll = nullptr;
    QLineEdit *txtShoesPerSession = nullptr;
    QLineEdit *txtStopLoss = nullptr;
    QLineEdit *txtGoal = nullptr;
    // Running.
    QPushButton *cmdStart = nullptr;
    QPushButton *cmdStop = nullptr;
    QProgressBar *barProgress = nullptr;
    QLabel *lblProgress = nullptr;
    // The answer.
    QTextBrowser *txtVerdict = nullptr;
    QTableView *grdFigures = nullptr;
    QTabWidget *tabPictures = nullptr;
    ChartView *picCumulative = nullptr;
    ChartView *picPerShoe = nullptr;
    ChartView *picPerSession = nullptr;
    ChartView *picFirstShoe = nullptr;
    QPushButton *cmdSaveReport = nullptr;
    QPushButton *cmdSaveJson = nullptr;
    QPushButton *cmdSaveCsv = nullptr;
    QPushButton *cmdOpenReport = nullptr;

    FiguresModel *m_figures = nullptr;
    FiguresSortModel *m_sorted = nullptr;
    RunJob *m_job = nullptr;
    QTimer *m_progressTimer = nullptr;
    std::shared_ptr<const RunOutcome> m_answer;
    QString m_rulesDir;     // "" for the main program's folder
    QString m_mainRulesDir; // the main program's folder
    QString m_savedReport;  // the folder the answer's report was saved in
    bool m_refusing = false;
};

} // namespace backtestwindow
