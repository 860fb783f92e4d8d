// The rule folder, its listing, line ends, and replacing a file so that
// no failure can cost the old file.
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

namespace {

// Whether the file system of `folder` takes names that differ only in
// letter case for the same file.
bool ignoresLetterCase(const QString &folder)
{
    // The fixed part "case-" has letters, so the upper-case name always differs from the real one
    // and can be found only where case is ignored. The probe file is removed when it goes out of
    // scope; if it cannot be made, the answer is false.
    QTemporaryFile probe(folder + QStringLiteral("/case-XXXXXX"));
    return probe.open() && QFileInfo::exists(QFileInfo(probe.fileName()).path() + QLatin1Char('/')
                                             + QFileInfo(probe.fileName()).fileName().toUpper());
}

} // namespace

// The rule directory is state of the whole process. Tests with a RuleFolder work in a folder of
// their own, and the ones that change the environment, the application's name or process limits
// put them back before their first check, because a failing check leaves the function at once.
class TestRuleFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, so a directory set by one
    // test does not reach the next.
    void cleanup() { RuleFiles::setRuleDirectory(QString()); }

    void folderCreatedWhenMissing();
    void folderCannotBeCreated();
    void folderChoice_data();
    void folderChoice();
    void installedCopyKeepsNoRulesBesideItself();
    void folderCandidatesOfThisRun();
    void perUserFolderIsTheMainProgramsOwn_data();
    void perUserFolderIsTheMainProgramsOwn();
    void listingCountsEveryFileButNoFolder();
    void listingKeepsFileSystemOrder();
    void namesDifferingOnlyInCase();
    void listingMoreThanSixteenBitsOfFiles();

    void pipesAndBrokenLinksNeverHang();

    void splitLines_data();
    void splitLines();
    void readLinesOfFile();
    void readLinesUntil_data();
    void readLinesUntil();
    void joinLinesEndsEveryLineWithCrLf_data();
    void joinLinesEndsEveryLineWithCrLf();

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

void TestRuleFiles::folderCreatedWhenMissing()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(!QFileInfo::exists(dir.path()));
    // Listing is what makes the folder here; nothing has asked for it explicitly yet.
    const FileResult<QStringList> listed = RuleFiles::listRuleFiles();
    QCOMPARE(listed.value, QStringList());
    QVERIFY(!listed.error);
    QVERIFY(QFileInfo(dir.path()).isDir());
    QCOMPARE(RuleFiles::ruleFilePath(QStringLiteral("BPB")), dir.file(QStringLiteral("BPB")));

    // Asking again with the folder there changes nothing.
    QVERIFY(!RuleFiles::ensureRuleDirectory());
    QCOMPARE(RuleFiles::listRuleFiles().value, QStringList());
}

void TestRuleFiles::folderCannotBeCreated()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    // A plain file where the folder should be.
    QFile blocker(dir.path());
    // Closed before the listing so that its content is on disk and can be compared afterwards.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("keep me");
    blocker.close();

    const FileResult<QStringList> listed = RuleFiles::listRuleFiles();
    QCOMPARE(listed.value, QStringList());
    const FileError &e = listed.error;
    QCOMPARE(e.kind, FileError::DirectoryFailed);
    QCOMPARE(e.path, dir.path());
    QVERIFY(e.message().contains(QDir::toNativeSeparators(dir.path())));
    // The file in the way is somebody's data: the failure must neither remove nor empty it.
    QCOMPARE(RuleFolder::bytesOf(dir.path()), QByteArray("keep me"));

    // Only one missing level is created.
    RuleFiles::setRuleDirectory(dir.parentPath() + QStringLiteral("/missing/Rules"));
    QVERIFY(RuleFiles::ensureRuleDirectory().kind == FileError::DirectoryFailed);
    // The upper level must not be left behind either when the lower one could not be made.
    QVERIFY(!QFileInfo::exists(dir.parentPath() + QStringLiteral("/missing")));
}

// Where the rules go: the user's choice whenever given, else "Rules" beside
// the program when it can be used, else the per-user folder.
void TestRuleFiles::folderChoice_data()
{
    // The second column describes what is set up on disk, the third which of the three candidates
    // must be returned.
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("beside"); // the state of "Rules" beside the program
    QTest::addColumn<QString>("expected");

    QTest::newRow("folder beside the program") << false << "folder" << "beside";
    QTest::newRow("missing but can be made") << false << "missing" << "beside";
    QTest::newRow("a file in its place") << false << "file" << "perUser";
    QTest::newRow("cannot be made") << false << "no parent" << "perUser";
    QTest::newRow("folder without write permission") << false << "read-only" << "perUser";
    QTest::newRow("installed: none beside") << false << "none" << "perUser";
    QTest::newRow("chosen wins over a usable folder") << true << "folder" << "chosen";
    QTest::newRow("chosen wins over an unusable one") << true << "file" << "chosen";
}

