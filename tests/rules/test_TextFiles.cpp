// Rule files as text: the code page, splitting and joining lines, and
// reading a file line by line, a pipe or a dangling link included.
#include "fixtures/RuleFolder.h"
#include "support/CodePage.h"
#include "support/Platform.h"
#include "rules/PlayRules.h"
#include "rules/RuleChecks.h"
#include "rules/AtomicWrite.h"
#include "rules/FileStamp.h"
#include "rules/RuleFolder.h"
#include "rules/TextFiles.h"
#include "rules/modCommon.h"

#include <QSemaphore>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/resource.h>
#endif

// Exercises the text side of rule files against real files in a folder each test sets up, and
// against texts held in memory. Functions ending in _data fill rows that QtTest hands one by one
// to the test of the same name. The rows for splitting serve the line-by-line reader too, so both
// are held to the same idea of a line. Errors come back as values that count as false on success,
// which is why a bare "!" in a check means that the call worked.
class TestTextFiles : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after every test function and data row, failed ones too. The rule
    // directory is set for the program, not per test, so without the reset a later test would
    // start with the folder of an earlier one.
    void cleanup() { RuleFiles::setRuleDirectory(QString()); }

    void pipesAndBrokenLinksNeverHang();
    void splitLines_data();
    void splitLines();
    void readLinesOfFile();
    void readLinesUntil_data();
    void readLinesUntil();
    void joinLinesEndsEveryLineWithCrLf_data();
    void joinLinesEndsEveryLineWithCrLf();
};

// Someone put a named pipe and a dangling link in the rule folder. Both are
// listed like any file; reading them fails at once instead of waiting for a
// writer that never comes, and deleting them works.
void TestTextFiles::pipesAndBrokenLinksNeverHang()
{
#ifndef Q_OS_UNIX
    QSKIP("named pipes and symbolic links of Unix");
#else
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.make());
    const QString pipe = dir.file(QStringLiteral("pipe"));
    const QString link = dir.file(QStringLiteral("link"));
    // No writer ever opens this pipe, so an ordinary blocking open for reading would wait for
    // ever.
    QVERIFY(mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0);
    QVERIFY(QFile::link(dir.file(QStringLiteral("nowhere")), link));

    // Sorted so that the comparison does not depend on the order of the listing.
    QStringList listed = RuleFiles::listRuleFiles().value;
    listed.sort();
    QCOMPARE(listed, (QStringList{QStringLiteral("link"), QStringLiteral("pipe")}));

    // Filled by the reader thread and looked at here only after wait() has reported its end, so no
    // lock is needed.
    FileError linesError, firstLineError, linkError;
    // The reads run in a thread of their own because a blocked one cannot be timed out from
    // within; wait() below gives them ten seconds together.
    std::unique_ptr<QThread> reader(QThread::create([&] {
        linesError = RuleFiles::readLines(pipe).error;
        firstLineError = RuleFiles::readFirstLineOfFile(pipe).error;
        linkError = RuleFiles::readLines(link).error;
    }));
    reader->start();
    if (!reader->wait(10000)) {
        // Let the blocked reader go before failing.
        for (int i = 0; i < 2 && !reader->isFinished(); ++i) {
            // Opening the write end releases a reader stuck in its open, and closing it gives that
            // reader the end of the file. Two rounds, because two of the three reads go to the
            // pipe. The thread has to end before its QThread object is destroyed, or Qt aborts the
            // whole program.
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
            reader->wait(1000);
        }
        QFAIL("reading a named pipe waited for a writer");
    }
    // The pipe exists but is no regular file; the link counts as missing because its target does
    // not exist.
    QCOMPARE(linesError.kind, FileError::NotAFile);
    QCOMPARE(firstLineError.kind, FileError::NotAFile);
    QCOMPARE(linkError.kind, FileError::NotFound);

    QVERIFY(!modCommon::DeleteFileIfExists(pipe));
    QVERIFY(!modCommon::DeleteFileIfExists(link));
    QCOMPARE(dir.entries(), QStringList());
#endif
}

void TestTextFiles::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    const QStringList two{QStringLiteral("B,10"), QStringLiteral("1 P,20")};
    QTest::newRow("CR LF") << "B,10\r\n1 P,20\r\n" << two;
    QTest::newRow("LF") << "B,10\n1 P,20\n" << two;
    QTest::newRow("CR") << "B,10\r1 P,20\r" << two;
    QTest::newRow("mixed") << "B,10\r1 P,20\n" << two;
    QTest::newRow("no final line end") << "B,10\r\n1 P,20" << two;
    QTest::newRow("empty text") << "" << QStringList();
    // A line end closes a line and does not begin another: "\r\n" is one empty line, not two,
    // while a text without characters has no line at all.
    QTest::newRow("one empty line") << "\r\n" << QStringList{QString()};
    QTest::newRow("empty lines kept") << "B,10\r\n\r\n\n\r1 P,20\r\n"
                                      << QStringList{QStringLiteral("B,10"), QString(), QString(), QString(),
                                                     QStringLiteral("1 P,20")};
    // Only a CR directly followed by LF forms a pair. Here the first CR ends "a", the CR LF after
    // it ends an empty line, and "b" is left as the third.
    QTest::newRow("CR then CR LF") << "a\r\r\nb" << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
    QTest::newRow("LF then CR is two ends") << "a\n\rb" << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
    QTest::newRow("blanks not trimmed") << "  B,10 \r\n\t1 P,20  \r\n   \r\n"
                                        << QStringList{QStringLiteral("  B,10 "), QStringLiteral("\t1 P,20  "),
                                                       QStringLiteral("   ")};
}

