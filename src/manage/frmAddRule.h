#pragma once

#include "ui/CloseBoxDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The new rule dialog: a signal and its first bet, saved as a one-line rule
// file. Shown modally by the rule list; every showing is a fresh window.
class frmAddRule : public CloseBoxDialog
{
    Q_OBJECT
public:
    explicit frmAddRule(QWidget *parent = nullptr);

    // Opens a fresh dialog centred over `over`, blocks until it is closed
    // (by its 保存 or its close box) and deletes it.
    static void showModal(QWidget *over);

private slots:
    void cmdA_Click();
    void cmdB_Click();
    void cmdSave_Click();

private:
    QLineEdit *txtRule;
    QLineEdit *txtStake;
    QComboBox *cboAB;
    QPushButton *cmdSave;
    QPushButton *cmdA;
    QPushButton *cmdB;
};
