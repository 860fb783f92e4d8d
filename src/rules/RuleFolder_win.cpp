// Listing the rule folder on Windows.
#include "rules/RuleFolderSystem.h"

#include <QDir>
#include <QDirIterator>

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

} // namespace RuleFiles::System
