// Renders the main window (waiting, and with a bet announced), the About
// window and the Help window to PNG files, for looking at the layout.
//
//   dq_render_windows <output folder>

#include "RuleFiles.h"
#include "UiStyle.h"
#include "frmAbout.h"
#include "frmHelp.h"
#include "frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

bool save(QWidget *window, const QString &folder, const QString &name)
{
    window->show();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name);
    const bool ok = window->grab().save(path);
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << path << " (" << window->width() << " x "
                        << window->height() << ")\n";
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(UiStyle::SongFont(9));
    if (argc < 2) {
        QTextStream(stderr) << "usage: dq_render_windows <output folder>\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    // A rule folder of its own, with one rule, so that a bet can be shown.
    QTemporaryDir rules;
    RuleFiles::SetRuleDirectory(rules.path());
    QFile rule(RuleFiles::RuleFilePath(QStringLiteral("BP")));
    if (!rule.open(QIODevice::WriteOnly) || rule.write("B,10\r\n1 P,20\r\n") < 0)
        return 1;
    rule.close();

    bool ok = true;
    frmMain window;
    ok &= save(&window, folder, QStringLiteral("frmMain.png"));
    window.findChild<QPushButton *>(QStringLiteral("cmdA"))->click();
    window.findChild<QPushButton *>(QStringLiteral("cmdB"))->click();
    ok &= save(&window, folder, QStringLiteral("frmMain-bet.png"));

    auto noBrowser = [] {};
    frmAbout about(&window, noBrowser);
    ok &= save(&about, folder, QStringLiteral("frmAbout.png"));
    about.close();
    frmHelp help(&window, noBrowser);
    ok &= save(&help, folder, QStringLiteral("frmHelp.png"));
    help.close();
    return ok ? 0 : 1;
}
