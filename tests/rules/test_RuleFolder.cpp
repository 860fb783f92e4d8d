// The rule folder: its choice among the places it can be, for both
// programs, and its listing.
#include "fixtures/RuleFolder.h"
#include "support/CodePage.h"
#include "support/Platform.h"
#include "rules/PlayRules.h"
#include "rules/RuleChecks.h"
#include "rules/AtomicWrite.h"
#include "rules/FileStamp.h"
#include "rules/RuleFolder.h"
#include "rules/RuleFolderSystem.h"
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
    // The template's lower-case "case-" part means the upper-cased name always differs from the
    // real one, so finding it proves that case is ignored. The probe file is removed when it goes
    // out of scope, before a caller lists the folder. If it can't be opened, the answer is false.
    QTemporaryFile probe(folder + QStringLiteral("/case-XXXXXX"));
    return probe.open() && QFileInfo::exists(QFileInfo(probe.fileName()).path() + QLatin1Char('/')
                                             + QFileInfo(probe.fileName()).fileName().toUpper());
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name. The rule directory is state of the whole process, so the tests share it and
// must not depend on what an earlier one set.
class TestRuleFolder : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one, so a
    // directory set inside a test, as folderCannotBeCreated does, does not reach the next.
    void cleanup() { RuleFiles::setRuleDirectory(QString()); }

    void folderCreatedWhenMissing();
    void folderCannotBeCreated();
    void folderChoice_data();
    void folderChoice();
    void folderCandidatesOfThisRun();
    void installedCopyKeepsNoRulesBesideItself();
    void perUserFolderIsTheMainProgramsOwn_data();
    void perUserFolderIsTheMainProgramsOwn();
    void listingCountsEveryFileButNoFolder();
    void listingKeepsFileSystemOrder();
    void namesDifferingOnlyInCase();
    void listingMoreThanSixteenBitsOfFiles();
};

void TestRuleFolder::folderCreatedWhenMissing()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(!QFileInfo::exists(dir.path()));
    // Listing is what makes the folder: it is absent on the line before and a directory
    // afterwards, and a freshly made folder counts as an empty list, not as an error.
    const FileResult<QStringList> listed = RuleFiles::listRuleFiles();
    QCOMPARE(listed.value, QStringList());
    QVERIFY(!listed.error);
    QVERIFY(QFileInfo(dir.path()).isDir());
    QCOMPARE(RuleFiles::ruleFilePath(QStringLiteral("BPB")), dir.file(QStringLiteral("BPB")));

    // Asking again with the folder there changes nothing.
    QVERIFY(!RuleFiles::ensureRuleDirectory());
    QCOMPARE(RuleFiles::listRuleFiles().value, QStringList());
}

void TestRuleFolder::folderCannotBeCreated()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    // A plain file where the folder should be.
    QFile blocker(dir.path());
    // Opening for writing creates the file, which then holds the very path the rule folder needs.
    // Its content is compared at the end to show that the failed attempt neither replaced nor
    // emptied it.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("keep me");
    blocker.close();

    // A failure comes back as an empty list together with an error, so a caller has to look at the
    // error to tell it from a folder without rules.
    const FileResult<QStringList> listed = RuleFiles::listRuleFiles();
    QCOMPARE(listed.value, QStringList());
    const FileError &e = listed.error;
    QCOMPARE(e.kind, FileError::DirectoryFailed);
    QCOMPARE(e.path, dir.path());
    QVERIFY(e.message().contains(QDir::toNativeSeparators(dir.path())));
    QCOMPARE(RuleFolder::bytesOf(dir.path()), QByteArray("keep me"));

    // Only one missing level is created.
    RuleFiles::setRuleDirectory(dir.parentPath() + QStringLiteral("/missing/Rules"));
    QVERIFY(RuleFiles::ensureRuleDirectory().kind == FileError::DirectoryFailed);
    // "missing/Rules" lacks two levels. The attempt must fail as a whole, without leaving
    // "missing" behind half done.
    QVERIFY(!QFileInfo::exists(dir.parentPath() + QStringLiteral("/missing")));
}