void TestRuleFiles::folderChoice()
{
    QFETCH(bool, chosen);
    QFETCH(QString, beside);
    QFETCH(QString, expected);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString program = tmp.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkdir(program));
    RuleFiles::RuleFolderCandidates candidates;
    candidates.besideProgram = program + QStringLiteral("/Rules");
    // None of the folders above this one exist at first, so their presence at the end shows
    // whether the per-user choice was made.
    candidates.perUser = tmp.filePath(QStringLiteral("home/.local/share/DorvaneQuillet/Rules"));
    if (chosen)
        candidates.chosen = tmp.filePath(QStringLiteral("mine/../chosen"));

    // Rows named "missing" match no branch here: the parent exists and "Rules" does not, which is
    // the case where it can be made.
    if (beside == QLatin1String("folder") || beside == QLatin1String("read-only")) {
        QVERIFY(QDir().mkdir(candidates.besideProgram));
    } else if (beside == QLatin1String("file")) {
        QFile file(candidates.besideProgram);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (beside == QLatin1String("no parent")) {
        // Two levels are missing now, and a rule folder is made only when its parent is there.
        candidates.besideProgram = program + QStringLiteral("/gone/Rules");
    } else if (beside == QLatin1String("none")) {
        candidates.besideProgram.clear();
    }
    if (beside == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(candidates.besideProgram, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Permission bits do not stop root, so the row would prove nothing there. A real attempt
        // to write tells this more surely than asking for the user.
        QFile probe(candidates.besideProgram + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("this user may write into a folder without write permission (root)");
        }
    }
    // An empty path needs its own answer, since QDir would take it for the current directory. The
    // entries include "." and "..", so an existing empty folder differs from a missing one.
    const auto besideEntries = [&] {
        return candidates.besideProgram.isEmpty()
                   ? QStringList()
                   : QDir(candidates.besideProgram).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    };
    const QStringList besideBefore = besideEntries();

    const QString got = RuleFiles::chooseRuleDirectory(candidates);
    // Given back before the first comparison, since a failing one would return and leave the
    // folder write-protected.
    if (beside == QLatin1String("read-only"))
        QFile::setPermissions(candidates.besideProgram, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The chosen path was given as "mine/../chosen" though "mine" does not exist, so the answer
    // must be cleaned as text and not looked up on disk.
    if (expected == QLatin1String("chosen"))
        QCOMPARE(got, tmp.filePath(QStringLiteral("chosen")));
    else if (expected == QLatin1String("beside"))
        QCOMPARE(got, candidates.besideProgram);
    else
        QCOMPARE(got, candidates.perUser);
    // Trying the folder beside the program leaves nothing behind; only the
    // per-user choice makes the folders above its rule folder.
    QCOMPARE(besideEntries(), besideBefore);
    if (beside == QLatin1String("missing"))
        QVERIFY(!QFileInfo::exists(candidates.besideProgram));
    // The parent must exist exactly when the per-user folder was chosen; in the other rows nothing
    // may be made there.
    QCOMPARE(QFileInfo(QFileInfo(candidates.perUser).path()).isDir(), expected == QLatin1String("perUser"));
    // Choosing stops one level short: the rule folder itself is left to ensureRuleDirectory, which
    // can then make it as the single missing level.
    QVERIFY(!QFileInfo::exists(candidates.perUser));
}

void TestRuleFiles::installedCopyKeepsNoRulesBesideItself()
{
#ifdef Q_OS_WIN
    // The Windows installer's copy is known by the uninstaller beside it:
    // its folder is the user's to write, but the uninstaller removes it.
    const QString uninstaller = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("uninstall.exe"));
    // The test makes and removes a file of this name in its own program folder, so it must not
    // start with one already there.
    QVERIFY(!QFileInfo::exists(uninstaller));
    QString portable = RuleFiles::defaultRuleFolderCandidates().besideProgram;
    QCOMPARE(portable, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Rules")));
    {
        // The inner scope closes the file; Windows would not let it be removed while it is open.
        QFile file(uninstaller);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const RuleFiles::RuleFolderCandidates installed = RuleFiles::defaultRuleFolderCandidates();
    // Removed before the checks, so a failure cannot leave this program looking installed to the
    // tests that follow.
    QFile::remove(uninstaller);
    QVERIFY2(installed.besideProgram.isEmpty(), qPrintable(installed.besideProgram));
    QVERIFY2(installed.perUser.endsWith(QStringLiteral("/DorvaneQuillet/Rules")), qPrintable(installed.perUser));
#else
    // The package's copy lies in the system's program folder, where this
    // test program never is.
    QSKIP("the installed copy of Linux is the package's, in the system's program folder");
#endif
}

void TestRuleFiles::folderCandidatesOfThisRun()
{
    const QString rulesBeside = QCoreApplication::applicationDirPath() + QStringLiteral("/Rules");
    // The variable may be set in the shell that runs the tests and would then count as the user's
    // choice.
    qunsetenv("DQ_RULES_DIR");
    RuleFiles::RuleFolderCandidates candidates = RuleFiles::defaultRuleFolderCandidates();
    QVERIFY(candidates.chosen.isEmpty());
    QCOMPARE(candidates.besideProgram, rulesBeside);
    QVERIFY(candidates.perUser.endsWith(QStringLiteral("/Rules")));
    QVERIFY(candidates.perUser != rulesBeside);

    qputenv("DQ_RULES_DIR", "/somewhere/else");
    // Asked again after the change: the environment must be read on each call, not remembered from
    // the first.
    candidates = RuleFiles::defaultRuleFolderCandidates();
    // Cleared before the comparison so that a failure does not pass the variable on to later
    // tests.
    qunsetenv("DQ_RULES_DIR");
    QCOMPARE(candidates.chosen, QStringLiteral("/somewhere/else"));
}

void TestRuleFiles::perUserFolderIsTheMainProgramsOwn_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("organization");
    // Qt builds the data location from the application and organization names, so each row would
    // give another folder if the names of the running program were used.
    QTest::newRow("the main program") << "DorvaneQuillet" << "";
    QTest::newRow("the backtest") << "DorvaneQuilletBacktest" << "";
    QTest::newRow("a program of an organization") << "DorvaneQuilletBacktest" << "Example";
}

// Whichever program asks, the per-user rule folder is the one the main
// program keeps in its own data folder.
void TestRuleFiles::perUserFolderIsTheMainProgramsOwn()
{
    QFETCH(QString, application);
    QFETCH(QString, organization);
    const QString applicationBefore = QCoreApplication::applicationName();
    const QString organizationBefore = QCoreApplication::organizationName();
    // First takes the main program's names to learn the expected path from Qt itself, then the
    // row's names to ask as another program would.
    QCoreApplication::setApplicationName(QStringLiteral("DorvaneQuillet"));
    QCoreApplication::setOrganizationName(QString());
    const QString mainPrograms = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Rules");
    QCoreApplication::setApplicationName(application);
    QCoreApplication::setOrganizationName(organization);
    const QString perUser = RuleFiles::defaultRuleFolderCandidates().perUser;
    // Both names belong to the whole process and are put back before anything can fail.
    QCoreApplication::setApplicationName(applicationBefore);
    QCoreApplication::setOrganizationName(organizationBefore);

    QCOMPARE(perUser, mainPrograms);
    // Checks the folder's name by itself too, so the test does not rest on comparing two computed
    // paths alone.
    QVERIFY(QFileInfo(QFileInfo(perUser).path()).fileName() == QStringLiteral("DorvaneQuillet"));
}

void TestRuleFiles::listingCountsEveryFileButNoFolder()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    // Names that a filter might drop: a hidden file, one with an extension, two that differ in
    // case, Chinese, a blank and a lone dash. None may be left out, whatever the name looks like.
    const QStringList files{QStringLiteral("BPB"), QStringLiteral(".hidden"), QStringLiteral("BPB.txt"),
                            QStringLiteral("bpb"), QStringLiteral("庄闲"), QStringLiteral("a b"),
                            QStringLiteral("-")};
    for (const QString &name : files)
        QVERIFY(dir.writeBytes(name, "B,10\r\n"));
    // A file without content is still a rule file for the listing.
    QVERIFY(dir.writeBytes(QStringLiteral("empty"), QByteArray()));
    QVERIFY(QDir().mkdir(dir.file(QStringLiteral("sub"))));
    QVERIFY(QDir().mkdir(dir.file(QStringLiteral(".folder"))));
    // A leftover of an interrupted write inside the work folder.
    QVERIFY(QDir().mkdir(dir.file(RuleFiles::workFolderName())));
    QVERIFY(dir.writeBytes(RuleFiles::workFolderName() + QStringLiteral("/0123.tmp"), "half"));
    // The listing does not go into folders, so "inner" must not turn up.
    QVERIFY(dir.writeBytes(QStringLiteral("sub/inner"), "B,10\r\n"));

    const FileResult<QStringList> read = RuleFiles::listRuleFiles();
    QVERIFY(!read.error);
    QStringList listed = read.value;
    QStringList expected = files;
    expected << QStringLiteral("empty");
    // There the second write went into the file that already existed, so one name fewer is on
    // disk.
    if (ignoresLetterCase(dir.path()))
        expected.removeOne(QStringLiteral("bpb")); // written into the file BPB
    // The listing comes in the file system's order, which differs between systems; this test is
    // about which names are there.
    listed.sort();
    expected.sort();
    QCOMPARE(listed, expected);
}

// On a file system that ignores letter case (Windows), "bpb" and "BPB" are
// one file: the listing shows it once, under the spelling it was made with;
// the new rule dialog's check refuses the other spelling, naming the rule it
// would overwrite; and matching goes by the listed name, so a file made as
// "bpb" never matches the road BPB on any system.
void TestRuleFiles::namesDifferingOnlyInCase()
{
    RuleFolder dir;
    QVERIFY(dir.writeBytes(QStringLiteral("bpb"), "B,10\r\n"));
    const bool oneFile = ignoresLetterCase(dir.path());

    const QStringList listed = RuleFiles::listRuleFiles().value;
    QCOMPARE(listed, QStringList{QStringLiteral("bpb")});
    QCOMPARE(RuleFiles::storedName(QStringLiteral("bpb")), QStringLiteral("bpb"));
    // Asked with another spelling, the name on disk comes back, or nothing where the two are
    // different files.
    QCOMPARE(RuleFiles::storedName(QStringLiteral("BPB")), oneFile ? QStringLiteral("bpb") : QString());
    // PBPB ends in BPB, which the listed name would match if letter case did not count.
    QCOMPARE(PlayRules::longestSignal(listed, int(listed.size()), QStringLiteral("PBPB")), QString());

    // No value means the new rule is accepted; a value is the message shown to the user.
    const std::optional<QString> message =
        RuleChecks::checkNewRule(QStringLiteral("BPB"), QStringLiteral("B"), QStringLiteral("10"));
    if (oneFile) {
        QVERIFY(message);
        QVERIFY2(message->contains(QStringLiteral("规则“BPB”和已有的“bpb”是同一个文件")), qPrintable(*message));
    } else {
        QVERIFY2(!message, qPrintable(message.value_or(QString())));
        QVERIFY(dir.writeBytes(QStringLiteral("BPB"), "P,5\r\n"));
        QStringList both = RuleFiles::listRuleFiles().value;
        both.sort();
        QCOMPARE(both, (QStringList{QStringLiteral("BPB"), QStringLiteral("bpb")}));
        // The second file must not have touched the first, which shows that they really are two.
        QCOMPARE(dir.bytes(QStringLiteral("bpb")), QByteArray("B,10\r\n"));
    }
    // The exact spelling is refused as an existing rule everywhere.
    QVERIFY(RuleChecks::checkNewRule(QStringLiteral("bpb"), QStringLiteral("B"), QStringLiteral("10"))
                .value_or(QString())
                .contains(QStringLiteral("规则“bpb”已经存在")));
}

void TestRuleFiles::listingKeepsFileSystemOrder()
{
#ifndef Q_OS_UNIX
    QSKIP("compares with the system's own directory reading");
#else
    RuleFolder dir(RuleFolder::Start::NotMade);
    // Made in an order that is not alphabetical, so a sorted listing is likely to differ from the
    // system's.
    for (const char *name : {"P", "BPB", "B", "PPB", "BB", "zz", "a"})
        QVERIFY(dir.writeBytes(QString::fromLatin1(name), "B,1\r\n"));

    // The expected order comes from reading the directory directly. Nothing changes in the folder
    // between the two readings, so the orders can be compared.
    QStringList systemOrder;
    DIR *d = opendir(QFile::encodeName(dir.path()).constData());
    QVERIFY(d);
    while (dirent *entry = readdir(d)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            systemOrder << name;
    }
    closedir(d);

    QCOMPARE(RuleFiles::listRuleFiles().value, systemOrder);
#endif
}

// More rule files than a 16-bit count can hold are all listed.
void TestRuleFiles::listingMoreThanSixteenBitsOfFiles()
{
    DQ_SKIP_MANY_FILES_UNDER_WINE();
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.make());
    // Above 32767, the top of a signed 16-bit count, where 40000 would turn into 40000 - 65536 =
    // -25536.
    const int count = 40000;
    for (int i = 0; i < count; ++i) {
        QFile f(dir.file(QString::number(i)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QStringList listed = RuleFiles::listRuleFiles().value;
    QCOMPARE(listed.size(), qsizetype(count));
    // The names are numbers, so completeness can be checked without 40000 comparisons of strings.
    std::vector<int> numbers;
    numbers.reserve(count);
    for (const QString &name : listed)
        numbers.push_back(name.toInt());
    std::sort(numbers.begin(), numbers.end());
    QCOMPARE(numbers.front(), 0);
    QCOMPARE(numbers.back(), count - 1);
    // 40000 numbers from 0 to 39999 without a repeat must be each number once. A name that is no
    // number would read as 0 and show up here as a second 0.
    QVERIFY(std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end());
}

// Someone put a named pipe and a dangling link in the rule folder. Both are
// listed like any file; reading them fails at once instead of waiting for a
// writer that never comes, and deleting them works.
void TestRuleFiles::pipesAndBrokenLinksNeverHang()
{
#ifndef Q_OS_UNIX
    QSKIP("named pipes and symbolic links of Unix");
#else
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.make());
    const QString pipe = dir.file(QStringLiteral("pipe"));
    const QString link = dir.file(QStringLiteral("link"));
    QVERIFY(mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0);
    // The target is never made; a symbolic link can be created without one.
    QVERIFY(QFile::link(dir.file(QStringLiteral("nowhere")), link));

    QStringList listed = RuleFiles::listRuleFiles().value;
    listed.sort();
    QCOMPARE(listed, (QStringList{QStringLiteral("link"), QStringLiteral("pipe")}));

    FileError linesError, firstLineError, linkError;
    // The reads run in their own thread because a plain open of a pipe for reading waits until
    // someone opens it for writing, and that would hang the whole test run.
    std::unique_ptr<QThread> reader(QThread::create([&] {
        linesError = RuleFiles::readLines(pipe).error;
        firstLineError = RuleFiles::readFirstLineOfFile(pipe).error;
        linkError = RuleFiles::readLines(link).error;
    }));
    reader->start();
    // The three results are written by the thread and may be read only after this wait has
    // succeeded.
    if (!reader->wait(10000)) {
        // Let the blocked reader go before failing.
        for (int i = 0; i < 2 && !reader->isFinished(); ++i) {
            // Opening the pipe for writing lets a waiting reader go on, and closing it gives that
            // reader the end of the file. Up to two rounds, since two of the reads use the pipe.
            // The thread has to end because it holds references to local variables.
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
            reader->wait(1000);
        }
        QFAIL("reading a named pipe waited for a writer");
    }
    QCOMPARE(linesError.kind, FileError::NotAFile);
    QCOMPARE(firstLineError.kind, FileError::NotAFile);
    // Opening follows the link, so what is missing is its target, although the link itself is
    // listed.
    QCOMPARE(linkError.kind, FileError::NotFound);

    // Both calls must act on the entry itself: the pipe is not opened, and the link is removed
    // although its target does not exist.
    QVERIFY(!RuleFiles::DeleteFileIfExists(pipe));
    QVERIFY(!RuleFiles::DeleteFileIfExists(link));
    QCOMPARE(dir.entries(), QStringList());
#endif
}

void TestRuleFiles::splitLines_data()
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
    // A line end closes a line and does not merely separate two, so this text has one empty line
    // while the empty text has none.
    QTest::newRow("one empty line") << "\r\n" << QStringList{QString()};
    // After "B,10" and its CR LF come CR LF, LF and CR, each closing an empty line, which makes
    // three before "1 P,20".
    QTest::newRow("empty lines kept") << "B,10\r\n\r\n\n\r1 P,20\r\n"
                                      << QStringList{QStringLiteral("B,10"), QString(), QString(), QString(),
                                                     QStringLiteral("1 P,20")};
    // The first CR stands alone and ends "a"; the second belongs with the LF and ends one empty
    // line, not two.
    QTest::newRow("CR then CR LF") << "a\r\r\nb" << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
    QTest::newRow("LF then CR is two ends") << "a\n\rb" << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
    // Trimming would hide blanks that the plan's own checks may have to report, and a line of
    // blanks alone must not become an empty one.
    QTest::newRow("blanks not trimmed") << "  B,10 \r\n\t1 P,20  \r\n   \r\n"
                                        << QStringList{QStringLiteral("  B,10 "), QStringLiteral("\t1 P,20  "),
                                                       QStringLiteral("   ")};
}

void TestRuleFiles::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(RuleFiles::splitLines(text), lines);
}

