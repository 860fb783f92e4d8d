// Shuffling and dealing one simulated shoe.

#include "shoes/Dealer.h"

#include "shoes/BacktestText.h"
#include "shoes/Random.h"

#include <cstring>

namespace backtest {

namespace {

constexpr int kCardsPerDeck = 52;
// The longest burn (a zero-valued card turned, ten more burned) and the
// longest coup: a shoe must hold both in front of the cut card.
constexpr int kLongestBurn = 11;
constexpr int kLongestCoup = 6;

} // namespace

std::optional<QString> checkShoeRules(const ShoeRules &rules)
{
    if (rules.decks < 1 || rules.decks > 8)
        return BacktestText::tr("The number of decks must be 1 to 8, not %1.").arg(rules.decks);
    const int cards = rules.decks * kCardsPerDeck;
    const int cutLimit = cards - kLongestBurn - kLongestCoup;
    if (rules.cutMin < 0 || rules.cutMin > rules.cutMax || rules.cutMax > cutLimit)
        return BacktestText::tr("The cut card must lie 0 to %1 cards from the end of %2 decks, the nearest place first; %3 to %4 does not.")
            .arg(cutLimit).arg(rules.decks).arg(rules.cutMin).arg(rules.cutMax);
    return std::nullopt;
}

Dealer::Dealer(const ShoeRules &rules) : m_rules(rules)
{
    Q_ASSERT(!checkShoeRules(rules));
    const int count = rules.decks * kCardsPerDeck;
    m_ordered.reserve(size_t(count));
    for (int rank = 1; rank <= kCardRanks; ++rank)
        m_ordered.insert(m_ordered.end(), size_t(4 * rules.decks), quint8(rank));
    m_cards.resize(m_ordered.size());
    m_values.resize(m_ordered.size());
}

DealtShoe Dealer::deal(quint64 seed, quint64 shoeNumber, Shoe &hands, std::vector<quint8> *cards)
{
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

    DealtShoe shoe;
    shoe.cutCard = count - m_rules.cutMin - int(random.below(quint32(m_rules.cutMax - m_rules.cutMin + 1)));
    shoe.turnedCard = c[0];
    const int turnedValue = kCardValue[c[0]];
    shoe.burned = 1 + (turnedValue == 0 ? 10 : turnedValue);

    hands.clear();
    int next = shoe.burned;
    int used = 0;
    // The cut card comes out with the first card drawn from behind it. Drawn
    // in a coup, it leaves that coup to be finished; drawn as a coup's first
    // card, it finds no coup in progress. Either way one more coup follows,
    // and then the shoe ends.
    while (next < shoe.cutCard) {
        if (count - next >= 6) {
            next += detail::coupOfSixValues(values + next, hands.emplace_back());
            continue;
        }
        const Hand hand = playCoup(c + next, count - next, &used);
        if (used == 0)
            break;
        hands.push_back(hand);
        next += used;
    }
    if (m_rules.oneMoreCoupAfterCut && next >= shoe.cutCard) {
        const Hand hand = playCoup(c + next, count - next, &used);
        if (used != 0) {
            hands.push_back(hand);
            next += used;
        }
    }
    shoe.end = next;
    if (cards)
        cards->assign(c + shoe.burned, c + next);
    return shoe;
}

} // namespace backtest
