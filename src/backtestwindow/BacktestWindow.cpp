/*
 * Shows the backtest window: choices on the left, the answer of the last run on the right. Start
 * checks the fields, turns the choices into a request for m_job and polls its progress by timer
 * until runFinished receives the outcome. A good outcome becomes m_answer, which the verdict, the
 * table, the pictures and the save buttons all read; a failed one leaves the earlier answer in
 * place. enableControls derives what can be used from the job, the choices and m_answer, so it
 * runs after changes to them. The choices are saved by a background thread.
 */
#include "backtestwindow/BacktestWindow.h"

#include "backtestwindow/ChartView.h"
#include "backtestwindow/FiguresModel.h"
#include "rules/RuleFolder.h"
#include "ui/Messages.h"
#include "ui/Title.h"
#include "ui/UiStyle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextBrowser>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace backtestwindow {

using namespace backtest;

namespace {

// The settings file, opened as it is: for the writer of the choices.
std::unique_ptr<QSettings> openSettings()
{
    // A file of its own on every system, beside the user's other settings.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("DorvaneQuillet"),
                                       QStringLiteral("DorvaneQuilletBacktest"));
}

// The one thread that writes the choices, one save after another in the
// order they were made: a write ends with the file synced to the disk, which
// a busy disk can make a long wait, and the window's thread does not wait
// for it while a run goes on.
QThreadPool &settingsWriter()
{
    // Kept for the program's life: a window waits for it as it closes, and
    // a pool torn down among the other statics, after the application,
    // would stop its thread there.
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        // With two threads an older save could land after a newer one and win.
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit *textBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QString absolute(const QString &path)
{
    // Both sides of a path comparison go through here, so that a relative path, a ".." or a
    // doubled slash does not make one folder look like two.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Whether `path` is `folder` or lies inside it.
bool isInside(const QString &path, const QString &folder)
{
    const QString p = absolute(path), f = absolute(folder);
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    // The added slash keeps neighbours apart: "/a/rules2" starts with "/a/rules" but not with
    // "/a/rules/".
    return p.compare(f, cs) == 0 || p.startsWith(f + QLatin1Char('/'), cs);
}

QString seconds(double s)
{
    // 7.24 reads as 7.2 seconds and 42.4 as 42; 125 becomes 2 minutes 5 seconds, and 3725 becomes
    // 1 hour 2 minutes, its seconds dropped.
    if (s < 60)
        return QStringLiteral("%1 秒").arg(s, 0, 'f', s < 10 ? 1 : 0);
    const qint64 whole = qint64(std::llround(s));
    if (whole < 3600)
        return QStringLiteral("%1 分 %2 秒").arg(whole / 60).arg(whole % 60);
    return QStringLiteral("%1 小时 %2 分").arg(whole / 3600).arg(whole % 3600 / 60);
}

// It lies in the group the choices are saved in, under a key that BacktestChoices does not write,
// so neither disturbs the other.
const QString kLastSaveFolder = QStringLiteral("backtest/lastSaveFolder");

} // namespace

// The order matters: the job comes before the controls because enableControls asks it whether it
// is running, the main folder before showChoices because the folder box falls back to it, and the
// controls before the choices that fill them. enableControls is called once more at the end, since
// setting a control to the value it already has sends no signal.
BacktestWindow::BacktestWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmBacktest"));
    setWindowTitle(Title::windowTitle(QStringLiteral("回测")));
    setWindowIcon(UiStyle::appIcon());
    setFont(UiStyle::songFont(9));
    // What the program was started with: the folder the main program uses.
    m_mainRulesDir = RuleFiles::ruleDirectory();

    m_job = new RunJob(this);
    connect(m_job, &RunJob::finished, this, &BacktestWindow::runFinished);
    m_progressTimer = new QTimer(this);
    m_progressTimer->setObjectName(QStringLiteral("tmrProgress"));
    // Twenty times a second: the bar moves smoothly, and reading the
    // counters costs nothing.
    m_progressTimer->setInterval(50);
    connect(m_progressTimer, &QTimer::timeout, this, &BacktestWindow::showProgress);

    buildControls();
    const std::unique_ptr<QSettings> s = settings();
    showChoices(BacktestChoices::load(*s));
    enableControls();
    resize(1180, 780);
}

BacktestWindow::~BacktestWindow()
{
    // A run still going ends with the window.
    m_job->stop();
}

std::unique_ptr<QSettings> BacktestWindow::settings()
{
    // Every save made so far is in the file first.
    settingsWriter().waitForDone();
    return openSettings();
}

