// The simulated shoes' rules checked, the decks a dealer starts each shoe
// from, and the coup at every card of a shuffled shoe; the dealing itself
// is in the header, compiled into whoever follows the hands as they are
// dealt.

#include "shoes/Dealer.h"

#include "shoes/BacktestText.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace backtest {

void detail::coupsAtEveryCard(const quint8 *values, int count, quint8 *coups, size_t stride)
{
#ifdef __SSE2__
    // Sixteen coups at once, one to a byte, with the drawing rules as masks
    // (a byte of all ones where a rule holds). Totals stay below 19, within
    // a signed byte.
    const auto splat = [](int v) { return _mm_set1_epi8(char(v)); };
    const __m128i one = splat(1), two = splat(2), four = splat(4), nine = splat(9), ten = splat(10);
    const auto load = [values](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(values + i)); };
    const auto mod10 = [&](__m128i v) { return _mm_sub_epi8(v, _mm_and_si128(_mm_cmpgt_epi8(v, nine), ten)); };
    const auto between = [&](__m128i v, int low, int high) {
        return _mm_and_si128(_mm_cmpgt_epi8(v, splat(low - 1)), _mm_cmpgt_epi8(splat(high + 1), v));
    };
    const auto store = [&](int row, int i, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(coups + size_t(row) * stride + size_t(i)), v);
    };
    for (int i = 0; i < count; i += 16) {
        const __m128i v0 = load(i), v1 = load(i + 1), v2 = load(i + 2), v3 = load(i + 3), x = load(i + 4),
                      v5 = load(i + 5);
        const __m128i p = mod10(_mm_add_epi8(v0, v2));
        const __m128i b = mod10(_mm_add_epi8(v1, v3));
        const __m128i natural = _mm_or_si128(_mm_cmpgt_epi8(p, splat(7)), _mm_cmpgt_epi8(b, splat(7)));
        const __m128i playerDrew = _mm_andnot_si128(natural, _mm_cmpgt_epi8(splat(6), p));
        // The banker's rule against the player's third card x.
        const __m128i withThird = _mm_or_si128(
            _mm_or_si128(_mm_cmpgt_epi8(splat(3), b),
                         _mm_andnot_si128(_mm_cmpeq_epi8(x, splat(8)), _mm_cmpeq_epi8(b, splat(3)))),
            _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(b, four), between(x, 2, 7)),
                                      _mm_and_si128(_mm_cmpeq_epi8(b, splat(5)), between(x, 4, 7))),
                         _mm_and_si128(_mm_cmpeq_epi8(b, splat(6)), between(x, 6, 7))));
        const __m128i stood = _mm_cmpgt_epi8(splat(6), b);
        const __m128i bankerDrew = _mm_andnot_si128(
            natural, _mm_or_si128(_mm_and_si128(playerDrew, withThird), _mm_andnot_si128(playerDrew, stood)));
        const __m128i bankerThird = _mm_or_si128(_mm_and_si128(playerDrew, v5), _mm_andnot_si128(playerDrew, x));
        const __m128i player = mod10(_mm_add_epi8(p, _mm_and_si128(playerDrew, x)));
        const __m128i banker = mod10(_mm_add_epi8(b, _mm_and_si128(bankerDrew, bankerThird)));
        store(kCoupResult, i,
              _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(player, banker), one),
                           _mm_and_si128(_mm_cmpeq_epi8(player, banker), two)));
        store(kCoupPlayerTotal, i, player);
        store(kCoupBankerTotal, i, banker);
        store(kCoupPlayerCards, i, _mm_sub_epi8(two, playerDrew));
        store(kCoupBankerCards, i, _mm_sub_epi8(two, bankerDrew));
        store(kCoupTaken, i, _mm_sub_epi8(_mm_sub_epi8(four, playerDrew), bankerDrew));
    }
#else
    // One coup at a time.
    for (int i = 0; i + 6 <= count; ++i) {
        Hand hand;
        const int taken = coupOfSixValues(values + i, hand);
        const quint8 row[kCoupRows] = {quint8(hand.result), hand.playerTotal, hand.bankerTotal, hand.playerCards,
                                       hand.bankerCards, quint8(taken)};
        for (int r = 0; r < kCoupRows; ++r)
            coups[size_t(r) * stride + size_t(i)] = row[r];
    }
#endif
}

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
    m_values.resize(m_ordered.size() + 32);
    m_coupStride = (m_ordered.size() + 15) / 16 * 16;
    m_coups.resize(detail::kCoupRows * m_coupStride);
}

DealtShoe Dealer::deal(quint64 seed, quint64 shoeNumber, Shoe &hands, std::vector<quint8> *cards)
{
    struct NoOne
    {
        void operator()(const Hand &) const {}
    } none;
    return dealEach(seed, shoeNumber, hands, cards, none);
}

} // namespace backtest
