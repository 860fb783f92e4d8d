#pragma once

// Simulated shoes: the cards of D decks shuffled, the burn, the cut card and
// the drawing rules of punto banco, one shoe at a time from (seed, shoe
// number) so that any shoe can be dealt again on its own and no result
// depends on how shoes are spread over threads.

#include "backtest/Hand.h"

#include <QString>

#include <vector>

namespace backtest {

// How the simulated shoes are made.
struct ShoeRules
{
    int decks = 8;   // 1-8
    // The cut card goes between cutMin and cutMax cards from the end, each
    // place in the range equally likely, drawn from the shoe's own stream.
    int cutMin = 14;
    int cutMax = 16;
    // When the cut card comes out, the coup in progress is finished and
    // then one more coup is dealt, as most casinos do; off, the shoe ends
    // with the coup in which the cut card came out.
    bool oneMoreCoupAfterCut = true;
};

// Empty when `rules` can be dealt; otherwise what is wrong, in a sentence.
QString checkShoeRules(const ShoeRules &rules);

// Cards are bytes: the rank 1-13 (ace, 2-9, ten, jack, queen, king). A byte
// 0 is also taken as a zero-valued card, so a sequence of values 0-9 plays
// the same coups as the ranks it stands for.
inline constexpr quint8 kCardValue[14] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0};
inline constexpr int kCardRanks = 13;

// The banker's third card: `bankerTotal` on two cards, `playerThird` the
// value of the player's third card, or -1 when the player stood.
constexpr bool bankerDraws(int bankerTotal, int playerThird)
{
    if (playerThird < 0)
        return bankerTotal <= 5;
    switch (bankerTotal) {
    case 0: case 1: case 2: return true;
    case 3: return playerThird != 8;
    case 4: return playerThird >= 2 && playerThird <= 7;
    case 5: return playerThird >= 4 && playerThird <= 7;
    case 6: return playerThird >= 6 && playerThird <= 7;
    default: return false;
    }
}

constexpr bool playerDraws(int playerTotal) { return playerTotal <= 5; }

// Plays one coup from `cards` in dealt order (player, banker, player,
// banker, then the third cards). `*used` is the number of cards the coup
// took, or 0 when the `available` cards end before the coup does; the hand
// is then a default one and means nothing.
inline Hand playCoup(const quint8 *cards, int available, int *used)
{
    *used = 0;
    if (available < 4)
        return Hand();
    int player = kCardValue[cards[0]] + kCardValue[cards[2]];
    int banker = kCardValue[cards[1]] + kCardValue[cards[3]];
    player -= player >= 10 ? 10 : 0;
    banker -= banker >= 10 ? 10 : 0;
    int next = 4;
    Hand hand;
    hand.totalsKnown = true;
    hand.playerCards = 2;
    hand.bankerCards = 2;
    if (player < 8 && banker < 8) {
        int playerThird = -1;
        if (playerDraws(player)) {
            if (next >= available)
                return Hand();
            playerThird = kCardValue[cards[next++]];
            player += playerThird;
            player -= player >= 10 ? 10 : 0;
            hand.playerCards = 3;
        }
        if (bankerDraws(banker, playerThird)) {
            if (next >= available)
                return Hand();
            banker += kCardValue[cards[next++]];
            banker -= banker >= 10 ? 10 : 0;
            hand.bankerCards = 3;
        }
    }
    hand.playerTotal = quint8(player);
    hand.bankerTotal = quint8(banker);
    hand.result = banker > player ? Result::Banker : player > banker ? Result::Player : Result::Tie;
    *used = next;
    return hand;
}

// Where one dealt shoe's cards went, counted from the top of the shoe.
struct DealtShoe
{
    quint8 turnedCard = 0; // the first card, turned to set the burn
    int burned = 0;        // cards burned, the turned card included
    int cutCard = 0;       // cards in front of the cut card
    int end = 0;           // cards taken when the last coup was finished
};

class Dealer
{
public:
    // `rules` must pass checkShoeRules.
    explicit Dealer(const ShoeRules &rules);

    const ShoeRules &rules() const { return m_rules; }

    // Shuffles and deals shoe `shoeNumber` of the run `seed` into `hands`
    // (cleared first; its storage is reused). When `cards` is given it
    // receives the cards of the coups in dealt order, burn excluded, so that
    // playing them through playCoup gives `hands` again.
    DealtShoe deal(quint64 seed, quint64 shoeNumber, Shoe &hands, std::vector<quint8> *cards = nullptr);

private:
    ShoeRules m_rules;
    std::vector<quint8> m_ordered; // the decks in rank order
    std::vector<quint8> m_cards;   // the shoe being dealt
};

} // namespace backtest
