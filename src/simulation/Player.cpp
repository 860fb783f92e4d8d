#include "simulation/Player.h"

#include <algorithm>

namespace backtest {

Player::Player(const RuleSet &rules, const PlayOptions &options)
    : m_rules(rules)
    , m_options(options)
    , m_bankerWin(options.noCommission6 ? 1.0 : 1.0 - options.commission)
    , m_sessions(options.shoesPerSession != 0)
    , m_shoeRules(size_t(rules.ruleCount()))
{
    // A place for every rule, and one more: a stretch of bets writes its
    // rule at the end of the list before it knows whether it counts.
    m_touched.resize(size_t(rules.ruleCount()) + 1);
    m_ruleTouched.resize(size_t(rules.ruleCount()));
    m_signals.reserve((rules.placeCount() - rules.firstNamed()) / 3);
    for (quint32 place = rules.firstNamed(); place < rules.placeCount(); place += 3) {
        const qint32 rule = rules.ruleAt(place);
        const std::vector<PlanNode> &nodes = rules.rules()[size_t(rule)].plan.nodes;
        m_signals.push_back({nodes.empty() ? nullptr : nodes.data(), rule});
    }
    const int banker = int(BetOn::Banker), player = int(BetOn::Player);
    for (const int six : {0, 1}) {
        m_payout.units[banker][0][six] = six && options.noCommission6 ? 0.5 : m_bankerWin;
        m_payout.units[banker][1][six] = -1.0;
        m_payout.units[player][0][six] = 1.0;
        m_payout.units[player][1][six] = -1.0;
    }
    m_payout.edge[banker] = options.bankerExpectation();
    m_payout.edge[player] = options.playerExpectation();
    m_payout.variance[banker] = options.bankerBet().variance;
    m_payout.variance[player] = options.playerBet().variance;
    buildTwoPasses();
}

void Player::buildTwoPasses()
{
    // Only where nothing asks for the bets one by one.
    if (m_options.carryOver || m_sessions || m_options.noCommission6)
        return;
    const quint32 places = m_rules.placeCount();
    const quint32 firstNamed = m_rules.firstNamed();
    size_t nodes = 0;
    for (const Rule &rule : m_rules.rules())
        nodes += rule.plan.nodes.size();
    // The figures of every way a game can go take room by the node, and
    // the joint moves by the place: the two passes are for rule sets of a
    // size that keeps them small, each move in 16 bits.
    constexpr size_t kMostNodes = 1 << 14;
    constexpr quint64 kMostPlaces = quint64(1) << 16;
    if (nodes > kMostNodes || places + 3 * quint64(nodes) > kMostPlaces)
        return;
    m_firstBet = places;
    m_planPlace.assign(size_t(m_rules.ruleCount()), 0);
    m_betPlaces.reserve(nodes);
    m_beforeBet.resize(nodes);
    // At most a signal for each of a state's two hands, a push for each bet
    // and a game's end for each of its two.
    m_gameOvers.reserve(2 * nodes);
    m_notedPlaces.reserve(2 * (places / 3) + 3 * nodes);
    quint32 end = places;
    for (int rule = 0; rule < m_rules.ruleCount(); ++rule) {
        const std::vector<PlanNode> &plan = m_rules.rules()[size_t(rule)].plan.nodes;
        m_planPlace[size_t(rule)] = end;
        for (size_t i = 0; i < plan.size(); ++i)
            m_betPlaces.push_back({rule, qint32(i)});
        end += quint32(3 * plan.size());
    }
    std::vector<quint32> joint(end);
    m_overAt.assign(end, 0);
    for (quint32 place = 0; place < places; place += 3) {
        for (quint8 hand = 0; hand < 3; ++hand) {
            quint32 to = m_rules.nextState(place, hand);
            if (hand != quint8(Result::Tie) && to >= firstNamed) {
                // A signal whose plan the window plays starts its first bet,
                // and every game ends or is open when its shoe ends: such
                // signals are counted with the games' ends and the games
                // left open, and only those of refused plans written down.
                const Signal &signal = m_signals[(to - firstNamed) / 3];
                if (signal.plan)
                    to = m_planPlace[size_t(signal.rule)];
                else
                    m_notedPlaces.push_back({place + hand, signal.rule, NotedPlace::Signal, false});
            }
            joint[place + hand] = to;
        }
    }
    // Every game from its first bet, each node reached by one path: the
    // figures before each bet, and those of every end.
    for (int rule = 0; rule < m_rules.ruleCount(); ++rule) {
        const std::vector<PlanNode> &plan = m_rules.rules()[size_t(rule)].plan.nodes;
        const quint32 first = m_planPlace[size_t(rule)];
        const size_t base = (first - m_firstBet) / 3;
        for (size_t i = 0; i < plan.size(); ++i) {
            // Nodes come after the bet that leads to them.
            const PlanNode &node = plan[i];
            const quint32 place = first + quint32(3 * i);
            for (quint8 hand = 0; hand < 2; ++hand) {
                GameSums after = m_beforeBet[base + i];
                if (node.counted)
                    after.settle(m_payout, node, unsigned(quint8(node.side) != hand));
                const qint32 next = node.onHand[hand];
                if (next >= 0) {
                    Q_ASSERT(size_t(next) > i);
                    m_beforeBet[base + size_t(next)] = after;
                    joint[place + hand] = first + quint32(3 * next);
                } else {
                    // A game's end empties the road.
                    joint[place + hand] = 0;
                    m_overAt[place + hand] = quint32(m_gameOvers.size()) + 1;
                    m_notedPlaces.push_back({place + hand, rule, NotedPlace::GameOver, false});
                    m_gameOvers.push_back({after, rule, GameEnd(~next), node.endScore[hand]});
                }
            }
            joint[place + quint8(Result::Tie)] = place;
            m_notedPlaces.push_back({place + quint8(Result::Tie), rule, NotedPlace::Push, node.atTable});
        }
    }
    std::vector<quint32> pairs(3 * size_t(end));
    for (quint32 place = 0; place < end; place += 3) {
        for (quint32 first = 0; first < 3; ++first) {
            for (quint32 second = 0; second < 3; ++second)
                pairs[3 * place + 3 * first + second] = joint[joint[place + first] + second];
        }
    }
    m_moves.assign(joint.begin(), joint.end());
    for (const NotedPlace &noted : m_notedPlaces)
        m_moves[noted.at] |= quint32(1) << Walk<quint32>::kNoteBit;
    if (end <= Walk<quint16>::kPlaceMask + 1) {
        m_smallMoves.resize(end);
        for (quint32 at = 0; at < end; ++at)
            m_smallMoves[at] = quint16(joint[at] | (m_moves[at] >> Walk<quint32>::kNoteBit << Walk<quint16>::kNoteBit));
    }
    m_pairs.assign(pairs.begin(), pairs.end());
    m_placeCounts.assign(end, 0);
    m_openCounts.assign(m_betPlaces.size(), 0);
    m_twoPasses = true;
}

template<class Move>
Player::Walk<Move> Player::startWalk(const Move *moves, size_t hands)
{
    if (m_shoeNotes.size() < hands + 1)
        m_shoeNotes.resize(hands + 1);
    Walk<Move> walk;
    walk.out = m_shoeNotes.data();
    walk.moves = moves;
    return walk;
}

template<class Move>
void Player::walkInPairs(const Shoe &shoe, Walk<Move> &walk)
{
    // A copy, held in registers for the shoe.
    Walk<Move> w = walk;
    const quint16 *pairs = m_pairs.data();
    const Hand *hands = shoe.data();
    const size_t count = shoe.size();
    size_t i = 0;
    // Two hands a step: the chain from one step to the next is one look-up;
    // the first hand's place, for its note, is read beside it.
    for (; i + 2 <= count; i += 2) {
        const quint32 first = quint8(hands[i].result), second = quint8(hands[i + 1].result);
        w.handCounts += kPairCount[3 * first + second];
        const quint32 at = w.state + first;
        const quint32 move = w.moves[at];
        w.note(at, move);
        const quint32 then = (move & Walk<Move>::kPlaceMask) + second;
        w.note(then, w.moves[then]);
        w.state = pairs[3 * w.state + 3 * first + second];
    }
    if (i < count)
        w.hand(quint8(hands[i].result));
    walk = w;
}

template<class Move>
void Player::playInTwoPasses(const Shoe &shoe, const Move *moves)
{
    Walk<Move> walked = startWalk(moves, shoe.size());
    walkInPairs(shoe, walked);
    addUp(shoe, walked);
}

void Player::playInTwoPasses(const Shoe &shoe)
{
    if (!m_smallMoves.empty())
        playInTwoPasses(shoe, m_smallMoves.data());
    else
        playInTwoPasses(shoe, m_moves.data());
}

template<class Move>
void Player::dealAndPlayInTwoPasses(Dealer &dealer, quint64 seed, quint64 shoeNumber, Shoe &hands, const Move *moves)
{
    // As playShoe plays in two passes, which never carry a shoe over.
    resetPlay();
    struct Follow
    {
        Walk<Move> walk;
        void operator()(const Hand &dealt) { walk.hand(quint8(dealt.result)); }
    } follow{startWalk(moves, dealer.mostHands())};
    dealer.dealEach(seed, shoeNumber, hands, nullptr, follow);
    addUp(hands, follow.walk);
    NoEvents none;
    leaveShoe(none);
}

void Player::dealAndPlay(Dealer &dealer, quint64 seed, quint64 shoeNumber, Shoe &hands)
{
    if (!m_twoPasses) {
        dealer.deal(seed, shoeNumber, hands);
        playShoe(hands);
        return;
    }
    if (!m_smallMoves.empty())
        dealAndPlayInTwoPasses(dealer, seed, shoeNumber, hands, m_smallMoves.data());
    else
        dealAndPlayInTwoPasses(dealer, seed, shoeNumber, hands, m_moves.data());
}

void Player::playOpenGamesInTwoPasses(const Shoe &shoe)
{
    // As playOpenGames, through the joint moves: a game ends where a hand
    // has its end's note, with the figures of that way of ending, which
    // hold the game's money from its first bet as play bet by bet adds it.
    size_t kept = 0;
    for (OpenGame g : m_openGames) {
        quint32 place = m_planPlace[size_t(g.rule)] + 3 * quint32(g.node);
        bool open = true;
        for (const Hand &dealt : shoe) {
            const quint32 at = place + quint8(dealt.result);
            if (m_overAt[at]) {
                const GameOver &over = gameOverAt(at);
                countGame(m_tally->rules[size_t(g.rule)].game, over.end, over.score, over.sums.money);
                open = false;
                break;
            }
            place = m_moves[at] & Walk<quint32>::kPlaceMask;
        }
        if (open) {
            g.node = qint32((place - m_planPlace[size_t(g.rule)]) / 3);
            m_openGames[kept++] = g;
        }
    }
    m_openGames.resize(kept);
}

void Player::addUp(const Shoe &shoe, const Walked &walk)
{
    // The games played on from earlier shoes follow the walk, and nothing
    // of this shoe's figures depends on them.
    if (!m_openGames.empty())
        playOpenGamesInTwoPasses(shoe);
    RuleTally *const ruleTallies = m_tally->rules.data();
    const quint32 firstBet = m_firstBet;
    const BetPlace *betPlaces = m_betPlaces.data();
    // The shoe's figures and the losing runs follow the shoe's games one
    // by one, in locals: the whole set's, and the rule's whose games follow
    // one another, stored when another rule's game comes or the shoe ends.
    // What the games bring to the block's counts and sums is counted by
    // the place + hand each ended at, and added up when the block ends.
    ShoeFigures total = m_shoeTotal;
    LosingRun allRun = m_tally->total.losingRun;
    ShoeFigures figures;
    LosingRun run;
    int loaded = -1;
    // The shoe's figures are those of the one rule that bets in it, until
    // another does; the whole set's losing run takes each rule's stretch
    // as it is stored (runs merge the same in any grouping).
    bool follows = true;
    const auto store = [&] {
        if (loaded < 0)
            return;
        m_shoeRules[size_t(loaded)] = figures;
        ruleTallies[loaded].losingRun.merge(run);
        allRun.merge(run);
    };
    const auto game = [&](int rule, const GameSums &g) {
        if (rule != loaded) {
            if (loaded >= 0 && follows) {
                total = figures;
                follows = false;
            }
            store();
            touch(rule);
            figures = m_shoeRules[size_t(rule)];
            run = LosingRun();
            loaded = rule;
        }
        addShoe(figures, g);
        if (!follows)
            addShoe(total, g);
        run.merge(g.run);
    };
    // Every note counted by its place; the games' ends kept, in order, in
    // the front of the list.
    quint32 *notes = m_shoeNotes.data();
    quint64 *placeCounts = m_placeCounts.data();
    size_t ends = 0;
    const size_t noted = size_t(walk.out - notes);
    const quint32 *overAt = m_overAt.data();
    const GameOver *gameOvers = m_gameOvers.data();
    for (size_t i = 0; i < noted; ++i) {
        const quint32 at = notes[i];
        ++placeCounts[at];
        const quint32 over = overAt[at];
        notes[ends] = over - 1;
        ends += over != 0;
    }
    for (size_t i = 0; i < ends; ++i) {
        const GameOver &over = gameOvers[notes[i]];
        game(over.rule, over.sums);
    }
    const quint32 state = walk.state;
    if (state >= firstBet) {
        // A game still open: its bets so far.
        const size_t at = (state - firstBet) / 3;
        const BetPlace &bet = betPlaces[at];
        const GameSums &before = m_beforeBet[at];
        ++m_openCounts[at];
        game(bet.rule, before);
        m_pending = true;
        m_rule = bet.rule;
        m_plan = m_rules.rules()[size_t(bet.rule)].plan.nodes.data();
        m_ruleTally = &ruleTallies[bet.rule];
        m_node = bet.index;
        m_gameMoney = before.money;
    } else {
        m_pending = false;
        m_road = state;
        m_gameMoney = 0;
    }
    store();
    if (follows && loaded >= 0)
        total = figures;
    m_shoeTotal = total;
    m_tally->total.losingRun = allRun;
    const quint64 bankers = walk.handCounts & 0xffffffffu, players = walk.handCounts >> 32;
    const quint64 counts[3] = {bankers, players, quint64(shoe.size()) - bankers - players};
    endShoe(counts, 0);
}

void Player::addUpBlock()
{
    static constexpr quint64 RuleTally::*ends[] = {&RuleTally::overWithResult, &RuleTally::overWithoutResult,
                                                   &RuleTally::stakeNoNumber, &RuleTally::scoreOutOfRange};
    RuleTally *const ruleTallies = m_tally->rules.data();
    const auto add = [](RuleTally &t, const GameSums &g, quint64 times) {
        const double n = double(times);
        t.bets += times * g.bets;
        t.wins += times * (g.bets - g.losses);
        t.losses += times * g.losses;
        t.bankerBets += times * g.bankerBets;
        t.playerBets += times * (g.bets - g.bankerBets);
        if (g.bets)
            t.largestStake = std::max(t.largestStake, g.largestStake);
        t.staked += n * g.staked;
        t.money += n * g.money;
        t.expected += n * g.expected;
        t.nullVariance += n * g.nullVariance;
        t.flatUnits += n * g.flatUnits;
    };
    quint64 *counts = m_placeCounts.data();
    for (const NotedPlace &noted : m_notedPlaces) {
        const quint64 times = counts[noted.at];
        if (!times)
            continue;
        counts[noted.at] = 0;
        RuleTally &t = ruleTallies[noted.rule];
        if (noted.kind == NotedPlace::Signal) {
            t.signalsSeen += times;
            continue;
        }
        if (noted.kind == NotedPlace::Push) {
            t.pushes += noted.counts ? times : 0;
            continue;
        }
        const GameOver &over = gameOverAt(noted.at);
        t.signalsSeen += times;
        t.games += times;
        add(t, over.sums, times);
        t.*ends[int(over.end)] += times;
        countGame(t.game, over.end, over.score, over.sums.money, times);
    }
    for (size_t at = 0; at < m_openCounts.size(); ++at) {
        const quint64 times = m_openCounts[at];
        if (!times)
            continue;
        m_openCounts[at] = 0;
        RuleTally &t = ruleTallies[m_betPlaces[at].rule];
        t.signalsSeen += times;
        t.games += times;
        add(t, m_beforeBet[at], times);
    }
    // Every count is at a noted place or a node, and each read is cleared.
    m_countsClear = true;
}

void Player::playShoe(const Shoe &shoe)
{
    NoEvents none;
    playShoe(shoe, none);
}

void Player::startBlock(Tally &tally)
{
    m_tally = &tally;
    // The counts are left clear by the block before, unless it was cut off
    // before its end.
    if (!m_countsClear) {
        std::fill(m_placeCounts.begin(), m_placeCounts.end(), 0);
        std::fill(m_openCounts.begin(), m_openCounts.end(), 0);
    }
    m_countsClear = false;
    if (tally.rules.size() < size_t(m_rules.ruleCount()))
        tally.rules.resize(size_t(m_rules.ruleCount()));
    tally.shoeMoneyTrail.reserve(1024);
    tally.shoeExpectedTrail.reserve(1024);
    resetPlay();
    m_openGames.clear();
    startSession();
}

void Player::startSession()
{
    m_shoesInSession = 0;
    m_sessionMoney = 0;
    m_sessionOpen = true;
    m_stopReason = nullptr;
    m_ruined = false;
}

void Player::resetPlay()
{
    m_road = 0;
    m_pending = false;
    m_node = 0;
    m_gameMoney = 0;
}

double Player::unitsFor(const PlanNode &node, bool won, const Hand &dealt) const
{
    if (!node.atTable)
        return 0.0;
    if (node.side == BetOn::Banker)
        return won ? (m_options.noCommission6 && dealt.bankerWinsOnSix() ? 0.5 : m_bankerWin) : -1.0;
    if (node.side == BetOn::Player)
        return won ? 1.0 : -1.0;
    return 0.0;
}

void Player::playOpenGames(const Shoe &shoe)
{
    // The games of earlier shoes read this shoe's hands from its start, as
    // they would have read them at the table; nothing of it is counted but
    // their end.
    size_t kept = 0;
    for (OpenGame g : m_openGames) {
        const PlanNode *plan = m_rules.rules()[size_t(g.rule)].plan.nodes.data();
        bool open = true;
        for (const Hand &dealt : shoe) {
            if (dealt.result == Result::Tie)
                continue;
            const PlanNode &node = plan[g.node];
            const bool won = quint8(node.side) == quint8(dealt.result);
            if (node.stakeIsNumber)
                g.money += node.stake * unitsFor(node, won, dealt);
            const int hand = int(dealt.result);
            const qint32 next = node.onHand[hand];
            if (next < 0) {
                countGame(m_tally->rules[size_t(g.rule)].game, GameEnd(~next), node.endScore[hand], g.money);
                open = false;
                break;
            }
            g.node = next;
        }
        if (open)
            m_openGames[kept++] = g;
    }
    m_openGames.resize(kept);
}

void Player::sessionMoney(double m)
{
    if (!m_sessionOpen)
        return;
    m_sessionMoney += m;
    const double stopLoss = m_options.stopLoss > 0 ? m_options.stopLoss : m_options.bankroll;
    if (m_options.bankroll > 0 && m_sessionMoney <= -m_options.bankroll) {
        m_ruined = true;
        stopSession(&SessionTally::stoppedLoss);
    } else if (stopLoss > 0 && m_sessionMoney <= -stopLoss) {
        stopSession(&SessionTally::stoppedLoss);
    } else if (m_options.goal > 0 && m_sessionMoney >= m_options.goal) {
        stopSession(&SessionTally::reachedGoal);
    }
}

void Player::stopSession(quint64 SessionTally::*reason)
{
    // The session's money stays as it stopped; it is counted with its last shoe.
    m_stopReason = reason;
    m_sessionOpen = false;
}

void Player::endSession()
{
    SessionTally &s = m_tally->sessions;
    ++s.sessions;
    if (m_stopReason)
        ++(s.*m_stopReason);
    s.ruined += m_ruined;
    s.result.add(m_sessionMoney);
    s.results.add(m_sessionMoney);
    startSession();
}

void Player::closeShoe(RuleTally &t, ShoeFigures &f, bool whole)
{
    t.shoeMoney.add(f.money);
    t.shoeFlat.add(f.flat);
    t.shoesAhead += f.money > 0;
    if (f.drawdown > 0) {
        t.drawdown.add(f.drawdown);
        t.worstDrawdown = std::max(t.worstDrawdown, f.drawdown);
        if (whole) {
            if (!t.drawdowns)
                t.drawdowns = std::make_unique<LogHistogram>();
            t.drawdowns->add(f.drawdown);
        } else {
            t.newDrawdowns.push_back(f.drawdown);
        }
    }
    f = ShoeFigures();
}

void Player::endShoe(const quint64 (&counts)[3], quint64 bankerSixes)
{
    if (m_totalFollows >= 0)
        m_shoeTotal = m_shoeRules[size_t(m_totalFollows)];
    m_totalFollows = kNoBetYet;
    Tally &tally = *m_tally;
    ++tally.shoes;
    for (int i = 0; i < 3; ++i)
        tally.hands[i] += counts[i];
    tally.bankerSixes += bankerSixes;
    const quint64 bankerWins = counts[0];
    const quint64 playerWins = counts[1];
    const double bankerUnits = m_options.noCommission6
                                   ? double(bankerWins - bankerSixes) + 0.5 * double(bankerSixes) - double(playerWins)
                                   : double(bankerWins) * m_bankerWin - double(playerWins);
    tally.shoeBankerUnits.add(bankerUnits);

    for (size_t i = 0; i < m_touchedCount; ++i) {
        const size_t r = size_t(m_touched[i]);
        closeShoe(tally.rules[r], m_shoeRules[r], tally.whole);
        m_ruleTouched[r] = 0;
    }
    m_touchedCount = 0;
    tally.shoeResults.add(m_shoeTotal.money);
    if (tally.whole) {
        tally.curve.add(m_shoeTotal.money, m_shoeTotal.expected);
    } else {
        tally.shoeMoneyTrail.push_back(m_shoeTotal.money);
        tally.shoeExpectedTrail.push_back(m_shoeTotal.expected);
    }
    closeShoe(tally.total, m_shoeTotal, tally.whole);

    if (m_options.shoesPerSession && ++m_shoesInSession == m_options.shoesPerSession)
        endSession();
}

} // namespace backtest
