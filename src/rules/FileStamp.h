#pragma once

// What a file looks like from outside, so that a plan read once need not be
// read again at every match as long as its file has not changed.

#include <QByteArray>
#include <QString>

class FileStamp
{
public:
    FileStamp() = default;

    // Examines the file at `path`: its identity, size and times as the file
    // system gives them, and its first bytes. Invalid when the file cannot
    // be examined; an invalid stamp equals no other.
    static FileStamp of(const QString &path);

    bool isValid() const { return m_valid; }
    // The file's size in bytes; 0 for an invalid stamp.
    qint64 size() const { return m_valid ? m_size : 0; }
    // The same path, file, size, times and first bytes.
    bool operator==(const FileStamp &other) const;
    bool operator!=(const FileStamp &other) const { return !(*this == other); }

    // How many bytes from the start are compared. A rule file up to this
    // size is compared whole, so a rewrite is noticed even when the file
    // system's clock has not moved on since the last one.
    static constexpr qint64 HeadBytes = 64 * 1024;

private:
    bool m_valid = false;
    QString m_path;
    qint64 m_size = 0;
    qint64 m_modified = 0; // nanoseconds where the file system keeps them
    qint64 m_changed = 0;  // the same for the last change of the entry
    quint64 m_device = 0;
    quint64 m_file = 0;    // inode (file index on Windows): a file written anew and renamed over the old one differs
    QByteArray m_head;
};
