// What writing an output is the same for on every system: the messages and
// writing a whole file at once.
#include "rules/OutputFile.h"

#include <QCoreApplication>
#include <QDir>

OutputFile::OutputFile(const QString &path)
    : m_path(path)
{
}

// Only the first failure is kept: a later call returns the message already stored, so a follow-on
// error cannot hide the cause. open() clears it.
std::optional<QString> OutputFile::failed(const QString &reason)
{
    if (!m_error) {
        m_error = m_path == QLatin1String("-")
                      ? QCoreApplication::translate("OutputFile", "Cannot write %1: %2")
                            .arg(QCoreApplication::translate("OutputFile", "standard output"), reason)
                      : QCoreApplication::translate("OutputFile", "Cannot write \"%1\": %2")
                            .arg(QDir::toNativeSeparators(m_path), reason);
        // Added only once a temporary file was in use. An output written in place may already have
        // taken some bytes, and a failed open() wrote none.
        if (!m_inPlace && m_opened)
            *m_error += QCoreApplication::translate("OutputFile", " (nothing was written under that name)");
    }
    return m_error;
}

std::optional<QString> OutputFile::writeWhole(const QString &path, const QByteArray &bytes)
{
    OutputFile file(path);
    if (std::optional<QString> problem = file.open())
        return problem;
    // Not checked here, since write() stores its failure and finish() returns it.
    file.write(bytes);
    return file.finish();
}
