#pragma once

// Writing a file that a program produces (a backtest's figures, its shoes,
// its report) so that no failure passes unsaid and no half-written file is
// left under the file's name.
//
// A regular file, or one that does not exist yet, is written to a temporary
// file beside it and renamed over it once everything is written and on the
// disk; a link is written into the file it leads to, whose permissions are
// kept. Anything else (a device such as /dev/null, a pipe, a terminal) is
// written in place: renaming a file over it would put a file where it was.
// "-" names standard output.
//
//     OutputFile out(path);
//     if (auto problem = out.open()) ...;
//     out.write(bytes);                     // as often as needed
//     if (auto problem = out.finish()) ...; // says what went wrong, naming the file
//
// When the reader of a pipe has gone (`| head`), the rest is dropped and
// nothing is said: that is no failure of the writer.

#include <QByteArray>
#include <QString>

#include <optional>

class OutputFile
{
public:
    explicit OutputFile(const QString &path);
    // Unfinished, the temporary file goes; the file itself is as it was.
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    QString path() const { return m_path; }
    // What keeps the file from being written, naming it.
    std::optional<QString> open();
    // Appends `bytes`. After a failure nothing more is written, and
    // finish() tells it.
    void write(const QByteArray &bytes);
    // Everything on the disk and under the file's name, or what went wrong:
    // "Cannot write "FILE": the system's reason".
    std::optional<QString> finish();
    // Whether the reader of the pipe written to went away.
    bool readerGone() const { return m_readerGone; }
    // What went wrong so far, as finish() would say it.
    std::optional<QString> problem() const { return m_error; }

    // The whole of `bytes` as the file at `path`.
    static std::optional<QString> writeWhole(const QString &path, const QByteArray &bytes);
    // Puts the folder `finished` in the place of the folder `target` (at
    // the end of its links), which may not exist yet; the old folder's
    // files are removed once the new one is in place. What went wrong.
    static std::optional<QString> replaceFolder(const QString &finished, const QString &target);

private:
    std::optional<QString> failed(const QString &reason);
    void discard();

    QString m_path;     // as given
    QString m_target;   // the file written at the end of links
    QString m_temporary; // the file written before the rename; empty when written in place
    bool m_inPlace = false;
    bool m_opened = false;
    bool m_readerGone = false;
    std::optional<QString> m_error;
#ifdef Q_OS_WIN
    void *m_file = nullptr; // a QFile
#else
    int m_fd = -1;
    bool m_ownFd = false;
#endif
};
