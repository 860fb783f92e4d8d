#pragma once

// The exact chances of the first coup of a full shoe, found by walking every
// ordered draw of its six cards through the dealer's own drawing rules.

#include <QtGlobal>

namespace backtest {

// Ordered six-card draws from `decks` full decks, by the coup they give.
// Every coup counts as six cards, whether it used four, five or six, so the
// counts add up to the number of ordered six-card draws.
struct CoupCounts
{
    quint64 banker = 0;
    quint64 player = 0;
    quint64 tie = 0;
    quint64 bankerSix = 0; // banker wins with a total of six
    quint64 total = 0;
};

struct CoupOdds
{
    double banker = 0;
    double player = 0;
    double tie = 0;
    double bankerSix = 0;
};

// `decks` 1-8. A few milliseconds.
CoupCounts countCoups(int decks);
CoupOdds exactOdds(int decks);

} // namespace backtest
