#pragma once

#include "rules/FileError.h"
#include "rules/FileStamp.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Changing rule files so that no failure costs a rule: replacing a file
// whole or not at all, and deleting one.
namespace RuleFiles {

// Replaces the file at `path` with `content` so that a crash or a failure at
// any moment leaves either the old file or the new one. The new content goes
// to a temporary file in a working folder beside the target (a subfolder,
// so it is never listed as a rule), is flushed to disk and renamed over the
// target. Leftovers of an interrupted write are cleared. An existing
// read-only file is refused.
//
// Saves of one file take turns from their look at the file to the rename.
// With `unchangedSince`, the file is replaced only while it is still the
// file that stamp was taken of, as seen once this save's turn has come; a
// file changed or gone since gives Changed and nothing is written.
FileError writeFileAtomically(const QString &path, const QByteArray &content,
                              const std::optional<FileStamp> &unchangedSince = std::nullopt);

// Deletes the file when it exists (any entry but a folder, so also a link
// whose target is gone); a read-only file is not forced.
FileError deleteFileIfExists(const QString &path);

// Name of the working folder, inside the folder of the file being written.
QString workFolderName();

} // namespace RuleFiles
