#include "manage/frmAddRule.h"

#include "ui/Controls.h"
#include "ui/Messages.h"
#include "rules/RuleChecks.h"
#include "rules/RuleFiles.h"
#include "ui/UiStyle.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using UiStyle::Tw;
using UiStyle::TwRect;

frmAddRule::frmAddRule(QWidget *parent)
    : CloseBoxDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAddRule"));
    setWindowTitle(Messages::AppTitle() + QStringLiteral("--添加规则"));
    setWindowIcon(UiStyle::AppIcon());
    setFont(UiStyle::SongFont(9));
    setSizeGripEnabled(false);
    resize(Tw(7515), Tw(1665));

    // The frame lies behind the other controls; only the labels belong to it.
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(TwRect(240, 0, 6975, 1455));
    Controls::Label(frame, "Label1", QStringLiteral("规则："), 360, 360);
    Controls::Label(frame, "Label3", QStringLiteral("买入"), 2280, 840);
    Controls::Label(frame, "Label5", QStringLiteral("注码："), 3480, 840);

    txtRule = Controls::TextBox(this, "txtRule", TwRect(1200, 240, 3855, 375));
    txtStake = Controls::TextBox(this, "txtStake", TwRect(4320, 765, 735, 375));
    cboAB = Controls::SideBox(this, "cboAB", TwRect(3000, 840, 615, 300));

    cmdSave = Controls::Button(this, "cmdSave", QStringLiteral("保存"), TwRect(5400, 240, 1335, 855));
    cmdA = Controls::Button(this, "cmdA", QStringLiteral("B"), TwRect(720, 765, 735, 375));
    cmdB = Controls::Button(this, "cmdB", QStringLiteral("P"), TwRect(1560, 765, 735, 375));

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

void frmAddRule::ShowModal(QWidget *over)
{
    auto *dialog = new frmAddRule();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    UiStyle::CentreOver(dialog, over);
    dialog->exec();
}

void frmAddRule::cmdA_Click()
{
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

    const QString problem = RuleChecks::CheckNewRule(signal, side, stake);
    if (!problem.isEmpty()) {
        Messages::Show(this, problem);
        return;
    }
    FileError error = RuleFiles::EnsureRuleDirectory();
    if (!error) {
        error = RuleFiles::WriteFileAtomically(RuleFiles::RuleFilePath(signal),
                                               RuleFiles::JoinLines({side + QLatin1Char(',') + stake}));
    }
    if (error) {
        Messages::Show(this, QStringLiteral("规则“%1”没有保存。\n").arg(signal) + error.message());
        return;
    }
    close();
}