void TestRuleFiles::readLinesOfFile()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    // All in one file: an LF, a lone CR and a last line without an end.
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

    // Stands after the other checks because the skip ends the function, and those do not need the
    // code page.
    DQ_SKIP_UNLESS_CODE_PAGE_HOLDS_CHINESE();
    QVERIFY(dir.writeBytes(QStringLiteral("C"), QString::fromUtf8("B,10\n1 闲,20").toLocal8Bit()));
    const FileResult<QStringList> chinese = RuleFiles::readLines(dir.file(QStringLiteral("C")));
    QVERIFY(!chinese.error);
    QCOMPARE(chinese.value, (QStringList{QStringLiteral("B,10"), QString::fromUtf8("1 闲,20")}));
}

void TestRuleFiles::readLinesUntil_data()
{
    // Shares the rows of splitLines, so both ways of reading are held to the same lines.
    splitLines_data();
}

// Line by line, the same lines as a whole read, also when a line end falls
// across the chunks the file is read in; and no further than asked.
void TestRuleFiles::readLinesUntil()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    RuleFolder dir;
    const QString path = dir.file(QStringLiteral("B"));
    // The padding and its LF shift the text over the 65536-byte mark. With 65534 the LF lies at
    // offset 65534, so in the row "one empty line" the CR is at 65535 and its LF at 65536: still
    // one line end, not two.
    for (const int before : {0, 65531, 65533, 65534, 65535, 65536}) {
        const QString padding(before, QLatin1Char('x'));
        const QString whole = before ? padding + QLatin1Char('\n') + text : text;
        QVERIFY(dir.writeBytes(QStringLiteral("B"), RuleFiles::encodeText(whole)));
        const QStringList expected = before ? QStringList{padding} + lines : lines;
        QStringList got;
        // The callback's answer decides whether reading goes on, while the return value tells only
        // of errors.
        QVERIFY(!RuleFiles::readLinesUntil(path, [&](const QString &line) {
            got << line;
            return true;
        }));
        QCOMPARE(got, expected);

        got.clear();
        QVERIFY(!RuleFiles::readLinesUntil(path, [&](const QString &line) {
            got << line;
            // False comes with the second line, so a third must not be handed over. Stopping early
            // is no error.
            return got.size() < 2;
        }));
        // For a text with fewer than two lines mid gives what there is, matching a read that
        // reached the end first.
        QCOMPARE(got, expected.mid(0, 2));
    }
    const auto any = [](const QString &) { return true; };
    QCOMPARE(RuleFiles::readLinesUntil(dir.file(QStringLiteral("none")), any).kind, FileError::NotFound);
    QCOMPARE(RuleFiles::readLinesUntil(dir.path(), any).kind, FileError::NotAFile);
}

