#pragma once

// Plays a rule set over dealt hands by the main window's rules: a banker or
// player hand while waiting for a signal goes on the road and matching runs;
// with a bet pending, the next banker or player hand settles it, won when it
// is the announced side; a tie enters nothing and leaves a bet pending. The
// plan's score is the window's; money is counted beside it with the table's
// payout.

#include "simulation/CompiledPlan.h"
#include "simulation/NullModel.h"
#include "shoes/Dealer.h"
#include "shoes/Hand.h"
#include "shoes/Odds.h"
#include "simulation/Tally.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <vector>

namespace backtest {

struct PlayOptions
{
    double commission = 0.05;
    bool noCommission6 = false; // banker wins pay 1:1, with 6 they pay 1:2
    bool carryOver = false;     // road and pending plan go on to the next shoe
    // Sessions of consecutive shoes; none when 0.
    quint64 shoesPerSession = 0;
    double bankroll = 0;
    double stopLoss = 0; // stop when down this much; 0: at the bankroll
    double goal = 0;     // stop when up this much; 0: no goal
    // The table's limits for the highest chance of the goal that any way of
    // betting has: 0 for the smallest stake the rules bet, and for none.
    double minStake = 0;
    double maxStake = 0;
    // Chances of one coup; the 8-deck ones unless set.
    CoupOdds odds{0.458597423, 0.446246609, 0.095155968, 0.053863716};

    // The law of a decided bet of stake 1 under the null model.
    BetLaw bankerBet() const { return bankerLaw(odds, {commission, noCommission6}); }
    BetLaw playerBet() const { return playerLaw(odds); }
    // Expected money per unit staked on a decided bet (negative: the edge).
    double bankerExpectation() const { return bankerBet().mean; }
    double playerExpectation() const { return playerBet().mean; }
};

// Told about every game; the default hears nothing and costs nothing.
struct NoEvents
{
    void gameStarted(int rule) { Q_UNUSED(rule) }
    void gameEnded(int rule, GameEnd end, qint16 score) { Q_UNUSED(rule) Q_UNUSED(end) Q_UNUSED(score) }
    // Hand `hand` of the shoe settled a bet on `side`, or pushed it (a tie).
    void betSettled(size_t hand, BetOn side, bool won) { Q_UNUSED(hand) Q_UNUSED(side) Q_UNUSED(won) }
    void betPushed(size_t hand, BetOn side) { Q_UNUSED(hand) Q_UNUSED(side) }
};

class Player
{
public:
    Player(const RuleSet &rules, const PlayOptions &options);

    // Starts a block of shoes counted into `tally`, as after "重来".
    void startBlock(Tally &tally);
    template<class Events = NoEvents>
    void playShoe(const Shoe &shoe, Events &events);
    // Without events: compiled once, with the player, so that every caller
    // plays the same code.
    void playShoe(const Shoe &shoe);
    // Deals shoe `shoeNumber` of the run `seed` into `hands` and plays it,
    // as dealer.deal() and then playShoe() do. In two passes the first
    // follows the hands as they are dealt, beside the dealer's chain from
    // one coup to the next, rather than over the shoe once it is dealt.
    void dealAndPlay(Dealer &dealer, quint64 seed, quint64 shoeNumber, Shoe &hands);
    // Ends the block: a game still open is unfinished, and left out of the
    // game figures with those played on from earlier shoes. The tally holds
    // the block's figures from then on: play in two passes (below) adds up
    // part of them only here.
    template<class Events = NoEvents>
    void endBlock(Events &events);
    void endBlock()
    {
        NoEvents none;
        endBlock(none);
    }

    bool betPending() const { return m_pending; }
    // Whether play without events takes two passes over a shoe (see below).
    bool playsInTwoPasses() const { return m_twoPasses; }
    // The bits of each joint move the first pass reads: 16 or 32; 0
    // without two passes.
    int walkMoveBits() const { return !m_twoPasses ? 0 : m_smallMoves.empty() ? 32 : 16; }
    // The window's score: that of the bet pending, 0 between games.
    qint16 score() const { return m_pending ? m_plan[m_node].score : qint16(0); }

private:
    struct ShoeFigures
    {
        double money = 0, peak = 0, drawdown = 0, expected = 0, flat = 0;
        void settle(double m, double e, double u)
        {
            money += m;
            expected += e;
            flat += u;
            peak = std::max(peak, money);
            drawdown = std::max(drawdown, peak - money);
        }
    };

