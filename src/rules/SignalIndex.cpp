#include "rules/SignalIndex.h"

#include <QHashFunctions>

quint32 SignalIndex::hashOf(QStringView name)
{
    // A fixed seed: the names are the user's own files, and the table is
    // the same from run to run.
    return quint32(qHash(name, 0));
}

size_t SignalIndex::find(QStringView name, quint32 hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot &slot = m_slots[at];
        if (slot.entry == 0 || (slot.hash == hash && QStringView(m_names.at(slot.entry - 1)) == name))
            return at;
    }
}

void SignalIndex::rebuild(const QStringList &names, int count)
{
    m_longest = 0;
    m_names = names;
    const qsizetype n = qBound(qsizetype(0), qsizetype(count), m_names.size());
    size_t size = 8;
    while (size < size_t(2 * n))
        size *= 2;
    m_slots.assign(size, Slot());
    for (qsizetype i = 0; i < n; ++i) {
        const QString &name = m_names.at(i);
        // An empty name never matches: the plain scan wants a length
        // greater than the best so far, which starts at 0.
        if (name.isEmpty())
            continue;
        const quint32 hash = hashOf(name);
        // A name listed again finds the earlier one and leaves it.
        Slot &slot = m_slots[find(name, hash)];
        if (slot.entry != 0)
            continue;
        slot.hash = hash;
        slot.entry = quint32(i + 1);
        m_longest = qMax(m_longest, name.size());
    }
}

QString SignalIndex::longestSignal(const QString &road) const
{
    if (m_slots.empty())
        return QString();
    const QStringView tail(road);
    for (qsizetype length = qMin(m_longest, tail.size()); length > 0; --length) {
        const QStringView end = tail.right(length);
        const Slot &slot = m_slots[find(end, hashOf(end))];
        if (slot.entry != 0)
            return m_names.at(slot.entry - 1);
    }
    return QString();
}
