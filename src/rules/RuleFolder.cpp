// The rule folder: its choice at start, the one place that holds it, and
// its listing.
#include "rules/RuleFolder.h"

#include "rules/RuleFolderSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <mutex>

namespace RuleFiles {

namespace {

// The rule folder of this process: the one set (by the command line, or by
// a test), or else the default, chosen the first time it is asked for.
// The rule list's workers ask for it too.
class CurrentFolder
{
public:
    QString get()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_set.isEmpty())
                return m_set;
        }
        std::call_once(m_chosenOnce, [this] { m_chosen = chooseRuleDirectory(defaultRuleFolderCandidates()); });
        return m_chosen;
    }
    void set(const QString &path)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_set = path;
    }

private:
    std::mutex m_mutex;
    QString m_set;
    std::once_flag m_chosenOnce;
    QString m_chosen;
};

CurrentFolder &currentFolder()
{
    static CurrentFolder folder;
    return folder;
}

// Whether this process can make files in the folder `path`, or make the
// folder itself when it is missing (one level). Tried for real, since only
// the system knows (access lists on Windows, read-only mounts); whatever the
// test made is removed again.
bool canUseFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists()) {
        if (!info.isDir())
            return false;
        // A folder, not a file: the listing never takes a folder for a rule,
        // so a probe left behind by a program killed at this moment shows
        // up nowhere.
        QTemporaryDir probe(QDir(path).filePath(QStringLiteral(".dq-probe-XXXXXX")));
        return probe.isValid();
    }
    if (!QDir().mkdir(path))
        return false;
    QDir().rmdir(path);
    return true;
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

// The main program's own data folder, whichever program asks: Qt names an
// application's data folder after the organization and the application, so
// the backtest would otherwise look for the rules in a folder of its own.
QString mainProgramDataFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QString named;
    if (!QCoreApplication::organizationName().isEmpty())
        named += QLatin1Char('/') + QCoreApplication::organizationName();
    if (!QCoreApplication::applicationName().isEmpty())
        named += QLatin1Char('/') + QCoreApplication::applicationName();
    if (folder.endsWith(named))
        folder.chop(named.size());
    return folder + QStringLiteral("/DorvaneQuillet");
}

} // namespace

QString chooseRuleDirectory(const RuleFolderCandidates &candidates)
{
    if (!candidates.chosen.isEmpty())
        return cleanAbsolute(candidates.chosen);
    if (!candidates.besideProgram.isEmpty() && canUseFolder(candidates.besideProgram))
        return cleanAbsolute(candidates.besideProgram);
    const QString perUser = cleanAbsolute(candidates.perUser);
    // The data folder itself may not exist yet; the rule folder in it is
    // made like any missing rule folder.
    QDir().mkpath(QFileInfo(perUser).absolutePath());
    return perUser;
}

QString likelyRuleDirectory(const RuleFolderCandidates &candidates)
{
    if (!candidates.chosen.isEmpty())
        return cleanAbsolute(candidates.chosen);
    if (!candidates.besideProgram.isEmpty()) {
        const QFileInfo beside(candidates.besideProgram);
        if (beside.isDir())
            return cleanAbsolute(candidates.besideProgram);
        // Made at start where it may be: empty, nothing to read.
        if (!beside.exists() && QFileInfo(beside.absolutePath()).isWritable())
            return QString();
    }
    return QFileInfo(candidates.perUser).isDir() ? cleanAbsolute(candidates.perUser) : QString();
}

RuleFolderCandidates defaultRuleFolderCandidates()
{
    RuleFolderCandidates candidates;
    candidates.chosen = qEnvironmentVariable("DQ_RULES_DIR");
    // Asked of the system while Qt's application object does not exist yet.
    const QString programFolder = QDir::cleanPath(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                                               : System::programFolder());
    if (!System::isInstalledCopy(programFolder))
        candidates.besideProgram = QDir(programFolder).filePath(QStringLiteral("Rules"));
    candidates.perUser = mainProgramDataFolder() + QStringLiteral("/Rules");
    return candidates;
}

QString ruleDirectory()
{
    return currentFolder().get();
}

void setRuleDirectory(const QString &path)
{
    currentFolder().set(path.isEmpty() ? QString() : cleanAbsolute(path));
}

void useRuleFolder(const QString &given)
{
    setRuleDirectory(given);
}

QString ruleFilePath(const QString &name)
{
    return ruleDirectory() + QLatin1Char('/') + name;
}

QString storedName(const QString &name)
{
    const QFileInfo info(ruleFilePath(name));
    if (!info.exists() && !info.isSymLink())
        return QString();
    QString other;
    QDirIterator it(ruleDirectory(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString found = it.fileName();
        if (found == name)
            return name;
        if (other.isEmpty() && found.compare(name, Qt::CaseInsensitive) == 0)
            other = found;
    }
    return other.isEmpty() ? name : other;
}

FileError ensureRuleDirectory()
{
    const QString dir = ruleDirectory();
    const QFileInfo info(dir);
    if (info.isDir())
        return {};
    if (info.exists())
        return FileError::make(FileError::DirectoryFailed, dir, QStringLiteral("同名的文件已经存在"));
    if (!QDir().mkdir(dir)) {
        const QString reason = systemReason();
        if (!QFileInfo(dir).isDir())
            return FileError::make(FileError::DirectoryFailed, dir, reason);
    }
    return {};
}

FileResult<QStringList> listRuleFiles()
{
    if (FileError e = ensureRuleDirectory())
        return {{}, e};
    return {listFolder(ruleDirectory()), {}};
}

QStringList listFolder(const QString &folder)
{
    return System::nonFolderEntries(folder);
}

std::optional<QString> endOfLinks(const QString &path)
{
    QString resolved = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(resolved);
        if (!info.isSymbolicLink())
            return resolved;
        resolved = info.symLinkTarget();
    }
    return std::nullopt;
}

} // namespace RuleFiles
