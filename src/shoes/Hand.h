#pragma once

// One dealt hand of baccarat as the backtest plays and reports it, and a
// shoe as the hands dealt from it in order.

#include <QtGlobal>

#include <vector>

namespace backtest {

enum class Result : quint8 { Banker, Player, Tie };

struct Hand
{
    Result result = Result::Tie;
    // The totals are known for dealt hands and hands read as cards; a shoe
    // recorded as B/P/T letters has none.
    bool totalsKnown = false;
    quint8 playerTotal = 0; // 0-9
    quint8 bankerTotal = 0; // 0-9
    quint8 playerCards = 0; // 2 or 3 when the totals are known
    quint8 bankerCards = 0;

    // The one banker win that pays 1:2 in the no-commission game.
    bool bankerWinsOnSix() const { return totalsKnown && result == Result::Banker && bankerTotal == 6; }

    bool operator==(const Hand &o) const
    {
        return result == o.result && totalsKnown == o.totalsKnown && playerTotal == o.playerTotal
            && bankerTotal == o.bankerTotal && playerCards == o.playerCards && bankerCards == o.bankerCards;
    }
    bool operator!=(const Hand &o) const { return !(*this == o); }
};

using Shoe = std::vector<Hand>;

} // namespace backtest
