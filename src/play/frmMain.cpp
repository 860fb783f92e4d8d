#include "play/frmMain.h"

#include "play/RoadBox.h"
#include "play/Shape.h"
#include "info/SiteAddress.h"
#include "info/frmAbout.h"
#include "info/frmHelp.h"
#include "ui/Controls.h"
#include "ui/Messages.h"
#include "ui/Title.h"
#include "ui/UiStyle.h"
#include "rules/modCommon.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include <limits>

using UiStyle::songFont;
using UiStyle::twRect;

namespace {

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QRect &at, const QFont &font)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // Labels fit their text, growing to the right and down from where they
    // are placed.
    label->setGeometry(at);
    if (!text.isEmpty())
        label->adjustSize();
    return label;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text, const QRect &at, const QFont &font)
{
    QPushButton *button = Controls::button(parent, name, text, at);
    button->setFont(font);
    return button;
}

QLineEdit *makeLineEdit(QWidget *parent, const char *name, const QRect &at, const QFont &font)
{
    QLineEdit *edit = Controls::textBox(parent, name, at);
    edit->setFont(font);
    // A road has no length limit of its own.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    widget->setPalette(pal);
}

// LogText separates its lines with CR LF; the log box wants plain line feeds.
QString boxText(QString log)
{
    return log.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

frmMain::frmMain(QWidget *parent, StartUp startUp)
    : QMainWindow(parent)
    , m_openSite(&SiteAddress::open)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Title::programTitle());
    setFont(songFont(9));

    CreateMenus();
    CreateControls();
    // The client area below the menu bar; the controls stay where they are
    // whatever size the user gives the window.
    // The menu bar gets the height it asks for at the window's width, which
    // some styles (Windows) make a pixel more than its size hint.
    const int width = UiStyle::tw(10875);
    int menuHeight = menuBar()->heightForWidth(width);
    if (menuHeight < 0)
        menuHeight = menuBar()->sizeHint().height();
    resize(width, UiStyle::tw(7680) + menuHeight);

    if (startUp == StartUp::Whole) {
        Form_Load();
    } else {
        // The empty road, score and log, and the hidden bet, are what the
        // first paint shows.
        clearSession();
    }
}

frmMain::~frmMain() = default;

void frmMain::SetRuleListOpener(std::function<void()> opener)
{
    m_openRuleList = std::move(opener);
}

void frmMain::SetSiteOpener(std::function<void()> opener)
{
    m_openSite = opener ? std::move(opener) : std::function<void()>(&SiteAddress::open);
}