    // What a bet at the table pays and what the house edge expects of it.
    struct Payout
    {
        // Units by side (banker, player), lost (0, 1) and whether a won
        // banker bet won on 6; the edge and variance per unit staked by side.
        double units[2][2][2];
        double edge[2];
        double variance[2]; // squared
    };

    // The counts and sums of bets settled one by one.
    struct BetSums
    {
        quint64 bets = 0, losses = 0, bankerBets = 0;
        double largestStake = 0, staked = 0, money = 0, expected = 0, nullVariance = 0, flatUnits = 0;
        LosingRun run;
        // The bet of `node` settled, won or lost; `m`, `e` and `u` are what
        // it brought in money, in expected money and in units. Without a
        // branch: wins and losses are as random as the hands.
        void settle(const Payout &payout, const PlanNode &node, unsigned lost, bool six, double &m, double &e,
                    double &u)
        {
            const unsigned side = unsigned(node.side);
            u = payout.units[side][lost][six];
            const double stake = node.stake;
            m = stake * u;
            e = stake * payout.edge[side];
            ++bets;
            losses += lost;
            bankerBets += side == unsigned(BetOn::Banker);
            largestStake = std::max(largestStake, stake);
            staked += stake;
            money += m;
            expected += e;
            nullVariance += stake * stake * payout.variance[side];
            flatUnits += u;
            run.settle(!lost);
        }
    };

    // The figures of the rule whose games are in play, held in locals while
    // its games follow one another and stored when another rule's game
    // starts or the shoe ends, so that no bet waits on memory that might
    // alias. Every sum is still added bet by bet in the same order; its
    // losing run since it was loaded is one stretch, added to the rule's and
    // the whole set's when stored (runs merge the same in any grouping).
    struct RuleFigures : BetSums
    {
        ShoeFigures shoe;

        void load(const RuleTally &t, const ShoeFigures &f)
        {
            bets = losses = bankerBets = 0;
            largestStake = t.largestStake;
            staked = t.staked;
            money = t.money;
            expected = t.expected;
            nullVariance = t.nullVariance;
            flatUnits = t.flatUnits;
            shoe = f;
            run = LosingRun();
        }
        void store(RuleTally &t, ShoeFigures &f, LosingRun &allRun) const
        {
            t.bets += bets;
            t.wins += bets - losses;
            t.losses += losses;
            t.bankerBets += bankerBets;
            t.playerBets += bets - bankerBets;
            t.largestStake = largestStake;
            t.staked = staked;
            t.money = money;
            t.expected = expected;
            t.nullVariance = nullVariance;
            t.flatUnits = flatUnits;
            f = shoe;
            t.losingRun.merge(run);
            allRun.merge(run);
        }
        // The bet of `node` settled, won or lost, also into the shoe's
        // figures `all` unless null; returns the money.
        double settle(const Payout &payout, const PlanNode &node, unsigned lost, bool six, ShoeFigures *all)
        {
            double m, e, u;
            BetSums::settle(payout, node, lost, six, m, e, u);
            shoe.settle(m, e, u);
            if (all)
                all->settle(m, e, u);
            return m;
        }
    };

    // A signal as play reaches it from a state that ends with a name: the
    // rule of the longest name and its plan (null when the window refuses
    // it), one look-up away by the state's place among the named ones.
    struct Signal
    {
        const PlanNode *plan;
        qint32 rule;
    };

    // The banker and player hands of a shoe counted in one word, a half
    // each, by adding this for every hand: one addition and no branch. A
    // half holds the hands of any shoe that fits in memory.
    static constexpr quint64 kHandCount[3] = {1, quint64(1) << 32, 0};
    static constexpr quint64 kPairCount[9] = {2, kHandCount[1] + 1, 1, kHandCount[1] + 1, 2 * kHandCount[1],
                                              kHandCount[1], 1, kHandCount[1], 0};

