#include "rules/RuleFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace RuleFiles {

namespace {

QString &directoryOverride()
{
    static QString path;
    return path;
}

QString systemReason()
{
#ifdef Q_OS_WIN
    const DWORD code = GetLastError();
    wchar_t *buffer = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    QString text = buffer ? QString::fromWCharArray(buffer).trimmed() : QString::number(code);
    LocalFree(buffer);
    return text;
#else
    return QString::fromLocal8Bit(std::strerror(errno));
#endif
}

// A read-only file is one without the owner's write permission (on Windows:
// the read-only attribute). Checked on the bits, not by asking whether this
// process could write, so the answer is the same for every user.
bool isReadOnlyFile(const QFileInfo &info)
{
    return info.exists() && info.isFile() && !(info.permissions() & QFileDevice::WriteOwner);
}

bool flushToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool renameOver(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    // Make the rename itself durable.
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
#endif
}

// Follows a chain of links to the file at its end (which need not exist).
// False for a loop.
bool followLinks(const QString &path, QString &resolved)
{
    resolved = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(resolved);
        if (!info.isSymbolicLink())
            return true;
        resolved = info.symLinkTarget();
    }
    return false;
}

// The new file gets the old one's permission bits: a rule the user kept
// private stays private.
void keepPermissions(QFile &file, const QString &target)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(target).constData(), &st) == 0)
        ::fchmod(file.handle(), st.st_mode & 07777);
#else
    Q_UNUSED(file)
    Q_UNUSED(target)
#endif
}

// Writes everything or says why not. A write that stops short without an
// error of its own means the disk is full.
bool writeAll(QFile &file, const QByteArray &content, QString &reason)
{
    qsizetype done = 0;
    while (done < content.size()) {
        const qint64 n = file.write(content.constData() + done, content.size() - done);
        if (n <= 0) {
            if (file.error() == QFileDevice::ResourceError)
                reason = QStringLiteral("磁盘已满（%1）").arg(file.errorString());
            else if (n < 0 && file.error() != QFileDevice::NoError)
                reason = file.errorString();
            else
                reason = QStringLiteral("磁盘已满");
            return false;
        }
        done += n;
    }
    return true;
}

