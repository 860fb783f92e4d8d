// DorvaneQuilletBacktest: plays the user's rule folder over recorded or
// simulated shoes and reports the figures on the terminal, as JSON and CSV,
// and as a page with pictures.

#include "backtest/Program.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    const QStringList arguments = backtest::programArguments(argc, argv);
    const std::unique_ptr<QCoreApplication> app = backtest::makeApplication(argc, argv, arguments);
    return backtest::runProgram(arguments, backtest::Console::standard());
}