    // The figures of a game's bets from its first, as they add up bet by
    // bet: what a game brings to its rule's figures, worked out once for
    // every way a game can go. The money in the game after each bet: its
    // highest, its lowest and the most it fell below an earlier high.
    struct GameSums : BetSums
    {
        double highest = -std::numeric_limits<double>::infinity();
        double lowest = std::numeric_limits<double>::infinity();
        double fall = 0;
        void settle(const Payout &payout, const PlanNode &node, unsigned lost)
        {
            double m, e, u;
            BetSums::settle(payout, node, lost, false, m, e, u);
            highest = std::max(highest, money);
            lowest = std::min(lowest, money);
            fall = std::max(fall, highest - money);
        }
    };
    // A game that ends with the hand of a bet: its figures and how it ends.
    struct GameOver
    {
        GameSums sums;
        qint32 rule;
        GameEnd end;
        qint16 score;
    };
    // Where the two passes find a bet's node: by (place - m_firstBet) / 3.
    struct BetPlace
    {
        qint32 rule;
        qint32 index; // the node's among its plan's
    };
    // What the first pass writes down of a hand, by the place it leaves and
    // the hand: a signal of a refused plan, or a tie that pushes a bet; the
    // end of a game, which the shoe's figures follow. The block counts them
    // all by place. A place + hand with a note, and what each time it was
    // reached brings.
    struct NotedPlace
    {
        enum Kind : quint8 { Signal, Push, GameOver };
        quint32 at;
        qint32 rule;
        Kind kind;
        bool counts; // a push of a bet at the table
    };

    // A game still open at a shoe's end, played on over the next shoes'
    // hands for the game figures only.
    struct OpenGame
    {
        int rule;
        qint32 node;
        double money;
    };

    // The first of the two passes (below) as it follows a shoe's hands
    // from the empty road, one at a time or two: the notes written down,
    // the hands counted as playHands counts them, and where it stands.
    struct Walked
    {
        quint32 *out; // where the next note goes
        quint64 handCounts = 0;
        // Between shoes the road is empty and no bet is pending.
        quint32 state = 0;
    };
    // The walk through the joint moves, in 16 bits where the places fit in
    // 15, else in 32: each step waits on its look-up, and the smaller table
    // stays in the processor's nearest cache. A move is the place it leads
    // to, with the top bit set where the hand has a note.
    template<class Move>
    struct Walk : Walked
    {
        static constexpr int kNoteBit = 8 * int(sizeof(Move)) - 1;
        static constexpr quint32 kPlaceMask = (quint32(1) << kNoteBit) - 1;
        const Move *moves;

        // Written down always, kept when place + hand `at`, whose move is
        // `move`, has a note: no branch.
        void note(quint32 at, quint32 move)
        {
            *out = at;
            out += move >> kNoteBit;
        }
        void hand(quint32 hand)
        {
            handCounts += kHandCount[hand];
            const quint32 at = state + hand;
            const quint32 move = moves[at];
            note(at, move);
            state = move & kPlaceMask;
        }
    };

    template<class Move, class Events>
    void playHands(const Move *moves, const quint16 *pairs, const Shoe &shoe, Events &events);
    // Play in two passes, where no figure has to follow the bets one by one
    // (no events, sessions, banker sixes paid 1:2 or games carried over to
    // the next shoe) and the places fit: the first steps one table per two
    // hands through the matcher's states and every plan's nodes as one
    // state space, with no branch, writing down the signals, the pushes and
    // the games' ends; the second adds up what they bring, a whole game at
    // once.
    void buildTwoPasses();
    void playInTwoPasses(const Shoe &shoe);
    template<class Move>
    void playInTwoPasses(const Shoe &shoe, const Move *moves);
    template<class Move>
    void dealAndPlayInTwoPasses(Dealer &dealer, quint64 seed, quint64 shoeNumber, Shoe &hands, const Move *moves);
    // A walk with room for the notes of `hands` hands.
    template<class Move>
    Walk<Move> startWalk(const Move *moves, size_t hands);
    // The first pass over the shoe's hands, two a step.
    template<class Move>
    void walkInPairs(const Shoe &shoe, Walk<Move> &walk);
    // The second: what the walk's notes of the shoe bring.
    void addUp(const Shoe &shoe, const Walked &walk);
    // What the block's notes brought, counted by the place of each.
    void addUpBlock();
    // The shoe's figures as if the game's bets had come one by one.
    static void addShoe(ShoeFigures &s, const GameSums &g)
    {
        s.drawdown = std::max(std::max(s.drawdown, s.peak - (s.money + g.lowest)), g.fall);
        s.peak = std::max(s.peak, s.money + g.highest);
        s.money += g.money;
        s.expected += g.expected;
        s.flat += g.flatUnits;
    }
    // The way a game ends at place + hand `at`, which has a game's end.
    const GameOver &gameOverAt(quint32 at) const { return m_gameOvers[m_overAt[at] - 1]; }
    void touch(int rule)
    {
        m_touched[m_touchedCount] = rule;
        m_touchedCount += !m_ruleTouched[size_t(rule)];
        m_ruleTouched[size_t(rule)] = 1;
    }
    // Play leaves the shoe: a game still pending is played on over the
    // next shoes for the game figures.
    template<class Events>
    void leaveShoe(Events &events);
    template<class Events>
    void endPlay(Events &events);
    void playOpenGames(const Shoe &shoe);
    void playOpenGamesInTwoPasses(const Shoe &shoe);
    // A game's end, `times` over.
    static void countGame(RuleTally::GameFigures &g, GameEnd end, qint16 score, double money, quint64 times = 1);
    double unitsFor(const PlanNode &node, bool won, const Hand &dealt) const;
    void sessionMoney(double m);
    void resetPlay();
    void endShoe(const quint64 (&counts)[3], quint64 bankerSixes);
    void startSession();
    void stopSession(quint64 SessionTally::*reason);
    void endSession();
    static void closeShoe(RuleTally &t, ShoeFigures &f, bool whole);