// Creates the widgets, lays them out and connects them, without filling in any choice; showChoices
// does that. The parents given here, and the layouts, own the widgets, so there is nothing to
// delete by hand. Connections come last, when the controls that enableControls touches exist.
void BacktestWindow::buildControls()
{
    // What to play: the rules.
    auto *fraRules = new QGroupBox(QStringLiteral("规则"), this);
    fraRules->setObjectName(QStringLiteral("fraRules"));
    txtRulesDir = textBox(fraRules, "txtRulesDir");
    txtRulesDir->setReadOnly(true);
    cmdRulesDir = button(fraRules, "cmdRulesDir", QStringLiteral("选择文件夹…"));
    cmdRulesDefault = button(fraRules, "cmdRulesDefault", QStringLiteral("用主程序的规则"));
    auto *rulesLayout = new QVBoxLayout(fraRules);
    rulesLayout->addWidget(txtRulesDir);
    auto *rulesButtons = new QHBoxLayout;
    rulesButtons->addWidget(cmdRulesDir);
    rulesButtons->addWidget(cmdRulesDefault);
    rulesButtons->addStretch();
    rulesLayout->addLayout(rulesButtons);

    // The shoes.
    auto *fraShoes = new QGroupBox(QStringLiteral("牌靴"), this);
    fraShoes->setObjectName(QStringLiteral("fraShoes"));
    optSimulated = new QRadioButton(QStringLiteral("模拟的牌靴"), fraShoes);
    optSimulated->setObjectName(QStringLiteral("optSimulated"));
    txtShoes = textBox(fraShoes, "txtShoes");
    cboDecks = new QComboBox(fraShoes);
    cboDecks->setObjectName(QStringLiteral("cboDecks"));
    // The entries run from 1 in steps of 1, which showChoices and choices() rely on: they take the
    // index plus 1 as the number of decks.
    for (int d = 1; d <= 8; ++d)
        cboDecks->addItem(QString::number(d), d);
    txtCut = textBox(fraShoes, "txtCut");
    txtCut->setToolTip(QStringLiteral("切牌卡离牌靴末尾的牌数：一个数，或“最小-最大”，例如 14-16"));
    txtSeed = textBox(fraShoes, "txtSeed");
    txtSeed->setPlaceholderText(QStringLiteral("空着：每次新的"));
    auto *simulatedForm = new QFormLayout;
    simulatedForm->addRow(QStringLiteral("靴数"), txtShoes);
    simulatedForm->addRow(QStringLiteral("几副牌"), cboDecks);
    simulatedForm->addRow(QStringLiteral("切牌卡"), txtCut);
    simulatedForm->addRow(QStringLiteral("种子"), txtSeed);
    optFile = new QRadioButton(QStringLiteral("记录的牌靴：文件"), fraShoes);
    optFile->setObjectName(QStringLiteral("optFile"));
    txtShoeFile = textBox(fraShoes, "txtShoeFile");
    cmdShoeFile = button(fraShoes, "cmdShoeFile", QStringLiteral("浏览…"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(txtShoeFile, 1);
    fileRow->addWidget(cmdShoeFile);
    optTyped = new QRadioButton(QStringLiteral("记录的牌靴：输入或粘贴，每行一靴，B/P/T 或 庄/闲/和"), fraShoes);
    optTyped->setObjectName(QStringLiteral("optTyped"));
    txtRoads = new QPlainTextEdit(fraShoes);
    txtRoads->setObjectName(QStringLiteral("txtRoads"));
    txtRoads->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtRoads->setMinimumHeight(70);
    // The group makes the three sources exclude one another, so one checked button is enough to
    // tell the source.
    auto *sources = new QButtonGroup(fraShoes);
    sources->addButton(optSimulated);
    sources->addButton(optFile);
    sources->addButton(optTyped);
    auto *shoesLayout = new QVBoxLayout(fraShoes);
    shoesLayout->addWidget(optSimulated);
    shoesLayout->addLayout(simulatedForm);
    shoesLayout->addWidget(optFile);
    shoesLayout->addLayout(fileRow);
    shoesLayout->addWidget(optTyped);
    shoesLayout->addWidget(txtRoads, 1);

    // How the table pays.
    auto *fraPayout = new QGroupBox(QStringLiteral("赔付"), this);
    fraPayout->setObjectName(QStringLiteral("fraPayout"));
    cboPayout = new QComboBox(fraPayout);
    cboPayout->setObjectName(QStringLiteral("cboPayout"));
    // The payout travels as the entry's data, not as its position, so the entries can change
    // places without changing what a choice means.
    cboPayout->addItem(QStringLiteral("庄赢抽佣 5%"), int(Payout::Commission5));
    cboPayout->addItem(QStringLiteral("庄赢抽佣 4%"), int(Payout::Commission4));
    cboPayout->addItem(QStringLiteral("庄赢抽佣，另定（%）"), int(Payout::OtherCommission));
    cboPayout->addItem(QStringLiteral("免佣：庄 6 点赢赔 1:2"), int(Payout::NoCommission6));
    txtCommission = textBox(fraPayout, "txtCommission");
    txtCommission->setMaximumWidth(70);
    auto *payoutRow = new QHBoxLayout;
    payoutRow->addWidget(cboPayout, 1);
    payoutRow->addWidget(txtCommission);
    payoutRow->addWidget(new QLabel(QStringLiteral("%"), fraPayout));
    chkCarryOver = new QCheckBox(QStringLiteral("牌路和没打完的计划带到下一靴"), fraPayout);
    chkCarryOver->setObjectName(QStringLiteral("chkCarryOver"));
    chkSessions = new QCheckBox(QStringLiteral("按场次算本金"), fraPayout);
    chkSessions->setObjectName(QStringLiteral("chkSessions"));
    txtBankroll = textBox(fraPayout, "txtBankroll");
    txtShoesPerSession = textBox(fraPayout, "txtShoesPerSession");
    txtStopLoss = textBox(fraPayout, "txtStopLoss");
    txtStopLoss->setPlaceholderText(QStringLiteral("空着：输光本金为止"));
    txtGoal = textBox(fraPayout, "txtGoal");
    txtGoal->setPlaceholderText(QStringLiteral("空着：没有目标"));
    auto *sessionForm = new QFormLayout;
    sessionForm->addRow(QStringLiteral("本金"), txtBankroll);
    sessionForm->addRow(QStringLiteral("每场靴数"), txtShoesPerSession);
    sessionForm->addRow(QStringLiteral("止损"), txtStopLoss);
    sessionForm->addRow(QStringLiteral("目标"), txtGoal);
    auto *payoutLayout = new QVBoxLayout(fraPayout);
    payoutLayout->addLayout(payoutRow);
    payoutLayout->addWidget(chkCarryOver);
    payoutLayout->addWidget(chkSessions);
    payoutLayout->addLayout(sessionForm);

    // Running.
    cmdStart = button(this, "cmdStart", QStringLiteral("开始"));
    cmdStop = button(this, "cmdStop", QStringLiteral("停止"));
    barProgress = new QProgressBar(this);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setRange(0, 1000);
    barProgress->setValue(0);
    barProgress->setTextVisible(false);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setWordWrap(true);
    auto *runRow = new QHBoxLayout;
    runRow->addWidget(cmdStart);
    runRow->addWidget(cmdStop);

    auto *left = new QVBoxLayout;
    left->addWidget(fraRules);
    left->addWidget(fraShoes, 1);
    left->addWidget(fraPayout);
    left->addLayout(runRow);
    left->addWidget(barProgress);
    left->addWidget(lblProgress);

    // Below the answer, so painted before it: the picture the answer shows,
    // drawn ahead on a thread of its own, gets the most time to be ready.
    auto *leftPanel = new QWidget(this);
    leftPanel->setLayout(left);
    leftPanel->setFixedWidth(380);
    left->setContentsMargins(0, 0, 0, 0);

    // The answer.
    txtVerdict = new QTextBrowser(this);
    txtVerdict->setObjectName(QStringLiteral("txtVerdict"));
    txtVerdict->setOpenLinks(false);
    m_figures = new FiguresModel(this);
    m_sorted = new FiguresSortModel(this);
    m_sorted->setSourceModel(m_figures);
    grdFigures = new QTableView(this);
    grdFigures->setObjectName(QStringLiteral("grdFigures"));
    grdFigures->setModel(m_sorted);
    grdFigures->setSortingEnabled(true);
    // Turning sorting on sorts at once by the header's current column; asking for column -1
    // afterwards goes back to the order of the model until a heading is clicked.
    grdFigures->sortByColumn(-1, Qt::AscendingOrder);
    grdFigures->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFigures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFigures->verticalHeader()->hide();
    grdFigures->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    tabPictures = new QTabWidget(this);
    tabPictures->setObjectName(QStringLiteral("tabPictures"));
    const auto chart = [this](const char *name, const QString &title) {
        auto *view = new ChartView(tabPictures);
        view->setObjectName(QLatin1String(name));
        tabPictures->addTab(view, title);
        return view;
    };
    picCumulative = chart("picCumulative", QStringLiteral("累计结果"));
    picPerShoe = chart("picPerShoe", QStringLiteral("每靴结果"));
    picPerSession = chart("picPerSession", QStringLiteral("每场结果"));
    picFirstShoe = chart("picFirstShoe", QStringLiteral("第一靴的路与下注"));
    auto *answer = new QSplitter(Qt::Vertical, this);
    answer->setObjectName(QStringLiteral("splAnswer"));
    answer->addWidget(txtVerdict);
    answer->addWidget(grdFigures);
    answer->addWidget(tabPictures);
    answer->setStretchFactor(0, 2);
    answer->setStretchFactor(1, 2);
    answer->setStretchFactor(2, 5);
    answer->setChildrenCollapsible(false);
    // The sentences and the table get room for a few lines each; the
    // pictures the rest.
    answer->setSizes({150, 190, 520});
    cmdSaveReport = button(this, "cmdSaveReport", QStringLiteral("保存报告…"));
    cmdSaveJson = button(this, "cmdSaveJson", QStringLiteral("保存 JSON…"));
    cmdSaveCsv = button(this, "cmdSaveCsv", QStringLiteral("保存 CSV…"));
    cmdOpenReport = button(this, "cmdOpenReport", QStringLiteral("在浏览器中看报告"));
    auto *saveRow = new QHBoxLayout;
    saveRow->addWidget(cmdSaveReport);
    saveRow->addWidget(cmdSaveJson);
    saveRow->addWidget(cmdSaveCsv);
    saveRow->addStretch();
    saveRow->addWidget(cmdOpenReport);
    auto *right = new QVBoxLayout;
    right->addWidget(answer, 1);
    right->addLayout(saveRow);

    auto *whole = new QHBoxLayout(this);
    whole->addWidget(leftPanel);
    whole->addLayout(right, 1);

    // The fields that refuse bad text when they are left.
    for (QWidget *field : {static_cast<QWidget *>(txtShoes), static_cast<QWidget *>(txtCut),
                           static_cast<QWidget *>(txtSeed), static_cast<QWidget *>(txtCommission),
                           static_cast<QWidget *>(txtBankroll), static_cast<QWidget *>(txtShoesPerSession),
                           static_cast<QWidget *>(txtStopLoss), static_cast<QWidget *>(txtGoal)})
        field->installEventFilter(this);

    connect(cmdRulesDir, &QPushButton::clicked, this, &BacktestWindow::cmdRulesDir_Click);
    connect(cmdRulesDefault, &QPushButton::clicked, this, &BacktestWindow::cmdRulesDefault_Click);
    connect(cmdShoeFile, &QPushButton::clicked, this, &BacktestWindow::cmdShoeFile_Click);
    connect(cmdStart, &QPushButton::clicked, this, &BacktestWindow::cmdStart_Click);
    connect(cmdStop, &QPushButton::clicked, this, &BacktestWindow::cmdStop_Click);
    connect(cmdSaveReport, &QPushButton::clicked, this, &BacktestWindow::cmdSaveReport_Click);
    connect(cmdSaveJson, &QPushButton::clicked, this, &BacktestWindow::cmdSaveJson_Click);
    connect(cmdSaveCsv, &QPushButton::clicked, this, &BacktestWindow::cmdSaveCsv_Click);
    connect(cmdOpenReport, &QPushButton::clicked, this, &BacktestWindow::cmdOpenReport_Click);
    // A switch of source toggles two buttons, so enableControls runs twice. That does no harm, as
    // it works out every state anew.
    for (QRadioButton *option : {optSimulated, optFile, optTyped})
        connect(option, &QRadioButton::toggled, this, &BacktestWindow::enableControls);
    connect(chkSessions, &QCheckBox::toggled, this, &BacktestWindow::enableControls);
    connect(cboPayout, qOverload<int>(&QComboBox::currentIndexChanged), this, &BacktestWindow::enableControls);
    // The cut card's limit depends on the decks the user picks.
    connect(cboDecks, qOverload<int>(&QComboBox::activated), this, [this] {
        if (const auto problem = refusalOf(txtCut); problem && txtCut->isEnabled())
            refuse({txtCut, *problem});
    });
}

void BacktestWindow::showChoices(const BacktestChoices &c)
{
    m_rulesDir = c.rulesDir;
    // A folder that has gone since is forgotten.
    if (!m_rulesDir.isEmpty() && !QFileInfo(m_rulesDir).isDir())
        m_rulesDir.clear();
    showRuleFolder();
    // One setChecked(true) decides: in an exclusive group it unchecks the others, and unchecking
    // the checked one has no effect.
    optSimulated->setChecked(c.source == ShoeKind::Simulated);
    optFile->setChecked(c.source == ShoeKind::RecordedFile);
    optTyped->setChecked(c.source == ShoeKind::RecordedText);
    txtShoes->setText(c.shoes);
    cboDecks->setCurrentIndex(c.decks - 1);
    txtCut->setText(c.cut);
    txtSeed->setText(c.seed);
    txtShoeFile->setText(c.shoeFile);
    txtRoads->setPlainText(c.typedRoads);
    cboPayout->setCurrentIndex(cboPayout->findData(int(c.payout)));
    txtCommission->setText(c.commission);
    chkCarryOver->setChecked(c.carryOver);
    chkSessions->setChecked(c.sessions);
    txtBankroll->setText(c.bankroll);
    txtShoesPerSession->setText(c.shoesPerSession);
    txtStopLoss->setText(c.stopLoss);
    txtGoal->setText(c.goal);
}

// Reads the controls back as showChoices fills them, disabled ones too, so that text typed for
// another shoe source or for sessions is still there next time. Nothing is checked here;
// cmdStart_Click checks before it uses the choices, while a save takes them as they are.
BacktestChoices BacktestWindow::choices() const
{
    BacktestChoices c;
    c.rulesDir = m_rulesDir;
    c.source = optFile->isChecked() ? ShoeKind::RecordedFile
               : optTyped->isChecked() ? ShoeKind::RecordedText
                                       : ShoeKind::Simulated;
    c.shoes = txtShoes->text();
    c.decks = cboDecks->currentIndex() + 1;
    c.cut = txtCut->text();
    c.seed = txtSeed->text();
    c.shoeFile = txtShoeFile->text();
    c.typedRoads = txtRoads->toPlainText();
    c.payout = Payout(cboPayout->currentData().toInt());
    c.commission = txtCommission->text();
    c.carryOver = chkCarryOver->isChecked();
    c.sessions = chkSessions->isChecked();
    c.bankroll = txtBankroll->text();
    c.shoesPerSession = txtShoesPerSession->text();
    c.stopLoss = txtStopLoss->text();
    c.goal = txtGoal->text();
    return c;
}

void BacktestWindow::saveChoices() const
{
    // The choices are read from the controls here, on the window's thread, before the task is
    // queued. The task holds a copy and opens its own QSettings, so it touches no widget and may
    // outlast the call.
    settingsWriter().start([c = choices()] { c.save(*openSettings()); });
}

void BacktestWindow::showRuleFolder()
{
    const QString folder = ruleFolder();
    txtRulesDir->setText(QDir::toNativeSeparators(folder));
    txtRulesDir->setToolTip(m_rulesDir.isEmpty() ? QStringLiteral("主程序的规则文件夹") : QString());
    // A path too long for the box shows its beginning rather than its end.
    txtRulesDir->setCursorPosition(0);
}

// Works out the state of the controls from the job, the checked options and m_answer, with no
// memory of earlier calls; call it after changing any of them. firstRefusal skips disabled fields,
// so what is disabled here is also left unchecked at the start of a run.
void BacktestWindow::enableControls()
{
    const bool running = m_job->running();
    const bool simulated = optSimulated->isChecked();
    const bool file = optFile->isChecked();
    const bool typed = optTyped->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(cmdRulesDir), static_cast<QWidget *>(cmdRulesDefault),
                       static_cast<QWidget *>(optSimulated), static_cast<QWidget *>(optFile),
                       static_cast<QWidget *>(optTyped), static_cast<QWidget *>(cboPayout),
                       static_cast<QWidget *>(chkCarryOver), static_cast<QWidget *>(chkSessions)})
        w->setEnabled(!running);
    // Set after the loop, which it overrides: without a folder of the user's own there is nothing
    // to go back from.
    cmdRulesDefault->setEnabled(!running && !m_rulesDir.isEmpty());
    for (QWidget *w : {static_cast<QWidget *>(txtShoes), static_cast<QWidget *>(cboDecks),
                       static_cast<QWidget *>(txtCut), static_cast<QWidget *>(txtSeed)})
        w->setEnabled(!running && simulated);
    txtShoeFile->setEnabled(!running && file);
    cmdShoeFile->setEnabled(!running && file);
    txtRoads->setEnabled(!running && typed);
    txtCommission->setEnabled(!running && Payout(cboPayout->currentData().toInt()) == Payout::OtherCommission);
    for (QLineEdit *w : {txtBankroll, txtShoesPerSession, txtStopLoss, txtGoal})
        w->setEnabled(!running && chkSessions->isChecked());
    cmdStart->setEnabled(!running);
    cmdStop->setEnabled(running);
    // During a run the earlier answer is still in m_answer, but it cannot be saved until the run
    // has ended.
    const bool answered = m_answer != nullptr && !running;
    for (QPushButton *b : {cmdSaveReport, cmdSaveJson, cmdSaveCsv, cmdOpenReport})
        b->setEnabled(answered);
}

