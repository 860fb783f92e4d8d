// Changing rule files so that no failure costs a rule: a save writes a
// temporary file beside the rule and renames it over the rule, and the
// checks before it refuse what must stay as it is.
#include "rules/AtomicWrite.h"

#include "rules/AtomicWriteSystem.h"
#include "rules/RuleFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <optional>

namespace RuleFiles {

namespace {

// A read-only file is one without the owner's write permission (on Windows:
// the read-only attribute). Checked on the bits, not by asking whether this
// process could write, so the answer is the same for every user.
bool isReadOnlyFile(const QFileInfo &info)
{
    return info.exists() && info.isFile() && !(info.permissions() & QFileDevice::WriteOwner);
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

// Writes everything, or says why not. A write that stops short without an
// error of its own means the disk is full.
std::optional<QString> writeAll(QFile &file, const QByteArray &content)
{
    qsizetype done = 0;
    while (done < content.size()) {
        const qint64 n = file.write(content.constData() + done, content.size() - done);
        if (n <= 0) {
            if (file.error() == QFileDevice::ResourceError)
                return QStringLiteral("磁盘已满（%1）").arg(file.errorString());
            if (n < 0 && file.error() != QFileDevice::NoError)
                return file.errorString();
            return QStringLiteral("磁盘已满");
        }
        done += n;
    }
    return std::nullopt;
}

// Makes the working folder when needed, clears the leftovers of saves that
// were interrupted, and opens `file` as a new temporary file there, marked
// by `progress` as a save in progress: its path, or why there is none.
FileResult<QString> createTemporary(const QString &path, const QString &folder, QFile &file,
                                    System::SaveInProgress &progress)
{
    QString reason;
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
                System::removeIfLeftover(work.filePath(name));
            cleared = true;
        }
        const QString temp = QDir(folder).filePath(
            QStringLiteral("%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        if (const std::optional<QString> refused = progress.claim(temp)) {
            reason = *refused;
            continue;
        }
        file.setFileName(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            progress.release();
            // Tried again, as the folder may have gone in between; a real
            // failure fails every time and is reported in the end.
            reason = file.errorString();
            continue;
        }
        if (!progress.hold(file, temp)) {
            file.close();
            continue;
        }
        return {temp, {}};
    }
    return {{}, FileError::make(FileError::WriteFailed, path, reason)};
}

// Makes the working folder when needed and waits for this file's turn to
// be saved; why not, when it cannot.
std::optional<QString> takeTurn(const QString &folder, const QString &fileName, System::SaveTurn &turn)
{
    // One turn file for each file of the folder; the name is fixed in
    // length whatever the file's name is.
    const QString turnFile = QDir(folder).filePath(
        QString::fromLatin1(QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Sha1).toHex().left(24))
        + QStringLiteral(".turn"));
    // Another save that just finished may remove the (then empty) folder
    // between our making it and our turn file's creation: try again then.
    QString reason;
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir()) {
            reason = systemReason();
            continue;
        }
        const std::optional<QString> refused = turn.take(turnFile);
        if (!refused)
            return std::nullopt;
        reason = *refused;
    }
    return reason;
}

} // namespace

QString workFolderName()
{
    return QStringLiteral(".dq-writing");
}

FileError writeFileAtomically(const QString &path, const QByteArray &content,
                              const std::optional<FileStamp> &unchangedSince)
{
    // A rule that is a link is saved into the file it points to, so that
    // the link stays and the file keeps its place.
    const std::optional<QString> resolved = endOfLinks(path);
    if (!resolved)
        return FileError::make(FileError::WriteFailed, path, QStringLiteral("它是一个链接，但链接指向自己（链接循环）"));
    const QFileInfo target(*resolved);
    // Only a regular file is replaced: a rename would put a file in the
    // place of a folder, a pipe or a device that a link leads to.
    if (target.exists() && !target.isFile())
        return FileError::make(FileError::NotAFile, path,
                               *resolved == path ? QString()
                                                 : QStringLiteral("它是一个链接，指向的“%1”不是普通文件")
                                                       .arg(QDir::toNativeSeparators(*resolved)));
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

    System::SaveTurn turn;
    if (const std::optional<QString> refused = takeTurn(folder, target.fileName(), turn))
        return FileError::make(FileError::WriteFailed, path, *refused);
    // From here until the rename no other save of this file runs: what is
    // seen now is what this save replaces.
    if (unchangedSince && FileStamp::of(path) != *unchangedSince) {
        turn.release();
        QDir().rmdir(folder);
        return FileError::make(FileError::Changed, path);
    }

    QFile file;
    System::SaveInProgress progress;
    const FileResult<QString> created = createTemporary(path, folder, file, progress);
    if (created.error) {
        turn.release();
        QDir().rmdir(folder);
        return created.error;
    }
    const QString &temp = created.value;
    // Whatever happens below, the temporary file, the turn and the then
    // empty working folder do not stay behind.
    const auto fail = [&](const QString &why) {
        file.close();
        QFile::remove(temp);
        progress.release();
        turn.release();
        QDir().rmdir(folder);
        return FileError::make(FileError::WriteFailed, path, why);
    };

    System::keepPermissions(file, *resolved);
    if (const std::optional<QString> reason = writeAll(file, content))
        return fail(*reason);
    if (!System::flushToDisk(file))
        return fail(systemReason());
    if (!System::renameOver(file, *resolved))
        return fail(systemReason());
    // Closing gives up the lock that marks a save in progress; the file has
    // its final name by now.
    file.close();
    progress.release();
    turn.release();
    QDir().rmdir(folder); // only succeeds when empty; harmless otherwise
    return {};
}

FileError deleteFileIfExists(const QString &path)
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
