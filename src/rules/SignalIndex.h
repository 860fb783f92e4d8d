#pragma once

// The rule names kept for matching: a hash of the names by signal, so that
// finding the longest name the road ends with costs the same for ten rules
// as for thirty thousand.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class SignalIndex
{
public:
    SignalIndex() = default;

    // Indexes the first `count` entries of `names`. Of two equal names the
    // earlier one is kept, as the plain scan keeps the earlier of two
    // matches of one length.
    void rebuild(const QStringList &names, int count);

    // The longest indexed name that the road ends with, or "" when none
    // does. Gives the same answer as PlayRules::longestSignal over the same
    // names and count.
    QString longestSignal(const QString &road) const;

private:
    // One slot of the table: a name's hash and its place in m_names plus
    // one, 0 for an empty slot.
    struct Slot
    {
        quint32 hash = 0;
        quint32 entry = 0;
    };

    static quint32 hashOf(QStringView name);
    // The place of the slot that holds `name`, or of the empty slot where
    // it would go.
    size_t find(QStringView name, quint32 hash) const;

    // The names the slots point into, which the index holds so that they
    // stay valid whatever happens to the caller's list.
    QStringList m_names;
    // Open addressing in one block (a power of two, at most half full):
    // made in one allocation, where a node-based hash makes one or more a
    // name, which for a large folder costs more than the listing's own
    // decoding.
    std::vector<Slot> m_slots;
    qsizetype m_longest = 0;
};
