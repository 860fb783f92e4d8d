#pragma once

// A shoe written as letters, for tests of roads and play: B banker,
// P player, any other letter a tie; blanks are skipped.

#include "shoes/Hand.h"

#include <QString>

inline backtest::Shoe shoeOf(const QString &letters)
{
    backtest::Shoe shoe;
    for (const QChar c : letters) {
        if (c == QLatin1Char(' '))
            continue;
        backtest::Hand hand;
        hand.result = c == QLatin1Char('B')   ? backtest::Result::Banker
                      : c == QLatin1Char('P') ? backtest::Result::Player
                                              : backtest::Result::Tie;
        shoe.push_back(hand);
    }
    return shoe;
}