void TestRuleFiles::joinLinesEndsEveryLineWithCrLf_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("plan") << QStringList{QStringLiteral("B,10"), QStringLiteral("1 P,20")}
                          << QByteArray("B,10\r\n1 P,20\r\n");
    // No lines must give no bytes, and one empty line a single CR LF; otherwise the two could not
    // be told apart when read back.
    QTest::newRow("no lines") << QStringList() << QByteArray();
    QTest::newRow("one empty line") << QStringList{QString()} << QByteArray("\r\n");
    QTest::newRow("blanks kept") << QStringList{QStringLiteral(" B, 10 ")} << QByteArray(" B, 10 \r\n");
    QTest::newRow("system code page, no byte-order mark")
        << QStringList{QString::fromUtf8("庄,10")} << (QString::fromUtf8("庄,10").toLocal8Bit() + "\r\n");
}

void TestRuleFiles::joinLinesEndsEveryLineWithCrLf()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, bytes);
    // Skips this row alone; the other rows hold plain ASCII and do not depend on the code page.
    if (QByteArray(QTest::currentDataTag()).startsWith("system code page"))
        DQ_SKIP_UNLESS_CODE_PAGE_HOLDS_CHINESE();
    QCOMPARE(RuleFiles::joinLines(lines), bytes);
    // And they read back as they were.
    QCOMPARE(RuleFiles::splitLines(RuleFiles::decodeText(bytes)), lines);
}

