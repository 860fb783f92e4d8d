// Draws every window of the program into a PNG file, with sample rules of
// its own (the real rule folder is not touched), for looking at the layout.
//
//   dq_render_windows <output folder>

#include "rules/RuleFolder.h"
#include "rules/TextFiles.h"
#include "ui/Messages.h"
#include "ui/UiStyle.h"
#include "info/frmAbout.h"
#include "manage/frmAddRule.h"
#include "info/frmHelp.h"
#include "play/frmMain.h"
#include "manage/PlanModel.h"
#include "manage/frmSetting.h"
#include "manage/frmSettingList.h"
#include "rules/modCommon.h"
#include "backtestwindow/BacktestWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTabWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeView>

namespace {

// Replaces the file of that rule with the given lines. The rule directory must be set and present
// beforehand, as main sees to. False means the file could not be opened or the write reported an
// error.
bool writeRule(const QString &name, const QStringList &lines)
{
    QFile file(RuleFiles::ruleFilePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(RuleFiles::joinLines(lines)) >= 0;
}

// Leaves the window shown and its ownership with the caller, so one window can be saved again in a
// later state.
bool save(QWidget *window, const QString &folder, const QString &name)
{
    window->show();
    // Handles the events that showing the window has queued, such as layout and painting, before
    // the picture is taken.
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name);
    const bool ok = window->grab().save(path);
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << path << " (" << window->width() << " x "
                        << window->height() << ")\n";
    return ok;
}

// A click of the left button on the node's line in the plan editor's tree.
void clickNode(QWidget *editor, const QString &key)
{
    auto *view = editor->findChild<QTreeView *>(QStringLiteral("tvwRule"));
    auto *model = qobject_cast<PlanModel *>(view->model());
    const QModelIndex index = model->indexOf(model->tree().Find(key));
    // Scroll first: visualRect gives viewport coordinates, and the click must land on a line
    // inside the visible part.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    const QPoint global = view->viewport()->mapToGlobal(at);
    // On release the left button is no longer held, hence NoButton as the button state there.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
}

} // namespace

// Exit codes: 0 when every step succeeded, 1 when the sample rules could not be set up or a later
// step failed, 2 when the output folder is missing from the command line.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(UiStyle::songFont(9));
    if (argc < 2) {
        QTextStream(stderr) << "usage: dq_render_windows <output folder>\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    // Lives until main returns, then removes the sample rules and settings with it, so it must
    // outlast the windows that use them.
    QTemporaryDir tmp;
    RuleFiles::setRuleDirectory(tmp.filePath(QStringLiteral("Rules")));
    // A true result from ensureRuleDirectory counts as failure here, unlike writeRule, where false
    // does. The || chain stops at the first failure.
    if (RuleFiles::ensureRuleDirectory()
        || !writeRule(QStringLiteral("BPB"), {"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20", "2.2 B,40"})
        || !writeRule(QStringLiteral("PPP"), {"P,5"})
        || !writeRule(QStringLiteral("BBPB"), {"B,10", "1 B,20", "2 P,20"}))
        return 1;
    // No message box may stop the drawing.
    Messages::SetSink([](QWidget *, const QString &) {});

    // Gathered with &= so that one failed picture still lets the rest be drawn, yet turns the exit
    // code to 1.
    bool ok = true;
    {
        frmMain window;
        ok &= save(&window, folder, QStringLiteral("frmMain.png"));
        for (const char *button : {"cmdA", "cmdB", "cmdA"})
            window.findChild<QPushButton *>(QLatin1String(button))->click();
        ok &= save(&window, folder, QStringLiteral("frmMain-bet.png"));

        auto noBrowser = [] {};
        frmAbout about(&window, noBrowser);
        ok &= save(&about, folder, QStringLiteral("frmAbout.png"));
        frmHelp help(&window, noBrowser);
        ok &= save(&help, folder, QStringLiteral("frmHelp.png"));
    }

    frmSettingList::showOrRaise();
    // showOrRaise hands back no pointer here, so the window is looked up by object name among the
    // top-level widgets.
    QWidget *list = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        list = w->objectName() == QLatin1String("frmSettingList") ? w : list;
    ok &= save(list, folder, QStringLiteral("frmSettingList.png"));

    {
        frmAddRule add;
        add.findChild<QLineEdit *>(QStringLiteral("txtRule"))->setText(QStringLiteral("BPPB"));
        add.findChild<QComboBox *>(QStringLiteral("cboAB"))->setCurrentIndex(1);
        add.findChild<QLineEdit *>(QStringLiteral("txtStake"))->setText(QStringLiteral("10"));
        ok &= save(&add, folder, QStringLiteral("frmAddRule.png"));
        add.hide();
    }

    // Set before the editor is made. BPB has the line "1.2 P,20", and the click below goes to the
    // node with key A1.2.
    modCommon::SelectedRuleName = QStringLiteral("BPB");
    auto *editor = new frmSetting;
    ok &= save(editor, folder, QStringLiteral("frmSetting.png"));
    // A node clicked and the add frame open.
    clickNode(editor, QStringLiteral("A1.2"));
    editor->findChild<QPushButton *>(QStringLiteral("cmdAdd"))->click();
    ok &= save(editor, folder, QStringLiteral("frmSetting-add.png"));
    delete editor; // deleted, not closed: closing would rewrite the sample rule

    list->close();

    {
        // The backtest's window after a run of 100,000 shoes, its choices
        // kept in the temporary folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tmp.filePath(QStringLiteral("settings")));
        // Made after setPath, which has no effect on QSettings objects that already exist.
        backtestwindow::BacktestWindow backtest;
        backtest.resize(1280, 860);
        backtest.show();
        backtest.findChild<QLineEdit *>(QStringLiteral("txtShoes"))->setText(QStringLiteral("100000"));
        backtest.findChild<QLineEdit *>(QStringLiteral("txtSeed"))->setText(QStringLiteral("1"));
        auto *start = backtest.findChild<QPushButton *>(QStringLiteral("cmdStart"));
        start->click();
        QElapsedTimer clock;
        clock.start();
        // The start button being enabled again is taken as the end of the run, so the click must
        // have disabled it before returning. Events are handled meanwhile, for at most about 120
        // seconds.
        while (!start->isEnabled() && clock.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // A run that exceeds the limit counts as a failure, but its window is still drawn as it
        // stands.
        ok &= start->isEnabled();
        ok &= save(&backtest, folder, QStringLiteral("frmBacktest.png"));
        auto *pictures = backtest.findChild<QTabWidget *>(QStringLiteral("tabPictures"));
        // The page is chosen by its widget, not by its index, so reordering the tabs does not
        // change this picture.
        pictures->setCurrentWidget(backtest.findChild<QWidget *>(QStringLiteral("picFirstShoe")));
        ok &= save(&backtest, folder, QStringLiteral("frmBacktest-roads.png"));
    }
    return ok ? 0 : 1;
}