#ifdef Q_OS_UNIX
// A save in progress holds a lock on its temporary file for as long as it
// runs; the system lets go of it when the process ends, however it ends.
// So a temporary file that can be locked is a leftover of a save that died.
bool lockTemporary(int fd, const QString &temp)
{
    if (::flock(fd, LOCK_EX) != 0)
        return false;
    // Another save may have taken the file for a leftover and removed it
    // between its creation and the lock.
    struct stat mine {}, named {};
    return ::fstat(fd, &mine) == 0 && ::stat(QFile::encodeName(temp).constData(), &named) == 0
           && mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

void removeIfLeftover(const QString &entry)
{
    const QByteArray name = QFile::encodeName(entry);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlink(name.constData()); // a link or something else no save makes
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(name.constData());
    ::close(fd);
}
#else
// An open file cannot be removed on Windows, but a save must close its
// temporary file before it can rename it. So a save holds a marker,
// "<temporary file>.lock", open from before its temporary file is made until
// that file has its final name. A marker that can be removed belongs to a
// save that died, and its temporary file goes with it.
QString markerOf(const QString &temp)
{
    return temp + QStringLiteral(".lock");
}

void removeIfLeftover(const QString &entry)
{
    if (entry.endsWith(QLatin1String(".lock"))) {
        if (QFile::remove(entry))
            QFile::remove(entry.chopped(5));
        return;
    }
    if (!QFileInfo::exists(markerOf(entry)))
        QFile::remove(entry);
}
#endif

// Makes the working folder when needed, clears the leftovers of saves that
// were interrupted, and opens a new temporary file there, marked as a save
// in progress (on Windows by `marker`, which stays open until the save is
// done).
bool createTemporary(const QString &folder, QFile &file, QFile &marker, QString &temp, QString &reason)
{
    bool cleared = false;
    // Another save that just finished may remove the (then empty) folder
    // between our making it and our file's creation: try again then.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Not made and not there as a folder: gone again, or not to be made
        // at all, which the last attempt tells.
        if (!QDir().mkdir(folder)) {
            reason = systemReason();
            if (!QFileInfo(folder).isDir())
                continue;
        }
        if (!cleared) {
            const QDir work(folder);
            for (const QString &name : work.entryList(QDir::Files | QDir::Hidden | QDir::System))
                removeIfLeftover(work.filePath(name));
            cleared = true;
        }
        temp = QDir(folder).filePath(QStringLiteral("%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                                   QLatin1Char('0')));
#ifdef Q_OS_WIN
        marker.setFileName(markerOf(temp));
        if (!marker.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            reason = marker.errorString();
            continue;
        }
#else
        Q_UNUSED(marker)
#endif
        file.setFileName(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
#ifdef Q_OS_WIN
            marker.close();
            marker.remove();
#endif
            // Tried again, as the folder may have gone in between; a real
            // failure fails every time and is reported in the end.
            reason = file.errorString();
            continue;
        }
#ifdef Q_OS_UNIX
        if (!lockTemporary(file.handle(), temp)) {
            file.close();
            continue;
        }
#endif
        return true;
    }
    return false;
}

// Only regular files are read: opening a pipe or a device that someone put
// in the rule folder would wait for ever.
FileError checkReadable(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return FileError::make(FileError::NotAFile, path);
    if (!info.exists()) {
        if (!info.isSymbolicLink())
            return FileError::make(FileError::NotFound, path);
        QString end;
        return FileError::make(FileError::NotFound, path,
                               followLinks(path, end) ? QStringLiteral("它是一个链接，指向的文件“%1”不存在").arg(QDir::toNativeSeparators(end))
                                                      : QStringLiteral("它是一个链接，但链接指向自己（链接循环）"));
    }
    if (!info.isFile())
        return FileError::make(FileError::NotAFile, path);
    return {};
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

// A folder without the owner's write permission is read-only, for every
// user alike: nothing in it is replaced, added or removed.
FileError checkFolderWritable(const QString &path, const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isDir() && !(info.permissions() & QFileDevice::WriteOwner))
        return FileError::make(FileError::ReadOnly, path,
                               QStringLiteral("文件夹“%1”是只读的").arg(QDir::toNativeSeparators(info.absoluteFilePath())));
    return {};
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

RuleFolderCandidates defaultRuleFolderCandidates()
{
    RuleFolderCandidates candidates;
    candidates.chosen = qEnvironmentVariable("DQ_RULES_DIR");
    const QString programFolder = QDir::cleanPath(QCoreApplication::applicationDirPath());
#ifdef DQ_SYSTEM_PROGRAM_DIR
    const bool installed = programFolder == QDir::cleanPath(QStringLiteral(DQ_SYSTEM_PROGRAM_DIR));
#else
    const bool installed = false;
#endif
    if (!installed)
        candidates.besideProgram = QDir(programFolder).filePath(QStringLiteral("Rules"));
    candidates.perUser =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Rules"));
    return candidates;
}

QString ruleDirectory()
{
    if (!directoryOverride().isEmpty())
        return directoryOverride();
    static const QString chosen = chooseRuleDirectory(defaultRuleFolderCandidates());
    return chosen;
}

void setRuleDirectory(const QString &path)
{
    directoryOverride() = path.isEmpty() ? QString() : cleanAbsolute(path);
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
    FileResult<QStringList> listed;
    listed.error = ensureRuleDirectory();
    if (listed.error)
        return listed;
#ifdef Q_OS_WIN
    QDirIterator it(ruleDirectory(), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        listed.value.append(it.fileName());
    }
#else
    // Every entry but a folder (or a link to one), hidden ones, pipes and
    // dangling links included. The entry's type comes with the listing, so
    // only links and the rare entry of unknown type are looked at.
    const QByteArray folder = QFile::encodeName(ruleDirectory());
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                struct stat st;
                isFolder = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
            }
            // A name that no text can hold is no rule: it is left out.
            const QString name = QFile::decodeName(entry->d_name);
            if (!isFolder && QFile::encodeName(name) == entry->d_name)
                listed.value.append(name);
        }
        ::closedir(dir);
    }
#endif
    return listed;
}

QString decodeText(const QByteArray &bytes)
{
    return QString::fromLocal8Bit(bytes);
}

QByteArray encodeText(const QString &text)
{
    return text.toLocal8Bit();
}

bool canEncode(const QString &text)
{
    return decodeText(encodeText(text)) == text;
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

FileResult<QStringList> readLines(const QString &path)
{
    if (FileError e = checkReadable(path))
        return {{}, e};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, FileError::make(FileError::OpenFailed, path, file.errorString())};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{}, FileError::make(FileError::ReadFailed, path, file.errorString())};
    return {splitLines(decodeText(bytes)), {}};
}

FileError readLinesUntil(const QString &path, const std::function<bool(const QString &line)> &take)
{
    // The rule list reads thousands of files this way, so the checks are
    // made on the open file: opening without waiting, which a pipe would
    // otherwise make us do, then asking what was opened.
    QFile file;
    qint64 chunkSize = 64 * 1024;
#ifdef Q_OS_WIN
    if (FileError e = checkReadable(path))
        return e;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileError::make(FileError::OpenFailed, path, file.errorString());
#else
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return FileError::make(FileError::NotFound, path);
        return FileError::make(FileError::OpenFailed, path, systemReason());
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileError::make(FileError::NotAFile, path);
    }
    // A small file is read in one go.
    chunkSize = qBound<qint64>(1, qint64(st.st_size) + 1, chunkSize);
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileError::make(FileError::OpenFailed, path, file.errorString());
    }
