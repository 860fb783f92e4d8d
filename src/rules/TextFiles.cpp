// Rule files as text: the code page, and the one way lines are cut from a
// file, whether the caller wants one line, some or all of them.
#include "rules/TextFiles.h"

#include "rules/RuleFolder.h"
#include "rules/TextFilesSystem.h"

#include <QDir>
#include <QFileInfo>

namespace RuleFiles {

FileError whyNotReadable(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return FileError::make(FileError::NotAFile, path);
    if (!info.exists()) {
        if (!info.isSymbolicLink())
            return FileError::make(FileError::NotFound, path);
        const std::optional<QString> end = endOfLinks(path);
        return FileError::make(FileError::NotFound, path,
                               end ? QStringLiteral("它是一个链接，指向的文件“%1”不存在").arg(QDir::toNativeSeparators(*end))
                                   : QStringLiteral("它是一个链接，但链接指向自己（链接循环）"));
    }
    if (!info.isFile())
        return FileError::make(FileError::NotAFile, path);
    return {};
}

QString decodeText(QByteArrayView bytes)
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

FileError readLinesUntil(const QString &path, const std::function<bool(const QString &line)> &take)
{
    QFile file;
    const FileResult<qint64> opened = System::openRegularFile(path, file);
    if (opened.error)
        return opened.error;
    // A small file is read in one go.
    constexpr qint64 chunk = 64 * 1024;
    qint64 chunkSize = qBound<qint64>(1, opened.value + 1, chunk);
    // Lines are cut in the bytes (CR and LF are never part of a multi-byte
    // character of an 8-bit code page) and decoded one by one. A CR at the
    // end of a chunk waits for the next one, which may open with its LF.
    QByteArray pending;
    for (bool atEnd = false; !atEnd;) {
        const QByteArray bytes = file.read(chunkSize);
        chunkSize = chunk;
        if (file.error() != QFileDevice::NoError)
            return FileError::make(FileError::ReadFailed, path, file.errorString());
        atEnd = bytes.isEmpty();
        pending += bytes;
        qsizetype start = 0;
        for (qsizetype i = 0; i < pending.size(); ++i) {
            const char c = pending.at(i);
            if (c != '\r' && c != '\n')
                continue;
            if (c == '\r' && i + 1 == pending.size() && !atEnd)
                break;
            if (!take(decodeText(QByteArrayView(pending.constData() + start, i - start))))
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

FileResult<QStringList> readLines(const QString &path)
{
    QStringList lines;
    if (FileError e = readLinesUntil(path, [&lines](const QString &line) {
            lines.append(line);
            return true;
        }))
        return {{}, e};
    return {lines, {}};
}

FileResult<QString> readFirstLineOfFile(const QString &path)
{
    QString first;
    if (FileError e = readLinesUntil(path, [&first](const QString &line) {
            first = line;
            return false;
        }))
        return {{}, e};
    return {first, {}};
}

} // namespace RuleFiles
