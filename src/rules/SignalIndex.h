#pragma once

// The rule names kept for matching: a hash of the names by signal, so that
// finding the longest name the road ends with costs the same for ten rules
// as for thirty thousand.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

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
    // The keys look into m_names, which the index holds so that they stay
    // valid whatever happens to the caller's list.
    QStringList m_names;
    QHash<QStringView, qsizetype> m_bySignal;
    qsizetype m_longest = 0;
};
