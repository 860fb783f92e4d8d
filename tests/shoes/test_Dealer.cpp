// The simulated shoes: the generator, the drawing rules coup by coup and
// over every possible coup, the burn and the cut card, shoes dealt again
// from their seed, and the frequencies of many shoes against the exact odds.

#include "shoes/Dealer.h"
#include "shoes/Odds.h"
#include "shoes/Random.h"

#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

using namespace backtest;

// Checks baccarat coups and simulated shoes against values known from elsewhere: standard
// generator outputs, coups added up by hand and exact counts of all deals. Qt Test runs a slot
// whose name has a "_data" twin once for each row the twin adds, and the declaration below lets a
// Result be a column of such a row. The checks build on each other: playCoup is held to the worked
// rows, then serves to replay the cards that Dealer::deal reports, and at last many dealt shoes
// are held to exactOdds. The class has no fields, so no slot depends on another having run. Seeds
// are fixed, so the same code deals the same shoes in every run.
Q_DECLARE_METATYPE(backtest::Result)

class TestDealer : public QObject
{
    Q_OBJECT

private slots:
    void generatorsMatchTheirReferenceOutputs();
    void coup_data();
    void coup();
    void coupWithTooFewCards_data();
    void coupWithTooFewCards();
    void coupsAtEveryCardAgreeWithOneCoup();
    void enumerationGivesThePublishedCounts_data();
    void enumerationGivesThePublishedCounts();
    void burnAndCutCard_data();
    void burnAndCutCard();
    void cutCardPlacesCoverTheRange();
    void shoeIsDealtAgainFromItsSeedAlone();
    void cardsReplayToTheSameHands();
    void shoeHoldsTheDecksCards();
    void frequenciesAgreeWithTheExactOdds_data();
    void frequenciesAgreeWithTheExactOdds();
    void rulesThatCannotBeDealt_data();
    void rulesThatCannotBeDealt();
};

void TestDealer::generatorsMatchTheirReferenceOutputs()
{
    // The reference outputs of splitmix64 from 1234567 and of xoshiro256**
    // from the state {1, 2, 3, 4}.
    quint64 state = 1234567;
    const quint64 mix[] = {6457827717110365317ULL, 3203168211198807973ULL, 9817491932198370423ULL,
                           4593380528125082431ULL, 16408922859458223821ULL};
    // One state variable serves all five calls: splitMix64 takes it by reference and must advance
    // it, or the second comparison would see the first output again.
    for (quint64 expected : mix)
        QCOMPARE(splitMix64(state), expected);

    // The first two outputs can be followed by hand. 2 * 5 = 10, rotated left by 7 bits is 1280,
    // times 9 is 11520. The step then turns the second word into 2 ^ (3 ^ 1) = 0, so the next
    // output is 0.
    Xoshiro256 x(1, 2, 3, 4);
    const quint64 xo[] = {11520ULL, 0ULL, 1509978240ULL, 1215971899390074240ULL};
    for (quint64 expected : xo)
        QCOMPARE(x.next(), expected);
}

