// Listing the rule folder on Linux and other POSIX systems.
#include "rules/RuleFolderSystem.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

namespace RuleFiles::System {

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
        // A name that no text can hold is no rule: it is left out.
        const QString name = QFile::decodeName(entry->d_name);
        if (!isFolder && QFile::encodeName(name) == entry->d_name)
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

} // namespace RuleFiles::System