void TestRuleFiles::writeCreatesAndReplaces()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.make());
    const QString target = dir.file(QStringLiteral("BPB"));

    // The target does not exist yet: a first save takes the same call as a replacement.
    FileError e = RuleFiles::writeFileAtomically(target, "B,10\r\n");
    QVERIFY2(!e, qPrintable(e.message()));
    QCOMPARE(dir.bytes(QStringLiteral("BPB")), QByteArray("B,10\r\n"));

    e = RuleFiles::writeFileAtomically(target, "P,5\r\n1 B,5\r\n");
    QVERIFY2(!e, qPrintable(e.message()));
    QCOMPARE(dir.bytes(QStringLiteral("BPB")), QByteArray("P,5\r\n1 B,5\r\n"));

    // Empty content leaves an empty file; it does not delete the rule.
    e = RuleFiles::writeFileAtomically(target, QByteArray());
    QVERIFY2(!e, qPrintable(e.message()));
    QCOMPARE(dir.bytes(QStringLiteral("BPB")), QByteArray());

    // Nothing else is left in the folder, and the listing shows the one rule.
    QCOMPARE(dir.entries(), QStringList{QStringLiteral("BPB")});
    QCOMPARE(RuleFiles::listRuleFiles().value, QStringList{QStringLiteral("BPB")});
}