void TestDealer::coup_data()
{
    // Cards as ranks in dealt order: player, banker, player, banker, then
    // the third cards. Two cards after the coup's own show it stops in time.
    QTest::addColumn<QByteArray>("cards");
    // How many of the listed cards the coup must take; a coup that reads on into the spare cards
    // gives a larger number.
    QTest::addColumn<int>("used");
    QTest::addColumn<Result>("result");
    QTest::addColumn<int>("player");
    QTest::addColumn<int>("banker");

    // Packs the ranks into one byte each, the form playCoup reads, so a row can be written as
    // plain numbers. The order of the streamed values must stay that of the columns above.
    const auto row = [](const char *name, std::initializer_list<int> cards, int used, Result r, int p, int b) {
        QByteArray bytes;
        for (int c : cards)
            bytes.append(char(c));
        QTest::newRow(name) << bytes << used << r << p << b;
    };
    const Result B = Result::Banker, P = Result::Player, T = Result::Tie;
    // 4 + 5 = 9 against 3 + 5 = 8. Both are naturals, so the two aces behind them stay untouched.
    row("player natural 9 beats banker 8", {4, 3, 5, 5, 1, 1}, 4, P, 9, 8);
    row("banker natural stops a player on 0", {10, 9, 13, 12, 1, 1}, 4, B, 0, 9);
    row("natural 8 against 7: no third cards", {3, 3, 5, 4, 1, 1}, 4, P, 8, 7);
    row("natural tie", {12, 4, 8, 4, 1, 1}, 4, T, 8, 8);
    row("both stand on 7 and 6", {3, 2, 4, 4, 1, 1}, 4, P, 7, 6);
    // Player 3 + 3 = 6 stands, so the banker goes by its own total alone: 2 + 3 = 5 draws the 2
    // and ends on 7.
    row("player stands on 6, banker draws on 5", {3, 2, 3, 3, 2, 1}, 5, B, 6, 7);
    row("player stands on 6, banker stands on 6", {3, 3, 3, 3, 1, 1}, 4, T, 6, 6);
    row("player draws on 5, banker stands on 7", {2, 10, 3, 7, 4, 1}, 5, P, 9, 7);
    // Both sides hold 3. The player's 8 makes 11, which counts as 1, and an 8 is the one third
    // card on which a banker 3 stands. The next row changes it to 9 and the banker draws.
    row("banker 3 stands on a third of 8", {2, 1, 1, 2, 8, 5}, 5, B, 1, 3);
    row("banker 3 draws on a third of 9", {2, 1, 1, 2, 9, 5}, 6, B, 2, 8);
    // For a banker 4 the drawing range is a third card of 2 to 7. This row and the next two stand
    // just below it, on its lower edge and just above it.
    row("banker 4 stands on a third of 1", {2, 2, 1, 2, 1, 5}, 5, T, 4, 4);
    row("banker 4 draws on a third of 2", {2, 2, 1, 2, 2, 5}, 6, B, 5, 9);
    row("banker 4 stands on a third of 8", {2, 2, 1, 2, 8, 5}, 5, B, 1, 4);
    // For a banker 5 the range is 4 to 7. Here the player has 3 + 4 = 7 and the banker 5 + 1 = 6;
    // with a third card of 3 in the next row the banker stays on 5.
    row("banker 5 draws on a third of 4", {2, 2, 1, 3, 4, 1}, 6, P, 7, 6);
    row("banker 5 stands on a third of 3", {2, 2, 1, 3, 3, 1}, 5, P, 6, 5);
    // A banker 6 draws only on a 6 or 7. The player's 3 + 7 counts as 0, and the banker's 6 + 2
    // makes 8.
    row("banker 6 draws on a third of 7", {2, 3, 1, 3, 7, 2}, 6, B, 0, 8);
    row("banker 6 stands on a third of 5", {2, 3, 1, 3, 5, 2}, 5, P, 8, 6);
    row("banker 6 stands on a third of 8", {2, 3, 1, 3, 8, 2}, 5, B, 1, 6);
    row("banker 7 stands on a third of 7", {2, 3, 1, 4, 7, 2}, 5, B, 0, 7);
    // A banker total of 0 to 2 draws whatever the player's third card was. The king adds nothing,
    // so it is 2 against 12, which counts as 2.
    row("banker 2 draws on a third of 9", {2, 1, 1, 1, 9, 13}, 6, T, 2, 2);
    row("face cards count zero", {11, 12, 13, 10, 11, 12}, 6, T, 0, 0);
}

void TestDealer::coup()
{
    QFETCH(QByteArray, cards);
    QFETCH(int, used);
    QFETCH(Result, result);
    QFETCH(int, player);
    QFETCH(int, banker);

    // Starts at a number no coup can take, so a call that leaves it unset fails the comparison.
    int taken = -1;
    const Hand hand = playCoup(reinterpret_cast<const quint8 *>(cards.constData()), int(cards.size()), &taken);
    QCOMPARE(taken, used);
    QCOMPARE(hand.result, result);
    QVERIFY(hand.totalsKnown);
    QCOMPARE(int(hand.playerTotal), player);
    QCOMPARE(int(hand.bankerTotal), banker);
    // The two card counts in the hand are set apart from the taken count, and they must add up to
    // it.
    QCOMPARE(int(hand.playerCards + hand.bankerCards), used);
}