    const RuleSet &m_rules;
    PlayOptions m_options;
    double m_bankerWin = 0.95; // units won on a banker bet
    Payout m_payout = {};
    bool m_sessions = false; // sessions are counted
    Tally *m_tally = nullptr;
    std::vector<Signal> m_signals; // by (place - first named place) / 3

    bool m_twoPasses = false;
    quint32 m_firstBet = 0; // the place of the first node in the joint states
    std::vector<quint32> m_planPlace; // by rule: the place of its first node
    // The joint moves by place + hand, as a walk reads them, so that a step
    // reads one table: in 32 bits, and in 16 where they fit. By 3 * place
    // + 3 * first hand + second, the places two hands lead to.
    std::vector<quint32> m_moves;
    std::vector<quint16> m_smallMoves;
    std::vector<quint16> m_pairs;
    // By place + hand: 1 + the game's end in m_gameOvers, or 0.
    std::vector<quint32> m_overAt;
    std::vector<BetPlace> m_betPlaces;
    std::vector<GameSums> m_beforeBet; // by node as m_betPlaces: the game's bets before it
    std::vector<GameOver> m_gameOvers;
    std::vector<NotedPlace> m_notedPlaces;
    // What the first pass wrote down of the shoe, as places + hands.
    std::vector<quint32> m_shoeNotes;
    // How often in the block: by place + hand, every note; by node, a game
    // left open at a shoe's end.
    std::vector<quint64> m_placeCounts, m_openCounts;
    bool m_countsClear = true; // both all zero

    // The window's state; the road as the matcher's state.
    quint32 m_road = 0;
    bool m_pending = false;
    int m_rule = -1;
    // The plan in play and its rule's figures, looked up once a game.
    const PlanNode *m_plan = nullptr;
    RuleTally *m_ruleTally = nullptr;
    qint32 m_node = 0;
    double m_gameMoney = 0;
    std::vector<OpenGame> m_openGames;

    std::vector<ShoeFigures> m_shoeRules;
    std::vector<int> m_touched; // the rules with a shoe to close, the first m_touchedCount
    // By rule: whether it is among them, kept apart from the rule's figures,
    // which are copied whole as the rule in play changes: a copy that holds
    // the flag just set waits on it.
    std::vector<quint8> m_ruleTouched;
    size_t m_touchedCount = 0;
    ShoeFigures m_shoeTotal;
    // The shoe's figures are those of the one rule that bets in it, until
    // another does: the rule, or none bet yet, or the shoe's kept apart.
    static constexpr int kNoBetYet = -1, kTotalApart = -2;
    int m_totalFollows = kNoBetYet;

