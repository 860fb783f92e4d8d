// Replacing a rule file so that no failure can cost the old file, deleting
// one, and what the user is told when a file operation fails.
#include "fixtures/RuleFolder.h"
#include "support/CodePage.h"
#include "support/Platform.h"
#include "rules/PlayRules.h"
#include "rules/RuleChecks.h"
#include "rules/AtomicWrite.h"
#include "rules/FileStamp.h"
#include "rules/RuleFolder.h"
#include "rules/TextFiles.h"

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

class TestAtomicWrite : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { RuleFiles::setRuleDirectory(QString()); }

    void writeCreatesAndReplaces();
    void writeClearsLeftoversOfInterruptedWrite();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void failedWriteInTheMiddleKeepsOldFile();
    void readOnlyFileIsRefused();
    void linkedRuleIsWrittenThroughTheLink();
    void permissionsAreKept_data();
    void permissionsAreKept();
    void twoWritersAtOnceBothSucceed();
    void savesSinceOneReadTakeTurns();
    void blockingWorkFolderNameIsNamed();
    void errorMessages_data();
    void errorMessages();
};

void TestAtomicWrite::writeCreatesAndReplaces()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.make());
    const QString target = dir.file(QStringLiteral("BPB"));

    FileError e = RuleFiles::writeFileAtomically(target, "B,10\r\n");
    QVERIFY2(!e, qPrintable(e.message()));
    QCOMPARE(dir.bytes(QStringLiteral("BPB")), QByteArray("B,10\r\n"));

    e = RuleFiles::writeFileAtomically(target, "P,5\r\n1 B,5\r\n");
    QVERIFY2(!e, qPrintable(e.message()));
    QCOMPARE(dir.bytes(QStringLiteral("BPB")), QByteArray("P,5\r\n1 B,5\r\n"));

    e = RuleFiles::writeFileAtomically(target, QByteArray());
    QVERIFY2(!e, qPrintable(e.message()));
    QCOMPARE(dir.bytes(QStringLiteral("BPB")), QByteArray());

    // Nothing else is left in the folder, and the listing shows the one rule.
    QCOMPARE(dir.entries(), QStringList{QStringLiteral("BPB")});
    QCOMPARE(RuleFiles::listRuleFiles().value, QStringList{QStringLiteral("BPB")});
}

void TestAtomicWrite::writeClearsLeftoversOfInterruptedWrite()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    const QString work = RuleFiles::workFolderName();
    QVERIFY(dir.writeBytes(QStringLiteral("B"), "B,10\r\n"));
    QVERIFY(QDir().mkdir(dir.file(work)));
    QVERIFY(dir.writeBytes(work + QStringLiteral("/5f3a.tmp"), "B,1"));
    QVERIFY(dir.writeBytes(work + QStringLiteral("/.half"), "P"));

    // A crash left them there: they are no rules.
    QCOMPARE(RuleFiles::listRuleFiles().value, QStringList{QStringLiteral("B")});

    QVERIFY(!RuleFiles::writeFileAtomically(dir.file(QStringLiteral("P")), "P,5\r\n"));
    QCOMPARE(dir.entries(), (QStringList{QStringLiteral("B"), QStringLiteral("P")}));
    QCOMPARE(dir.bytes(QStringLiteral("B")), QByteArray("B,10\r\n"));
    QCOMPARE(dir.bytes(QStringLiteral("P")), QByteArray("P,5\r\n"));
}

// Each row sets up a real obstacle; the old file must come through byte for
// byte, the caller gets an error naming the file, and no extra rule appears.
void TestAtomicWrite::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<int>("kind");
    QTest::newRow("file in place of the work folder") << "work-file" << int(FileError::WriteFailed);
    QTest::newRow("target is a folder") << "target-folder" << int(FileError::NotAFile);
    QTest::newRow("folder of the target missing") << "no-folder" << int(FileError::WriteFailed);
    QTest::newRow("name the file system refuses") << "long-name" << int(FileError::WriteFailed);
}

