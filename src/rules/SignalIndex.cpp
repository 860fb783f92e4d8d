#include "rules/SignalIndex.h"

void SignalIndex::rebuild(const QStringList &names, int count)
{
    m_bySignal.clear();
    m_longest = 0;
    m_names = names;
    const qsizetype n = qBound(qsizetype(0), qsizetype(count), m_names.size());
    m_bySignal.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QString &name = m_names.at(i);
        // An empty name never matches: the plain scan wants a length
        // greater than the best so far, which starts at 0.
        if (name.isEmpty() || m_bySignal.contains(QStringView(name)))
            continue;
        m_bySignal.insert(QStringView(name), i);
        m_longest = qMax(m_longest, name.size());
    }
}

QString SignalIndex::longestSignal(const QString &road) const
{
    const QStringView tail(road);
    for (qsizetype length = qMin(m_longest, tail.size()); length > 0; --length) {
        const auto it = m_bySignal.constFind(tail.right(length));
        if (it != m_bySignal.constEnd())
            return m_names.at(it.value());
    }
    return QString();
}