void TestRuleFiles::writeClearsLeftoversOfInterruptedWrite()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    const QString work = RuleFiles::workFolderName();
    QVERIFY(dir.writeBytes(QStringLiteral("B"), "B,10\r\n"));
    QVERIFY(QDir().mkdir(dir.file(work)));
    QVERIFY(dir.writeBytes(work + QStringLiteral("/5f3a.tmp"), "B,1"));
    // A hidden name without the ".tmp" ending: clearing has to go by the folder, not by how a
    // leftover is named.
    QVERIFY(dir.writeBytes(work + QStringLiteral("/.half"), "P"));

    // A crash left them there: they are no rules.
    QCOMPARE(RuleFiles::listRuleFiles().value, QStringList{QStringLiteral("B")});

    // Saving another rule is enough to clear up. The entries compared next hold neither the
    // leftovers nor the work folder itself.
    QVERIFY(!RuleFiles::writeFileAtomically(dir.file(QStringLiteral("P")), "P,5\r\n"));
    QCOMPARE(dir.entries(), (QStringList{QStringLiteral("B"), QStringLiteral("P")}));
    QCOMPARE(dir.bytes(QStringLiteral("B")), QByteArray("B,10\r\n"));
    QCOMPARE(dir.bytes(QStringLiteral("P")), QByteArray("P,5\r\n"));
}

// Each row sets up a real obstacle; the old file must come through byte for
// byte, the caller gets an error naming the file, and no extra rule appears.
void TestRuleFiles::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("obstacle");
    // Held as an int, so the error kind needs no meta-type declaration here.
    QTest::addColumn<int>("kind");
    QTest::newRow("file in place of the work folder") << "work-file" << int(FileError::WriteFailed);
    QTest::newRow("target is a folder") << "target-folder" << int(FileError::NotAFile);
    QTest::newRow("folder of the target missing") << "no-folder" << int(FileError::WriteFailed);
    QTest::newRow("name the file system refuses") << "long-name" << int(FileError::WriteFailed);
}

void TestRuleFiles::failedWriteKeepsOldFile()
{
    QFETCH(QString, obstacle);
    QFETCH(int, kind);

    RuleFolder dir(RuleFolder::Start::NotMade);
    const QByteArray old("B,10\r\n1 P,20\r\n");
    QVERIFY(dir.writeBytes(QStringLiteral("BPB"), old));
    QString target = dir.file(QStringLiteral("BPB"));
    if (obstacle == QLatin1String("work-file")) {
        // The work folder cannot be made while a plain file has its name.
        QVERIFY(dir.writeBytes(RuleFiles::workFolderName(), "not a folder"));
    } else if (obstacle == QLatin1String("target-folder")) {
        target = dir.file(QStringLiteral("PPP"));
        QVERIFY(QDir().mkdir(target));
        // Something inside the folder shows whether the failed write tried to clear it away.
        QVERIFY(dir.writeBytes(QStringLiteral("PPP/inside"), "x"));
    } else if (obstacle == QLatin1String("long-name")) {
        // 300 characters are more than the 255 that common file systems allow for one name.
        target = dir.file(QString(300, QLatin1Char('B')));
    } else {
        target = dir.file(QStringLiteral("gone/BPB"));
    }
    // Taken after the obstacle is set up, so it counts as part of the state that must not change.
    const QStringList before = dir.entries();

    const FileError e = RuleFiles::writeFileAtomically(target, "P,99\r\n");
    QCOMPARE(int(e.kind), kind);
    // The error names the file the caller asked to write, not a temporary one it knows nothing of.
    QCOMPARE(e.path, target);
    QVERIFY(e.message().contains(QDir::toNativeSeparators(target)));
    if (kind == FileError::WriteFailed)
        QVERIFY2(!e.reason.isEmpty(), "the system's reason is handed on");

    QCOMPARE(dir.bytes(QStringLiteral("BPB")), old);
    // Equal entries also mean that no temporary file and no new work folder stayed behind.
    QCOMPARE(dir.entries(), before);
    if (obstacle == QLatin1String("target-folder"))
        QCOMPARE(dir.bytes(QStringLiteral("PPP/inside")), QByteArray("x"));
    if (obstacle == QLatin1String("work-file"))
        QCOMPARE(dir.bytes(RuleFiles::workFolderName()), QByteArray("not a folder"));
}

