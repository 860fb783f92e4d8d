// Listing the rule folder on Windows.
#include "rules/RuleFolderSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace RuleFiles::System {

QStringList nonFolderEntries(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    return names;
}

bool isInstalledCopy(const QString &programFolder)
{
    return QFileInfo(QDir(programFolder).filePath(QStringLiteral(DQ_UNINSTALLER_NAME))).isFile();
}

} // namespace RuleFiles::System