void TestAtomicWrite::failedWriteKeepsOldFile()
{
    QFETCH(QString, obstacle);
    QFETCH(int, kind);

    RuleFolder dir(RuleFolder::Start::NotMade);
    const QByteArray old("B,10\r\n1 P,20\r\n");
    QVERIFY(dir.writeBytes(QStringLiteral("BPB"), old));
    QString target = dir.file(QStringLiteral("BPB"));
    if (obstacle == QLatin1String("work-file")) {
        QVERIFY(dir.writeBytes(RuleFiles::workFolderName(), "not a folder"));
    } else if (obstacle == QLatin1String("target-folder")) {
        target = dir.file(QStringLiteral("PPP"));
        QVERIFY(QDir().mkdir(target));
        QVERIFY(dir.writeBytes(QStringLiteral("PPP/inside"), "x"));
    } else if (obstacle == QLatin1String("long-name")) {
        target = dir.file(QString(300, QLatin1Char('B')));
    } else {
        target = dir.file(QStringLiteral("gone/BPB"));
    }
    const QStringList before = dir.entries();

    const FileError e = RuleFiles::writeFileAtomically(target, "P,99\r\n");
    QCOMPARE(int(e.kind), kind);
    QCOMPARE(e.path, target);
    QVERIFY(e.message().contains(QDir::toNativeSeparators(target)));
    if (kind == FileError::WriteFailed)
        QVERIFY2(!e.reason.isEmpty(), "the system's reason is handed on");

    QCOMPARE(dir.bytes(QStringLiteral("BPB")), old);
    QCOMPARE(dir.entries(), before);
    if (obstacle == QLatin1String("target-folder"))
        QCOMPARE(dir.bytes(QStringLiteral("PPP/inside")), QByteArray("x"));
    if (obstacle == QLatin1String("work-file"))
        QCOMPARE(dir.bytes(RuleFiles::workFolderName()), QByteArray("not a folder"));
}

// The disk fills up half-way through the new content.
void TestAtomicWrite::failedWriteInTheMiddleKeepsOldFile()
{
#ifndef Q_OS_UNIX
    QSKIP("uses a file size limit of the process");
#else
    RuleFolder dir(RuleFolder::Start::NotMade);
    const QByteArray old("B,10\r\n");
    QVERIFY(dir.writeBytes(QStringLiteral("B"), old));

    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const FileError e = RuleFiles::writeFileAtomically(dir.file(QStringLiteral("B")), QByteArray(100000, 'x'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(e.kind, FileError::WriteFailed);
    QVERIFY(!e.reason.isEmpty());
    // The system's own words for a write that stopped short.
    QVERIFY2(e.reason.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(e.reason));
    QCOMPARE(dir.bytes(QStringLiteral("B")), old);
    QCOMPARE(dir.entries(), QStringList{QStringLiteral("B")}); // no half-written temporary file
    QCOMPARE(RuleFiles::listRuleFiles().value, QStringList{QStringLiteral("B")});
#endif
}

// Tests run as root, who may write anything: the refusal must come from the
// file's own read-only mark.
void TestAtomicWrite::readOnlyFileIsRefused()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    const QByteArray old("B,10\r\n");
    QVERIFY(dir.writeBytes(QStringLiteral("B"), old));
    const QString target = dir.file(QStringLiteral("B"));
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(target, readOnly));

    const FileError e = RuleFiles::writeFileAtomically(target, "P,5\r\n");
    QCOMPARE(e.kind, FileError::ReadOnly);
    QCOMPARE(e.path, target);
    QVERIFY(!e.message().isEmpty());
    QCOMPARE(dir.bytes(QStringLiteral("B")), old);
    QVERIFY(!(QFileInfo(target).permissions() & QFileDevice::WriteOwner)); // still read-only
    QCOMPARE(RuleFiles::listRuleFiles().value, QStringList{QStringLiteral("B")});
}

