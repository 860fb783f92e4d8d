/*
 * Takes a fingerprint of a file in two steps, system identity first and leading bytes second, and
 * compares two such fingerprints. The stamp is marked valid at the very end, so a failure in
 * either step hands back one that equals nothing.
 */
#include "rules/FileStamp.h"

#include "rules/FileStampSystem.h"

#include <QFile>

FileStamp FileStamp::of(const QString &path)
{
    FileStamp stamp;
    const std::optional<FileStampSystem::Identity> id = FileStampSystem::identityOf(path);
    if (!id)
        return stamp;
    stamp.m_size = id->size;
    stamp.m_modified = id->modified;
    stamp.m_changed = id->changed;
    stamp.m_device = id->device;
    stamp.m_file = id->file;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return stamp;
    stamp.m_head = file.read(HeadBytes);
    if (file.error() != QFileDevice::NoError)
        return stamp;
    stamp.m_path = path;
    stamp.m_valid = true;
    return stamp;
}

// An invalid stamp differs even from itself. The bytes come last, after the cheaper fields.
bool FileStamp::operator==(const FileStamp &other) const
{
    return m_valid && other.m_valid && m_size == other.m_size && m_modified == other.m_modified
           && m_changed == other.m_changed && m_device == other.m_device && m_file == other.m_file
           && m_path == other.m_path && m_head == other.m_head;
}
