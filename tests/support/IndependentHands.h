#pragma once

// Hands drawn one by one with fixed chances (the 8-deck ones by default),
// for tests of play that need hands but no cards.

#include "shoes/Hand.h"

#include <random>

class IndependentHands
{
public:
    explicit IndependentHands(quint64 seed, double banker = 0.458597423, double player = 0.446246609)
        : m_random(seed), m_banker(banker), m_player(player) {}

    backtest::Hand next()
    {
        backtest::Hand hand;
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
        hand.result = u < m_banker ? backtest::Result::Banker
                      : u < m_banker + m_player ? backtest::Result::Player
                                                : backtest::Result::Tie;
        return hand;
    }

    backtest::Shoe shoe(int hands)
    {
        backtest::Shoe s;
        for (int i = 0; i < hands; ++i)
            s.push_back(next());
        return s;
    }

private:
    std::mt19937_64 m_random;
    double m_banker;
    double m_player;
};