// The disk fills up half-way through the new content.
void TestRuleFiles::failedWriteInTheMiddleKeepsOldFile()
{
#ifndef Q_OS_UNIX
    QSKIP("uses a file size limit of the process");
#else
    RuleFolder dir(RuleFolder::Start::NotMade);
    const QByteArray old("B,10\r\n");
    QVERIFY(dir.writeBytes(QStringLiteral("B"), old));

    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // Passing the size limit sends this signal, which ends the process by default. When it is
    // ignored, the write fails with EFBIG instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 4096;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    // 100000 bytes against a limit of 4096: the first part can be written and the rest cannot, as
    // on a disk that runs full.
    const FileError e = RuleFiles::writeFileAtomically(dir.file(QStringLiteral("B")), QByteArray(100000, 'x'));
    // Put back before the checks, since the limit holds for any file of the process, a test log
    // included.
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
void TestRuleFiles::readOnlyFileIsRefused()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    const QByteArray old("B,10\r\n");
    QVERIFY(dir.writeBytes(QStringLiteral("B"), old));
    const QString target = dir.file(QStringLiteral("B"));
    // No write bit for anybody.
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(target, readOnly));

    // Replacing a file by renaming needs write permission for the folder only, so the system alone
    // would not refuse this; the mark has to be looked at first.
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
void TestRuleFiles::linkedRuleIsWrittenThroughTheLink()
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
        // The scope closes the file, so its content is on disk before the links are used.
        QFile f(real);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("B,10\r\n");
    }
    // A relative link, and a link to that link.
    QVERIFY(::symlink("../kept/BPB.rule", QFile::encodeName(dir.file(QStringLiteral("BPB"))).constData()) == 0);
    // Gives the chain PBP to BPB to BPB.rule, so following just one link would end at another
    // link.
    QVERIFY(QFile::link(dir.file(QStringLiteral("BPB")), dir.file(QStringLiteral("PBP"))));

    FileError e = RuleFiles::writeFileAtomically(dir.file(QStringLiteral("BPB")), "P,5\r\n");
    QVERIFY2(!e, qPrintable(e.message()));
    // A rename onto the rule's own name would have replaced the link with a plain file and left
    // the real one as it was.
    QVERIFY(QFileInfo(dir.file(QStringLiteral("BPB"))).isSymLink());
    QCOMPARE(RuleFolder::bytesOf(real), QByteArray("P,5\r\n"));

    e = RuleFiles::writeFileAtomically(dir.file(QStringLiteral("PBP")), "B,7\r\n");
    QVERIFY2(!e, qPrintable(e.message()));
    QVERIFY(QFileInfo(dir.file(QStringLiteral("PBP"))).isSymLink());
    QVERIFY(QFileInfo(dir.file(QStringLiteral("BPB"))).isSymLink());
    QCOMPARE(RuleFolder::bytesOf(real), QByteArray("B,7\r\n"));
    // The folder of the real file must be left as tidy as the rule folder: no temporary file may
    // stay there.
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("BPB.rule")});
    QCOMPARE(dir.entries(), (QStringList{QStringLiteral("BPB"), QStringLiteral("PBP")}));
#endif
}

// A rule that the user made readable to others only, or to nobody else,
// keeps exactly those permissions when it is saved.
void TestRuleFiles::permissionsAreKept_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("owner only") << 0600;
    QTest::newRow("group may read") << 0640;
    // A usual umask of 022 would turn 0666 into 0644 for a newly made file, so this row fails
    // unless the mode is set explicitly on the replacement.
    QTest::newRow("everybody may write") << 0666;
    QTest::newRow("executable") << 0750;
}

void TestRuleFiles::permissionsAreKept()
{
#ifndef Q_OS_UNIX
    QSKIP("Unix permission bits");
#else
    QFETCH(int, mode);
    RuleFolder dir;
    QVERIFY(dir.writeBytes(QStringLiteral("B"), "B,10\r\n"));
    const QByteArray target = QFile::encodeName(dir.file(QStringLiteral("B")));
    // chmod is not subject to the umask, so the file really has the row's mode before the save.
    QVERIFY(::chmod(target.constData(), mode_t(mode)) == 0);
    const FileError e = RuleFiles::writeFileAtomically(dir.file(QStringLiteral("B")), "P,5\r\n");
    QVERIFY2(!e, qPrintable(e.message()));
    struct stat st{};
    QVERIFY(::stat(target.constData(), &st) == 0);
    // The mask drops the bits for the type of file and keeps the permissions with the set-id and
    // sticky bits.
    QCOMPARE(int(st.st_mode & 07777), mode);
    QCOMPARE(dir.bytes(QStringLiteral("B")), QByteArray("P,5\r\n"));
#endif
}