#endif
    // Lines are cut in the bytes (CR and LF are never part of a multi-byte
    // character of an 8-bit code page) and decoded one by one. A CR at the
    // end of a chunk waits for the next one, which may open with its LF.
    QByteArray pending;
    for (bool atEnd = false; !atEnd;) {
        const QByteArray chunk = file.read(chunkSize);
        chunkSize = 64 * 1024;
        if (file.error() != QFileDevice::NoError)
            return FileError::make(FileError::ReadFailed, path, file.errorString());
        atEnd = chunk.isEmpty();
        pending += chunk;
        qsizetype start = 0;
        for (qsizetype i = 0; i < pending.size(); ++i) {
            const char c = pending.at(i);
            if (c != '\r' && c != '\n')
                continue;
            if (c == '\r' && i + 1 == pending.size() && !atEnd)
                break;
            if (!take(decodeText(pending.mid(start, i - start))))
                return {};
            if (c == '\r' && i + 1 < pending.size() && pending.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
        pending.remove(0, start);
    }
    if (!pending.isEmpty())
        take(decodeText(pending));
    return {};
}

FileResult<QString> readFirstLineOfFile(const QString &path)
{
    if (FileError e = checkReadable(path))
        return {{}, e};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, FileError::make(FileError::OpenFailed, path, file.errorString())};
    // CR and LF never occur inside a character of an 8-bit code page's
    // multi-byte sequences, so the line end can be found in the bytes.
    QByteArray bytes;
    qsizetype end = -1;
    for (;;) {
        const QByteArray chunk = file.read(64 * 1024);
        if (file.error() != QFileDevice::NoError)
            return {{}, FileError::make(FileError::ReadFailed, path, file.errorString())};
        if (chunk.isEmpty())
            break;
        const qsizetype from = bytes.size();
        bytes += chunk;
        for (qsizetype i = from; i < bytes.size(); ++i) {
            if (bytes.at(i) == '\r' || bytes.at(i) == '\n') {
                end = i;
                break;
            }
        }
        if (end >= 0)
            break;
    }
    return {decodeText(end >= 0 ? bytes.left(end) : bytes), {}};
}

QByteArray joinLines(const QStringList &lines)
{
    QString text;
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return encodeText(text);
}

QString workFolderName()
{
    return QStringLiteral(".dq-writing");
}

FileError writeFileAtomically(const QString &path, const QByteArray &content)
{
    // A rule that is a link is saved into the file it points to, so that
    // the link stays and the file keeps its place.
    QString resolved;
    if (!followLinks(path, resolved))
        return FileError::make(FileError::WriteFailed, path, QStringLiteral("它是一个链接，但链接指向自己（链接循环）"));
    const QFileInfo target(resolved);
    if (target.isDir())
        return FileError::make(FileError::NotAFile, path);
    if (isReadOnlyFile(target))
        return FileError::make(FileError::ReadOnly, path);
    if (FileError e = checkFolderWritable(path, target.absolutePath()))
        return e;

    const QString folder = QDir(target.absolutePath()).filePath(workFolderName());
    const QFileInfo folderInfo(folder);
    if (folderInfo.isSymLink() || (folderInfo.exists() && !folderInfo.isDir())) {
        return FileError::make(FileError::WriteFailed, path,
                               QStringLiteral("规则文件夹里的“%1”占用了保存时要用的工作文件夹的名称，请把它移走或改名")
                                   .arg(QDir::toNativeSeparators(folder)));
    }

    QString temp;
    QFile file;
    QFile marker;
    QString reason;
    if (!createTemporary(folder, file, marker, temp, reason))
        return FileError::make(FileError::WriteFailed, path, reason);
    const auto letGoOfMarker = [&] {
        if (marker.isOpen()) {
            marker.close();
            marker.remove();
        }
    };
    // Whatever happens below, the temporary file and the then empty working
    // folder do not stay behind.
    const auto fail = [&](const QString &why) {
        file.close();
        QFile::remove(temp);
        letGoOfMarker();
        QDir().rmdir(folder);
        return FileError::make(FileError::WriteFailed, path, why);
    };

    keepPermissions(file, resolved);
    if (!writeAll(file, content, reason))
        return fail(reason);
    if (!flushToDisk(file))
        return fail(systemReason());
#ifdef Q_OS_WIN
    // Windows renames only closed files.
    file.close();
#endif
    if (!renameOver(temp, resolved))
        return fail(systemReason());
    // Closing gives up the lock that marks a save in progress; the file has
    // its final name by now.
    file.close();
    letGoOfMarker();
    QDir().rmdir(folder); // only succeeds when empty; harmless otherwise
    return {};
}

FileError DeleteFileIfExists(const QString &path)
{
    const QFileInfo info(path);
    // Everything the listing shows as a rule can be deleted: a pipe, or a
    // link whose target is gone, as well as a plain file. Folders stay.
    if (info.isDir() || (!info.exists() && !info.isSymLink()))
        return {};
    if (isReadOnlyFile(info))
        return FileError::make(FileError::ReadOnly, path);
    if (FileError e = checkFolderWritable(path, info.absolutePath()))
        return e;
    QFile file(path);
    if (!file.remove())
        return FileError::make(FileError::RemoveFailed, path, file.errorString());
    return {};
}

} // namespace RuleFiles