void TestDealer::coupWithTooFewCards_data()
{
    QTest::addColumn<QByteArray>("cards");
    QTest::newRow("three cards") << QByteArray("\x01\x02\x03", 3);
    // Ranks 1, 2, 3, 10: player 1 + 3 = 4 and banker 2 + 0 = 2. No natural ends the coup, so the
    // player needs a fifth card.
    QTest::newRow("player's third missing") << QByteArray("\x01\x02\x03\x0a", 4);
    // The fifth ace lifts the player from 2 to 3. The banker's 2 must draw too, and there is no
    // sixth card.
    QTest::newRow("banker's third missing") << QByteArray("\x01\x01\x01\x01\x01", 5);
}

void TestDealer::coupWithTooFewCards()
{
    QFETCH(QByteArray, cards);
    // Zero is the answer for a coup that cannot be finished, so the variable starts at another
    // value to prove that the call wrote it.
    int used = -1;
    playCoup(reinterpret_cast<const quint8 *>(cards.constData()), int(cards.size()), &used);
    QCOMPARE(used, 0);
}

void TestDealer::coupsAtEveryCardAgreeWithOneCoup()
{
    // Every six card values there are, each at a place of its own among
    // sixteen worked out at once, against the coup played by itself.
    // Six cards from each of the sixteen places; rows on a multiple of 16.
    constexpr int kRow = 16, kCount = kRow + 5, kPad = 21, kStride = 32;
    // The last place is 15 and its sixth card lies at 20, which is why kCount is 16 + 5 = 21. The
    // stride of 32 is the smallest multiple of 16 that holds 21 cells.
    std::array<quint8, kCount + kPad> values{};
    // One row of kStride bytes for each result field. The coup that starts at card c has its field
    // r at r * kStride + c.
    std::array<quint8, detail::kCoupRows * kStride> coups{};
    int mismatches = 0;
    for (int combo = 0; combo < 1000000; ++combo) {
        // The place moves on with each combination, so a combination is tried at one place and not
        // at all sixteen.
        const int at = combo % kRow;
        // The previous combination lay at another place; clearing leaves zeros on both sides of
        // the new one.
        values.fill(0);
        int digits = combo;
        // The lowest digit is the first card dealt. Combination 123456 is laid as 6 5 4 3 2 1, so
        // the number in a warning has to be read from right to left.
        for (int k = 0; k < 6; ++k, digits /= 10)
            values[size_t(at + k)] = quint8(digits % 10);
        detail::coupsAtEveryCard(values.data(), kCount, coups.data(), kStride);
        Hand hand;
        // Takes values 0 to 9, not ranks, and returns the number of cards taken. This is the
        // single coup the row of sixteen is compared with.
        const int taken = detail::coupOfSixValues(values.data() + at, hand);
        const auto row = [&](int r) { return int(coups[size_t(r * kStride + at)]); };
        if (row(detail::kCoupResult) != int(hand.result) || row(detail::kCoupPlayerTotal) != hand.playerTotal
            || row(detail::kCoupBankerTotal) != hand.bankerTotal || row(detail::kCoupPlayerCards) != hand.playerCards
            || row(detail::kCoupBankerCards) != hand.bankerCards || row(detail::kCoupTaken) != taken) {
            // Prints five mismatches at most but goes on counting. The rows are printed by number,
            // so the two lists line up only while the kCoup constants number them as result,
            // player total, banker total, player cards, banker cards, taken.
            if (++mismatches <= 5)
                qWarning("values %06d at %d: worked out %d %d %d %d %d %d, played %d %d %d %d %d %d", combo, at,
                         row(0), row(1), row(2), row(3), row(4), row(5), int(hand.result), hand.playerTotal,
                         hand.bankerTotal, hand.playerCards, hand.bankerCards, taken);
        }
    }
    QCOMPARE(mismatches, 0);
}

void TestDealer::enumerationGivesThePublishedCounts_data()
{
    QTest::addColumn<int>("decks");
    QTest::addColumn<quint64>("banker");
    QTest::addColumn<quint64>("player");
    QTest::addColumn<quint64>("tie");
    QTest::addColumn<quint64>("total");
    QTest::addColumn<double>("bankerSix");

    // The total is the number of ordered draws of six cards from the shoe, 416 * 415 * 414 * 413 *
    // 412 * 411, and the three results add up to it.
    QTest::newRow("8 decks") << 8 << 2292252566437888ULL << 2230518282592256ULL << 475627426473216ULL
                             << 4998398275503360ULL << .053863716;
    // A negative last column means that the row has no banker-six probability to compare.
    QTest::newRow("6 decks") << 6 << 403095751234560ULL << 392220492728832ULL << 83552962932288ULL
                             << 878869206895680ULL << -1.0;
    QTest::newRow("1 deck") << 1 << 6737232640ULL << 6548674432ULL << 1372227328ULL << 14658134400ULL << -1.0;
}

