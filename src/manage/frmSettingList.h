#pragma once

#include <QWidget>

class QPushButton;
class RuleGrid;

// The rule list: every rule file with its strategy summary, and the buttons
// that add a rule, delete the rule last clicked and edit its plan.
class frmSettingList : public QWidget
{
    Q_OBJECT
public:
    explicit frmSettingList(QWidget *parent = nullptr);
    ~frmSettingList() override;

    // The main window's "自定义规则": opens the one rule list window
    // (non-modal, centred on the screen), or brings the open one to the
    // front without refilling it.
    static void showOrRaise();

    // A summary longer than this many characters is cut and ends in "…":
    // a plan of hundreds of thousands of bets is read only as far as that.
    static constexpr int SummaryLimit = 4000;

private slots:
    void cmdAdd_Click();
    void cmdDel_Click();
    void cmdEdit_Click();
    void grdSetting_Click();
    void grdSetting_DblClick();

private:
    void Form_Load();
    void InitRuleGrid();
    void FillRuleGrid();
    void DeleteSelectedRule();
    // Makes the highlighted rule the selected one for `button`; without a
    // highlighted rule the user is told to choose one first.
    bool takeChosenRule(const QString &button);

    RuleGrid *grdSetting;
    QPushButton *cmdAdd;
    QPushButton *cmdDel;
    QPushButton *cmdEdit;
    bool m_folderSeen = false; // the last fill found the rule folder
};
