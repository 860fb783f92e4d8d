/*
 * Puts the pieces of a file failure together and words them for the user. The kind picks the
 * sentence, the path goes in with the system's own separators, and a reason, if given, follows on
 * a line of its own.
 */
#include "rules/FileError.h"

#include <QDir>

FileError FileError::make(Kind kind, const QString &path, const QString &reason)
{
    FileError e;
    e.kind = kind;
    e.path = path;
    e.reason = reason;
    return e;
}

QString FileError::message() const
{
    const QString file = QDir::toNativeSeparators(path);
    QString what;
    // There is no default: a kind added without a case here leaves `what` empty, so the message
    // would hold no sentence.
    switch (kind) {
    case None:
        return QString();
    case NotFound:
        what = QStringLiteral("找不到文件“%1”。").arg(file);
        break;
    case OpenFailed:
        what = QStringLiteral("无法打开文件“%1”。").arg(file);
        break;
    case ReadFailed:
        what = QStringLiteral("无法读取文件“%1”。").arg(file);
        break;
    case ReadOnly:
        what = QStringLiteral("文件“%1”是只读的，不能修改或删除。").arg(file);
        break;
    case WriteFailed:
        what = QStringLiteral("无法写入文件“%1”，原来的文件保持不变。").arg(file);
        break;
    case RemoveFailed:
        what = QStringLiteral("无法删除文件“%1”。").arg(file);
        break;
    case DirectoryFailed:
        what = QStringLiteral("无法创建或读取规则文件夹“%1”。").arg(file);
        break;
    case Changed:
        what = QStringLiteral("文件“%1”在读入以后被别的程序或窗口改过了，没有覆盖它。").arg(file);
        break;
    case NotAFile:
        what = QStringLiteral("“%1”不是普通文件（例如是一个文件夹），不能当作规则文件读写。").arg(file);
        break;
    }
    // Joined on after arg() has run, so a "%1" within the reason stays as it is.
    if (!reason.isEmpty())
        what += QStringLiteral("\n原因：") + reason;
    return what;
}