void TestDealer::enumerationGivesThePublishedCounts()
{
    QFETCH(int, decks);
    QFETCH(quint64, banker);
    QFETCH(quint64, player);
    QFETCH(quint64, tie);
    QFETCH(quint64, total);
    QFETCH(double, bankerSix);

    const CoupCounts c = countCoups(decks);
    QCOMPARE(c.banker, banker);
    QCOMPARE(c.player, player);
    QCOMPARE(c.tie, tie);
    QCOMPARE(c.total, total);

    const CoupOdds odds = exactOdds(decks);
    QCOMPARE(odds.banker, double(banker) / double(total));
    QCOMPARE(odds.player + odds.banker + odds.tie, 1.0);
    // The expected value is given to nine decimals, so it can be off by half a unit of the last
    // one, 5e-10.
    if (bankerSix >= 0)
        QVERIFY2(std::abs(odds.bankerSix - bankerSix) < 5e-10, qPrintable(QString::number(odds.bankerSix, 'g', 12)));
}

void TestDealer::burnAndCutCard_data()
{
    QTest::addColumn<int>("decks");
    QTest::addColumn<bool>("oneMore");
    QTest::newRow("8 decks, one more coup") << 8 << true;
    QTest::newRow("8 decks, stop at the cut") << 8 << false;
    QTest::newRow("1 deck, one more coup") << 1 << true;
}

void TestDealer::burnAndCutCard()
{
    QFETCH(int, decks);
    QFETCH(bool, oneMore);
    ShoeRules rules;
    rules.decks = decks;
    rules.oneMoreCoupAfterCut = oneMore;
    Dealer dealer(rules);
    Shoe hands;
    std::vector<quint8> cards;
    std::set<int> burns;
    int atCoupStart = 0;
    for (quint64 n = 0; n < 200; ++n) {
        const DealtShoe shoe = dealer.deal(7, n, hands, &cards);
        const int value = kCardValue[shoe.turnedCard];
        // The turned card is burned itself, then as many cards as its value, with ten for a value
        // of zero: an ace burns 2, a nine 10, a king 11.
        QCOMPARE(shoe.burned, 1 + (value == 0 ? 10 : value));
        burns.insert(shoe.burned);
        // The reported cards leave out the burn, while end and cutCard count from the top of the
        // shoe.
        QCOMPARE(shoe.end, shoe.burned + int(cards.size()));

        // Where each coup ended, counted from the top of the shoe.
        std::vector<int> ends;
        int next = 0;
        while (next < int(cards.size())) {
            int used = 0;
            playCoup(cards.data() + next, int(cards.size()) - next, &used);
            // Also ends the test when a coup takes nothing; the loop would otherwise stay at the
            // same card for good.
            QVERIFY(used > 0);
            next += used;
            ends.push_back(shoe.burned + next);
        }
        QCOMPARE(ends.size(), hands.size());
        // The coups begun in front of the cut card are dealt, the last of
        // them finished when the cut card comes out in it; then one more.
        // A cut card that comes out as a coup's first card finds no coup in
        // progress: that coup is the one more.
        size_t begun = 0;
        // Say 5 cards are burned and coups end at 10, 15 and 20. With cutCard 12, coups begin at 5
        // and 10 in front of it, so begun is 2. With cutCard 10 the second coup begins at the cut
        // itself, so begun is 1.
        while (begun < ends.size() && (begun == 0 ? shoe.burned : ends[begun - 1]) < shoe.cutCard)
            ++begun;
        QCOMPARE(hands.size(), begun + (oneMore ? 1 : 0));
        // Counts the shoes whose cut falls exactly on the end of a coup, the case that tells "<"
        // from "<=" in the loop above.
        atCoupStart += std::find(ends.begin(), ends.end(), shoe.cutCard) != ends.end();
    }
    // The cut card fell between two coups in some shoes.
    QVERIFY2(atCoupStart > 0, "no shoe had its cut card between coups");
    QCOMPARE(burns.size(), size_t(10)); // every burn from 2 to 11 cards
}

