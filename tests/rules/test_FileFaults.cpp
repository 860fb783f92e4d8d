// What the user is told when the file system gets in the way, one row per
// fault: the message names the file, and every stored rule comes through
// byte for byte.
#include "fixtures/RuleFolder.h"
#include "rules/FileStamp.h"
#include "rules/PlanFile.h"
#include "rules/AtomicWrite.h"
#include "rules/RuleFolder.h"
#include "rules/modCommon.h"
#include "support/PlanTrees.h"
#include "support/SmallDisk.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// The rules every row starts with, and checks at its end.
const QList<QPair<QString, QByteArray>> &storedRules()
{
    // Built once and shared by the rows. A row that changes a file on purpose works on the copy in
    // kept, so this list holds the starting state for the next row.
    static const QList<QPair<QString, QByteArray>> rules{
        {QStringLiteral("BPB"), QByteArray("B,10\r\n1 P,20\r\n1.1 B,40\r\n1.2 P,20\r\n2 B,20\r\n2.2 B,40\r\n")},
        {QStringLiteral("PB"), QByteArray("P,5\r\n")},
        {QString::fromUtf8("庄闲庄"), QByteArray("B,1\r\n2 P,2\r\n")}};
    return rules;
}

// A plan of some 200 KB, more than a nearly full disk holds.
NodeTree largePlan()
{
    QStringList lines{QStringLiteral("P,1")};
    QString place;
    for (int i = 1; i <= 600; ++i) {
        // Each place is the one before plus one step: "1", "1.2", "1.2.1" and so on. The plan is
        // thus a single chain 600 steps deep, and since the lines themselves grow, the text grows
        // with the square of the depth.
        place += (i == 1 ? QString() : QStringLiteral(".")) + QLatin1Char(i % 2 ? '1' : '2');
        lines << place + QStringLiteral(" B,%1").arg(i);
    }
    return treeOf(lines);
}

#endif

} // namespace

// Each row of faults_data() pairs a fault with an action. faults() stores the rules, notes the
// stamp of the file acted on, makes the fault, runs the action, and then compares the error and
// the files on disk with what the row expects. That order matters: the rules could not be stored
// once the folder is read-only or the disk full, and the stamp has to be older than the fault.
class TestFileFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each row, also after one that failed or was skipped, so the rule
    // folder set by one row does not reach the next.
    void cleanup() { RuleFiles::setRuleDirectory(QString()); }
    void faults_data();
    void faults();
};

