// Writing an output on Windows, through QFile: a regular file by a
// temporary file renamed over it, a device (NUL, CON, a pipe) in place.
#include "rules/OutputFile.h"
#include "rules/FileError.h"
#include "rules/RuleFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <cstdio>
#include <io.h>
#include <windows.h>

namespace {

QFile *fileOf(void *file)
{
    return static_cast<QFile *>(file);
}

// A name Windows takes for a device wherever it stands.
bool isDeviceName(const QString &path)
{
    // The folder and the last suffix are dropped and case is ignored, so "out/nul.txt" gives "NUL"
    // and counts as the device.
    const QString base = QFileInfo(path).completeBaseName().toUpper();
    static const QStringList devices{QStringLiteral("NUL"), QStringLiteral("CON"), QStringLiteral("PRN"),
                                     QStringLiteral("AUX")};
    // The port names need exactly one digit after the three letters: "COM1" and "LPT3" match,
    // "COM10" and "COMX" do not.
    return devices.contains(base) || path.startsWith(QLatin1String("\\\\.\\"))
           || ((base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) && base.size() == 4
               && base.at(3).isDigit());
}

} // namespace

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::discard()
{
    // The handle is closed before the removal below, because Windows does not normally delete a
    // file that is still open. A temporary name still set at this point means the rename never
    // happened.
    if (QFile *file = fileOf(m_file)) {
        file->close();
        delete file;
        m_file = nullptr;
    }
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
    m_temporary.clear();
}

std::optional<QString> OutputFile::open()
{
    m_opened = false;
    m_error.reset();
    auto *file = new QFile;
    // Stored before anything can fail, so that after an early error return the destructor still
    // frees the QFile.
    m_file = file;
    if (m_path == QLatin1String("-")) {
        m_inPlace = true;
        // A QFile opened on a FILE* only flushes when it is closed, so discard() leaves the
        // program's standard output open.
        if (!file->open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
            return failed(file->errorString());
        m_opened = true;
        return std::nullopt;
    }
    const std::optional<QString> end = RuleFiles::endOfLinks(m_path);
    if (!end)
        return failed(QCoreApplication::translate("OutputFile", "it is a link that leads back to itself"));
    m_target = *end;
    const QFileInfo info(m_target);
    if (info.isDir())
        return failed(QCoreApplication::translate("OutputFile", "it is a folder"));
    // Device names are tested first because they need not show up as existing files. Folders were
    // refused above, so what else exists and is no regular file is written in place.
    m_inPlace = isDeviceName(m_target) || (info.exists() && !info.isFile());
    if (m_inPlace) {
        file->setFileName(m_target);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return failed(file->errorString());
        m_opened = true;
        return std::nullopt;
    }
    // NewOnly refuses a name that exists, so no other file is overwritten; another random name is
    // then tried, 20 at most. For "report.txt" a name looks like ".report.txt.0000beef.tmp". It
    // lies in the target's own folder, so the final rename stays on one volume.
    for (int attempt = 0; attempt < 20 && !m_opened; ++attempt) {
        m_temporary = info.absoluteDir().filePath(
            QStringLiteral(".%1.%2.tmp").arg(info.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        file->setFileName(m_temporary);
        m_opened = file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    }
    if (!m_opened) {
        // No file was created here, so the last name tried may belong to someone else; left set,
        // discard() would delete that file.
        m_temporary.clear();
        return failed(file->errorString());
    }
    return std::nullopt;
}

void OutputFile::write(const QByteArray &bytes)
{
    if (!m_opened || m_error || m_readerGone)
        return;
    QFile *file = fileOf(m_file);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than offered, so the loop goes on from what was taken.
        const qint64 n = file->write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            // Both codes mean that the other end of the pipe is closed. The flag makes later
            // writes return at once and finish() end without an error.
            if (GetLastError() == ERROR_NO_DATA || GetLastError() == ERROR_BROKEN_PIPE) {
                m_readerGone = true;
                return;
            }
            failed(n < 0 ? file->errorString() : QCoreApplication::translate("OutputFile", "There is not enough space on the disk."));
            return;
        }
        done += n;
    }
}

std::optional<QString> OutputFile::finish()
{
    if (!m_opened)
        return m_error;
    QFile *file = fileOf(m_file);
    // After an error or a lost reader neither branch runs, and discard() below removes the
    // temporary file with the target untouched. Output written in place is only flushed.
    if (!m_error && !m_readerGone && !m_inPlace) {
        // flush() hands over what QFile holds, then FlushFileBuffers makes Windows put its own
        // cached data on the disk. Both come before the rename, so the final name never stands for
        // data still in memory.
        if (!file->flush() || !FlushFileBuffers(HANDLE(_get_osfhandle(file->handle()))))
            failed(file->errorString());
        // Closed before the move, which an open handle could block.
        file->close();
        if (!m_error
            && !MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(m_temporary).utf16()),
                            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(m_target).utf16()),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            failed(systemReason());
        } else if (!m_error) {
            // The name is given up only after a successful move; after a failed one it stays set
            // and discard() deletes the file.
            m_temporary.clear();
        }
    } else if (!m_error && !m_readerGone && !file->flush()) {
        failed(file->errorString());
    }
    discard();
    // A second finish() now returns the same result without touching the file again.
    m_opened = false;
    return m_error;
}

std::optional<QString> OutputFile::replaceFolder(const QString &finished, const QString &target)
{
    const auto refused = [&](const QString &reason) {
        return QCoreApplication::translate("OutputFile", "Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(target), reason);
    };
    const std::optional<QString> end = RuleFiles::endOfLinks(target);
    if (!end)
        return refused(QCoreApplication::translate("OutputFile", "it is a link that leads back to itself"));
    const QFileInfo info(*end);
    // With no flags the move neither replaces an existing folder nor copies to another volume,
    // which is why the old folder has to be moved aside first.
    const auto move = [](const QString &from, const QString &to) {
        return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                           reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()), 0);
    };
    if (!info.exists()) {
        if (!move(finished, *end))
            return refused(systemReason());
        return std::nullopt;
    }
    if (!info.isDir())
        return refused(QCoreApplication::translate("OutputFile", "it is not a folder"));
    // The old folder waits beside the finished one: "out/new" gives "out/new.old". Between the two
    // moves nothing stands under the target's name.
    const QString old = finished + QStringLiteral(".old");
    if (!move(*end, old))
        return refused(systemReason());
    if (!move(finished, *end)) {
        // Read before the old folder is moved back, as that call can change the last error.
        const QString reason = systemReason();
        move(old, *end);
        return refused(reason);
    }
    // The new folder is already in place, so leftovers of the old one are not reported as a
    // failure.
    QDir(old).removeRecursively();
    return std::nullopt;
}
