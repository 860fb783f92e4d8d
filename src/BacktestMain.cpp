// DorvaneQuilletBacktest: plays the user's rule folder over recorded or
// simulated shoes. Started without arguments it opens its window; with
// arguments it is the command line, which reports the figures on the
// terminal, as JSON and CSV, and as a page with pictures.

#include "backtest/ParentConsole.h"
#include "backtest/Program.h"
#include "backtestwindow/BacktestApp.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    const QStringList arguments = backtest::programArguments(argc, argv);
    if (arguments.size() <= 1)
        return backtestwindow::runWindow(argc, argv);
    backtest::useParentConsole();
    const std::unique_ptr<QCoreApplication> app = backtest::makeApplication(argc, argv, arguments);
    return backtest::runProgram(arguments, backtest::Console::standard());
}