void TestFileFaults::faults_data()
{
    // Fault and action are separate columns so that one fault can be tried with several actions.
    // The fault "none" matches no branch in faults(), which leaves the stored rules as they are.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("action"); // list, summary, edit, save, save since read, new, delete
    QTest::addColumn<QString>("file");   // the rule acted on
    // FileError::None means the action has to succeed; the pieces in "told" are then not looked
    // at.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("told"); // pieces of the message, besides the file's name

    const auto row = [](const char *name, const char *fault, const char *action, const QString &file, FileError::Kind kind,
                        const QStringList &told) {
        QTest::newRow(name) << QString::fromLatin1(fault) << QString::fromLatin1(action) << file << int(kind) << told;
    };
    const QString bpb = QStringLiteral("BPB");
    row("read-only rule: save", "read-only rule", "save", bpb, FileError::ReadOnly, {"文件", "是只读的"});
    row("read-only rule: delete", "read-only rule", "delete", bpb, FileError::ReadOnly, {"是只读的"});
    row("read-only folder: new rule", "read-only folder", "new", QStringLiteral("PPP"), FileError::ReadOnly,
        {"文件夹", "是只读的"});
    row("read-only folder: save", "read-only folder", "save", bpb, FileError::ReadOnly, {"文件夹", "是只读的"});
    row("read-only folder: delete", "read-only folder", "delete", bpb, FileError::ReadOnly, {"文件夹", "是只读的"});
    // The rows that list name no rule. Where listing fails, faults() makes the folder itself the
    // path that the message has to name.
    row("rule folder missing and not creatable", "folder not creatable", "list", QString(), FileError::DirectoryFailed,
        {"无法创建或读取规则文件夹"});
    row("rule folder is a file", "folder is a file", "list", QString(), FileError::DirectoryFailed,
        {"无法创建或读取规则文件夹", "同名的文件"});
    row("full disk", "full disk", "save", bpb, FileError::WriteFailed, {"原来的文件保持不变", "磁盘已满"});
    row("nearly full disk", "nearly full disk", "save", bpb, FileError::WriteFailed, {"原来的文件保持不变", "磁盘已满"});
    row("removed between listing and reading", "removed after listing", "summary", QStringLiteral("BB"),
        FileError::NotFound, {"找不到文件"});
    row("removed between listing and editing", "removed after listing", "edit", QStringLiteral("BB"),
        FileError::NotFound, {"找不到文件"});
    row("a directory: read", "directory", "summary", QStringLiteral("Dir"), FileError::NotAFile, {"不是普通文件"});
    row("a directory: save", "directory", "save", QStringLiteral("Dir"), FileError::NotAFile, {"不是普通文件"});
    // A plain open of a pipe waits until somebody opens the other end, which nobody does here.
    // Code that opens before it looks at the file type would hang in these rows instead of
    // failing.
    row("a pipe: read", "pipe", "summary", QStringLiteral("pipe"), FileError::NotAFile, {"不是普通文件"});
    row("a pipe: edit", "pipe", "edit", QStringLiteral("pipe"), FileError::NotAFile, {"不是普通文件"});
    row("a broken link", "broken link", "edit", QStringLiteral("link"), FileError::NotFound, {"链接", "不存在"});
    row("a link loop: read", "link loop", "summary", QStringLiteral("loop"), FileError::NotFound, {"链接循环"});
    // The same loop as in the row above, but the kind follows the action: reading reports
    // NotFound, saving WriteFailed.
    row("a link loop: save", "link loop", "save", QStringLiteral("loop"), FileError::WriteFailed, {"链接循环"});
    row("a link to a device: save", "device link", "save", QStringLiteral("null"), FileError::NotAFile,
        {"不是普通文件", "链接"});
    row("a link to a pipe: save", "pipe link", "save", QStringLiteral("fifo"), FileError::NotAFile, {"不是普通文件"});
    row("a pipe: save", "pipe", "save", QStringLiteral("pipe"), FileError::NotAFile, {"不是普通文件"});
    // A plan saved over what it was read from, while someone else wrote the file.
    row("changed from outside since read", "outside change", "save since read", bpb, FileError::Changed, {"改过了"});
    // A rule that has vanished counts as changed too: the save must not quietly bring back a file
    // that someone else deleted.
    row("removed from outside since read", "removed since read", "save since read", bpb, FileError::Changed, {"改过了"});
    row("two editors of one rule", "two editors", "save since read", bpb, FileError::Changed, {"改过了"});
    // The counterpart of the three rows above: with the stamp still matching, the same call has to
    // go through.
    row("unchanged since read", "none", "save since read", bpb, FileError::None, {});
    row("NUL bytes", "NUL bytes", "edit", QStringLiteral("nul"), FileError::None, {});
    row("invalid bytes", "invalid bytes", "edit", QStringLiteral("bad"), FileError::None, {});
    row("non-ASCII name: save", "none", "save", QString::fromUtf8("庄闲庄"), FileError::None, {});
    row("non-ASCII name: new rule", "none", "new", QString::fromUtf8("闲闲"), FileError::None, {});
    // A name that no text can hold is no rule: not listed, and left alone.
    row("name not in the system's encoding", "undecodable name", "list", QString(), FileError::None, {});
}