void TestDealer::cutCardPlacesCoverTheRange()
{
    ShoeRules rules;
    rules.cutMin = 20;
    rules.cutMax = 23;
    Dealer dealer(rules);
    Shoe hands;
    std::set<int> fromEnd;
    long total = 0;
    const int shoes = 400;
    for (quint64 n = 0; n < shoes; ++n) {
        // cutCard counts from the top, so it is taken from the 416 cards of eight decks to get the
        // distance from the end that cutMin and cutMax speak of.
        fromEnd.insert(416 - dealer.deal(1, n, hands).cutCard);
        total += long(hands.size());
    }
    // Equal sets prove two things: no cut fell outside the range, and both ends of it do occur.
    QCOMPARE(fromEnd, (std::set<int>{20, 21, 22, 23}));

    // The default cut deals about 80-81 hands a shoe.
    Dealer standard{ShoeRules()};
    total = 0;
    for (quint64 n = 0; n < shoes; ++n) {
        standard.deal(1, n, hands);
        total += long(hands.size());
    }
    const double mean = double(total) / shoes;
    QVERIFY2(mean > 79.5 && mean < 81.5, qPrintable(QString::number(mean)));
}

void TestDealer::shoeIsDealtAgainFromItsSeedAlone()
{
    Dealer first{ShoeRules()};
    Shoe a, b, c;
    std::vector<quint8> cardsA, cardsB;
    first.deal(42, 17, a, &cardsA);
    // Another dealer, after other shoes, deals shoe 17 the same.
    Dealer second{ShoeRules()};
    // The shoes dealt into b first must leave no trace, neither in the dealer's state nor in b:
    // deal has to replace the hands, not add to them.
    second.deal(42, 3, b);
    second.deal(43, 17, b);
    second.deal(42, 17, b, &cardsB);
    QCOMPARE(b, a);
    QCOMPARE(cardsB, cardsA);
    // Another shoe number or seed gives another shoe.
    first.deal(42, 18, c, &cardsB);
    QVERIFY(cardsB != cardsA);
    first.deal(41, 17, c, &cardsB);
    QVERIFY(cardsB != cardsA);
}

void TestDealer::cardsReplayToTheSameHands()
{
    Dealer dealer{ShoeRules()};
    Shoe hands;
    std::vector<quint8> cards;
    for (quint64 n = 0; n < 50; ++n) {
        dealer.deal(5, n, hands, &cards);
        Shoe replayed;
        int next = 0;
        while (next < int(cards.size())) {
            int used = 0;
            replayed.push_back(playCoup(cards.data() + next, int(cards.size()) - next, &used));
            QVERIFY(used > 0);
            next += used;
        }
        // Stricter than the count in burnAndCutCard: each replayed hand must equal the dealt one,
        // in the same order.
        QCOMPARE(replayed, hands);
    }
}

void TestDealer::shoeHoldsTheDecksCards()
{
    // Over many shoes, each rank is dealt as often as the others.
    ShoeRules rules;
    rules.decks = 2;
    Dealer dealer(rules);
    Shoe hands;
    std::vector<quint8> cards;
    // Fourteen places let a rank of 1 to 13 be the index itself; place 0 stays empty.
    std::array<long, 14> seen{};
    long dealt = 0;
    for (quint64 n = 0; n < 2000; ++n) {
        dealer.deal(9, n, hands, &cards);
        std::array<int, 14> inShoe{};
        for (quint8 card : cards) {
            QVERIFY(card >= 1 && card <= 13);
            ++inShoe[card];
            ++seen[card];
        }
        // Two decks hold 2 * 4 = 8 cards of a rank. It can only be an upper bound, because burned
        // cards and those never reached are not in the list.
        for (int rank = 1; rank <= 13; ++rank)
            QVERIFY(inShoe[size_t(rank)] <= 8);
        dealt += long(cards.size());
    }
    // Each rank's share is 1/13, to within 5 standard errors.
    const double p = 1.0 / 13, sd = std::sqrt(p * (1 - p) / double(dealt)) * 3; // cards of one shoe cluster
    for (int rank = 1; rank <= 13; ++rank)
        QVERIFY2(std::abs(double(seen[size_t(rank)]) / double(dealt) - p) < 5 * sd, qPrintable(QString::number(rank)));
}

