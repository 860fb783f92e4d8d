#pragma once

// Simulated shoes: the cards of D decks shuffled, the burn, the cut card and
// the drawing rules of punto banco, one shoe at a time from (seed, shoe
// number) so that any shoe can be dealt again on its own and no result
// depends on how shoes are spread over threads.

#include "shoes/Hand.h"
#include "shoes/Random.h"

#include <QString>

#include <cstring>
#include <optional>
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
    // with the coup in which the cut card came out. A cut card that comes
    // out as the first card of a coup finds no coup in progress: that coup
    // is the one more (off, the shoe ends in front of it).
    bool oneMoreCoupAfterCut = true;
};

// Empty when `rules` can be dealt; otherwise what is wrong, in a sentence.
std::optional<QString> checkShoeRules(const ShoeRules &rules);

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

namespace detail {

// bankerDraws as a table: [banker total][player's third + 1, or 0].
struct BankerDrawTable
{
    bool draws[10][11] = {};
    constexpr BankerDrawTable()
    {
        for (int b = 0; b < 10; ++b) {
            for (int x = -1; x < 10; ++x)
                draws[b][x + 1] = bankerDraws(b, x);
        }
    }
};
inline constexpr BankerDrawTable kBankerDraws;

// A coup from six card values (0-9) at hand, whether or not it uses them
// all, into `hand`; returns the cards it took. Written without branches on
// the cards, which a processor cannot predict, and field by field into the
// caller's hand, which may lie in the shoe itself.
inline int coupOfSixValues(const quint8 *values, Hand &hand)
{
    int player = values[0] + values[2];
    int banker = values[1] + values[3];
    player -= player >= 10 ? 10 : 0;
    banker -= banker >= 10 ? 10 : 0;
    const bool natural = (player >= 8) | (banker >= 8);
    const int playerDrew = int(!natural & playerDraws(player));
    const int third = values[4];
    const int bankerDrew = int(!natural & kBankerDraws.draws[banker][playerDrew ? third + 1 : 0]);
    const int bankerThird = values[4 + playerDrew];
    player += playerDrew * third;
    player -= player >= 10 ? 10 : 0;
    banker += bankerDrew * bankerThird;
    banker -= banker >= 10 ? 10 : 0;
    hand.result = Result(int(player > banker) + 2 * int(player == banker));
    hand.totalsKnown = true;
    hand.playerTotal = quint8(player);
    hand.bankerTotal = quint8(banker);
    hand.playerCards = quint8(2 + playerDrew);
    hand.bankerCards = quint8(2 + bankerDrew);
    return 4 + playerDrew + bankerDrew;
}

// The coup that would start at every card of `values` (`count` of them,
// and 21 more that may be read), as coupOfSixValues plays it: its hand's
// bytes and the cards it takes, in rows of `coups` `stride` apart, one row
// a field (kCoup*) and one byte a card; rows end on a multiple of 16 cards.
// Where fewer than six cards are left the bytes mean nothing.
enum CoupRow { kCoupResult, kCoupPlayerTotal, kCoupBankerTotal, kCoupPlayerCards, kCoupBankerCards, kCoupTaken, kCoupRows };
void coupsAtEveryCard(const quint8 *values, int count, quint8 *coups, size_t stride);

inline int coupOfSix(const quint8 *cards, Hand &hand)
{
    const quint8 values[6] = {kCardValue[cards[0]], kCardValue[cards[1]], kCardValue[cards[2]],
                              kCardValue[cards[3]], kCardValue[cards[4]], kCardValue[cards[5]]};
    return coupOfSixValues(values, hand);
}

} // namespace detail