void TestFileFaults::faults()
{
#ifndef Q_OS_UNIX
    QSKIP("the faults are made with Unix calls");
#else
    QFETCH(QString, fault);
    QFETCH(QString, action);
    QFETCH(QString, file);
    QFETCH(int, kind);
    QFETCH(QStringList, told);

    RuleFolder dir;
    // Declared after dir and so destroyed before it: the disk lies below dir.parentPath() and has
    // to go while that folder is still there.
    std::unique_ptr<SmallDisk> disk;
    // Matches both "full disk" and "nearly full disk".
    if (fault.endsWith(QLatin1String("full disk"))) {
        disk = std::make_unique<SmallDisk>(dir.parentPath() + QStringLiteral("/disk"));
        if (!disk->mounted())
            QSKIP("a full disk is made with a small tmpfs, which only root may mount");
        RuleFiles::setRuleDirectory(dir.parentPath() + QStringLiteral("/disk/Rules"));
    }
    // Remembered before the fault is made, because two of the faults point the rule directory
    // elsewhere. The checks at the end still look for the stored rules here.
    const QString folder = RuleFiles::ruleDirectory();
    QVERIFY(QDir().mkpath(folder));
    for (const auto &rule : storedRules())
        QVERIFY(!RuleFiles::writeFileAtomically(RuleFiles::ruleFilePath(rule.first), rule.second));
    // What the folder must hold at the end. Branches that add, replace or remove a file on purpose
    // update this list along with the disk.
    QList<QPair<QString, QByteArray>> kept = storedRules();
    const auto path = [&](const QString &name) { return RuleFiles::ruleFilePath(name); };
    const auto keep = [&](const QString &name, const QByteArray &bytes) {
        // The file closes when the lambda returns, so its bytes are on disk before the action
        // runs.
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        kept.append({name, bytes});
    };

    // The path the action works on and the error message must name. For a link it is the link's
    // own path, not that of its target.
    QString acted = path(file);
    const QString device = dir.parentPath() + QStringLiteral("/null");
    // Stands for the moment an editor read the file. Taken after the fault, it would already match
    // the changed file and "save since read" would find nothing wrong.
    const FileStamp readAt = FileStamp::of(acted);
    const auto replaceKept = [&](const QString &name, const QByteArray &bytes) {
        for (auto &rule : kept) {
            if (rule.first == name)
                rule.second = bytes;
        }
    };
    if (fault == QLatin1String("read-only rule")) {
        QVERIFY(QFile::setPermissions(acted, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    } else if (fault == QLatin1String("read-only folder")) {
        // Root may write here in spite of the mode, so when the tests run as root the refusal has
        // to come from a look at the permission bits.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    } else if (fault == QLatin1String("folder not creatable")) {
        // Neither Rules nor its parent "missing" exists. The row expects an error, so listing must
        // not create the whole path.
        acted = dir.parentPath() + QStringLiteral("/missing/Rules");
        RuleFiles::setRuleDirectory(acted);
    } else if (fault == QLatin1String("folder is a file")) {
        acted = dir.parentPath() + QStringLiteral("/Taken");
        // The name is relative to the rule folder, so the file lands beside it, at the path in
        // acted.
        QVERIFY(dir.writeBytes(QStringLiteral("../Taken"), "B,10\r\n"));
        RuleFiles::setRuleDirectory(acted);
    } else if (fault == QLatin1String("full disk")) {
        // Only now, since the stored rules had to fit on the disk first.
        disk->fill(0);
    } else if (fault == QLatin1String("nearly full disk")) {
        disk->fill(16 * 1024);
    } else if (fault == QLatin1String("removed after listing")) {
        keep(file, "B,10\r\n");
        QVERIFY(RuleFiles::listRuleFiles().value.contains(file));
        QVERIFY(QFile::remove(acted));
        // Drops the entry that keep() has just appended, as the file is gone again.
        kept.removeLast();
    } else if (fault == QLatin1String("directory")) {
        QVERIFY(QDir().mkdir(acted));
    } else if (fault == QLatin1String("pipe")) {
        QVERIFY(::mkfifo(QFile::encodeName(acted).constData(), 0644) == 0);
    } else if (fault == QLatin1String("device link")) {
        // A device of the test's own, so that a fault replaces no device
        // of the system's: the same as /dev/null, which only root may make.
        if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("a device is made with mknod, which only root may call");
        QVERIFY(QFile::link(device, acted));
    } else if (fault == QLatin1String("pipe link")) {
        QVERIFY(::mkfifo(QFile::encodeName(dir.parentPath() + QStringLiteral("/fifo")).constData(), 0644) == 0);
        QVERIFY(QFile::link(dir.parentPath() + QStringLiteral("/fifo"), acted));
    } else if (fault == QLatin1String("outside change")) {
        QFile f(acted);
        // Opening for writing empties the file first, so BPB shrinks from 52 bytes to these 5.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("P,9\r\n") == 5);
        replaceKept(file, "P,9\r\n");
    } else if (fault == QLatin1String("removed since read")) {
        QVERIFY(QFile::remove(acted));
        kept.removeIf([&](const QPair<QString, QByteArray> &rule) { return rule.first == file; });
    } else if (fault == QLatin1String("two editors")) {
        // The other editor read the same file and saves first.
        QVERIFY(!PlanFile::writePlan(acted, treeOf({QStringLiteral("P,7"), QStringLiteral("1 B,7")}), readAt));
        // The text form of the tree saved above. Finding it at the end proves that the second
        // save, made with the older stamp, did not overwrite the first.
        replaceKept(file, "P,7\r\n1 B,7\r\n");
    } else if (fault == QLatin1String("broken link")) {
        QVERIFY(QFile::link(path(QStringLiteral("nowhere")), acted));
    } else if (fault == QLatin1String("link loop")) {
        // A symbolic link may point to a name that does not exist yet; the next line closes the
        // circle.
        QVERIFY(QFile::link(path(QStringLiteral("loop2")), acted));
        QVERIFY(QFile::link(acted, path(QStringLiteral("loop2"))));
    } else if (fault == QLatin1String("NUL bytes")) {
        // The length is passed because the text would otherwise end at the first NUL, after "B,1".
        keep(file, QByteArray("B,1\0\r\n1 P,\0\r\n2 \0B,5\r\n", 20));
    } else if (fault == QLatin1String("invalid bytes")) {
        // None of these bytes form valid UTF-8: 0x80 and 0x81 have no lead byte, and 0xC3 is not
        // followed by a continuation byte. The literal is split after \xfe because the B would be
        // read as another hex digit of the escape.
        keep(file, QByteArray("\xff\xfe" "B,10\r\n1 P,\x80\x81\r\n2 \xc3\x28,5\r\n"));
    }
    // The byte 0xFF never occurs in UTF-8, so the name is kept as raw bytes and used with system
    // calls only. It is not added to kept, so a listing that shows it fails the comparison.
    const QByteArray undecodable = QFile::encodeName(folder) + QByteArray("/B\xffP");
    if (fault == QLatin1String("undecodable name")) {
        const int fd = ::open(undecodable.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "B,1\r\n", 5), ssize_t(5));
        ::close(fd);
    }

    FileError error;
    if (action == QLatin1String("list")) {
        const FileResult<QStringList> read = RuleFiles::listRuleFiles();
        error = read.error;
        QStringList listed = read.value;
        if (!error) {
            QStringList names;
            for (const auto &rule : kept)
                names << rule.first;
            // Both lists are sorted, so the order in which rules are listed is not tested here.
            names.sort();
            listed.sort();
            QCOMPARE(listed, names);
        }
    } else if (action == QLatin1String("summary")) {
        // Starts out filled, so the check below catches a failed read that blanks the caller's
        // text.
        QString text = QStringLiteral("unchanged");
        error = modCommon::GetStrategyText(file, text);
        QCOMPARE(text.isEmpty(), false);
    } else if (action == QLatin1String("edit")) {
        NodeTree tree;
        const FileResult<PlanFile::PlanRead> r = PlanFile::readPlan(acted, tree, PlanFile::Mode::Edit);
        error = r.error;
        // A failed read must leave the tree empty, and a successful one must fill it, even from a
        // file with NUL or invalid bytes.
        QCOMPARE(tree.IsEmpty(), bool(error));
    } else if (action == QLatin1String("save")) {
        // No stamp is passed, so this save does not depend on what was read before.
        error = PlanFile::writePlan(acted, largePlan());
    } else if (action == QLatin1String("save since read")) {
        error = PlanFile::writePlan(acted, largePlan(), readAt);
    } else if (action == QLatin1String("new")) {
        error = RuleFiles::writeFileAtomically(acted, "B,10\r\n");
    } else if (action == QLatin1String("delete")) {
        error = modCommon::DeleteFileIfExists(acted);
    }

    QCOMPARE(int(error.kind), kind);
    if (error) {
        const QString message = error.message();
        QVERIFY2(message.contains(QDir::toNativeSeparators(acted)), qPrintable(message));
        for (const QString &piece : told)
            QVERIFY2(message.contains(piece), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("Unknown error")), qPrintable(message));
    }
    // Without write permission on the folder, a user other than root could not delete the files in
    // it afterwards.
    if (fault == QLatin1String("read-only folder"))
        ::chmod(QFile::encodeName(folder).constData(), 0755);

    // Every stored rule is as it was, and nothing was left behind.
    for (const auto &rule : kept) {
        // Editing only reads, so after a successful edit the file is still compared: "nul" and
        // "bad" must keep their odd bytes.
        if (!error && rule.first == file && action != QLatin1String("edit"))
            continue; // saved on purpose
        QVERIFY2(RuleFolder::bytesOf(folder + QLatin1Char('/') + rule.first) == rule.second, qPrintable(rule.first));
    }
    if (fault == QLatin1String("undecodable name")) {
        struct stat st {};
        QVERIFY(::stat(undecodable.constData(), &st) == 0 && st.st_size == 5);
        ::unlink(undecodable.constData()); // the folder's own clean-up cannot see it either
    }
    // Holds after failed actions as well as successful ones: the work folder must be gone either
    // way.
    QVERIFY(!QFileInfo::exists(folder + QLatin1Char('/') + RuleFiles::workFolderName()));
    if (fault == QLatin1String("folder is a file"))
        QCOMPARE(RuleFolder::bytesOf(acted), QByteArray("B,10\r\n"));
    // What a link leads to is still what it was.
    if (fault == QLatin1String("device link")) {
        struct stat st {};
        // stat() follows the link, so this looks at the device itself, while the next line checks
        // that the link was not replaced by a file.
        QVERIFY(::stat(QFile::encodeName(device).constData(), &st) == 0 && S_ISCHR(st.st_mode));
        QVERIFY(QFileInfo(acted).isSymLink());
    }
    // The first test covers the pipe inside the rule folder, the second the one reached through a
    // link; stat() ends at the pipe in both cases.
    if (fault.endsWith(QLatin1String("pipe")) || fault == QLatin1String("pipe link")) {
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(acted).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }
#endif
}

QTEST_GUILESS_MAIN(TestFileFaults)
#include "test_FileFaults.moc"