void TestTextFiles::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(RuleFiles::splitLines(text), lines);
}

void TestTextFiles::readLinesOfFile()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.writeBytes(QStringLiteral("B"), "B,10\n1 P,20\r2 B,5"));
    const FileResult<QStringList> read = RuleFiles::readLines(dir.file(QStringLiteral("B")));
    QVERIFY(!read.error);
    QCOMPARE(read.value, (QStringList{QStringLiteral("B,10"), QStringLiteral("1 P,20"), QStringLiteral("2 B,5")}));

    // A failed read gives no lines.
    for (const auto &[path, kind] : {std::make_pair(dir.file(QStringLiteral("none")), FileError::NotFound),
                                     std::make_pair(dir.path(), FileError::NotAFile)}) {
        const FileResult<QStringList> failed = RuleFiles::readLines(path);
        QCOMPARE(failed.error.kind, kind);
        QCOMPARE(failed.error.path, path);
        QCOMPARE(failed.value, QStringList());
    }

    // The part that depends on the code page stands last, so that a skip leaves the checks above
    // done.
    DQ_SKIP_UNLESS_CODE_PAGE_HOLDS_CHINESE();
    QVERIFY(dir.writeBytes(QStringLiteral("C"), QString::fromUtf8("B,10\n1 闲,20").toLocal8Bit()));
    const FileResult<QStringList> chinese = RuleFiles::readLines(dir.file(QStringLiteral("C")));
    QVERIFY(!chinese.error);
    QCOMPARE(chinese.value, (QStringList{QStringLiteral("B,10"), QString::fromUtf8("1 闲,20")}));
}

void TestTextFiles::readLinesUntil_data()
{
    splitLines_data();
}

// Line by line, the same lines as a whole read, also when a line end falls
// across the chunks the file is read in; and no further than asked.
void TestTextFiles::readLinesUntil()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    RuleFolder dir;
    const QString path = dir.file(QStringLiteral("B"));
    // The lengths move the text across the 65,536-byte mark. With 65534 the padding's own LF is
    // byte 65534, so a text starting with "\r\n" has its CR at 65535 and its LF at 65536, on
    // either side of the mark. Zero stands for the text alone.
    for (const int before : {0, 65531, 65533, 65534, 65535, 65536}) {
        const QString padding(before, QLatin1Char('x'));
        const QString whole = before ? padding + QLatin1Char('\n') + text : text;
        QVERIFY(dir.writeBytes(QStringLiteral("B"), RuleFiles::encodeText(whole)));
        const QStringList expected = before ? QStringList{padding} + lines : lines;
        QStringList got;
        QVERIFY(!RuleFiles::readLinesUntil(path, [&](const QString &line) {
            got << line;
            return true;
        }));
        QCOMPARE(got, expected);

        got.clear();
        // The callback's answer decides whether reading goes on: true after the first line, false
        // after the second. mid(0, 2) also fits rows with fewer than two lines.
        QVERIFY(!RuleFiles::readLinesUntil(path, [&](const QString &line) {
            got << line;
            return got.size() < 2;
        }));
        QCOMPARE(got, expected.mid(0, 2));
    }
    const auto any = [](const QString &) { return true; };
    QCOMPARE(RuleFiles::readLinesUntil(dir.file(QStringLiteral("none")), any).kind, FileError::NotFound);
    QCOMPARE(RuleFiles::readLinesUntil(dir.path(), any).kind, FileError::NotAFile);
}

void TestTextFiles::joinLinesEndsEveryLineWithCrLf_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("plan") << QStringList{QStringLiteral("B,10"), QStringLiteral("1 P,20")}
                          << QByteArray("B,10\r\n1 P,20\r\n");
    // No lines give no bytes, one empty line gives a single line end; that keeps the two apart
    // when they are read back.
    QTest::newRow("no lines") << QStringList() << QByteArray();
    QTest::newRow("one empty line") << QStringList{QString()} << QByteArray("\r\n");
    QTest::newRow("blanks kept") << QStringList{QStringLiteral(" B, 10 ")} << QByteArray(" B, 10 \r\n");
    QTest::newRow("system code page, no byte-order mark")
        << QStringList{QString::fromUtf8("庄,10")} << (QString::fromUtf8("庄,10").toLocal8Bit() + "\r\n");
}

void TestTextFiles::joinLinesEndsEveryLineWithCrLf()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, bytes);
    if (QByteArray(QTest::currentDataTag()).startsWith("system code page"))
        DQ_SKIP_UNLESS_CODE_PAGE_HOLDS_CHINESE();
    QCOMPARE(RuleFiles::joinLines(lines), bytes);
    // And they read back as they were.
    QCOMPARE(RuleFiles::splitLines(RuleFiles::decodeText(bytes)), lines);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestTextFiles)
#include "test_TextFiles.moc"
