#pragma once

#include "rules/FileError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

// Rule files as text: the code page and the lines.
//
// Rule files are 8-bit text in the system's code page (the ANSI code page on
// Windows, the locale's encoding elsewhere), without a byte-order mark.
// Every line written ends with CR LF; a reader accepts CR LF, LF or CR.
namespace RuleFiles {

// Text <-> bytes in the system's 8-bit code page.
QString decodeText(QByteArrayView bytes);
QByteArray encodeText(const QString &text);

// Whether the system's code page holds every character of `text`, so that
// it reads back as it was written (a Western code page turns Chinese into
// "?").
bool canEncode(const QString &text);

// Splits file contents into lines: a line ends at CR LF, LF or CR; the line
// end is not part of the line, and a final line end opens no extra line.
QStringList splitLines(const QString &text);

// Joins lines, each followed by CR LF, and encodes them.
QByteArray joinLines(const QStringList &lines);

// Reads the file line by line, handing each line to `take` until it returns
// false or the file ends, so that a long file is read only as far as the
// caller needs. The lines are those of splitLines. Only regular files are
// read: a folder, pipe or device gives NotAFile.
FileError readLinesUntil(const QString &path, const std::function<bool(const QString &line)> &take);

// Reads a whole text file into lines, as readLinesUntil reads them.
FileResult<QStringList> readLines(const QString &path);

// Reads only as far as the end of the first line: that line, or "" for an
// empty file.
FileResult<QString> readFirstLineOfFile(const QString &path);

} // namespace RuleFiles
