#pragma once

// The backtest's own texts for the terminal and its messages: written in
// English in the code, each through BacktestText::tr(), and shown in the
// language of the translation installed (backtest/Language.h), Chinese on a
// Chinese system.

#include <QCoreApplication>

class BacktestText
{
    Q_DECLARE_TR_FUNCTIONS(BacktestText)
};
