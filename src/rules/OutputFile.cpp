// What writing an output is the same for on every system: the messages and
// writing a whole file at once.
#include "rules/OutputFile.h"

#include <QDir>

OutputFile::OutputFile(const QString &path)
    : m_path(path)
{
}

std::optional<QString> OutputFile::failed(const QString &reason)
{
    if (!m_error) {
        const QString name = m_path == QLatin1String("-") ? QStringLiteral("standard output")
                                                          : QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(m_path));
        m_error = QStringLiteral("Cannot write %1: %2").arg(name, reason);
        if (!m_inPlace && m_opened)
            *m_error += QStringLiteral(" (nothing was written under that name)");
    }
    return m_error;
}

std::optional<QString> OutputFile::writeWhole(const QString &path, const QByteArray &bytes)
{
    OutputFile file(path);
    if (std::optional<QString> problem = file.open())
        return problem;
    file.write(bytes);
    return file.finish();
}