void TestDealer::frequenciesAgreeWithTheExactOdds_data()
{
    QTest::addColumn<int>("decks");
    QTest::addColumn<qint64>("hands");
#ifdef DQ_FEWER_HANDS
    // A tenth of the hands makes the standard error about 3.2 times as large, and the tolerance
    // widens with it.
    const qint64 scale = 10;
#else
    const qint64 scale = 1;
#endif
    QTest::newRow("8 decks") << 8 << 10'000'000LL / scale;
    QTest::newRow("6 decks") << 6 << 2'000'000LL / scale;
}

void TestDealer::frequenciesAgreeWithTheExactOdds()
{
    QFETCH(int, decks);
    QFETCH(qint64, hands);
    ShoeRules rules;
    rules.decks = decks;
    Dealer dealer(rules);
    Shoe shoe;
    std::array<qint64, 3> counts{};
    qint64 bankerSix = 0, dealt = 0;
    // Stops only after a whole shoe, so dealt can pass the wanted number; the frequencies are
    // therefore divided by dealt.
    for (quint64 n = 0; dealt < hands; ++n) {
        dealer.deal(2024, n, shoe);
        for (const Hand &h : shoe) {
            // Uses the result as an index, which holds while the three results are numbered 0 to
            // 2.
            ++counts[size_t(h.result)];
            bankerSix += h.bankerWinsOnSix();
        }
        dealt += qint64(shoe.size());
    }
    const CoupOdds odds = exactOdds(decks);
    // QVERIFY2 returns from the lambda only, so after one failure the other frequencies are still
    // checked. For the banker with eight decks, p is about 0.4586; over ten million hands the
    // standard error is about 0.00016 and the allowed gap about 0.0006.
    const auto agrees = [&](const char *what, qint64 count, double p) {
        const double f = double(count) / double(dealt);
        const double se = std::sqrt(p * (1 - p) / double(dealt));
        QVERIFY2(std::abs(f - p) < 4 * se,
                 qPrintable(QStringLiteral("%1: %2 dealt, %3 expected, %4 standard errors")
                                .arg(QLatin1String(what)).arg(f, 0, 'f', 6).arg(p, 0, 'f', 6).arg((f - p) / se, 0, 'f', 2)));
    };
    agrees("banker", counts[size_t(Result::Banker)], odds.banker);
    agrees("player", counts[size_t(Result::Player)], odds.player);
    agrees("tie", counts[size_t(Result::Tie)], odds.tie);
    agrees("banker on six", bankerSix, odds.bankerSix);
}

void TestDealer::rulesThatCannotBeDealt_data()
{
    QTest::addColumn<int>("decks");
    QTest::addColumn<int>("cutMin");
    QTest::addColumn<int>("cutMax");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("default") << 8 << 14 << 16 << true;
    QTest::newRow("one deck, cut at the end") << 1 << 0 << 0 << true;
    // 52 - 35 leaves 17 cards in front of the cut: the largest burn of 11 and a coup of six. A cut
    // of 36 would leave 16.
    QTest::newRow("one deck, deepest cut") << 1 << 35 << 35 << true;
    // The lower bound alone would pass; the range is refused for its upper bound.
    QTest::newRow("one deck, cut too deep") << 1 << 30 << 36 << false;
    QTest::newRow("no decks") << 0 << 14 << 16 << false;
    QTest::newRow("nine decks") << 9 << 14 << 16 << false;
    QTest::newRow("range reversed") << 8 << 16 << 14 << false;
    QTest::newRow("negative cut") << 8 << -1 << 14 << false;
}

void TestDealer::rulesThatCannotBeDealt()
{
    QFETCH(int, decks);
    QFETCH(int, cutMin);
    QFETCH(int, cutMax);
    QFETCH(bool, accepted);
    ShoeRules rules;
    rules.decks = decks;
    rules.cutMin = cutMin;
    rules.cutMax = cutMax;
    // An empty answer from checkShoeRules means the rules can be dealt, hence the negation.
    QCOMPARE(!checkShoeRules(rules), accepted);
    // A Dealer is built only from rules that passed; refused ones stop at the check.
    if (accepted) {
        // Even the deepest burn leaves a coup before the cut card.
        Dealer dealer(rules);
        Shoe hands;
        for (quint64 n = 0; n < 100; ++n) {
            dealer.deal(3, n, hands);
            QVERIFY(!hands.empty());
        }
    }
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDealer)
#include "test_Dealer.moc"
