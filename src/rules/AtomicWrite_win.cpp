// The system's part of a crash-safe save on Windows.
//
// An open file cannot be removed on Windows, but a save must close its
// temporary file before it can rename it. So a save holds a marker,
// "<temporary file>.lock", open from before its temporary file is made until
// that file has its final name. A marker that can be removed belongs to a
// save that died, and its temporary file goes with it.
#include "rules/AtomicWriteSystem.h"

#include <QDir>
#include <QFileInfo>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>

namespace RuleFiles::System {

namespace {

QString markerOf(const QString &temp)
{
    return temp + QStringLiteral(".lock");
}

} // namespace

bool flushToDisk(QFile &file)
{
    if (!file.flush())
        return false;
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
}

bool renameOver(QFile &file, const QString &to)
{
    // Windows renames only closed files.
    const QString from = file.fileName();
    file.close();
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

void keepPermissions(QFile &, const QString &)
{
}

bool SaveInProgress::claim(const QString &temp, QString &reason)
{
    m_marker.setFileName(markerOf(temp));
    if (!m_marker.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        reason = m_marker.errorString();
        return false;
    }
    return true;
}

bool SaveInProgress::hold(QFile &, const QString &)
{
    return true;
}

void SaveInProgress::release()
{
    if (m_marker.isOpen()) {
        m_marker.close();
        m_marker.remove();
    }
}

void removeIfLeftover(const QString &entry)
{
    if (entry.endsWith(QLatin1String(".lock"))) {
        if (QFile::remove(entry))
            QFile::remove(entry.chopped(5));
        return;
    }
    if (!QFileInfo::exists(markerOf(entry)))
        QFile::remove(entry);
}

} // namespace RuleFiles::System
