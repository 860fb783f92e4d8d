// The program's start as main() runs it: the rule folder chosen from the
// command line or, without one, beside the program; its names read on other
// threads while the window is drawn and taken before the first input; a
// folder that cannot be used told to the user; the options answered in text.

#include "fixtures/Arguments.h"
#include "fixtures/RuleFolder.h"
#include "support/MessageCapture.h"
#include "rules/RuleFolder.h"
#include "start/ProgramStart.h"
#include "ui/Title.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <optional>

namespace {

const QString Bet = QStringLiteral("下注到B，注码10");
const QString NoRules = QStringLiteral("请先输入规则。");

// What the user sees of a start: the bet shown once the road BPB is entered
// right after the program is ready, and the program's exit code.
struct Started
{
    QString bet = QStringLiteral("<never ready>");
    int exitCode = -1;
};

// Runs the program's start with these arguments; as soon as it is ready,
// enters B, P and B and notes the bet shown, then closes the window.
Started start(const QStringList &arguments)
{
    Arguments argv(QByteArrayLiteral("DorvaneQuillet"), arguments);
    Started started;
    started.exitCode = ProgramStart::run(argv.argc(), argv.argv(), [&started] {
        QMainWindow *window = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("frmMain"))
                window = qobject_cast<QMainWindow *>(widget);
        }
        if (!window) {
            started.bet = QStringLiteral("<no main window>");
            QCoreApplication::exit(1);
            return;
        }
        for (const char *button : {"cmdA", "cmdB", "cmdA"})
            QTest::mouseClick(window->findChild<QPushButton *>(button), Qt::LeftButton);
        started.bet.clear();
        for (const char *part : {"Label4", "lblStake", "Label5", "lblCount"}) {
            const auto *label = window->findChild<QLabel *>(part);
            if (label && label->isVisible())
                started.bet += label->text();
        }
        window->close();
    });
    return started;
}

// A folder "Rules" beside the program while it lives, holding the rule BPB:
// the folder a start without --rules-dir takes. Nothing when that place is
// taken already.
class RulesBesideProgram
{
public:
    RulesBesideProgram()
        : m_path(RuleFiles::defaultRuleFolderCandidates().besideProgram)
    {
        if (m_path.isEmpty() || QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink() || !QDir().mkdir(m_path))
            return;
        m_made = true;
        QFile rule(m_path + QStringLiteral("/BPB"));
        m_written = rule.open(QIODevice::WriteOnly) && rule.write(RuleFolder::fileOf({"B,10"})) > 0;
    }
    ~RulesBesideProgram()
    {
        if (m_made)
            QDir(m_path).removeRecursively();
    }
    RulesBesideProgram(const RulesBesideProgram &) = delete;
    RulesBesideProgram &operator=(const RulesBesideProgram &) = delete;
    bool made() const { return m_made && m_written; }

private:
    QString m_path;
    bool m_made = false;
    bool m_written = false;
};

} // namespace

class TestProgramStart : public QObject
{
    Q_OBJECT
private slots:
    void ruleFolderReadBeforeInput_data();
    void ruleFolderReadBeforeInput();
    void folderThatCannotBeUsed();
    void answeredInText_data();
    void answeredInText();
};

void TestProgramStart::ruleFolderReadBeforeInput_data()
{
    // Arguments, where "FOLDER" stands for a rule folder holding BPB and
    // "EMPTY" for one holding nothing; "" for no arguments at all, the
    // folder beside the program then holding BPB.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("bet");
    // A folder that the start makes.
    QTest::addColumn<QString>("made");
    QTest::newRow("--rules-dir FOLDER") << QStringList{"--rules-dir", "FOLDER"} << Bet << QString();
    QTest::newRow("--rules-dir=FOLDER") << QStringList{"--rules-dir=FOLDER"} << Bet << QString();
    QTest::newRow("named twice, the last one taken")
        << QStringList{"--rules-dir", "EMPTY", "--rules-dir", "FOLDER"} << Bet << QString();
    QTest::newRow("named twice, the last one empty")
        << QStringList{"--rules-dir", "FOLDER", "--rules-dir", "EMPTY"} << QString() << QString();
    QTest::newRow("a folder yet to be made") << QStringList{"--rules-dir", "EMPTY/new"} << QString() << "EMPTY/new";
    // The only row that leaves the choice to the program: it is made once a
    // process.
    QTest::newRow("no arguments: the folder beside the program") << QStringList{} << Bet << QString();
}

