/*
 * Builds a small dialog that turns a signal and one bet into a new rule file. Two buttons append B
 * or P to the signal, which can also be typed. Saving runs in a fixed order: check the input, make
 * sure the rule folder exists, write the file, close. A failure at any step shows a message and
 * leaves the window open with its fields as they were.
 */
#include "manage/frmAddRule.h"

#include "ui/Controls.h"
#include "ui/Messages.h"
#include "ui/Title.h"
#include "rules/NodeText.h"
#include "rules/RuleChecks.h"
#include "rules/AtomicWrite.h"
#include "rules/RuleFolder.h"
#include "rules/TextFiles.h"
#include "ui/UiStyle.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using UiStyle::tw;
using UiStyle::twRect;

frmAddRule::frmAddRule(QWidget *parent)
    : CloseBoxDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAddRule"));
    setWindowTitle(Title::windowTitle(QStringLiteral("添加规则")));
    setWindowIcon(UiStyle::appIcon());
    setFont(UiStyle::songFont(9));
    setSizeGripEnabled(false);
    resize(tw(7515), tw(1665));

    // The frame lies behind the other controls; only the labels belong to it.
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(twRect(240, 0, 6975, 1455));
    Controls::label(frame, "Label1", QStringLiteral("规则："), 360, 360);
    Controls::label(frame, "Label3", QStringLiteral("买入"), 2280, 840);
    Controls::label(frame, "Label5", QStringLiteral("注码："), 3480, 840);

    // Created after the frame, so these siblings stack above it. They are placed in the dialog's
    // coordinates, the labels in the frame's: a label at x 360 in the frame at 240 stands at 600
    // here.
    txtRule = Controls::textBox(this, "txtRule", twRect(1200, 240, 3855, 375));
    txtStake = Controls::textBox(this, "txtStake", twRect(4320, 765, 735, 375));
    cboAB = Controls::sideBox(this, "cboAB", twRect(3000, 840, 615, 300));

    cmdSave = Controls::button(this, "cmdSave", QStringLiteral("保存"), twRect(5400, 240, 1335, 855));
    cmdA = Controls::button(this, "cmdA", QStringLiteral("B"), twRect(720, 765, 735, 375));
    cmdB = Controls::button(this, "cmdB", QStringLiteral("P"), twRect(1560, 765, 735, 375));

    // Each call links one pair, so the pairs must follow the chain; the save button comes before
    // the two letter buttons.
    setTabOrder(txtRule, txtStake);
    setTabOrder(txtStake, cboAB);
    setTabOrder(cboAB, cmdSave);
    setTabOrder(cmdSave, cmdA);
    setTabOrder(cmdA, cmdB);
    txtRule->setFocus();

    connect(cmdA, &QPushButton::clicked, this, &frmAddRule::cmdA_Click);
    connect(cmdB, &QPushButton::clicked, this, &frmAddRule::cmdB_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmAddRule::cmdSave_Click);
}

void frmAddRule::showModal(QWidget *over)
{
    // Without a parent, nothing but the delete-on-close attribute frees the dialog; the pointer is
    // dead once exec() returns.
    auto *dialog = new frmAddRule();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    UiStyle::centreOver(dialog, over);
    dialog->exec();
}

void frmAddRule::cmdA_Click()
{
    // Appends at the end wherever the cursor stands: "BP" becomes "BPB".
    txtRule->setText(txtRule->text() + QStringLiteral("B"));
}

void frmAddRule::cmdB_Click()
{
    txtRule->setText(txtRule->text() + QStringLiteral("P"));
}

void frmAddRule::cmdSave_Click()
{
    const QString signal = txtRule->text();
    const QString side = cboAB->currentText();
    const QString stake = txtStake->text();

    if (const std::optional<QString> problem = RuleChecks::checkNewRule(signal, side, stake)) {
        Messages::Show(this, *problem);
        return;
    }
    // A folder error skips the write and is the one reported below.
    FileError error = RuleFiles::ensureRuleDirectory();
    if (!error) {
        // The signal only picks the path; the single line written holds side and stake.
        error = RuleFiles::writeFileAtomically(RuleFiles::ruleFilePath(signal),
                                               RuleFiles::joinLines({NodeText::betText(side, stake)}));
    }
    if (error) {
        Messages::Show(this, QStringLiteral("规则“%1”没有保存。\n").arg(signal) + error.message());
        return;
    }
    close();
}
