// The enumeration behind the exact odds: ten card values with their counts
// in the shoe, drawn six deep without replacement.

#include "shoes/Odds.h"

#include "shoes/Dealer.h"

namespace backtest {

namespace {

constexpr int kDraw = 6;

struct Walk
{
    quint64 left[10];      // cards of each value still in the shoe
    quint8 cards[kDraw];   // the draw so far, as values
    CoupCounts counts;

    // Extends the draw at `depth`; `ways` is the number of ordered draws
    // that give the cards so far.
    void extend(int depth, quint64 ways)
    {
        if (depth == kDraw) {
            int used = 0;
            const Hand hand = playCoup(cards, kDraw, &used);
            Q_ASSERT(used != 0);
            switch (hand.result) {
            case Result::Banker:
                counts.banker += ways;
                if (hand.bankerWinsOnSix())
                    counts.bankerSix += ways;
                break;
            case Result::Player: counts.player += ways; break;
            case Result::Tie: counts.tie += ways; break;
            }
            counts.total += ways;
            return;
        }
        for (quint8 value = 0; value < 10; ++value) {
            if (left[value] == 0)
                continue;
            cards[depth] = value;
            const quint64 n = left[value]--;
            extend(depth + 1, ways * n);
            ++left[value];
        }
    }
};

} // namespace

CoupCounts countCoups(int decks)
{
    Q_ASSERT(decks >= 1 && decks <= 8);
    Walk walk{};
    const quint64 perRank = 4 * quint64(decks);
    walk.left[0] = 4 * perRank; // ten, jack, queen and king
    for (int value = 1; value < 10; ++value)
        walk.left[value] = perRank;
    walk.extend(0, 1);
    return walk.counts;
}

CoupOdds exactOdds(int decks)
{
    const CoupCounts c = countCoups(decks);
    const double total = double(c.total);
    return {double(c.banker) / total, double(c.player) / total, double(c.tie) / total, double(c.bankerSix) / total};
}

} // namespace backtest
