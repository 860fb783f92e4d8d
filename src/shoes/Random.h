#pragma once

// The random numbers of the simulated shoes: xoshiro256** for the shuffle,
// seeded through splitmix64 so that every (seed, shoe number) pair gives its
// own stream and a shoe can be dealt again on its own.

#include <QtGlobal>

namespace backtest {

// One step of splitmix64: advances `state` and returns the next output.
inline quint64 splitMix64(quint64 &state)
{
    quint64 z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

class Xoshiro256
{
public:
    // The four state words from splitmix64 started at `seed`, so that no
    // seed leaves the state all zero.
    explicit Xoshiro256(quint64 seed)
    {
        for (quint64 &word : m_s)
            word = splitMix64(seed);
    }

    // Starts from the given state words as they are (at least one nonzero).
    Xoshiro256(quint64 s0, quint64 s1, quint64 s2, quint64 s3) : m_s{s0, s1, s2, s3} {}

    quint64 next()
    {
        const quint64 result = rotl(m_s[1] * 5, 7) * 9;
        const quint64 t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }

    // Uniform in [0, n) for 0 < n, without bias: a multiply of the upper
    // 32 bits, rejecting the few products that would favour low values.
    quint32 below(quint32 n) { return below(quint32(next() >> 32), n); }

    // The same from 32 random bits already drawn; only a rejection, about
    // n in 2^32, draws more.
    quint32 below(quint32 bits, quint32 n)
    {
        quint64 m = quint64(bits) * n;
        quint32 low = quint32(m);
        if (low < n) {
            const quint32 threshold = quint32(-n) % n;
            while (low < threshold) {
                m = quint64(quint32(next() >> 32)) * n;
                low = quint32(m);
            }
        }
        return quint32(m >> 32);
    }

private:
    static quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }

    quint64 m_s[4];
};

// Shuffles `count` cards in place (Fisher-Yates from the top), two places
// from each output of the generator.
inline void shuffleCards(quint8 *cards, int count, Xoshiro256 &random)
{
    int i = 0;
    for (; i + 2 < count; i += 2) {
        const quint64 bits = random.next();
        const int j = i + int(random.below(quint32(bits >> 32), quint32(count - i)));
        const quint8 a = cards[j];
        cards[j] = cards[i];
        cards[i] = a;
        const int k = i + 1 + int(random.below(quint32(bits), quint32(count - i - 1)));
        const quint8 b = cards[k];
        cards[k] = cards[i + 1];
        cards[i + 1] = b;
    }
    for (; i < count - 1; ++i) {
        const int j = i + int(random.below(quint32(count - i)));
        const quint8 a = cards[j];
        cards[j] = cards[i];
        cards[i] = a;
    }
}

// The seed of one shoe's generator: the run's seed and the shoe's number
// mixed so that neighbouring numbers give unrelated streams.
inline quint64 shoeSeed(quint64 seed, quint64 shoeNumber)
{
    quint64 a = seed;
    quint64 b = shoeNumber ^ 0xD1B54A32D192ED03ULL;
    return splitMix64(a) ^ (splitMix64(b) * 0xA0761D6478BD642FULL);
}

} // namespace backtest
