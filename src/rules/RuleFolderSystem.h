#pragma once

// What the rule folder's code asks of the operating system, in a file of
// its own for POSIX systems and for Windows.

#include <QString>
#include <QStringList>

namespace RuleFiles::System {

// Every entry of `folder` but folders (and links to folders), in the order
// the file system lists them: hidden ones, pipes and dangling links
// included. Nothing when the folder cannot be read.
QStringList nonFolderEntries(const QString &folder);

// Whether the program in `programFolder` is a copy that a setup program
// installed, whose folder is no place for one user's rules: on Linux the
// package's, in the system's program folder; on Windows the installer's,
// which has its uninstaller beside it (the uninstaller removes the folder).
bool isInstalledCopy(const QString &programFolder);

// The folder of the running program, asked of the system itself, so that
// it can be told before Qt's application object exists; "" when the system
// does not say.
QString programFolder();

} // namespace RuleFiles::System
