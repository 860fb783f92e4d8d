#pragma once

#include "rules/FileError.h"

#include <QString>
#include <QStringList>

#include <optional>

// The rule folder: where it is, and which rules it holds. Every part of the
// program that needs the folder asks here; it is held nowhere else.
namespace RuleFiles {

// The places the rule folder can be, in the order they are tried.
struct RuleFolderCandidates
{
    QString chosen;        // named by the user; taken as it is, never replaced
    QString besideProgram; // "Rules" beside the executable; empty for an installed copy
    QString perUser;       // "Rules" in the user's own data folder
};

// The rule folder among the candidates: `chosen` whenever it is given;
// else `besideProgram` when it is a folder this process may write to, or
// it is missing and could be made; else `perUser`, whose parent folders are
// made. Only the checks touch the folder beside the program: it is not left
// made, nor is anything left in it.
QString chooseRuleDirectory(const RuleFolderCandidates &candidates);

// The folder chooseRuleDirectory would take among the candidates, as far as
// it can be told by looking alone, nothing tried and nothing made: `chosen`
// when given; else `besideProgram` or `perUser` when it is a folder and
// the choice would fall on it. "" when it cannot be told, or the folder is
// yet to be made (and so holds nothing). For reading the names ahead,
// before the choice is made; a guess that misses only costs that head
// start.
QString likelyRuleDirectory(const RuleFolderCandidates &candidates);

// The candidates of this run, also before Qt's application object exists: the folder named by the environment variable
// DQ_RULES_DIR, "Rules" beside the executable unless the program is an
// installed copy (the Linux package's in the system's program folder, a
// system folder being no place for one user's rules, even for root; the
// Windows installer's, beside its uninstaller, which removes that folder),
// and "Rules" in the main program's per-user data folder
// (~/.local/share/DorvaneQuillet on Linux, %APPDATA%\DorvaneQuillet on
// Windows), whichever program asks.
RuleFolderCandidates defaultRuleFolderCandidates();

// The rule folder of both programs, chosen alike: `given` (the folder named
// on the command line) when it is not empty, else the choice among
// defaultRuleFolderCandidates(), made when the folder is first needed.
// Each program calls this once, at start.
void useRuleFolder(const QString &given);

// The folder that holds the rule files: the one set with setRuleDirectory,
// or else the choice among defaultRuleFolderCandidates(), made once.
// This is the only place where it is resolved.
QString ruleDirectory();

// Points the rule directory somewhere else (tests use a temporary folder).
// An empty path goes back to the default.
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

// The names listRuleFiles gives, of `folder`, which is neither chosen nor
// made: for a folder named before the program has chosen its rule folder.
// Nothing when the folder cannot be read.
QStringList listFolder(const QString &folder);

// The file at the end of a chain of links starting at `path` (`path`
// itself when it is no link; the end need not exist); nothing for a loop.
std::optional<QString> endOfLinks(const QString &path);

} // namespace RuleFiles
