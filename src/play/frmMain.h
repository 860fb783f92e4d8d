#pragma once

#include "rules/PlayEngine.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <future>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class RoadBox;
class Shape;

// The main window: the road is entered here, signals are matched against
// the rule names, the plan of the matched rule is followed bet by bet, and
// the score and the log of signals are shown.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    // How much of the start-up runs in the constructor: all of it, or only
    // what drawing the window needs, the rest coming with showFirst.
    enum class StartUp { Whole, PaintFirst };

    explicit frmMain(QWidget *parent = nullptr, StartUp startUp = StartUp::Whole);
    ~frmMain() override;

    // For a window made with StartUp::PaintFirst: shows it and, once it has
    // been painted, sets its icon and takes the rule names, from `names`
    // when given (read on another thread meanwhile; waited for if need be)
    // or else read then. Until then the user's input waits, so no press
    // reaches a window without its names.
    void showFirst(std::future<PlayEngine::ReadNames> names = {});

    // "自定义规则" calls this to show the rule list window.
    void SetRuleListOpener(std::function<void()> opener);
    // "获取最新版本" and the links of the About and Help windows call this;
    // by default it hands the site address to the user's browser.
    void SetSiteOpener(std::function<void()> opener);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void cmdA_Click();
    void cmdB_Click();
    void cmdBack_Click();
    void cmdReset_Click();
    void cmdWin_Click();
    void cmdLost_Click();
    void cmdSetting_Click();
    void txtInput_Change();
    void mnuVersion_Click();
    void mnuOp_Click();
    void mnuGet_Click();

private:
    void CreateControls();
    void CreateMenus();

    void Form_Load();
    void Form_Activate();
    void ResetSession();
    void clearSession();
    void finishStartUp();
    void NewGame();
    void ShowBet(const QString &side, const QString &stake);
    void HideBet();
    void LoadRuleNames();
    void showLoadError(const FileError &error);
    void resolveBet(PlayRules::Outcome outcome);
    void showRoad();
    void ShowLog();
    void setLogBoxText(const QString &log);
    void setBetPending(bool pending);

    // A rule file from this size on takes a moment to read: the window
    // shows the busy cursor meanwhile.
    static constexpr qint64 BigRuleBytes = 1 << 20;

    PlayEngine m_engine;

    bool m_activating = false; // inside Form_Activate's reload
    bool m_painted = false;

    // How much of LogText the log box shows, and the box's revision then:
    // a different revision means the user has edited the box since.
    qsizetype m_logShown = 0;
    int m_logRevision = -1;

    std::function<void()> m_openRuleList;
    std::function<void()> m_openSite;

    // Controls.
    Shape *Shape1 = nullptr;
    Shape *Shape2 = nullptr;
    Shape *Shape3 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *lblStake = nullptr;
    QLabel *lblCount = nullptr;
    QLineEdit *txtInput = nullptr;
    RoadBox *m_roadBox = nullptr; // what txtInput holds of the road
    QLineEdit *txtScore = nullptr;
    QPlainTextEdit *txtOutput = nullptr;
    QPushButton *cmdA = nullptr;
    QPushButton *cmdB = nullptr;
    QPushButton *cmdWin = nullptr;
    QPushButton *cmdLost = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdReset = nullptr;
    QPushButton *cmdSetting = nullptr;
    QMenu *mnuAbout = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuVersion = nullptr;
    QAction *mnuOp = nullptr;
    QAction *mnuGet = nullptr;
};
