#pragma once

#include "rules/FileStamp.h"
#include "rules/NodeTree.h"
#include "ui/CloseBoxDialog.h"

#include <QStringList>

#include <optional>

class PlanModel;
class PlanTreeView;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The plan editor: shows the plan of the rule named by SelectedRuleName as
// a tree, lets the user add, rewrite and delete bets, and writes the rule
// file again when it closes, if the plan was changed.
class frmSetting : public CloseBoxDialog
{
    Q_OBJECT
public:
    // Loads the rule named by SelectedRuleName; see isLoaded().
    explicit frmSetting(QWidget *parent = nullptr);
    ~frmSetting() override;

    // Opens the editor on SelectedRuleName, centred over `over`, and blocks
    // until it has been closed and has saved. When the rule cannot be edited
    // the user is told why and no window opens.
    static void showModal(QWidget *over);
    // From this size on, a rule file takes a moment to open: the busy
    // cursor shows meanwhile.
    static constexpr qint64 LargePlanBytes = 1 << 20;

    // False when the rule could not be loaded (the user has not been told yet).
    bool isLoaded() const { return m_loaded; }
    // Why the rule could not be loaded; nothing when it was.
    std::optional<QString> loadFailure() const { return m_loadFailure; }
    // The lines of the file that were left out, already described for the
    // user; nothing when every line could be placed.
    std::optional<QString> skippedLinesMessage() const { return m_skipped; }

private slots:
    void tvwRule_NodeClick(Node *node);
    void cmdAdd_Click();
    void cmdSave_Click();
    void cmdSave2_Click();
    void cmdDelet2_Click();

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void LoadPlan();
    // Saves a changed plan; false when the editor must stay open (the save
    // failed: the user keeps the plan and may close again).
    bool Form_Unload();
    void AddBranches();
    void ModifyNode();
    void showSelected();
    void applyExpanded(const QModelIndex &index);

    NodeTree m_tree;
    PlanModel *m_model = nullptr;
    Node *m_current = nullptr;
    QString m_ruleName;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_mayHaveChanged = false; // set by the first change after loading
    bool m_foldKey = false;        // a key that folds or unfolds is being handled
    std::optional<QString> m_loadFailure;
    std::optional<QString> m_skipped;
    QByteArray m_loadedLines; // their digest
    FileStamp m_openedStamp; // the rule file as the editor found it

    PlanTreeView *tvwRule;
    QPushButton *cmdAdd;
    QGroupBox *frameAdd;
    QComboBox *cboABW;
    QLineEdit *txtABW;
    QComboBox *cboABL;
    QLineEdit *txtABL;
    QPushButton *cmdSave;
    QGroupBox *frameModify;
    QLabel *lblWL;
    QComboBox *cboAB2;
    QLineEdit *txtStake2;
    QPushButton *cmdSave2;
    QPushButton *cmdDelet2;
};