// Where the rules go: the user's choice whenever given, else "Rules" beside
// the program when it can be used, else the per-user folder. The folder
// guessed by looking alone, to read the names ahead of the choice, is the
// one then chosen, or none.
void TestRuleFolder::folderChoice_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("beside"); // the state of "Rules" beside the program
    QTest::addColumn<bool>("userFolderMade");
    // Both result columns hold a kind that pathOf in the test turns into a path: "expected" for
    // the folder chosen, "likely" for the one guessed by looking. An empty "likely" stands for an
    // empty path, meaning no guess.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("likely");

    QTest::newRow("folder beside the program") << false << "folder" << false << "beside" << "beside";
    QTest::newRow("missing but can be made") << false << "missing" << false << "beside" << "";
    // Even with the per-user folder present there is no guess here: whether "Rules" can be made
    // beside the program is not known by looking, and the choice then does fall on that place.
    QTest::newRow("missing, the user's folder there too") << false << "missing" << true << "beside" << "";
    QTest::newRow("a file in its place") << false << "file" << false << "perUser" << "";
    QTest::newRow("a file in its place, the user's folder there") << false << "file" << true << "perUser" << "perUser";
    QTest::newRow("cannot be made") << false << "no parent" << false << "perUser" << "";
    QTest::newRow("cannot be made, the user's folder there") << false << "no parent" << true << "perUser" << "perUser";
    // The one row where a guess is made and differs from the choice: looking finds the folder
    // there, while choosing finds it can't be used and goes on to the per-user one.
    QTest::newRow("folder without write permission") << false << "read-only" << false << "perUser" << "beside";
    QTest::newRow("installed: none beside") << false << "none" << false << "perUser" << "";
    QTest::newRow("installed, the user's folder there") << false << "none" << true << "perUser" << "perUser";
    QTest::newRow("chosen wins over a usable folder") << true << "folder" << false << "chosen" << "chosen";
    QTest::newRow("chosen wins over an unusable one") << true << "file" << false << "chosen" << "chosen";
}

