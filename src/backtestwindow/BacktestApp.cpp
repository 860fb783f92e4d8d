#include "backtestwindow/BacktestApp.h"

#include "backtest/Language.h"
#include "backtestwindow/BacktestWindow.h"
#include "ui/QtTranslation.h"
#include "ui/Title.h"
#include "ui/UiStyle.h"

#include <QApplication>
#include <QLocale>

namespace backtestwindow {

int runWindow(int &argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("DorvaneQuilletBacktest"));
    QCoreApplication::setApplicationVersion(Title::version());
    QtTranslation::installChinese();
    // The window is Chinese: so are the program's messages it shows.
    backtest::installTranslation(QLocale(QLocale::Chinese, QLocale::China));
    // Ties the window to its menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.dorvanequillet.backtest"));
    QApplication::setFont(UiStyle::songFont(9));
    QApplication::setWindowIcon(UiStyle::appIcon());

    BacktestWindow window;
    window.show();
    return QCoreApplication::exec();
}

} // namespace backtestwindow
