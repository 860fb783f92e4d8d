// A file's identity and times on Linux and other POSIX systems.
#include "rules/FileStampSystem.h"

#include <QFile>

#include <sys/stat.h>

namespace FileStampSystem {

std::optional<Identity> identityOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    Identity id;
    id.size = qint64(st.st_size);
    id.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    id.device = quint64(st.st_dev);
    id.file = quint64(st.st_ino);
    return id;
}

} // namespace FileStampSystem
