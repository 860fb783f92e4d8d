#pragma once

#include "rules/NodeTree.h"
#include "rules/PlayRules.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class Shape;

// The main window: the road is entered here, signals are matched against
// the rule names, the plan of the matched rule is followed bet by bet, and
// the score and the log of signals are shown.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // "自定义规则" calls this to show the rule list window.
    void SetRuleListOpener(std::function<void()> opener);
    // "获取最新版本" and the links of the About and Help windows call this;
    // by default it hands the site address to the user's browser.
    void SetSiteOpener(std::function<void()> opener);

protected:
    void changeEvent(QEvent *event) override;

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
    friend class test_frmMain;

    void CreateControls();
    void CreateMenus();

    void Form_Load();
    void Form_Activate();
    void ResetSession();
    void NewGame();
    void ShowBet(const QString &side, const QString &stake);
    void HideBet();
    void LoadRuleNames();
    // Reads the rule's plan into the tree. False when the file cannot be
    // read or has no line: the plan in play stays. `warning` tells the user
    // what was wrong, also when only part of the plan could be read.
    bool LoadMatchedPlan(const QString &name, QString &warning);
    void ResolveBet(PlayRules::Outcome outcome);
    void ShowLog();
    void SetBetPending(bool pending);

    // Play state.
    QString RoadText;
    QString LogText;
    QString BetSide;
    QString BetStake;
    qint16 Score = 0;
    Node *CurrentBetNode = nullptr;
    QStringList RuleNames;
    int RuleCount = 0; // every file counts, however many there are
    // The plan of the rule that matched last; never shown.
    NodeTree TreeView1;
    // Name of that rule, for the messages about its bets.
    QString PlanRuleName;

    bool m_activating = false; // inside Form_Activate's reload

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