void frmMain::CreateMenus()
{
    // Plain titles: no shortcut keys.
    mnuAbout = menuBar()->addMenu(QStringLiteral("关于"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    mnuVersion = mnuAbout->addAction(QStringLiteral("版权说明"));
    mnuVersion->setObjectName(QStringLiteral("mnuVersion"));

    mnuHelp = menuBar()->addMenu(QStringLiteral("帮助"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuOp = mnuHelp->addAction(QStringLiteral("软件操作说明"));
    mnuOp->setObjectName(QStringLiteral("mnuOp"));
    mnuGet = mnuHelp->addAction(QStringLiteral("获取最新版本"));
    mnuGet->setObjectName(QStringLiteral("mnuGet"));

    connect(mnuVersion, &QAction::triggered, this, &frmMain::mnuVersion_Click);
    connect(mnuOp, &QAction::triggered, this, &frmMain::mnuOp_Click);
    connect(mnuGet, &QAction::triggered, this, &frmMain::mnuGet_Click);
}

void frmMain::CreateControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    // The coloured areas cover the whole client area and stay light in a
    // dark or high-contrast desktop theme: the labels on them stay dark.
    setTextColour(client, Qt::black);

    // Created from the back to the front: the two coloured areas, the frame
    // of the bet display, the labels, then the boxes and buttons.
    Shape3 = new Shape(client);
    Shape3->setObjectName(QStringLiteral("Shape3"));
    Shape3->setGeometry(twRect(0, 0, 12000, 2655));
    Shape3->SetFill(QColor(254, 237, 231));

    Shape2 = new Shape(client);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(twRect(0, 2640, 10935, 5055));
    Shape2->SetFill(QColor(176, 211, 240));

    Shape1 = new Shape(client);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(twRect(2160, 1080, 3495, 495));
    Shape1->SetFrame(Qt::black);

    const QFont big = songFont(15);
    const QFont bet = songFont(12);
    const QFont betBold = songFont(12, true);
    // The bet in red, a shade deeper than pure red: pure red on the pink
    // area reads at 3.5:1, this one at over 5:1.
    const QColor red(204, 0, 0);

    Label1 = makeLabel(client, QStringLiteral("Label1"), QStringLiteral("当前输入："), twRect(360, 480, 1500, 300), big);
    Label3 = makeLabel(client, QStringLiteral("Label3"), QStringLiteral("下一步提示："), twRect(360, 1200, 1800, 300), big);
    Label4 = makeLabel(client, QStringLiteral("Label4"), QStringLiteral("下注到"), twRect(2400, 1200, 720, 240), bet);
    lblStake = makeLabel(client, QStringLiteral("lblStake"), QString(), twRect(3240, 1200, 135, 240), betBold);
    setTextColour(lblStake, red);
    Label5 = makeLabel(client, QStringLiteral("Label5"), QStringLiteral("，注码"), twRect(3480, 1200, 720, 240), bet);
    lblCount = makeLabel(client, QStringLiteral("lblCount"), QString(), twRect(4320, 1200, 135, 240), betBold);
    setTextColour(lblCount, red);
    Label2 = makeLabel(client, QStringLiteral("Label2"), QStringLiteral("当前战果："), twRect(6120, 1200, 1500, 300), big);

    txtInput = makeLineEdit(client, "txtInput", twRect(1920, 360, 8175, 495), big);
    m_roadBox = new RoadBox(txtInput, m_engine.RoadText());
    txtScore = makeLineEdit(client, "txtScore", twRect(7680, 1080, 2415, 495), big);

    txtOutput = new QPlainTextEdit(client);
    txtOutput->setObjectName(QStringLiteral("txtOutput"));
    txtOutput->setFont(songFont(10.5));
    txtOutput->setGeometry(twRect(480, 2880, 9855, 3495));
    txtOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtOutput->setTabChangesFocus(true);
    {
        QPalette pal = txtOutput->palette();
        pal.setColor(QPalette::Base, QColor(255, 255, 192));
        pal.setColor(QPalette::Text, Qt::black);
        txtOutput->setPalette(pal);
    }

    cmdA = makeButton(client, "cmdA", QStringLiteral("庄（B）"), twRect(1320, 1920, 1500, 615), big);
    cmdB = makeButton(client, "cmdB", QStringLiteral("闲（P）"), twRect(3435, 1920, 1500, 615), big);
    cmdWin = makeButton(client, "cmdWin", QStringLiteral("赢"), twRect(5520, 1920, 1500, 615), big);
    cmdLost = makeButton(client, "cmdLost", QStringLiteral("输"), twRect(7680, 1920, 1500, 615), big);
    cmdBack = makeButton(client, "cmdBack", QStringLiteral("后退"), twRect(1560, 6600, 1500, 615), big);
    cmdReset = makeButton(client, "cmdReset", QStringLiteral("重来"), twRect(4080, 6600, 1500, 615), big);
    cmdSetting = makeButton(client, "cmdSetting", QStringLiteral("自定义规则"), twRect(6480, 6600, 1935, 615), songFont(14.25));
    cmdWin->setEnabled(false);
    cmdLost->setEnabled(false);

    setTabOrder(txtInput, cmdA);
    setTabOrder(cmdA, cmdB);
    setTabOrder(cmdB, cmdBack);
    setTabOrder(cmdBack, txtOutput);
    setTabOrder(txtOutput, cmdSetting);
    setTabOrder(cmdSetting, cmdReset);
    setTabOrder(cmdReset, cmdWin);
    setTabOrder(cmdWin, cmdLost);
    setTabOrder(cmdLost, txtScore);

    // The bet display is hidden before the window is first shown.
    HideBet();

    connect(cmdA, &QPushButton::clicked, this, &frmMain::cmdA_Click);
    connect(cmdB, &QPushButton::clicked, this, &frmMain::cmdB_Click);
    connect(cmdBack, &QPushButton::clicked, this, &frmMain::cmdBack_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmMain::cmdReset_Click);
    connect(cmdWin, &QPushButton::clicked, this, &frmMain::cmdWin_Click);
    connect(cmdLost, &QPushButton::clicked, this, &frmMain::cmdLost_Click);
    connect(cmdSetting, &QPushButton::clicked, this, &frmMain::cmdSetting_Click);
    // Raised for typing; showRoad raises it when the road it shows changed.
    connect(txtInput, &QLineEdit::textChanged, this, &frmMain::txtInput_Change);
}

// ---------------------------------------------------------------------------
// Start-up, activation and the two resets

void frmMain::Form_Load()
{
    clearSession();
    finishStartUp();
}

void frmMain::showFirst(std::future<PlayEngine::ReadNames> names)
{
    show();
    // Everything but input is handled until the window has been painted;
    // a window that is never painted (shown minimised) waits a moment only.
    QTimer late;
    late.setSingleShot(true);
    late.start(2000);
    QEventLoop waiting;
    while (!m_painted && late.isActive())
        waiting.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    setWindowIcon(UiStyle::appIcon());
    if (names.valid())
        showLoadError(m_engine.takeRuleNames(names.get()));
    else
        LoadRuleNames();
}

void frmMain::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    m_painted = true;
}

void frmMain::finishStartUp()
{
    setWindowIcon(UiStyle::appIcon());
    LoadRuleNames();
}

void frmMain::Form_Activate()
{
    // A message from LoadRuleNames makes this window active again when it
    // is closed, before the flag is cleared; that activation reads nothing.
    if (m_activating)
        return;
    if (modCommon::RulesChanged == 1) {
        m_activating = true;
        LoadRuleNames();
        m_activating = false;
        modCommon::RulesChanged = 0;
    }
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmMain::ResetSession()
{
    clearSession();
    LoadRuleNames();
}

void frmMain::clearSession()
{
    m_engine.ResetSession();
    // Emptying the road box runs matching on the empty road.
    showRoad();
    setLogBoxText(QString());
    txtScore->setText(QString());
    setBetPending(false);
    HideBet();
}

void frmMain::NewGame()
{
    m_engine.NewGame();
    showRoad();
    txtScore->setText(QString());
    setBetPending(false);
    HideBet();
}

void frmMain::setBetPending(bool pending)
{
    cmdA->setEnabled(!pending);
    cmdB->setEnabled(!pending);
    cmdWin->setEnabled(pending);
    cmdLost->setEnabled(pending);
}

void frmMain::ShowBet(const QString &side, const QString &stake)
{
    lblStake->setText(side);
    lblStake->adjustSize();
    lblCount->setText(stake);
    lblCount->adjustSize();
    Label4->setVisible(true);
    lblStake->setVisible(true);
    Label5->setVisible(true);
    lblCount->setVisible(true);
}

void frmMain::HideBet()
{
    Label4->setVisible(false);
    lblStake->setVisible(false);
    Label5->setVisible(false);
    lblCount->setVisible(false);
}

void frmMain::LoadRuleNames()
{
    showLoadError(m_engine.LoadRuleNames());
}

void frmMain::showLoadError(const FileError &error)
{
    // Play goes on without rules; the user is told which folder failed.
    if (error)
        Messages::Show(this, error.message() + QStringLiteral("\n在这个文件夹能够使用之前，没有任何规则可以匹配。"));
}

// ---------------------------------------------------------------------------
// The road

void frmMain::showRoad()
{
    // As setText would raise txtInput_Change when the text differs.
    if (m_roadBox->show())
        txtInput_Change();
}

void frmMain::cmdA_Click()
{
    m_engine.appendToRoad(QLatin1Char('B'));
    showRoad();
}

void frmMain::cmdB_Click()
{
    m_engine.appendToRoad(QLatin1Char('P'));
    showRoad();
}

void frmMain::cmdBack_Click()
{
    if (m_engine.takeBackHand())
        showRoad();
}

void frmMain::cmdReset_Click()
{
    ResetSession();
}

void frmMain::cmdSetting_Click()
{
    if (m_openRuleList)
        m_openRuleList();
}

// ---------------------------------------------------------------------------
// Signal matching

void frmMain::ShowLog()
{
    // The log only grows between resets, so the box normally needs just the
    // part added since it was last shown; a press then costs the same after
    // ten thousand signals as after one. When the user has edited the box,
    // or the log is shorter than what was shown, the whole text goes back.
    const QString &log = m_engine.LogText();
    QTextDocument *document = txtOutput->document();
    if (document->revision() != m_logRevision || log.size() < m_logShown) {
        setLogBoxText(log);
        return;
    }
    if (log.size() > m_logShown) {
        // As after a whole new text: nothing to undo, the box shows its top.
        document->setUndoRedoEnabled(false);
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        end.insertText(boxText(log.mid(m_logShown)));
        document->setUndoRedoEnabled(true);
        m_logShown = log.size();
        m_logRevision = document->revision();
    }
    // At its start already, the box is not drawn again for the cursor.
    const QTextCursor cursor = txtOutput->textCursor();
    if (cursor.position() != 0 || cursor.hasSelection())
        txtOutput->setTextCursor(QTextCursor(document));
}

void frmMain::setLogBoxText(const QString &log)
{
    txtOutput->setPlainText(boxText(log));
    m_logShown = log.size();
    m_logRevision = txtOutput->document()->revision();
}

void frmMain::txtInput_Change()
{
    // Matching looks at the road as the buttons built it, also when the
    // user typed into the box. A rule matched for the first time is read;
    // a large one takes a moment, which the cursor shows.
    const bool reading = m_engine.bytesToRead() >= BigRuleBytes;
    if (reading)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const PlayEngine::Match match = m_engine.matchRoad();
    if (reading)
        QApplication::restoreOverrideCursor();
    if (match.kind == PlayEngine::Match::NoRules) {
        Messages::Show(this, QStringLiteral("请先输入规则。"));
        return;
    }
    if (match.kind == PlayEngine::Match::BetStarted) {
        ShowBet(m_engine.BetSide(), m_engine.BetStake());
        setBetPending(true);
    }
    ShowLog();
    // A refused match is told only once the log box shows the log again,
    // as after every search.
    if (match.kind == PlayEngine::Match::Refused)
        Messages::Show(this, match.message);
}

// ---------------------------------------------------------------------------
// Bet resolution

void frmMain::cmdWin_Click()
{
    resolveBet(PlayRules::Outcome::Won);
}

void frmMain::cmdLost_Click()
{
    resolveBet(PlayRules::Outcome::Lost);
}

void frmMain::resolveBet(PlayRules::Outcome outcome)
{
    const PlayEngine::Resolution resolution = m_engine.resolveBet(outcome);
    if (resolution.kind == PlayEngine::Resolution::NotRecorded) {
        if (!resolution.message.isEmpty())
            Messages::Show(this, resolution.message);
        return;
    }

    txtScore->setText(QString::number(m_engine.Score()));
    if (resolution.kind == PlayEngine::Resolution::NextBet) {
        ShowBet(m_engine.BetSide(), m_engine.BetStake());
        return;
    }
    Messages::Show(this, QStringLiteral("没有分支了，游戏结束。本局战果为：") + txtScore->text());
    if (resolution.kind == PlayEngine::Resolution::GameOverWithResult)
        ShowLog();
    NewGame();
}

// ---------------------------------------------------------------------------
// Menus

void frmMain::mnuVersion_Click()
{
    frmAbout about(this, m_openSite);
    about.exec();
}

void frmMain::mnuOp_Click()
{
    frmHelp help(this, m_openSite);
    help.exec();
}

void frmMain::mnuGet_Click()
{
    m_openSite();
}