// Plays one coup from `cards` in dealt order (player, banker, player,
// banker, then the third cards). `*used` is the number of cards the coup
// took, or 0 when the `available` cards end before the coup does; the hand
// is then a default one and means nothing.
inline Hand playCoup(const quint8 *cards, int available, int *used)
{
    static_assert(int(Result::Banker) == 0 && int(Result::Player) == 1 && int(Result::Tie) == 2);
    Hand hand;
    if (available >= 6) {
        *used = detail::coupOfSix(cards, hand);
        return hand;
    }
    *used = 0;
    if (available < 4)
        return Hand();
    // The same rules on the cards there are, the missing ones zero.
    quint8 six[6] = {};
    for (int i = 0; i < available; ++i)
        six[i] = cards[i];
    const int taken = detail::coupOfSix(six, hand);
    if (taken > available)
        return Hand();
    *used = taken;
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

// Deals one shoe at a time into storage it reuses, so dealing allocates
// nothing once the first shoe is out. Not shared between threads: each
// thread has its own dealer, and a shoe comes out the same from any of them.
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
    // The same, handing each hand to `onHand(const Hand &)` as it is dealt,
    // so that whoever follows the hands does so beside the chain from one
    // coup to where the next one starts, rather than after it. `onHand` is
    // copied in and back out: the copy's address stays here, so what it
    // keeps can stay in registers while the hands' bytes are written.
    template<class OnHand>
    DealtShoe dealEach(quint64 seed, quint64 shoeNumber, Shoe &hands, std::vector<quint8> *cards, OnHand &onHand);
    // The most hands a shoe can give: a coup takes at least four cards.
    size_t mostHands() const { return m_cards.size() / 4; }

private:
    ShoeRules m_rules;
    std::vector<quint8> m_ordered; // the decks in rank order
    std::vector<quint8> m_cards;   // the shoe being dealt
    std::vector<quint8> m_values;  // its cards' values, for the coups, then zeros: sixteen coups are read at once
    std::vector<quint8> m_coups;   // the coup at every card, by row (coupsAtEveryCard)
    size_t m_coupStride = 0;
};

template<class OnHand>
inline DealtShoe Dealer::dealEach(quint64 seed, quint64 shoeNumber, Shoe &hands, std::vector<quint8> *cards, OnHand &follower)
{
    OnHand onHand = follower;
    Xoshiro256 random(shoeSeed(seed, shoeNumber));
    const int count = int(m_cards.size());
    // Every shoe starts from the same order, so it depends on its own
    // stream alone.
    std::memcpy(m_cards.data(), m_ordered.data(), m_cards.size());
    quint8 *c = m_cards.data();
    shuffleCards(c, count, random);
    // Values (kCardValue) ahead of the coups take a table look-up per card
    // off the chain from one coup's cards to where the next one starts.
    quint8 *values = m_values.data();
    for (int i = 0; i < count; ++i)
        values[i] = c[i] < 10 ? c[i] : 0;
    // The coup that would start at every card, sixteen cards at a time:
    // the chain from one coup to where the next one starts is then one
    // look-up of the cards it takes.
    const quint8 *coups = m_coups.data();
    const size_t stride = m_coupStride;
    detail::coupsAtEveryCard(values, count, m_coups.data(), stride);

    DealtShoe shoe;
    shoe.cutCard = count - m_rules.cutMin - int(random.below(quint32(m_rules.cutMax - m_rules.cutMin + 1)));
    shoe.turnedCard = c[0];
    const int turnedValue = kCardValue[c[0]];
    shoe.burned = 1 + (turnedValue == 0 ? 10 : turnedValue);

    // Room for the most hands a shoe can give, written through a pointer
    // and cut to those dealt: no check for room and no store of the list's
    // end in each coup, which would take the registers of whoever follows
    // the hands.
    hands.resize(mostHands());
    Hand *out = hands.data();
    int next = shoe.burned;
    int used = 0;
    // The cut card comes out with the first card drawn from behind it. Drawn
    // in a coup, it leaves that coup to be finished; drawn as a coup's first
    // card, it finds no coup in progress. Either way one more coup follows,
    // and then the shoe ends. The coups worked out ahead need six cards
    // left; the last few take the cards one by one.
    while (next < shoe.cutCard && count - next >= 6) {
        Hand &hand = *out++;
        const quint8 *at = coups + next;
        hand.result = Result(at[0]);
        hand.totalsKnown = true;
        hand.playerTotal = at[detail::kCoupPlayerTotal * stride];
        hand.bankerTotal = at[detail::kCoupBankerTotal * stride];
        hand.playerCards = at[detail::kCoupPlayerCards * stride];
        hand.bankerCards = at[detail::kCoupBankerCards * stride];
        next += at[detail::kCoupTaken * stride];
        onHand(hand);
    }
    hands.resize(size_t(out - hands.data()));
    while (next < shoe.cutCard) {
        const Hand hand = playCoup(c + next, count - next, &used);
        if (used == 0)
            break;
        hands.push_back(hand);
        onHand(hand);
        next += used;
    }
    if (m_rules.oneMoreCoupAfterCut && next >= shoe.cutCard) {
        const Hand hand = playCoup(c + next, count - next, &used);
        if (used != 0) {
            hands.push_back(hand);
            onHand(hand);
            next += used;
        }
    }
    shoe.end = next;
    follower = onHand;
    if (cards)
        cards->assign(c + shoe.burned, c + next);
    return shoe;
}

} // namespace backtest
