#include "ui/UiStyle.h"
#include "play/frmMain.h"
#include "manage/frmSettingList.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DorvaneQuillet"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QApplication::setWindowIcon(UiStyle::AppIcon());
    // Every window's default font: 宋体 9 pt.
    QApplication::setFont(UiStyle::SongFont(9));

    frmMain mainWindow;
    // "自定义规则" opens the one rule list window, or brings it to the front.
    mainWindow.SetRuleListOpener(&frmSettingList::ShowOrRaise);
    mainWindow.show();
    return app.exec();
}
