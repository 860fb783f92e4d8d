#pragma once

// What a crash-safe save asks of the operating system, in a file of its own
// for POSIX systems and for Windows.

#include <QFile>
#include <QString>

#include <optional>

namespace RuleFiles::System {

// Makes what was written to `file` durable: on the disk, not only in the
// system's caches.
bool flushToDisk(QFile &file);

// Renames the written temporary file over the file `to`, durably. The
// temporary file may be closed by then (Windows renames closed files only).
bool renameOver(QFile &file, const QString &to);

// The new file gets the old one's permission bits: a rule the user kept
// private stays private. Nothing where the system has no such bits.
void keepPermissions(QFile &file, const QString &target);

// Tells a temporary file of a save in progress from the leftover of a save
// that died, whichever copy of the program made it.
class SaveInProgress
{
public:
    SaveInProgress() = default;
    SaveInProgress(const SaveInProgress &) = delete;
    SaveInProgress &operator=(const SaveInProgress &) = delete;
    ~SaveInProgress() { release(); }

    // Before the temporary file `temp` is made: nothing when the save is
    // marked, else why it cannot be.
    std::optional<QString> claim(const QString &temp);
    // Once `file` is open as `temp`. False when the file is no longer ours
    // (another save took it for a leftover): the caller closes it and tries
    // another name.
    bool hold(QFile &file, const QString &temp);
    // The save is over (done, or failed and cleared away).
    void release();

private:
    QFile m_marker; // Windows: the marker file beside the temporary file
};

// Saves of one file take turns, whichever copy of the program makes them:
// the turn is a lock on a file of the working folder, "<name>.turn", which
// the system lets go of when the process ends, however it ends. A leftover
// of a save that died is cleared like its temporary file.
class SaveTurn
{
public:
    SaveTurn() = default;
    SaveTurn(const SaveTurn &) = delete;
    SaveTurn &operator=(const SaveTurn &) = delete;
    ~SaveTurn() { release(); }

    // Waits until no other save holds the turn file `turnFile` (in the
    // existing working folder), then holds it. The reason when the file
    // cannot be made (the folder went meanwhile: the caller makes it again
    // and tries once more).
    std::optional<QString> take(const QString &turnFile);
    // Gives the turn to the next save and removes the turn file.
    void release();

private:
    QString m_path;
#ifdef Q_OS_WIN
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

// Removes the entry of the working folder when it is the leftover of a save
// that died; a save in progress keeps its files.
void removeIfLeftover(const QString &entry);

} // namespace RuleFiles::System
