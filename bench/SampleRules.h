#pragma once

// A throw-away rule folder, made the program's rule folder while it lives,
// holding `count` rules named by distinct B/P signals of 13 letters (more
// when 8,192 are not enough) followed by `tail`, each with the same six-line
// plan.

#include "fixtures/RuleFolder.h"

#include <benchmark/benchmark.h>

class SampleRules : public RuleFolder
{
public:
    explicit SampleRules(int count, const QString &tail = QString())
    {
        const QStringList plan{QStringLiteral("B,10"), QStringLiteral("1 P,20"), QStringLiteral("1.1 B,40"),
                               QStringLiteral("1.2 P,20"), QStringLiteral("2 B,20"), QStringLiteral("2.2 B,40")};
        int letters = 13;
        while ((1 << letters) < count)
            ++letters;
        for (int i = 0; i < count; ++i) {
            QString name;
            for (int bit = 0; bit < letters; ++bit)
                name += (i >> bit) & 1 ? QLatin1Char('B') : QLatin1Char('P');
            m_complete = write(name + tail, plan) && m_complete;
        }
    }

    // For a benchmark's first line: false, and the benchmark skipped, when a
    // rule could not be written.
    bool ready(benchmark::State &state) const
    {
        if (!m_complete)
            state.SkipWithError("could not write the sample rules");
        return m_complete;
    }

private:
    bool m_complete = true;
};