// Two copies of the program saving rules in the same folder at the same
// time: neither may take the other's half-written file for a leftover, nor
// remove the work folder from under it.
void TestRuleFiles::twoWritersAtOnceBothSucceed()
{
    RuleFolder dir;
    QVERIFY(dir.make());
    const int saves = 300;
    // One list for each thread, so no lock is needed; they are read only after both threads have
    // ended.
    QStringList failures[2];
    auto writer = [&](int who) {
        const QString name = who ? QStringLiteral("PPB") : QStringLiteral("BBP");
        for (int i = 0; i < saves; ++i) {
            // The number tells the saves apart, and the filling makes each write longer, which
            // gives the two threads more chance to overlap.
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
    // A limit of two minutes makes a lock that is never given back a failure instead of an endless
    // run.
    QVERIFY(a->wait(120000));
    QVERIFY(b->wait(120000));
    QVERIFY2(failures[0].isEmpty(), qPrintable(failures[0].value(0)));
    QVERIFY2(failures[1].isEmpty(), qPrintable(failures[1].value(0)));
    // The last turn of the loop is i = 299, so older content here would mean that a save reported
    // success and was lost.
    QVERIFY(dir.bytes(QStringLiteral("BBP")).startsWith("B,299\r\n"));
    QVERIFY(dir.bytes(QStringLiteral("PPB")).startsWith("B,299\r\n"));
    // Whoever finishes last must also have taken the work folder away.
    QCOMPARE(dir.entries(), (QStringList{QStringLiteral("BBP"), QStringLiteral("PPB")}));
}

// Several saves at once of what was read from the same file: the one whose
// turn comes first replaces it, every later one finds it changed and writes
// nothing, so no save overwrites another unseen.
void TestRuleFiles::savesSinceOneReadTakeTurns()
{
    RuleFolder dir;
    QVERIFY(dir.writeBytes(QStringLiteral("BPB"), "B,10\r\n"));
    const QString path = dir.file(QStringLiteral("BPB"));
    const int writers = 6;
    for (int round = 0; round < 20; ++round) {
        // One stamp, taken before any thread starts, stands for the version that all six writers
        // have read.
        const FileStamp read = FileStamp::of(path);
        QVERIFY(read.isValid());
        // Starting gate: each thread reports on "ready" and then waits on "go", so that all are
        // let loose together once the last has arrived.
        QSemaphore ready, go;
        FileError results[writers];
        std::vector<std::unique_ptr<QThread>> threads;
        for (int who = 0; who < writers; ++who) {
            threads.emplace_back(QThread::create([&, who] {
                ready.release();
                go.acquire();
                // With the stamp given, the write goes ahead only if the file is still the one
                // that was read. That check and the replacement must be one step for the other
                // writers, or two of them could pass it.
                results[who] = RuleFiles::writeFileAtomically(
                    path, QByteArray("P,") + QByteArray::number(who) + "\r\n" + QByteArray(8192, 'x'), read);
            }));
            threads.back()->start();
        }
        ready.acquire(writers);
        go.release(writers);
        for (auto &t : threads)
            QVERIFY(t->wait(60000));
        // Starts at -1 for no save; the first success stores its writer's number and a second one
        // turns it into -2.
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
        // Of six writers one has saved, so five must have been told that the file changed; any
        // other error has already failed the test.
        QCOMPARE(changed, writers - 1);
        // The content must come from the writer that was told it succeeded, not from one that was
        // refused.
        QVERIFY(dir.bytes(QStringLiteral("BPB")).startsWith(QByteArray("P,") + QByteArray::number(saved) + "\r\n"));
        QCOMPARE(dir.entries(), QStringList{QStringLiteral("BPB")});
    }
}

// A file that took the work folder's name stops every save; the user is told
// which file is in the way.
void TestRuleFiles::blockingWorkFolderNameIsNamed()
{
    RuleFolder dir;
    QVERIFY(dir.writeBytes(QStringLiteral("B"), "B,10\r\n"));
    QVERIFY(dir.writeBytes(RuleFiles::workFolderName(), "P,5\r\n"));
    const FileError e = RuleFiles::writeFileAtomically(dir.file(QStringLiteral("B")), "P,1\r\n");
    QCOMPARE(e.kind, FileError::WriteFailed);
    // The file in the way has to be named, since the rule alone would not tell the user what to
    // move.
    QVERIFY2(e.message().contains(QDir::toNativeSeparators(dir.file(RuleFiles::workFolderName()))),
             qPrintable(e.message()));
    QVERIFY2(e.message().contains(QDir::toNativeSeparators(dir.file(QStringLiteral("B")))), qPrintable(e.message()));
    QCOMPARE(dir.bytes(QStringLiteral("B")), QByteArray("B,10\r\n"));
    // It may be a rule of the user's that happens to have this name, so it must not be cleared
    // away as a leftover.
    QCOMPARE(dir.bytes(RuleFiles::workFolderName()), QByteArray("P,5\r\n"));
}

// Every failure tells the user, in Chinese, which file and why.
void TestRuleFiles::errorMessages_data()
{
    QTest::addColumn<int>("kind");
    // Walks the error kinds by number, so it relies on their values being consecutive from
    // NotFound to NotAFile; a kind placed outside that stretch would not be tested.
    for (int k = FileError::NotFound; k <= FileError::NotAFile; ++k)
        QTest::addRow("kind %d", k) << k;
}

void TestRuleFiles::errorMessages()
{
    QFETCH(int, kind);
    // No such file is needed, since only the wording of the message is looked at.
    const QString path = QStringLiteral("/tmp/Rules/BPB");
    const FileError plain = FileError::make(FileError::Kind(kind), path);
    QVERIFY(plain.isError());
    QVERIFY(plain.message().contains(QDir::toNativeSeparators(path)));
    const FileError withReason = FileError::make(FileError::Kind(kind), path, QStringLiteral("No space left on device"));
    // The system's reason is added after the usual text, so the same message starts both and the
    // reason comes last.
    QVERIFY(withReason.message().startsWith(plain.message()));
    QVERIFY(withReason.message().endsWith(QStringLiteral("No space left on device")));

    // A default-made error stands for success, which is what lets callers test a result with "!".
    QVERIFY(!FileError().isError());
    QVERIFY(FileError().message().isEmpty());
}

// No window system is needed, but the tests do use the application object, for its folder and its
// names. The moc file is included below because the class with Q_OBJECT is defined in this source
// file.
QTEST_GUILESS_MAIN(TestRuleFiles)
#include "test_RuleFiles.moc"
