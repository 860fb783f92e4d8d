// Opening a text file on Windows.
#include "rules/TextFilesSystem.h"

namespace RuleFiles::System {

FileResult<qint64> openRegularFile(const QString &path, QFile &file)
{
    // Opening a pipe or device does not wait here, but it is no rule file.
    if (FileError e = whyNotReadable(path))
        return {0, e};
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return {0, FileError::make(FileError::OpenFailed, path, file.errorString())};
    return {file.size(), {}};
}

} // namespace RuleFiles::System
