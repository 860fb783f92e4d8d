// Listing the rule folder on Linux and other POSIX systems.
#include "rules/RuleFolderSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace RuleFiles::System {

namespace {

bool isAscii(const char *bytes, qsizetype length)
{
    unsigned char seen = 0;
    for (qsizetype i = 0; i < length; ++i)
        seen |= static_cast<unsigned char>(bytes[i]);
    return seen < 0x80;
}

} // namespace

QStringList nonFolderEntries(const QString &folder)
{
    QStringList names;
    // The entry's type comes with the listing, so only links and the rare
    // entry of unknown type are looked at.
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isFolder = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder)
            continue;
        // Names are decoded as UTF-8. Rule names are plain ASCII, which
        // needs no decoder and always reads back as it was; the rule list
        // and the start list tens of thousands of them.
        const char *bytes = entry->d_name;
        const qsizetype length = qsizetype(std::strlen(bytes));
        if (isAscii(bytes, length)) {
            names.append(QString::fromLatin1(bytes, length));
            continue;
        }
        // A name that no text can hold is no rule: it is left out.
        const QString name = QFile::decodeName(bytes);
        if (QFile::encodeName(name) == bytes)
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

bool isInstalledCopy(const QString &programFolder)
{
#ifdef DQ_SYSTEM_PROGRAM_DIR
    return QDir::cleanPath(programFolder) == QDir::cleanPath(QStringLiteral(DQ_SYSTEM_PROGRAM_DIR));
#else
    Q_UNUSED(programFolder);
    return false;
#endif
}

QString programFolder()
{
    // Linux names the program's file here; other systems leave it to Qt.
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    if (!program.isSymLink())
        return QString();
    return QFileInfo(program.canonicalFilePath()).absolutePath();
}

} // namespace RuleFiles::System
