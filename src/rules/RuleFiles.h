#pragma once

#include "rules/FileError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The rule directory and the plain file operations on rule files.
//
// Rule files are 8-bit text in the system's code page (the ANSI code page on
// Windows, the locale's encoding elsewhere), without a byte-order mark.
// Every line written ends with CR LF; a reader accepts CR LF, LF or CR.
namespace RuleFiles {

// The places the rule folder can be, in the order they are tried.
struct RuleFolderCandidates
{
    QString chosen;        // named by the user; taken as it is, never replaced
    QString besideProgram; // "Rules" beside the executable; empty for a program installed in the system
    QString perUser;       // "Rules" in the user's own data folder
};

// The rule folder among the candidates: `chosen` whenever it is given;
// else `besideProgram` when it is a folder this process may write to, or
// it is missing and could be made; else `perUser`, whose parent folders are
// made. Only the checks touch the folder beside the program: it is not left
// made, nor is anything left in it.
QString chooseRuleDirectory(const RuleFolderCandidates &candidates);

// The candidates of this run: the folder named by the environment variable
// DQ_RULES_DIR, "Rules" beside the executable unless the program lies in
// the system's program folder of the installed package (a system folder is
// no place for one user's rules, even for root), and "Rules" in the
// application's per-user data folder.
RuleFolderCandidates defaultRuleFolderCandidates();

// The folder that holds the rule files: the one set with SetRuleDirectory,
// or else the choice among defaultRuleFolderCandidates(), made once.
// This is the only place where it is resolved.
QString ruleDirectory();

// Points the rule directory somewhere else (the command line's choice;
// tests use a temporary folder). An empty path goes back to the default.
void setRuleDirectory(const QString &path);

// Full path of the rule file with this name.
QString ruleFilePath(const QString &name);

// The name under which the rule folder holds the rule `name`: `name` itself,
// or, on a file system that ignores letter case (Windows), the spelling of
// the file that stands for it ("bpb" for BPB). "" when there is none.
QString storedName(const QString &name);

// Creates the rule directory when it is missing (one level).
FileError ensureRuleDirectory();

// Names of the files in the rule directory, in the order the file system
// lists them; hidden files count, subdirectories do not. Creates the
// directory first when it is missing.
FileResult<QStringList> listRuleFiles();

// Text <-> bytes in the system's 8-bit code page.
QString decodeText(const QByteArray &bytes);
QByteArray encodeText(const QString &text);

// Whether the system's code page holds every character of `text`, so that
// it reads back as it was written (a Western code page turns Chinese into
// "?").
bool canEncode(const QString &text);

// Splits file contents into lines: a line ends at CR LF, LF or CR; the line
// end is not part of the line, and a final line end opens no extra line.
QStringList splitLines(const QString &text);

// Reads a whole text file into lines. Only regular files are read; a
// folder, pipe or device gives NotAFile.
FileResult<QStringList> readLines(const QString &path);

// Reads the file line by line, handing each line to `take` until it returns
// false or the file ends, so that a long file is read only as far as the
// caller needs. The same lines as readLines, and the same checks.
FileError readLinesUntil(const QString &path, const std::function<bool(const QString &line)> &take);

// Reads only as far as the end of the first line: that line, or "" for an
// empty file.
FileResult<QString> readFirstLineOfFile(const QString &path);

// Joins lines, each followed by CR LF, and encodes them.
QByteArray joinLines(const QStringList &lines);

// Replaces the file at `path` with `content` so that a crash or a failure at
// any moment leaves either the old file or the new one. The new content goes
// to a temporary file in a working folder beside the target (a subfolder,
// so it is never listed as a rule), is flushed to disk and renamed over the
// target. Leftovers of an interrupted write are cleared. An existing
// read-only file is refused.
FileError writeFileAtomically(const QString &path, const QByteArray &content);

// Deletes the file when it exists (any entry but a folder, so also a link
// whose target is gone); a read-only file is not forced.
FileError DeleteFileIfExists(const QString &path);

// Name of the working folder, inside the folder of the file being written.
QString workFolderName();

} // namespace RuleFiles
