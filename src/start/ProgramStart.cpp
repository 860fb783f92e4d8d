#include "start/ProgramStart.h"

#include "start/MainStack.h"
#include "start/ThreadHeap.h"
#include "start/ThreadPlace.h"

#include "ui/Messages.h"
#include "ui/ProgramStyle.h"
#include "ui/QtTranslation.h"
#include "ui/Title.h"
#include "ui/UiStyle.h"
#include "rules/RuleFolder.h"
#include "play/frmMain.h"
#include "manage/frmSettingList.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace ProgramStart {

namespace {

// --help and --version are answered in text, so they work without a display.
bool asksOnlyForText(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "-?" || arg == "--help" || arg == "--help-all" || arg == "-v" || arg == "--version")
            return true;
    }
    return false;
}

// The rule folder the start will most likely take, told before Qt has
// started: the one the command line names (its last --rules-dir, before any
// "--"), else the one chosen as when none is named (the environment's, the
// one beside the program or the user's own); "" when it cannot be told.
// Only a guess: the command line may still prove wrong, Qt takes its own
// options out, and the choice itself is made later.
QString likelyRuleFolder(int argc, char *argv[])
{
    QString named;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--")
            break;
        if (arg == "--rules-dir" && i + 1 < argc)
            named = QString::fromLocal8Bit(argv[++i]);
        else if (arg.startsWith("--rules-dir="))
            named = QString::fromLocal8Bit(arg.mid(int(qstrlen("--rules-dir="))));
    }
    if (named.isEmpty())
        return RuleFiles::likelyRuleDirectory(RuleFiles::defaultRuleFolderCandidates());
    return QDir::cleanPath(QDir(named).absolutePath());
}

// The names of `folder`, a folder named before the rule folder is chosen,
// or of the rule folder when `folder` is "".
PlayEngine::ReadNames readNames(const QString &folder)
{
    // The names' strings take about twice the folder's own size.
    ThreadHeap::reserve(2 * QFileInfo(folder.isEmpty() ? RuleFiles::ruleDirectory() : folder).size());
    return folder.isEmpty() ? PlayEngine::readRuleNames() : PlayEngine::readFolderNames(folder);
}

// Makes the rule names with `read` on a thread of its own and hands them
// over the moment they are made, so that the window never waits for the
// thread to end; the thread is joined when the start is over. It runs on
// another processor than the window's thread, where there is one: sharing
// one, the window would be drawn only in the turns the reading leaves it.
class NameThread
{
public:
    template <typename Read>
    explicit NameThread(Read read)
        : m_thread([this, read = std::move(read)]() mutable {
            try {
                m_read.set_value(read());
            } catch (...) {
                m_read.set_exception(std::current_exception());
            }
        })
    {
        ThreadPlace::keepOffCallersProcessor(m_thread);
    }
    ~NameThread() { m_thread.join(); }
    NameThread(const NameThread &) = delete;
    NameThread &operator=(const NameThread &) = delete;

    std::future<PlayEngine::ReadNames> names() { return m_read.get_future(); }

private:
    std::promise<PlayEngine::ReadNames> m_read;
    std::thread m_thread; // made last, and joined before the rest goes
};

} // namespace

int run(int argc, char *argv[], const std::function<void()> &whenReady)
{
    MainStack::allowDeepCalls();
    const bool textOnly = asksOnlyForText(argc, argv);
    // The rule folder the start will most likely choose is read while Qt
    // starts, when it is a folder: its names are taken if it is the rule
    // folder the start then chooses.
    QString likely;
    std::optional<NameThread> early;
    if (!textOnly) {
        likely = likelyRuleFolder(argc, argv);
        if (!likely.isEmpty() && QFileInfo(likely).isDir())
            early.emplace([likely] { return readNames(likely); });
    }
    const std::unique_ptr<QCoreApplication> app(textOnly ? new QCoreApplication(argc, argv)
                                                         : new QApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("DorvaneQuillet"));
    QCoreApplication::setApplicationVersion(Title::version());
    QtTranslation::installChinese();

    QCommandLineParser parser;
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption rulesDirOption(QStringLiteral("rules-dir"),
                                            QStringLiteral("把规则文件保存在<文件夹>中（也可以用环境变量 DQ_RULES_DIR 指定）。"),
                                            QStringLiteral("文件夹"));
    parser.addOption(rulesDirOption);
    if (!parser.parse(QCoreApplication::arguments())) {
        const QString text = QStringLiteral("命令行有误：%1\n用 --help 查看可用的选项。").arg(parser.errorText());
        if (textOnly)
            std::fprintf(stderr, "%s\n", qPrintable(text));
        else
            Messages::Show(nullptr, text);
        return 2;
    }
    RuleFiles::useRuleFolder(parser.value(rulesDirOption));
    // --help-all, which the parser adds with --help, answers as --help does:
    // the program has no options of Qt's to add.
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) {
        parser.setApplicationDescription(
            QStringLiteral("跟踪百家乐路单、按自己的规则下注的助手。\n\n正在使用的规则文件夹：%1\n"
                           "（没有指定时，是程序旁边的 Rules 文件夹；那里不能写入时，是用户自己的数据文件夹中的 Rules。）")
                .arg(QDir::toNativeSeparators(RuleFiles::ruleDirectory())));
        parser.showHelp(0);
    }
    if (parser.isSet(versionOption))
        parser.showVersion();

    // The rule folder is chosen, and read unless it is being read already,
    // on a thread of its own while the window is made and drawn: choosing
    // may try the folder for real, which writes to the file system and would
    // hold the window's thread up.
    std::future<PlayEngine::ReadNames> ahead;
    if (early)
        ahead = early->names();
    NameThread chosen([likely, ahead = std::move(ahead)]() mutable {
        if (ahead.valid() && likely == RuleFiles::ruleDirectory())
            return ahead.get();
        return readNames(QString());
    });
    std::future<PlayEngine::ReadNames> names = chosen.names();

    // Ties the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.dorvanequillet"));
    // Qt's style, less the image plugins its menu bar would load at start.
    ProgramStyle::install();
    // Every window's default font: 宋体 9 pt.
    QApplication::setFont(UiStyle::songFont(9));

    // The window is drawn first; its icon and the rule names follow at once.
    frmMain mainWindow(nullptr, frmMain::StartUp::PaintFirst);
    // "自定义规则" opens the one rule list window, or brings it to the front.
    mainWindow.SetRuleListOpener(&frmSettingList::showOrRaise);
    mainWindow.showFirst(std::move(names));
    QApplication::setWindowIcon(UiStyle::appIcon());
    // The first thing the event loop does, before any input it then takes.
    if (whenReady)
        QTimer::singleShot(0, whenReady);
    return QCoreApplication::exec();
}

} // namespace ProgramStart
