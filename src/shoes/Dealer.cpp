// The simulated shoes' rules checked, and the decks a dealer starts each
// shoe from; the dealing itself is in the header, compiled into whoever
// follows the hands as they are dealt.

#include "shoes/Dealer.h"

#include "shoes/BacktestText.h"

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
    return dealEach(seed, shoeNumber, hands, cards, [](const Hand &) {});
}

} // namespace backtest
