// Listing the rule folder on Windows.
#include "rules/RuleFolderSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <windows.h>

#include <string>

namespace RuleFiles::System {

QStringList nonFolderEntries(const QString &folder)
{
    QStringList names;
    // Hidden and System admit files with those attributes, which a plain Files filter would skip.
    // A folder that cannot be read yields no entries, so the list stays empty.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    return names;
}

bool isInstalledCopy(const QString &programFolder)
{
    // A folder of that name does not count.
    return QFileInfo(QDir(programFolder).filePath(QStringLiteral(DQ_UNINSTALLER_NAME))).isFile();
}

QString programFolder()
{
    // Long paths need more than MAX_PATH; the call says when it cut.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return QString();
        // A cut path returns the full buffer size, so only a smaller length is complete.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        // Doubling from 260 reaches 33280, the last size tried.
        if (path.size() >= 32768)
            return QString();
        path.resize(path.size() * 2);
    }
    const QFileInfo program(QDir::fromNativeSeparators(QString::fromStdWString(path)));
    // Links are resolved first, so the folder is that of the real executable.
    return program.exists() ? QFileInfo(program.canonicalFilePath()).absolutePath() : QString();
}

} // namespace RuleFiles::System