void TestProgramStart::ruleFolderReadBeforeInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, bet);
    QFETCH(QString, made);
    RuleFolder folder;
    QVERIFY(folder.write("BPB", {"B,10"}));
    const QTemporaryDir empty;
    QVERIFY(empty.isValid());
    const auto placed = [&](QString text) {
        return text.replace(QLatin1String("FOLDER"), folder.path()).replace(QLatin1String("EMPTY"), empty.path());
    };
    for (QString &argument : arguments)
        argument = placed(argument);
    std::optional<RulesBesideProgram> beside;
    const QByteArray namedBefore = qgetenv("DQ_RULES_DIR");
    if (arguments.isEmpty()) {
        beside.emplace();
        if (!beside->made())
            QSKIP("something is in the place of the rule folder beside the program");
        qunsetenv("DQ_RULES_DIR");
    }
    MessageCapture messages;
    const Started started = start(arguments);
    if (!namedBefore.isEmpty())
        qputenv("DQ_RULES_DIR", namedBefore);
    QCOMPARE(started.bet, bet);
    QCOMPARE(started.exitCode, 0);
    // Each press without a rule says so.
    const QStringList told = bet.isEmpty() ? QStringList{NoRules, NoRules, NoRules} : QStringList();
    QCOMPARE(messages.texts(), told);
    if (!made.isEmpty())
        QVERIFY(QFileInfo(placed(made)).isDir());
}

// A file where the rule folder should be: the user is told which, and the
// file stays as it was; each press then says there is no rule.
void TestProgramStart::folderThatCannotBeUsed()
{
    RuleFolder folder(RuleFolder::Start::NotMade);
    QFile file(folder.path());
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a folder") > 0);
    file.close();
    MessageCapture messages;
    const Started started = start({QStringLiteral("--rules-dir"), folder.path()});
    QCOMPARE(started.bet, QString());
    QCOMPARE(started.exitCode, 0);
    QCOMPARE(messages.count(), 4);
    QVERIFY2(messages.texts().first().contains(QDir::toNativeSeparators(folder.path())), qPrintable(messages.texts().first()));
    QCOMPARE(messages.texts().mid(1), (QStringList{NoRules, NoRules, NoRules}));
    QCOMPARE(RuleFolder::bytesOf(folder.path()), QByteArray("not a folder"));
}

void TestProgramStart::answeredInText_data()
{
    // The arguments after --rules-dir FOLDER, and what the answer holds:
    // "FOLDER" stands for the folder named, "VERSION" for the program's.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("answer");
    QTest::newRow("--help") << QStringList{"--help"} << "FOLDER";
    QTest::newRow("-h") << QStringList{"-h"} << "FOLDER";
    QTest::newRow("--help-all") << QStringList{"--help-all"} << "FOLDER";
    QTest::newRow("--version") << QStringList{"--version"} << "VERSION";
    QTest::newRow("-v") << QStringList{"-v"} << "VERSION";
}

// --help and --version are answered on standard output without a window,
// and the help names the rule folder in use.
void TestProgramStart::answeredInText()
{
#ifdef Q_OS_WIN
    QSKIP("a Windows program without a console of its own answers in a message box");
#else
    QFETCH(QStringList, arguments);
    QFETCH(QString, answer);
    RuleFolder folder;
    QVERIFY(folder.isValid());
    answer.replace(QLatin1String("FOLDER"), QDir::toNativeSeparators(folder.path()));
    answer.replace(QLatin1String("VERSION"), Title::version());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without a display: the answer needs none.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(DQ_PROGRAM), QStringList{QStringLiteral("--rules-dir"), folder.path()} + arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    QVERIFY2(out.contains(answer), qPrintable(out));
#endif
}

QTEST_APPLESS_MAIN(TestProgramStart)
#include "test_ProgramStart.moc"