// Maps a field to its check, for the focus handling, the deck list and the start of a run alike. A
// widget with no check here gets no message. The cut card is the one field whose check needs a
// second control, the decks.
std::optional<QString> BacktestWindow::refusalOf(QWidget *field) const
{
    if (field == txtShoes)
        return FieldChecks::shoeCount(txtShoes->text());
    if (field == txtCut)
        return FieldChecks::cut(txtCut->text(), cboDecks->currentIndex() + 1);
    if (field == txtSeed)
        return FieldChecks::seed(txtSeed->text());
    if (field == txtCommission)
        return FieldChecks::commission(txtCommission->text());
    if (field == txtBankroll)
        return FieldChecks::bankroll(txtBankroll->text());
    if (field == txtShoesPerSession)
        return FieldChecks::shoesPerSession(txtShoesPerSession->text());
    if (field == txtStopLoss)
        return FieldChecks::stopLoss(txtStopLoss->text());
    if (field == txtGoal)
        return FieldChecks::goal(txtGoal->text());
    return std::nullopt;
}

std::optional<BacktestWindow::Refusal> BacktestWindow::firstRefusal() const
{
    // Goes through the fields in the window's order from top to bottom and stops at the first
    // problem, so the user is led to one field at a time.
    for (QWidget *field : {static_cast<QWidget *>(txtShoes), static_cast<QWidget *>(txtCut),
                           static_cast<QWidget *>(txtSeed), static_cast<QWidget *>(txtCommission),
                           static_cast<QWidget *>(txtBankroll), static_cast<QWidget *>(txtShoesPerSession),
                           static_cast<QWidget *>(txtStopLoss), static_cast<QWidget *>(txtGoal)}) {
        // A field out of use may hold anything: a bad seed does not stop a run of recorded shoes.
        if (!field->isEnabled())
            continue;
        if (const auto problem = refusalOf(field))
            return Refusal{field, *problem};
    }
    // The folder may have gone since it was chosen. The focus goes to the button, because the box
    // with the path is read-only.
    if (!QFileInfo(ruleFolder()).isDir())
        return Refusal{cmdRulesDir, QStringLiteral("规则文件夹“%1”不存在：请选择另一个。").arg(QDir::toNativeSeparators(ruleFolder()))};
    if (optFile->isChecked() && txtShoeFile->text().trimmed().isEmpty())
        return Refusal{txtShoeFile, QStringLiteral("请选择一个记录牌靴的文件。")};
    if (optFile->isChecked() && !QFileInfo(txtShoeFile->text().trimmed()).isFile())
        return Refusal{txtShoeFile, QStringLiteral("找不到牌靴文件“%1”。")
                                        .arg(QDir::toNativeSeparators(txtShoeFile->text().trimmed()))};
    if (optTyped->isChecked() && txtRoads->toPlainText().trimmed().isEmpty())
        return Refusal{txtRoads, QStringLiteral("请输入或粘贴牌路：每行一靴，B/P/T 或 庄/闲/和。")};
    return std::nullopt;
}