// A rule that is a link to a file elsewhere: the new content goes into the
// file the link points to, and the link stays a link.
void TestAtomicWrite::linkedRuleIsWrittenThroughTheLink()
{
#ifndef Q_OS_UNIX
    QSKIP("symbolic links of Unix");
#else
    RuleFolder dir;
    QVERIFY(dir.make());
    const QString elsewhere = dir.parentPath() + QStringLiteral("/kept");
    QVERIFY(QDir().mkdir(elsewhere));
    const QString real = elsewhere + QStringLiteral("/BPB.rule");
    {
        QFile f(real);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("B,10\r\n");
    }
    // A relative link, and a link to that link.
    QVERIFY(::symlink("../kept/BPB.rule", QFile::encodeName(dir.file(QStringLiteral("BPB"))).constData()) == 0);
    QVERIFY(QFile::link(dir.file(QStringLiteral("BPB")), dir.file(QStringLiteral("PBP"))));

    FileError e = RuleFiles::writeFileAtomically(dir.file(QStringLiteral("BPB")), "P,5\r\n");
    QVERIFY2(!e, qPrintable(e.message()));
    QVERIFY(QFileInfo(dir.file(QStringLiteral("BPB"))).isSymLink());
    QCOMPARE(RuleFolder::bytesOf(real), QByteArray("P,5\r\n"));

    e = RuleFiles::writeFileAtomically(dir.file(QStringLiteral("PBP")), "B,7\r\n");
    QVERIFY2(!e, qPrintable(e.message()));
    QVERIFY(QFileInfo(dir.file(QStringLiteral("PBP"))).isSymLink());
    QVERIFY(QFileInfo(dir.file(QStringLiteral("BPB"))).isSymLink());
    QCOMPARE(RuleFolder::bytesOf(real), QByteArray("B,7\r\n"));
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("BPB.rule")});
    QCOMPARE(dir.entries(), (QStringList{QStringLiteral("BPB"), QStringLiteral("PBP")}));
#endif
}

// A rule that the user made readable to others only, or to nobody else,
// keeps exactly those permissions when it is saved.
void TestAtomicWrite::permissionsAreKept_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("owner only") << 0600;
    QTest::newRow("group may read") << 0640;
    QTest::newRow("everybody may write") << 0666;
    QTest::newRow("executable") << 0750;
}

void TestAtomicWrite::permissionsAreKept()
{
#ifndef Q_OS_UNIX
    QSKIP("Unix permission bits");
#else
    QFETCH(int, mode);
    RuleFolder dir;
    QVERIFY(dir.writeBytes(QStringLiteral("B"), "B,10\r\n"));
    const QByteArray target = QFile::encodeName(dir.file(QStringLiteral("B")));
    QVERIFY(::chmod(target.constData(), mode_t(mode)) == 0);
    const FileError e = RuleFiles::writeFileAtomically(dir.file(QStringLiteral("B")), "P,5\r\n");
    QVERIFY2(!e, qPrintable(e.message()));
    struct stat st{};
    QVERIFY(::stat(target.constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 07777), mode);
    QCOMPARE(dir.bytes(QStringLiteral("B")), QByteArray("P,5\r\n"));
#endif
}

// Two copies of the program saving rules in the same folder at the same
// time: neither may take the other's half-written file for a leftover, nor
// remove the work folder from under it.
void TestAtomicWrite::twoWritersAtOnceBothSucceed()
{
    RuleFolder dir;
    QVERIFY(dir.make());
    const int saves = 300;
    QStringList failures[2];
    auto writer = [&](int who) {
        const QString name = who ? QStringLiteral("PPB") : QStringLiteral("BBP");
        for (int i = 0; i < saves; ++i) {
            const QByteArray content = QByteArray("B,") + QByteArray::number(i) + "\r\n" + QByteArray(4096, 'x');
            const FileError e = RuleFiles::writeFileAtomically(dir.file(name), content);
            if (e)
                failures[who] << e.message();
        }
    };
    std::unique_ptr<QThread> a(QThread::create(writer, 0));
    std::unique_ptr<QThread> b(QThread::create(writer, 1));
    a->start();
    b->start();
    QVERIFY(a->wait(120000));
    QVERIFY(b->wait(120000));
    QVERIFY2(failures[0].isEmpty(), qPrintable(failures[0].value(0)));
    QVERIFY2(failures[1].isEmpty(), qPrintable(failures[1].value(0)));
    QVERIFY(dir.bytes(QStringLiteral("BBP")).startsWith("B,299\r\n"));
    QVERIFY(dir.bytes(QStringLiteral("PPB")).startsWith("B,299\r\n"));
    QCOMPARE(dir.entries(), (QStringList{QStringLiteral("BBP"), QStringLiteral("PPB")}));
}

