#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Texts made from a list of keys by a function that may read files (the rule
// list's summaries, made from the rule names), made on worker threads ahead
// of their use while the thread that owns the table may ask for any of them
// at any time. Each text is made once: one asked for before a worker came to
// it is made by the asking thread, one that a worker is making is waited for.
class ReadAheadTexts
{
public:
    using Maker = std::function<QString(const QString &key)>;

    // At most this many worker threads read ahead for one table.
    static constexpr int MaxWorkers = 4;

    // Starts reading ahead from the first key on, with up to `workers`
    // threads of the application's thread pool (none: every text is made
    // when asked for). `make` is called from those threads too.
    ReadAheadTexts(const QStringList &keys, Maker make, int workers = MaxWorkers);
    // The workers start no new text; one that is being made is finished in
    // the background and dropped. Never waits for them.
    ~ReadAheadTexts();

    ReadAheadTexts(const ReadAheadTexts &) = delete;
    ReadAheadTexts &operator=(const ReadAheadTexts &) = delete;

    // The workers start no new text, and this waits for those being made:
    // once it returns, no worker has a file open (on Windows an open file
    // cannot be deleted or replaced). Texts not made yet are made when asked
    // for.
    void stop();

    int size() const;
    // The text of the key at `index` (0 <= index < size()).
    QString at(int index);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