    quint64 m_shoesInSession = 0;
    double m_sessionMoney = 0;
    bool m_sessionOpen = true; // not stopped yet
    // Why a stopped session stopped, counted with it once its shoes are played.
    quint64 SessionTally::*m_stopReason = nullptr;
    bool m_ruined = false;
};

template<class Events>
void Player::playShoe(const Shoe &shoe, Events &events)
{
    // Events follow the bets one by one.
    const bool twoPasses = std::is_same_v<Events, NoEvents> && m_twoPasses;
    if (!m_options.carryOver) {
        resetPlay();
        // In two passes they follow the walk, before the games are added up.
        if (!m_openGames.empty() && !twoPasses)
            playOpenGames(shoe);
    }
    if (twoPasses)
        playInTwoPasses(shoe);
    else if (const quint16 *moves = m_rules.smallMoves())
        playHands(moves, m_rules.pairMoves(), shoe, events);
    else
        playHands(m_rules.moves(), nullptr, shoe, events);
    if (!m_options.carryOver)
        leaveShoe(events);
}

// Every hand of the shoe, read once: by the road while it waits for a
// signal, by the pending bet while a game is played. The window's state is
// held in locals for the shoe, and what cannot be foreseen (a signal, a
// game's end, a tie under a bet) is the only branch a hand can take.
template<class Move, class Events>
void Player::playHands(const Move *moves, const quint16 *pairs, const Shoe &shoe, Events &events)
{
    // Banker wins on 6 matter only where they pay 1:2.
    quint64 tally = 0, sixes = 0;
    const bool noCommission6 = m_options.noCommission6, sessions = m_sessions;
    if (noCommission6)
        for (const Hand &dealt : shoe)
            sixes += dealt.bankerWinsOnSix();
    const Payout payout = m_payout;
    const quint32 firstNamed = m_rules.firstNamed();
    const bool roadInPairs = m_rules.roadInPairs();
    const quint16 signalInPairs = m_rules.signalInPairs();
    // Each pair's move is found through the row of its pair of hands, so
    // that the chain from one step to the next is one look-up.
    const quint16 *rows[9] = {};
    if (pairs)
        for (int pair = 0; pair < 9; ++pair)
            rows[pair] = pairs + pair;
    ShoeFigures &all = m_shoeTotal;
    RuleTally *const ruleTallies = m_tally->rules.data();
    LosingRun &allRun = m_tally->total.losingRun;

    // The rule whose figures are held in `figures`, none yet.
    RuleFigures figures;
    int loaded = -1;

    bool pending = m_pending;
    quint32 road = m_road;
    int rule = m_rule;
    const PlanNode *plan = m_plan;
    RuleTally *t = m_ruleTally;
    qint32 node = m_node;
    double gameMoney = m_gameMoney;

    const Hand *hands = shoe.data();
    const size_t count = shoe.size();
    size_t index = 0;
    while (index < count) {
        if (pending) {
            // The game in play settles its bets until it ends or the shoe
            // does.
            ShoeFigures &f = m_shoeRules[size_t(rule)];
            // The rule's shoe is closed at the shoe's end once, however
            // many of its games bet in it.
            touch(rule);
            if (rule != loaded) {
                if (loaded >= 0)
                    figures.store(m_tally->rules[size_t(loaded)], m_shoeRules[size_t(loaded)], allRun);
                if (m_totalFollows >= 0)
                    all = m_shoeRules[size_t(m_totalFollows)];
                m_totalFollows = m_totalFollows == kNoBetYet ? rule : kTotalApart;
                figures.load(*t, f);
                loaded = rule;
            }
            ShoeFigures *total = m_totalFollows == kTotalApart ? &all : nullptr;
            qint32 next = 0;
            quint8 hand = 0;
            for (; index < count; ++index) {
                const Hand &dealt = hands[index];
                hand = quint8(dealt.result);
                tally += kHandCount[hand];
                const PlanNode &bet = plan[node];
                if (hand == quint8(Result::Tie)) {
                    t->pushes += bet.atTable;
                    events.betPushed(index, bet.side);
                    continue;
                }
                next = bet.onHand[hand];
                const unsigned lost = quint8(bet.side) != hand;
                if (bet.counted) {
                    const bool six = noCommission6 && dealt.bankerWinsOnSix();
                    const double m = figures.settle(payout, bet, lost, six, total);
                    gameMoney += m;
                    if (sessions)
                        sessionMoney(m);
                }
                if (bet.stakeIsNumber)
                    events.betSettled(index, bet.side, !lost);
                if (next < 0)
                    break;
                node = next;
            }
            if (index == count)
                break;
            ++index;
            // The game's end, counted through tables rather than a branch:
            // how a game ends is as random as the hands.
            static constexpr quint64 RuleTally::*ends[] = {&RuleTally::overWithResult, &RuleTally::overWithoutResult,
                                                           &RuleTally::stakeNoNumber, &RuleTally::scoreOutOfRange};
            const GameEnd end = GameEnd(~next);
            const qint16 score = plan[node].endScore[hand];
            ++(t->*ends[int(end)]);
            countGame(t->game, end, score, gameMoney);
            events.gameEnded(rule, end, score);
            // The new game: an empty road, score 0, waiting for a signal.
            road = 0;
            gameMoney = 0;
            pending = false;
            continue;
        }
        // Waiting: the road moves on until a name matches. A tie leaves
        // the state as it is. Two hands a step where the automaton has
        // them, until a pair holds a signal.
        bool matched = false;
        if (pairs) {
            quint32 place = RuleSet::pairPlace(road);
            while (index + 2 <= count) {
                const quint8 first = quint8(hands[index].result), second = quint8(hands[index + 1].result);
                const unsigned pair = 3u * first + second;
                const quint32 to = rows[pair][place];
                if (to >= signalInPairs) {
                    // A signal with the first hand of the pair or the second.
                    quint32 early;
                    if (roadInPairs) {
                        early = quint32(to & RuleSet::kSignalFirst) / RuleSet::kSignalFirst;
                        road = quint32(to & RuleSet::kSignalState) * 3;
                    } else {
                        const quint32 one = moves[RuleSet::singlePlace(place) + first];
                        const quint32 two = moves[one + second];
                        // Without a branch: which of the two it was is as
                        // random as the hands.
                        early = quint32(one >= firstNamed) & quint32(first != quint8(Result::Tie));
                        const quint32 mask = 0u - early;
                        road = (one & mask) | (two & ~mask);
                    }
                    const quint64 wide = 0 - quint64(early);
                    tally += (kHandCount[first] & wide) | (kPairCount[pair] & ~wide);
                    index += 2 - early;
                    matched = true;
                    break;
                }
                tally += kPairCount[pair];
                place = to;
                index += 2;
            }
            if (!matched)
                road = RuleSet::singlePlace(place);
        }
        for (; !matched && index < count; ++index) {
            const quint8 hand = quint8(hands[index].result);
            tally += kHandCount[hand];
            road = moves[road + hand];
            matched = road >= firstNamed && hand != quint8(Result::Tie);
        }
        if (!matched)
            break;
        // The signal's hand is read; the next one settles the bet. A rule
        // the window refuses starts nothing; the road goes on.
        const Signal &signal = m_signals[(road - firstNamed) / 3];
        RuleTally &signalled = ruleTallies[signal.rule];
        ++signalled.signalsSeen;
        if (!signal.plan)
            continue;
        ++signalled.games;
        rule = signal.rule;
        plan = signal.plan;
        t = &signalled;
        node = 0;
        pending = true;
        events.gameStarted(rule);
    }
    if (loaded >= 0)
        figures.store(m_tally->rules[size_t(loaded)], m_shoeRules[size_t(loaded)], allRun);
    m_pending = pending;
    m_road = road;
    m_rule = rule;
    m_plan = plan;
    m_ruleTally = t;
    m_node = node;
    m_gameMoney = gameMoney;
    const quint64 bankers = tally & 0xffffffffu, players = tally >> 32;
    const quint64 counts[3] = {bankers, players, quint64(count) - bankers - players};
    endShoe(counts, sixes);
}

inline void Player::countGame(RuleTally::GameFigures &g, GameEnd end, qint16 score, double money, quint64 times)
{
    static constexpr quint64 RuleTally::GameFigures::*ends[] = {
        &RuleTally::GameFigures::withResult, &RuleTally::GameFigures::withoutResult,
        &RuleTally::GameFigures::stakeNoNumber, &RuleTally::GameFigures::scoreOutOfRange};
    g.ended += times;
    g.*ends[int(end)] += times;
    g.ahead += score > 0 ? times : 0;
    g.score.add(score, times);
    g.money.add(money, times);
    g.addMoney(money, times);
}

template<class Events>
void Player::leaveShoe(Events &events)
{
    if (m_pending)
        m_openGames.push_back({m_rule, m_node, m_gameMoney});
    endPlay(events);
}

template<class Events>
void Player::endPlay(Events &events)
{
    if (m_pending) {
        RuleTally &t = *m_ruleTally;
        const qint16 score = m_plan[m_node].score;
        ++t.unfinished;
        t.unfinishedScore += score;
        events.gameEnded(m_rule, GameEnd::Unfinished, score);
    }
    resetPlay();
}

template<class Events>
void Player::endBlock(Events &events)
{
    if (m_twoPasses)
        addUpBlock();
    if (m_pending)
        ++m_ruleTally->game.leftOpen;
    endPlay(events);
    for (const OpenGame &g : m_openGames)
        ++m_tally->rules[size_t(g.rule)].game.leftOpen;
    m_openGames.clear();
    if (m_shoesInSession)
        ++m_tally->sessions.incomplete;
    startSession();
}

} // namespace backtest
