// Draws the three rule management windows into PNG files, for looking at
// them side by side with their layout. Not a test.
//   dq_render_manage_windows [output folder]   (default: the current folder)
//   dq_render_manage_windows --hold             shows the rule list and the
//       plan editor over it for three seconds, for a screen capture

#include "MessageCapture.h"
#include "RuleFiles.h"
#include "frmAddRule.h"
#include "frmSetting.h"
#include "frmSettingList.h"
#include "modCommon.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

void writeRule(const QString &dir, const QString &name, const QStringList &lines)
{
    QFile f(dir + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly))
        f.write(RuleFiles::JoinLines(lines));
}

void save(QWidget *w, const QString &file)
{
    w->show();
    QApplication::processEvents();
    w->grab().save(file);
    QTextStream(stdout) << file << " " << w->width() << "x" << w->height() << "\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir tmp;
    const QString rules = tmp.path() + QStringLiteral("/Rules");
    QDir().mkdir(rules);
    RuleFiles::SetRuleDirectory(rules);
    writeRule(rules, QStringLiteral("BPB"), {"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20", "2.2 B,40"});
    writeRule(rules, QStringLiteral("PPP"), {"P,5"});
    writeRule(rules, QStringLiteral("BBPB"), {"B,10", "1 B,20", "2 P,20"});
    MessageCapture quiet;

    if (argc > 1 && QByteArray(argv[1]) == "--hold") {
        frmSettingList::ShowOrRaise();
        modCommon::SelectedRuleName = QStringLiteral("BPB");
        QTimer::singleShot(3000, &app, &QApplication::quit);
        QTimer::singleShot(0, [] { frmSetting::ShowModal(frmSettingList::Instance()); });
        return app.exec();
    }

    frmSettingList::ShowOrRaise();
    save(frmSettingList::Instance(), out + QStringLiteral("/frmSettingList.png"));

    auto *add = new frmAddRule;
    add->findChild<QLineEdit *>(QStringLiteral("txtRule"))->setText(QStringLiteral("BPPB"));
    add->findChild<QComboBox *>(QStringLiteral("cboAB"))->setCurrentIndex(1);
    add->findChild<QLineEdit *>(QStringLiteral("txtStake"))->setText(QStringLiteral("10"));
    save(add, out + QStringLiteral("/frmAddRule.png"));
    delete add;

    modCommon::SelectedRuleName = QStringLiteral("BPB");
    auto *editor = new frmSetting;
    save(editor, out + QStringLiteral("/frmSetting.png"));
    // With the add frame open and a node clicked.
    editor->tvwRule_NodeClick(const_cast<Node *>(editor->Tree().Find(QStringLiteral("A1.2"))));
    editor->findChild<QPushButton *>(QStringLiteral("cmdAdd"))->click();
    save(editor, out + QStringLiteral("/frmSetting-add.png"));
    delete editor; // not closed: the sample rule is not rewritten

    frmSettingList::Instance()->close();
    return 0;
}