// Several saves at once of what was read from the same file: the one whose
// turn comes first replaces it, every later one finds it changed and writes
// nothing, so no save overwrites another unseen.
void TestAtomicWrite::savesSinceOneReadTakeTurns()
{
    RuleFolder dir;
    QVERIFY(dir.writeBytes(QStringLiteral("BPB"), "B,10\r\n"));
    const QString path = dir.file(QStringLiteral("BPB"));
    const int writers = 6;
    for (int round = 0; round < 20; ++round) {
        const FileStamp read = FileStamp::of(path);
        QVERIFY(read.isValid());
        QSemaphore ready, go;
        FileError results[writers];
        std::vector<std::unique_ptr<QThread>> threads;
        for (int who = 0; who < writers; ++who) {
            threads.emplace_back(QThread::create([&, who] {
                ready.release();
                go.acquire();
                results[who] = RuleFiles::writeFileAtomically(
                    path, QByteArray("P,") + QByteArray::number(who) + "\r\n" + QByteArray(8192, 'x'), read);
            }));
            threads.back()->start();
        }
        ready.acquire(writers);
        go.release(writers);
        for (auto &t : threads)
            QVERIFY(t->wait(60000));
        int saved = -1, changed = 0;
        for (int who = 0; who < writers; ++who) {
            if (!results[who])
                saved = saved < 0 ? who : -2;
            else if (results[who].kind == FileError::Changed)
                ++changed;
            else
                QFAIL(qPrintable(results[who].message()));
        }
        QVERIFY2(saved >= 0, saved == -2 ? "two saves replaced what both had read" : "no save");
        QCOMPARE(changed, writers - 1);
        QVERIFY(dir.bytes(QStringLiteral("BPB")).startsWith(QByteArray("P,") + QByteArray::number(saved) + "\r\n"));
        QCOMPARE(dir.entries(), QStringList{QStringLiteral("BPB")});
    }
}

// A file that took the work folder's name stops every save; the user is told
// which file is in the way.
void TestAtomicWrite::blockingWorkFolderNameIsNamed()
{
    RuleFolder dir;
    QVERIFY(dir.writeBytes(QStringLiteral("B"), "B,10\r\n"));
    QVERIFY(dir.writeBytes(RuleFiles::workFolderName(), "P,5\r\n"));
    const FileError e = RuleFiles::writeFileAtomically(dir.file(QStringLiteral("B")), "P,1\r\n");
    QCOMPARE(e.kind, FileError::WriteFailed);
    QVERIFY2(e.message().contains(QDir::toNativeSeparators(dir.file(RuleFiles::workFolderName()))),
             qPrintable(e.message()));
    QVERIFY2(e.message().contains(QDir::toNativeSeparators(dir.file(QStringLiteral("B")))), qPrintable(e.message()));
    QCOMPARE(dir.bytes(QStringLiteral("B")), QByteArray("B,10\r\n"));
    QCOMPARE(dir.bytes(RuleFiles::workFolderName()), QByteArray("P,5\r\n"));
}

// Every failure tells the user, in Chinese, which file and why.
void TestAtomicWrite::errorMessages_data()
{
    QTest::addColumn<int>("kind");
    for (int k = FileError::NotFound; k <= FileError::NotAFile; ++k)
        QTest::addRow("kind %d", k) << k;
}

void TestAtomicWrite::errorMessages()
{
    QFETCH(int, kind);
    const QString path = QStringLiteral("/tmp/Rules/BPB");
    const FileError plain = FileError::make(FileError::Kind(kind), path);
    QVERIFY(plain.isError());
    QVERIFY(plain.message().contains(QDir::toNativeSeparators(path)));
    const FileError withReason = FileError::make(FileError::Kind(kind), path, QStringLiteral("No space left on device"));
    QVERIFY(withReason.message().startsWith(plain.message()));
    QVERIFY(withReason.message().endsWith(QStringLiteral("No space left on device")));

    QVERIFY(!FileError().isError());
    QVERIFY(FileError().message().isEmpty());
}

QTEST_GUILESS_MAIN(TestAtomicWrite)
#include "test_AtomicWrite.moc"
