#include "backtestwindow/BacktestApp.h"

#include "backtestwindow/BacktestWindow.h"
#include "ui/QtTranslation.h"
#include "ui/Title.h"
#include "ui/UiStyle.h"

#include <QApplication>

namespace backtestwindow {

int runWindow(int &argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("DorvaneQuilletBacktest"));
    QCoreApplication::setApplicationVersion(Title::version());
    QtTranslation::installChinese();
    // Ties the window to its menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.dorvanequillet.backtest"));
    QApplication::setFont(UiStyle::songFont(9));
    QApplication::setWindowIcon(UiStyle::appIcon());

    BacktestWindow window;
    window.show();
    return QCoreApplication::exec();
}

} // namespace backtestwindow