void TestRuleFolder::folderChoice()
{
    QFETCH(bool, chosen);
    QFETCH(QString, beside);
    QFETCH(bool, userFolderMade);
    QFETCH(QString, expected);
    QFETCH(QString, likely);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString program = tmp.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkdir(program));
    RuleFiles::RuleFolderCandidates candidates;
    candidates.besideProgram = program + QStringLiteral("/Rules");
    candidates.perUser = tmp.filePath(QStringLiteral("home/.local/share/DorvaneQuillet/Rules"));
    // "mine" is never created, so the path only works once it is tidied as text: "mine/../chosen"
    // has to come back as "chosen" from both the guess and the choice.
    if (chosen)
        candidates.chosen = tmp.filePath(QStringLiteral("mine/../chosen"));
    if (userFolderMade)
        QVERIFY(QDir().mkpath(candidates.perUser));

    // The state "missing" matches no branch: the candidate path stays set and nothing is created
    // for it.
    if (beside == QLatin1String("folder") || beside == QLatin1String("read-only")) {
        QVERIFY(QDir().mkdir(candidates.besideProgram));
    } else if (beside == QLatin1String("file")) {
        QFile file(candidates.besideProgram);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (beside == QLatin1String("no parent")) {
        // With "gone" absent, "Rules" would need two new levels, which is more than the program
        // creates.
        candidates.besideProgram = program + QStringLiteral("/gone/Rules");
    } else if (beside == QLatin1String("none")) {
        // An empty path means there is no place beside the program to consider at all, as for an
        // installed copy.
        candidates.besideProgram.clear();
    }
    if (beside == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(candidates.besideProgram, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Taking the permission away proves nothing for a user who may write regardless. The probe
        // finds that out, and the row is then skipped with the probe removed and the permission
        // restored.
        QFile probe(candidates.besideProgram + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(candidates.besideProgram, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("this user may write into a folder without write permission (root)");
        }
    }
    const auto pathOf = [&](const QString &kind) {
        if (kind == QLatin1String("chosen"))
            return tmp.filePath(QStringLiteral("chosen"));
        if (kind == QLatin1String("beside"))
            return candidates.besideProgram;
        return kind.isEmpty() ? QString() : candidates.perUser;
    };
    // Hidden and system entries are included so that a leftover trial file would show up whatever
    // its name. A path that is no folder gives an empty list.
    const auto besideEntries = [&] {
        return candidates.besideProgram.isEmpty()
                   ? QStringList()
                   : QDir(candidates.besideProgram).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    };
    const QStringList besideBefore = besideEntries();

    // The guess has to run before the choice, because choosing may create folders and the guess
    // must rest on the untouched state. The two checks after it show that guessing creates
    // nothing.
    const QString guessed = RuleFiles::likelyRuleDirectory(candidates);
    QCOMPARE(besideEntries(), besideBefore);
    QCOMPARE(QFileInfo::exists(candidates.perUser), userFolderMade);
    const QString got = RuleFiles::chooseRuleDirectory(candidates);
    // Write permission is given back before the comparisons, since a failing QCOMPARE returns at
    // once and would leave the folder read-only.
    if (beside == QLatin1String("read-only"))
        QFile::setPermissions(candidates.besideProgram, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QCOMPARE(got, pathOf(expected));
    QCOMPARE(guessed, pathOf(likely));
    // Trying the folder beside the program leaves nothing behind; only the
    // per-user choice makes the folders above its rule folder.
    QCOMPARE(besideEntries(), besideBefore);
    // The folder was chosen, yet it does not exist afterwards: choosing only finds out that it
    // could be made. Making it is left to the first use, as folderCreatedWhenMissing shows.
    if (beside == QLatin1String("missing"))
        QVERIFY(!QFileInfo::exists(candidates.besideProgram));
    // The inner path() strips "Rules", so this looks at the folder above it. That folder must
    // exist after a per-user choice because later only one level, "Rules" itself, is created. For
    // "a file in its place" the parent is there and "Rules" is not.
    QCOMPARE(QFileInfo(QFileInfo(candidates.perUser).path()).isDir(), expected == QLatin1String("perUser") || userFolderMade);
    QCOMPARE(QFileInfo::exists(candidates.perUser), userFolderMade);
}

void TestRuleFolder::folderCandidatesOfThisRun()
{
    const QString rulesBeside = QCoreApplication::applicationDirPath() + QStringLiteral("/Rules");
    // A value inherited from the shell running the tests would otherwise fill the chosen
    // candidate.
    qunsetenv("DQ_RULES_DIR");
    RuleFiles::RuleFolderCandidates candidates = RuleFiles::defaultRuleFolderCandidates();
    QVERIFY(candidates.chosen.isEmpty());
    QCOMPARE(candidates.besideProgram, rulesBeside);
    // The program's folder as the system tells it, before Qt could.
    QCOMPARE(QDir::cleanPath(RuleFiles::System::programFolder()), QDir::cleanPath(QCoreApplication::applicationDirPath()));
    QVERIFY(candidates.perUser.endsWith(QStringLiteral("/Rules")));
    QVERIFY(candidates.perUser != rulesBeside);

    qputenv("DQ_RULES_DIR", "/somewhere/else");
    candidates = RuleFiles::defaultRuleFolderCandidates();
    // The variable is removed before the comparison, so that a failure can't leave it set for the
    // tests that follow.
    qunsetenv("DQ_RULES_DIR");
    QCOMPARE(candidates.chosen, QStringLiteral("/somewhere/else"));
}

void TestRuleFolder::installedCopyKeepsNoRulesBesideItself()
{
#ifdef Q_OS_WIN
    // The Windows installer's copy is known by the uninstaller beside it:
    // its folder is the user's to write, but the uninstaller removes it.
    const QString uninstaller = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("uninstall.exe"));
    // The test creates and deletes a file of this name in the program's folder, so it must not go
    // on if one is already there.
    QVERIFY(!QFileInfo::exists(uninstaller));
    const QString portable = RuleFiles::defaultRuleFolderCandidates().besideProgram;
    QCOMPARE(portable, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Rules")));
    {
        // An empty file is enough, since its presence is what counts. The block closes it before
        // the candidates are asked for and before it is removed.
        QFile file(uninstaller);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const RuleFiles::RuleFolderCandidates installed = RuleFiles::defaultRuleFolderCandidates();
    // Removed ahead of the checks: left behind by a failure, it would make the next run stop at
    // the first check and this program look installed to other tests.
    QFile::remove(uninstaller);
    QVERIFY2(installed.besideProgram.isEmpty(), qPrintable(installed.besideProgram));
    QVERIFY2(installed.perUser.endsWith(QStringLiteral("/DorvaneQuillet/Rules")), qPrintable(installed.perUser));
#else
    // The package's copy lies in the system's program folder, where this
    // test program never is.
    QSKIP("the installed copy of Linux is the package's, in the system's program folder");
#endif
}

void TestRuleFolder::perUserFolderIsTheMainProgramsOwn_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("organization");
    QTest::newRow("the main program") << "DorvaneQuillet" << "";
    QTest::newRow("the backtest") << "DorvaneQuilletBacktest" << "";
    // Qt puts the organization and application names into the data path, so this row would end in
    // "Example/DorvaneQuilletBacktest" if the names of the running program were used.
    QTest::newRow("a program of an organization") << "DorvaneQuilletBacktest" << "Example";
}

// Whichever program asks, the per-user rule folder is the one the main
// program keeps in its own data folder.
void TestRuleFolder::perUserFolderIsTheMainProgramsOwn()
{
    QFETCH(QString, application);
    QFETCH(QString, organization);
    // These names belong to the whole process. They are saved here and put back before the
    // comparisons, so a failed check leaves them as they were.
    const QString applicationBefore = QCoreApplication::applicationName();
    const QString organizationBefore = QCoreApplication::organizationName();
    QCoreApplication::setApplicationName(QStringLiteral("DorvaneQuillet"));
    QCoreApplication::setOrganizationName(QString());
    // The reference value is worked out by Qt itself under the main program's names, which keeps
    // the test independent of the platform's data folder.
    const QString mainPrograms = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Rules");
    QCoreApplication::setApplicationName(application);
    QCoreApplication::setOrganizationName(organization);
    const QString perUser = RuleFiles::defaultRuleFolderCandidates().perUser;
    QCoreApplication::setApplicationName(applicationBefore);
    QCoreApplication::setOrganizationName(organizationBefore);

    QCOMPARE(perUser, mainPrograms);
    QVERIFY(QFileInfo(QFileInfo(perUser).path()).fileName() == QStringLiteral("DorvaneQuillet"));
}

void TestRuleFolder::listingCountsEveryFileButNoFolder()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    // "BPB" comes before "bpb" on purpose: where case is ignored the second write goes into the
    // existing file, which keeps the name "BPB".
    const QStringList files{QStringLiteral("BPB"), QStringLiteral(".hidden"), QStringLiteral("BPB.txt"),
                            QStringLiteral("bpb"), QStringLiteral("庄闲"), QStringLiteral("a b"),
                            QStringLiteral("-")};
    for (const QString &name : files)
        QVERIFY(dir.writeBytes(name, "B,10\r\n"));
    // A file without content is still a rule file to the listing, which goes by names and not by
    // what is inside.
    QVERIFY(dir.writeBytes(QStringLiteral("empty"), QByteArray()));
    QVERIFY(QDir().mkdir(dir.file(QStringLiteral("sub"))));
    QVERIFY(QDir().mkdir(dir.file(QStringLiteral(".folder"))));
    // A leftover of an interrupted write inside the work folder.
    QVERIFY(QDir().mkdir(dir.file(RuleFiles::workFolderName())));
    QVERIFY(dir.writeBytes(RuleFiles::workFolderName() + QStringLiteral("/0123.tmp"), "half"));
    // The listing does not descend: neither this file nor the one in the work folder may appear,
    // under its own name or with a path.
    QVERIFY(dir.writeBytes(QStringLiteral("sub/inner"), "B,10\r\n"));

    const FileResult<QStringList> read = RuleFiles::listRuleFiles();
    QVERIFY(!read.error);
    QStringList listed = read.value;
    QStringList expected = files;
    expected << QStringLiteral("empty");
    if (ignoresLetterCase(dir.path()))
        expected.removeOne(QStringLiteral("bpb")); // written into the file BPB
    // Only membership matters here, so both lists are sorted. The order is checked by
    // listingKeepsFileSystemOrder.
    listed.sort();
    expected.sort();
    QCOMPARE(listed, expected);
}

void TestRuleFolder::listingKeepsFileSystemOrder()
{
#ifndef Q_OS_UNIX
    QSKIP("compares with the system's own directory reading");
#else
    RuleFolder dir(RuleFolder::Start::NotMade);
    // The names are written out of alphabetical order, with mixed case and lengths, so that a
    // listing that sorted them could be told from one that doesn't.
    for (const char *name : {"P", "BPB", "B", "PPB", "BB", "zz", "a"})
        QVERIFY(dir.writeBytes(QString::fromLatin1(name), "B,1\r\n"));

    QStringList systemOrder;
    DIR *d = opendir(QFile::encodeName(dir.path()).constData());
    QVERIFY(d);
    // readdir also returns the folder itself and its parent, which are dropped here. All other
    // entries are the files just written, in whatever order the system gives.
    while (dirent *entry = readdir(d)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            systemOrder << name;
    }
    closedir(d);

    // Compared without sorting, because the order itself is what is tested.
    QCOMPARE(RuleFiles::listRuleFiles().value, systemOrder);
#endif
}

// On a file system that ignores letter case (Windows), "bpb" and "BPB" are
// one file: the listing shows it once, under the spelling it was made with;
// the new rule dialog's check refuses the other spelling, naming the rule it
// would overwrite; and matching goes by the listed name, so a file made as
// "bpb" never matches the road BPB on any system.
void TestRuleFolder::namesDifferingOnlyInCase()
{
    RuleFolder dir;
    QVERIFY(dir.writeBytes(QStringLiteral("bpb"), "B,10\r\n"));
    const bool oneFile = ignoresLetterCase(dir.path());

    const QStringList listed = RuleFiles::listRuleFiles().value;
    QCOMPARE(listed, QStringList{QStringLiteral("bpb")});
    QCOMPARE(RuleFiles::storedName(QStringLiteral("bpb")), QStringLiteral("bpb"));
    // storedName answers with the spelling on disk, not the one asked for, and with an empty
    // string when no such file exists. Asking for "BPB" thus gives "bpb" or nothing, depending on
    // the file system.
    QCOMPARE(RuleFiles::storedName(QStringLiteral("BPB")), oneFile ? QStringLiteral("bpb") : QString());
    // The road "PBPB" ends in "BPB", so the listed "bpb" differs from it by letter case alone, and
    // the empty result shows that matching does not ignore case.
    QCOMPARE(PlayRules::longestSignal(listed, int(listed.size()), QStringLiteral("PBPB")), QString());

    // No value means the new rule is accepted; otherwise the value is the message for the user.
    const std::optional<QString> message =
        RuleChecks::checkNewRule(QStringLiteral("BPB"), QStringLiteral("B"), QStringLiteral("10"));
    if (oneFile) {
        QVERIFY(message);
        QVERIFY2(message->contains(QStringLiteral("规则“BPB”和已有的“bpb”是同一个文件")), qPrintable(*message));
    } else {
        QVERIFY2(!message, qPrintable(message.value_or(QString())));
        // Where the two names are separate files, writing one must leave the other alone, so "bpb"
        // is read back below with its first content.
        QVERIFY(dir.writeBytes(QStringLiteral("BPB"), "P,5\r\n"));
        QStringList both = RuleFiles::listRuleFiles().value;
        both.sort();
        // Capitals sort before small letters, hence "BPB" first. The extra parentheses keep the
        // macro from splitting its arguments at the comma inside the braces.
        QCOMPARE(both, (QStringList{QStringLiteral("BPB"), QStringLiteral("bpb")}));
        QCOMPARE(dir.bytes(QStringLiteral("bpb")), QByteArray("B,10\r\n"));
    }
    // The exact spelling is refused as an existing rule everywhere.
    QVERIFY(RuleChecks::checkNewRule(QStringLiteral("bpb"), QStringLiteral("B"), QStringLiteral("10"))
                .value_or(QString())
                .contains(QStringLiteral("规则“bpb”已经存在")));
}

// More rule files than a 16-bit count can hold are all listed.
void TestRuleFolder::listingMoreThanSixteenBitsOfFiles()
{
    DQ_SKIP_MANY_FILES_UNDER_WINE();
    RuleFolder dir(RuleFolder::Start::NotMade);
    // The files below are opened directly with QFile, which does not create a missing folder, so
    // the folder has to be made first.
    QVERIFY(dir.make());
    // 40000 is above 32767, the largest signed 16-bit value; kept in such a type, the count would
    // wrap to -25536.
    const int count = 40000;
    for (int i = 0; i < count; ++i) {
        // Each file is closed at the end of its round, so the loop never holds more than one open,
        // and it stays empty because only its name is needed.
        QFile f(dir.file(QString::number(i)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QStringList listed = RuleFiles::listRuleFiles().value;
    QCOMPARE(listed.size(), qsizetype(count));
    std::vector<int> numbers;
    numbers.reserve(count);
    // A name that is no number would turn into 0 and show up as a second 0 in the duplicate check.
    for (const QString &name : listed)
        numbers.push_back(name.toInt());
    std::sort(numbers.begin(), numbers.end());
    QCOMPARE(numbers.front(), 0);
    QCOMPARE(numbers.back(), count - 1);
    // With 40000 entries, a lowest of 0, a highest of 39999 and no two equal neighbours after
    // sorting, every number must occur exactly once: nothing was lost, repeated or invented.
    QVERIFY(std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end());
}

// This main creates a QCoreApplication without a GUI, which the tests need for the program's
// folder and names. The moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestRuleFolder)
#include "test_RuleFolder.moc"