void BacktestWindow::refuse(const Refusal &refusal)
{
    // The message takes the focus away from the field; the flag keeps eventFilter from answering
    // that with another message.
    m_refusing = true;
    Messages::Show(this, refusal.message);
    m_refusing = false;
    refusal.field->setFocus(Qt::OtherFocusReason);
    if (auto *box = qobject_cast<QLineEdit *>(refusal.field))
        box->selectAll();
}

bool BacktestWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A field left with bad text says so and takes the focus back; once the
    // focus has settled, so that no message opens inside a focus change.
    if (event->type() == QEvent::FocusOut && !m_refusing) {
        auto *field = qobject_cast<QWidget *>(watched);
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another program or opening a menu moves the focus without the user having
        // left the field, so those two reasons are passed over.
        if (field && field->isEnabled() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The field may have been disabled, or the window closed, before the timer fires, so
            // the conditions are asked again then. With `this` as context the call is dropped if
            // the window is destroyed first, and the field with it.
            QTimer::singleShot(0, this, [this, field] {
                // Back in the field, the user is not done with it.
                if (m_refusing || !field->isEnabled() || !isVisible() || field->hasFocus())
                    return;
                if (const auto problem = refusalOf(field))
                    refuse({field, *problem});
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BacktestWindow::cmdRulesDir_Click()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("选择规则文件夹"), ruleFolder());
    if (folder.isEmpty())
        return;
    if (!QFileInfo(folder).isDir()) {
        Messages::Show(this, QStringLiteral("文件夹“%1”不存在。").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    // The main program's folder is stored as empty, so that the choice follows the main program if
    // its folder is another one at the next start.
    m_rulesDir = absolute(folder) == absolute(m_mainRulesDir) ? QString() : absolute(folder);
    showRuleFolder();
    enableControls();
}

void BacktestWindow::cmdRulesDefault_Click()
{
    m_rulesDir.clear();
    showRuleFolder();
    enableControls();
}

void BacktestWindow::cmdShoeFile_Click()
{
    const QString start = txtShoeFile->text().trimmed().isEmpty() ? QDir::homePath() : txtShoeFile->text().trimmed();
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择牌靴文件"), start,
                                                      QStringLiteral("牌靴文件 (*.txt *.csv *.cards);;所有文件 (*)"));
    if (!file.isEmpty())
        txtShoeFile->setText(QDir::toNativeSeparators(file));
}

void BacktestWindow::cmdStart_Click()
{
    if (m_job->running())
        return;
    // All checks come before the rule directory is changed, so a refused start leaves nothing to
    // undo.
    if (const auto refusal = firstRefusal()) {
        refuse(*refusal);
        return;
    }
    // The run plays the rules of the folder shown, as --rules does.
    RuleFiles::setRuleDirectory(ruleFolder());
    // The directory just set is shared by the program and stays so until runFinished puts the main
    // one back; the buttons that could choose another are disabled meanwhile.
    const BacktestChoices c = choices();
    RunRequest request;
    request.options = programOptions(c);
    request.source = c.source;
    // The box shows the system's separators, while Qt's file classes work with forward slashes.
    request.shoeFile = QDir::fromNativeSeparators(c.shoeFile.trimmed());
    // Passed as it stands, without trimming, so that the line and column of an error fit the text
    // in the box.
    request.typedRoads = c.typedRoads;
    m_job->start(request);
    // Written on a thread of its own while the run goes on: the file is
    // synced to the disk, which neither the run nor the window waits for.
    saveChoices();
    showBar(0);
    lblProgress->setText(QStringLiteral("正在读规则和牌靴…"));
    m_progressTimer->start();
    // After start(), so that it finds the job running and enables the stop button, which could not
    // take the focus before.
    enableControls();
    cmdStop->setFocus();
}

void BacktestWindow::cmdStop_Click()
{
    // A stopped run can still bring an answer: runFinished takes it like a finished one and shows
    // from Summary::interrupted that it was cut short.
    m_job->stop();
    lblProgress->setText(QStringLiteral("正在停止…"));
}

void BacktestWindow::showProgress()
{
    const RunJob::Progress p = m_job->progress();
    // Until the number of planned shoes is known there is nothing to divide by, and the text about
    // reading the rules stays.
    if (p.planned == 0)
        return;
    const double share = std::min(1.0, double(p.shoes) / double(p.planned));
    showBar(int(std::lround(share * 1000)));
    QString left;
    // The rest is taken to go at the average speed so far: 30 seconds for 200 of 1000 shoes leave
    // 30 * 800 / 200 = 120 seconds, shown as 2 minutes 0 seconds. Before the first shoe there is
    // no speed to go by, and after the last nothing is left.
    if (p.shoes > 0 && p.shoes < p.planned)
        left = QStringLiteral("，还要约 %1").arg(seconds(p.seconds * double(p.planned - p.shoes) / double(p.shoes)));
    lblProgress->setText(QStringLiteral("已打 %1 手，%2 / %3 靴，用了 %4%5")
                             .arg(p.hands)
                             .arg(p.shoes)
                             .arg(p.planned)
                             .arg(seconds(p.seconds), left));
}

void BacktestWindow::showBar(int value)
{
    // Painted with the rest of the window: on a large step the bar paints
    // itself, and with it all the window has to paint, at once, and then
    // again for what changes after it.
    barProgress->setUpdatesEnabled(false);
    barProgress->setValue(value);
    barProgress->setUpdatesEnabled(true);
}

void BacktestWindow::runFinished(std::shared_ptr<const RunOutcome> outcome)
{
    // Stopped first, so that no later tick writes over the final text.
    m_progressTimer->stop();
    // The program's folder is the main program's again.
    RuleFiles::setRuleDirectory(m_mainRulesDir);
    // A failed run returns before m_answer is touched, so an earlier answer stays on show and can
    // be saved again. The controls are enabled before the message, which also lets the text box
    // take the focus afterwards.
    if (!outcome->error.isEmpty()) {
        showBar(0);
        lblProgress->clear();
        enableControls();
        // A line number above 0 means that the trouble is in the typed roads; other errors have no
        // place to point to.
        if (outcome->errorLine > 0) {
            // The cursor goes where the reader stopped.
            optTyped->setChecked(true);
            // errorLine counts from 1, the document from 0. The box does not wrap, so a line of
            // the document is a line of the text.
            const QTextBlock block = txtRoads->document()->findBlockByLineNumber(outcome->errorLine - 1);
            if (block.isValid()) {
                QTextCursor cursor(block);
                // The block's length includes its line end, so length - 1 is the place after the
                // last character: in "BPT", of length 4, column 2 moves 1 to the right, and column
                // 9 stops at 3.
                cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                                    std::min(outcome->errorColumn - 1, block.length() - 1));
                txtRoads->setTextCursor(cursor);
            }
            m_refusing = true;
            Messages::Show(this, outcome->error);
            m_refusing = false;
            txtRoads->setFocus(Qt::OtherFocusReason);
        } else {
            m_refusing = true;
            Messages::Show(this, outcome->error);
            m_refusing = false;
        }
        return;
    }
    m_answer = outcome;
    // A report saved before shows the previous answer; with the path cleared, cmdOpenReport_Click
    // writes a new page.
    m_savedReport.clear();
    const Summary &s = outcome->summary;
    // A stopped run leaves the bar where it got to: 250 of 1000 shoes give 250. With no number
    // planned it is full.
    showBar(s.shoesPlanned ? int(std::lround(1000.0 * double(s.shoes) / double(s.shoesPlanned))) : 1000);
    const quint64 hands = s.hands[0] + s.hands[1] + s.hands[2];
    lblProgress->setText((s.interrupted ? QStringLiteral("已停止：打了 %1 手，%2 / %3 靴，用了 %4")
                                        : QStringLiteral("打完了：%1 手，%2 / %3 靴，用了 %4"))
                             .arg(hands)
                             .arg(s.shoes)
                             .arg(s.shoesPlanned)
                             .arg(seconds(s.seconds)));
    showAnswer();
    enableControls();
}

void BacktestWindow::showAnswer()
{
    // Needs m_answer to be set. Replaces all that the previous answer showed, the parts missing
    // from the new one included.
    const RunOutcome &o = *m_answer;
    const Summary &s = o.summary;
    // The pictures first: the one on show is drawn on a thread of its own
    // while the rest is laid out. They keep the answer they draw.
    const std::shared_ptr<const RunOutcome> keep = m_answer;
    // Each picture captures the shared pointer by value, so a drawing still under way stays valid
    // when a later run replaces m_answer.
    picCumulative->setPicture([keep](QPainter &p, const QRectF &r) { drawCumulative(p, r, keep->charts.cumulative); },
                              QSize(900, 480), ChartView::Fit::Fill);
    picPerShoe->setPicture([keep](QPainter &p, const QRectF &r) { drawHistogram(p, r, keep->charts.perShoe); },
                           QSize(900, 420), ChartView::Fit::Fill);
    const int sessionTab = tabPictures->indexOf(picPerSession);
    if (o.charts.perSession) {
        picPerSession->setPicture([keep](QPainter &p, const QRectF &r) { drawHistogram(p, r, *keep->charts.perSession); },
                                  QSize(900, 420), ChartView::Fit::Fill);
    } else {
        // Otherwise the picture of an earlier run with sessions would stay in the view.
        picPerSession->clear();
    }
    // Only a change: the tabs lay themselves out and paint again at every call.
    if (tabPictures->isTabVisible(sessionTab) != o.charts.perSession.has_value())
        tabPictures->setTabVisible(sessionTab, o.charts.perSession.has_value());
    if (o.charts.firstShoe) {
        picFirstShoe->setPicture([keep](QPainter &p, const QRectF &r) { drawShoeRoads(p, r, *keep->charts.firstShoe); },
                                 shoeChartSize(*o.charts.firstShoe), ChartView::Fit::KeepShape);
    } else {
        picFirstShoe->clear();
    }

    const quint64 hands = s.hands[0] + s.hands[1] + s.hands[2];
    QString html;
    // The texts hold rule names, paths and bets; escaped, a "<" or "&" in them is shown as typed
    // and not read as markup.
    const auto paragraph = [&html](const QString &text, bool bold = false) {
        html += (bold ? QStringLiteral("<p><b>") : QStringLiteral("<p>")) + text.toHtmlEscaped()
                + (bold ? QStringLiteral("</b></p>") : QStringLiteral("</p>"));
    };
    paragraph(QStringLiteral("%1 靴%2，%3 手（庄 %4，闲 %5，和 %6）· %7 · 规则：%8")
                  .arg(s.shoes)
                  .arg(s.interrupted ? QStringLiteral("（停止了，计划 %1 靴）").arg(s.shoesPlanned) : QString())
                  .arg(hands).arg(s.hands[0]).arg(s.hands[1]).arg(s.hands[2])
                  .arg(o.settings.input.isEmpty()
                           ? QStringLiteral("模拟，%1 副牌，种子 %2").arg(o.settings.decks).arg(o.settings.seed)
                           : QStringLiteral("记录：%1").arg(QDir::toNativeSeparators(o.settings.input)))
                  .arg(QDir::toNativeSeparators(o.settings.rules)));
    // The first sentence is set in bold. It is found by its address, so a later line with the same
    // words stays plain; the loop must go by reference for this.
    for (const QString &line : s.statementChinese)
        paragraph(line, &line == &s.statementChinese.front());
    for (const Figures &f : s.rules) {
        if (!f.refusal.isEmpty())
            paragraph(QStringLiteral("规则“%1”不能玩，和主窗口一样：%2").arg(f.name, QString(f.refusal).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        if (!f.stakeProblem.isEmpty())
            paragraph(QStringLiteral("规则“%1”有一个不是数的注码，打到那里局就停了：%2").arg(f.name, f.stakeProblem));
        for (const QString &bet : f.notAtTable)
            paragraph(QStringLiteral("规则“%1”有一注赌桌不收：它和主窗口一样改变战果，但不算注也不算钱：%2").arg(f.name, bet));
    }
    txtVerdict->setHtml(html);

    m_figures->setSummary(s);
    grdFigures->resizeColumnsToContents();
    // Its scroll bars now, which the view would work out only after the
    // answer is painted, and then paint it again.
    grdFigures->doItemsLayout();
}

QString BacktestWindow::ruleFolder() const
{
    // An empty m_rulesDir stands for the main program's folder, here and in the saved choices.
    return m_rulesDir.isEmpty() ? m_mainRulesDir : m_rulesDir;
}

bool BacktestWindow::mayWrite(const QString &path)
{
    // The folder shown, and the one the answer's rules came from.
    QStringList folders{ruleFolder()};
    if (m_answer)
        folders << m_answer->settings.rules;
    for (const QString &folder : folders) {
        if (isInside(path, folder)) {
            Messages::Show(this, QStringLiteral("不能写进规则文件夹“%1”：那里的每个文件都会被当成一条规则。请换一个地方。")
                                     .arg(QDir::toNativeSeparators(folder)));
            return false;
        }
    }
    return true;
}

QString BacktestWindow::writeReport(const QString &dir) const
{
    // Call it only with an answer. The answer's own options are copied, so the folder set for this
    // report does not stay in them; rules, run and shoes come from the answer too, not from what
    // the controls show now. An empty text means that all went well.
    const RunOutcome &o = *m_answer;
    ProgramOptions options = o.options;
    options.report = dir;
    return backtest::writeReport(o.summary, o.run, o.rules, *o.shoes, options).value_or(QString()).trimmed();
}

void BacktestWindow::cmdSaveReport_Click()
{
    if (!m_answer)
        return;
    // The object stays open through the dialog: the last folder is read from it now and the new
    // one written to it below.
    const std::unique_ptr<QSettings> s = settings();
    const QString start = s->value(kLastSaveFolder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).toString();
    const QString parent = QFileDialog::getExistingDirectory(this, QStringLiteral("把报告保存到文件夹"), start);
    if (parent.isEmpty())
        return;
    // The report gets a subfolder with a fixed name, so a second save into the same parent goes to
    // the same folder. mayWrite is asked about that subfolder, not its parent.
    const QString dir = QDir(parent).filePath(QStringLiteral("回测报告"));
    if (!mayWrite(dir))
        return;
    // Remembered before writing, so the next dialog starts here even if the report fails.
    s->setValue(kLastSaveFolder, parent);
    const QString problem = writeReport(dir);
    if (!problem.isEmpty()) {
        Messages::Show(this, QStringLiteral("报告没有保存好：%1").arg(problem));
        return;
    }
    m_savedReport = dir;
    lblProgress->setText(QStringLiteral("报告保存在“%1”。").arg(QDir::toNativeSeparators(QDir(dir).filePath(QStringLiteral("index.html")))));
}

void BacktestWindow::cmdSaveJson_Click()
{
    saveFile(QStringLiteral("保存 JSON"), QStringLiteral("backtest.json"), QStringLiteral("JSON (*.json)"),
             [this](ProgramOptions &options, const QString &path) {
                 // The options are the copy saveFile made, so the path does not stay in the
                 // answer.
                 options.json = path;
                 return writeJson(m_answer->summary, options, Console());
             });
}

void BacktestWindow::cmdSaveCsv_Click()
{
    saveFile(QStringLiteral("保存 CSV"), QStringLiteral("backtest.csv"), QStringLiteral("CSV (*.csv)"),
             [this](ProgramOptions &options, const QString &path) {
                 options.csv = path;
                 return writeCsv(m_answer->summary, options, Console());
             });
}

// The common path of the JSON and CSV buttons: ask for a file, keep it out of the rule folders,
// remember its folder, then let `write` put the path into a copy of the answer's options and
// write. A cancelled dialog gives an empty path and ends it without a message; text returned by
// `write` is a problem to show.
void BacktestWindow::saveFile(const QString &caption, const QString &name, const QString &filter,
                              const std::function<std::optional<QString>(ProgramOptions &, const QString &)> &write)
{
    if (!m_answer)
        return;
    const std::unique_ptr<QSettings> s = settings();
    const QString start = s->value(kLastSaveFolder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).toString();
    const QString path = QFileDialog::getSaveFileName(this, caption, QDir(start).filePath(name), filter);
    if (path.isEmpty() || !mayWrite(path))
        return;
    s->setValue(kLastSaveFolder, QFileInfo(path).absolutePath());
    ProgramOptions options = m_answer->options;
    if (const std::optional<QString> problem = write(options, path))
        Messages::Show(this, problem->trimmed());
}

void BacktestWindow::cmdOpenReport_Click()
{
    if (!m_answer)
        return;
    // A report saved from this answer is opened as it is. Otherwise the page is written afresh at
    // each click, because m_savedReport stays empty for the copy in the cache.
    QString dir = m_savedReport;
    if (dir.isEmpty()) {
        // Not saved yet: the page goes where passing files are kept.
        dir = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("report"));
        // Asked here too, since the user's rule folder may be any folder, this one included.
        if (!mayWrite(dir))
            return;
        const QString problem = writeReport(dir);
        if (!problem.isEmpty()) {
            Messages::Show(this, QStringLiteral("报告写不好：%1").arg(problem));
            return;
        }
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("index.html"))));
}

void BacktestWindow::closeEvent(QCloseEvent *event)
{
    // The save is queued and waited for, so nothing is left for the writer when the window closes.
    // The job is stopped after that, and once more in the destructor, which also covers a window
    // destroyed without being closed.
    saveChoices();
    // In the file before the window is gone.
    settingsWriter().waitForDone();
    m_job->stop();
    QWidget::closeEvent(event);
}

} // namespace backtestwindow
