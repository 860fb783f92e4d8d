// The backtest window as a user drives it: fields typed into, options
// picked with the keyboard, buttons clicked. Its answer is checked against
// the command line run on the same settings, figure for figure and picture
// for picture; a stopped run against the command line over the shoes it
// played; bad fields and bad roads against what they must say; and the
// choices against the next start.

#include "backtestwindow/BacktestWindow.h"
#include "backtestwindow/FiguresModel.h"
#include "fixtures/RuleFolder.h"
#include "support/MessageCapture.h"
#include "support/ModalDriver.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#include <cmath>
#include <memory>

using backtestwindow::BacktestWindow;
using backtestwindow::FiguresModel;

namespace {

// Opens a link as a browser would, and keeps it instead.
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    // Holds the links in the order they were opened, so a test can check both how many came and
    // which came first.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by its name through Qt's meta-object, given as the string "open"
    // in setUrlHandler, so it must stay a slot with this name and one QUrl argument.
    void open(const QUrl &url) { opened.append(url); }
};

struct Ran
{
    // Stays -1 when the program did not finish in time or did not exit normally, so a comparison
    // with 0 fails in those cases too.
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the command line program to its end and blocks the test meanwhile. The arguments go over as
// a list, so a path with spaces needs no quoting.
Ran runProgram(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(DQ_BACKTEST_PROGRAM), arguments);
    Ran ran;
    // waitForFinished also gives false when the program could not be started. The caller then gets
    // -1 with both outputs empty.
    if (!process.waitForFinished(120000))
        return ran;
    // An exit code has a meaning only after a normal exit; a crash is turned into -1.
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // The two streams are kept apart because the first is parsed as JSON, while the second serves
    // as the message when a check fails.
    ran.out = process.readAllStandardOutput();
    ran.err = process.readAllStandardError();
    return ran;
}

// The JSON keys of the table's columns, with their second and third
// figures where a cell shows more than one.
struct ColumnKeys
{
    int column;
    // A path into the JSON figures, its steps parted by slashes, as at() reads it.
    const char *key;
    // Null when the cell has no further figure; compareWithJson then leaves out that role.
    const char *second = nullptr;
    const char *third = nullptr;
};
// A column is compared with the command line only if it has an entry here. FiguresModel::Rule has
// none because rowOf() already uses it to find the row.
const ColumnKeys kColumns[] = {
    {FiguresModel::Signals, "signals_seen"},
    {FiguresModel::Games, "games"},
    {FiguresModel::Bets, "bets"},
    {FiguresModel::Won, "wins"},
    {FiguresModel::Lost, "losses"},
    {FiguresModel::Pushes, "pushes"},
    {FiguresModel::Over, "games_over_with_result", "games_over_without_result"},
    {FiguresModel::Stopped, "games_stopped_stake_not_a_number", "games_stopped_score_out_of_range"},
    {FiguresModel::Unfinished, "games_unfinished"},
    {FiguresModel::Result, "result"},
    {FiguresModel::PerShoe, "result_per_shoe/value", "result_per_shoe/low", "result_per_shoe/high"},
    {FiguresModel::ShoeAhead, "shoe_ends_ahead/value", "shoe_ends_ahead/low", "shoe_ends_ahead/high"},
    {FiguresModel::Expected, "expected"},
    {FiguresModel::Excess, "excess/value", "excess/low", "excess/high"},
    {FiguresModel::LargestStake, "largest_stake"},
    {FiguresModel::LosingRun, "longest_losing_run"},
    {FiguresModel::Drawdown, "max_drawdown/mean/value", "max_drawdown/p95", "max_drawdown/worst"},
};

// Follows the path one object at a time: "max_drawdown/mean/value" takes "max_drawdown", then
// "mean" in it, then "value". A step that is not there gives an undefined value, not a null one.
QJsonValue at(const QJsonObject &o, const char *path)
{
    QJsonValue v = o;
    for (const QString &part : QString::fromLatin1(path).split(QLatin1Char('/')))
        v = v.toObject().value(part);
    return v;
}

// The same figure: equal, both an end that cannot be given.
bool same(const QVariant &shown, const QJsonValue &expected)
{
    // JSON cannot write NaN, so a null stands for it. The model holds a NaN there, which needs
    // isnan because a NaN is unequal even to itself.
    if (expected.isNull())
        return std::isnan(shown.toDouble());
    // Compared exactly, without a tolerance: window and command line must reach the same double,
    // and the JSON must carry enough digits to give it back.
    return shown.toDouble() == expected.toDouble();
}

// Types the path into a file dialog and confirms it, as a user does.
void answerFileDialog(QFileDialog *dialog, const QString &path)
{
    // This is the object name of the line edit in Qt's own file dialog. A native dialog has no
    // such child, which is why initTestCase turns those off.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setFocus(Qt::TabFocusReason);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}

} // namespace

// Each test, and each data row of a test, gets cleared settings and a new rule folder from init(),
// opens its window itself, and drives it through the helpers below, which find the controls by
// object name. cleanup() then takes the window and the folder away. What lies in m_dir outlasts
// the single test.
class TestBacktestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test calls the slot with the _data ending first and then runs the test of the same name
    // once for each row it added.
    void answerIsTheCommandLines_data();
    void answerIsTheCommandLines();
    void pictureOnScreenIsTheLastAnswers_data();
    void pictureOnScreenIsTheLastAnswers();
    void stopShowsWhatWasPlayed();
    void badRoadShowsItsPlace_data();
    void badRoadShowsItsPlace();
    void noCommissionNeedsTheTotals_data();
    void noCommissionNeedsTheTotals();
    void badFieldIsRefused_data();
    void badFieldIsRefused();
    void tableSortsByFigures();
    void choicesAreRestored();
    void unreadableSettingsGiveTheDefaults();
    void nothingIsWrittenIntoTheRuleFolder();

private:
    // The window as the program opens it, on the fixture's rules.
    void openWindow();
    template<typename T>
    T *control(const char *name) const
    {
        // Searches the whole tree of children for the object name and the type together, so a
        // control of another type under the right name also gives null.
        T *c = m_window->findChild<T *>(QLatin1String(name));
        if (!c)
            qWarning("no control named %s", name);
        return c;
    }
    // Types `text` into a field instead of what it holds, and leaves it.
    void type(const char *field, const QString &text);
    // Picks the `index`th item of a drop-down list with the keyboard.
    void pick(const char *combo, int index);
    void press(const char *button);
    // Checks or clears a box, as a space key does.
    void tick(const char *box, bool on);
    void choose(const char *option);
    // Waits for the run to end.
    bool waitForAnswer(int ms = 60000);
    // The window's row of `name` ("" for all rules), in the model.
    int rowOf(const QString &name) const;
    void compareWithJson(const QJsonObject &json);

    // Shared by all tests of a run: it holds the remembered settings, the shoe file and what the
    // tests save. It is deleted with the test object.
    QTemporaryDir m_dir;
    std::unique_ptr<RuleFolder> m_rules;
    // Stands after m_rules, so that it is destroyed before the folder it reads even if cleanup()
    // did not run.
    std::unique_ptr<BacktestWindow> m_window;
    QString m_shoeFile;
};

// Runs once, before the first test. What it sets holds for the whole process, so it must come
// before any window or dialog is made.
void TestBacktestWindow::initTestCase()
{
    // Moves the standard paths to test locations, so a run does not touch the files of the user
    // who starts it.
    QStandardPaths::setTestModeEnabled(true);
    // The choices are remembered in a folder of the test's own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
    // The file dialogs are Qt's own, for the test to fill in.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // One line of bare letters and one parted by commas, so both spellings are read. Neither gives
    // any totals, which noCommissionNeedsTheTotals relies on.
    m_shoeFile = m_dir.filePath(QStringLiteral("shoes.txt"));
    QFile shoes(m_shoeFile);
    QVERIFY(shoes.open(QIODevice::WriteOnly) && shoes.write("BPBBTBPPBPBPBBPBPP\nB,P,B,B,P,P\n") > 0);
}

void TestBacktestWindow::init()
{
    // The window remembers its choices, so without this a test would start with those of the test
    // before it.
    BacktestWindow::settings()->clear();
    // Must be there before the window opens: the tests expect the window's default rule folder to
    // be this one.
    m_rules = std::make_unique<RuleFolder>();
    // The README's plan, and a rule that matches often.
    QVERIFY(m_rules->write(QStringLiteral("BPB"), {"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20", "2.2 B,40"}));
    QVERIFY(m_rules->write(QStringLiteral("PP"), {"P,10", "1 P,10", "2 B,30"}));
}

// Runs after a failed test too, so the next one does not inherit its window or its folder.
void TestBacktestWindow::cleanup()
{
    m_window.reset();
    m_rules.reset();
    // A driver still waiting means that a dialog the test had prepared for did not open. Dropping
    // it keeps it from answering a dialog of a later test.
    QCOMPARE(dropPendingModalDrivers(), 0);
}

void TestBacktestWindow::openWindow()
{
    m_window = std::make_unique<BacktestWindow>();
    m_window->show();
    // The keys, clicks and picture grabs that follow need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // hasFocus() is true only inside the active window, and several tests check which field has
    // the focus.
    QApplication::setActiveWindow(m_window.get());
}

// Goes key by key instead of calling setText(), so that whatever the field does on typing and on
// being left happens as it would for a user. A failed QVERIFY leaves this helper only; the test is
// marked as failed but its caller goes on.
void TestBacktestWindow::type(const char *field, const QString &text)
{
    auto *box = control<QLineEdit>(field);
    QVERIFY(box);
    box->setFocus(Qt::TabFocusReason);
    // Selects the old text so that the next key removes all of it; otherwise the new text would be
    // added to a default such as "100000".
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    for (const QChar c : text) {
        // Chinese comes as an input method gives it: as text without a key.
        if (c.unicode() < 128)
            QTest::keyClick(box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Tab leaves the field, which sets off its check. For a bad text the message has come and the
    // focus is back in the field by the time this function returns, as badFieldIsRefused checks.
    QTest::keyClick(box, Qt::Key_Tab);
    // A field checks itself once the focus has settled.
    QCoreApplication::processEvents();
}

void TestBacktestWindow::pick(const char *combo, int index)
{
    auto *box = control<QComboBox>(combo);
    QVERIFY(box);
    box->setFocus(Qt::TabFocusReason);
    // Starting from the first item makes the result independent of what was chosen before: for
    // index 2, Home gives 0 and two Down keys give 1 and 2.
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    // Fails for an index past the last item, since Down stops there, and also if the window does
    // not accept the choice.
    QCOMPARE(box->currentIndex(), index);
}

void TestBacktestWindow::press(const char *button)
{
    auto *b = control<QPushButton>(button);
    QVERIFY(b);
    // A click on a disabled button does nothing, and the test would fail later in a place that
    // tells less. The button's name is the failure message.
    QVERIFY2(b->isEnabled(), button);
    // The click's handler runs before this returns. If it opens a modal dialog, the driver that
    // answers the dialog must have been set with whenModal() before.
    QTest::mouseClick(b, Qt::LeftButton);
}

void TestBacktestWindow::tick(const char *box, bool on)
{
    // The common base class serves check boxes and radio buttons alike.
    auto *b = control<QAbstractButton>(box);
    QVERIFY(b);
    // Space toggles a check box, so it is pressed only when the state is not yet the wanted one.
    if (b->isChecked() != on) {
        b->setFocus(Qt::TabFocusReason);
        QTest::keyClick(b, Qt::Key_Space);
    }
    QCOMPARE(b->isChecked(), on);
}

// For radio buttons, which have no way to be cleared by themselves: one is put out by choosing
// another of its group.
void TestBacktestWindow::choose(const char *option)
{
    tick(option, true);
}

// Takes the start button being enabled again as the end of the run and keeps the event loop going
// meanwhile. It gives false after `ms`. It does not tell whether the run succeeded: after a
// refused run it is true as well, so the caller looks at the messages or the table.
bool TestBacktestWindow::waitForAnswer(int ms)
{
    auto *start = control<QPushButton>("cmdStart");
    return QTest::qWaitFor([start] { return start->isEnabled(); }, ms);
}

// Looks the row up by its content, because its number changes when the table is sorted. Gives -1
// when there is no such row.
int TestBacktestWindow::rowOf(const QString &name) const
{
    const QAbstractItemModel *model = control<QTableView>("grdFigures")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, FiguresModel::Rule);
        // The row of all rules is known by its role and not by its text, so it cannot be mistaken
        // for a rule that is named like its label.
        if (name.isEmpty() ? index.data(FiguresModel::TotalRowRole).toBool()
                           : !index.data(FiguresModel::TotalRowRole).toBool() && index.data(FiguresModel::ValueRole) == name)
            return row;
    }
    return -1;
}

// Checks the answer now in the window against the JSON of the command line: each figure by the
// model's roles, then the text of the result, then the verdict. Call it after waitForAnswer(),
// when the table is filled.
void TestBacktestWindow::compareWithJson(const QJsonObject &json)
{
    const QAbstractItemModel *model = control<QTableView>("grdFigures")->model();
    const QJsonArray rules = json.value("rules").toArray();
    // A row for each rule and one for all of them.
    QCOMPARE(model->rowCount(), rules.size() + 1);
    // The total goes in under an empty name, which rowOf() understands as the row of all rules, so
    // one loop checks both kinds.
    QList<QPair<QString, QJsonObject>> rows;
    for (const QJsonValue &rule : rules)
        rows.append({rule.toObject().value("name").toString(), rule.toObject()});
    rows.append({QString(), json.value("total").toObject()});
    for (const auto &[name, figures] : rows) {
        // The rows are matched by name, as the table need not list the rules in the order of the
        // JSON.
        const int row = rowOf(name);
        QVERIFY2(row >= 0, qPrintable(name));
        for (const ColumnKeys &c : kColumns) {
            const QModelIndex index = model->index(row, c.column);
            // Names the place in a failure message, such as "BPB: wins".
            const QByteArray where = (name.isEmpty() ? QStringLiteral("all rules") : name).toUtf8() + ": " + c.key;
            QVERIFY2(same(index.data(FiguresModel::ValueRole), at(figures, c.key)),
                     where + " shows " + index.data().toString().toUtf8());
            if (c.second)
                QVERIFY2(same(index.data(FiguresModel::SecondRole), at(figures, c.second)), where + " (second)");
            if (c.third)
                QVERIFY2(same(index.data(FiguresModel::ThirdRole), at(figures, c.third)), where + " (third)");
        }
        // The text is the report's: two decimals.
        QCOMPARE(model->index(row, FiguresModel::Result).data().toString(),
                 QString::number(figures.value("result").toDouble(), 'f', 2));
    }
    // The verdict, word for word, the first sentence first.
    const QString verdict = control<QTextBrowser>("txtVerdict")->toPlainText();
    const QJsonArray sentences = json.value("statement").toObject().value("zh").toArray();
    QVERIFY(!sentences.isEmpty());
    // Each search starts where the last sentence was found, so a sentence that comes too early in
    // the window is not found and the test fails.
    int from = 0;
    for (const QJsonValue &sentence : sentences) {
        const int found = verdict.indexOf(sentence.toString(), from);
        QVERIFY2(found >= 0, qPrintable(sentence.toString()));
        from = found;
    }
}

void TestBacktestWindow::answerIsTheCommandLines_data()
{
    // The window's choices as the user makes them ("field=text" for a text
    // box, "combo#index", "box+" to tick), and the command line's arguments.
    QTest::addColumn<QStringList>("choices");
    // "@file" in either list stands for the path of the shoe file, which the test puts in. The
    // choices are made from left to right, so whatever brings a field into use must stand before
    // the field.
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("1000 simulated shoes, commission 5%")
        << QStringList{"txtShoes=1000", "txtSeed=7"} << QStringList{"--shoes", "1000", "--seed", "7"};
    // The drop-down items count from 0, so "cboDecks#3" is four decks. Item 1 of the payouts must
    // equal a commission of 0.04.
    QTest::newRow("4 decks, cut 20-30, commission 4%, carried over")
        << QStringList{"txtShoes=1000", "txtSeed=11", "cboDecks#3", "txtCut=20-30", "cboPayout#1", "chkCarryOver+"}
        << QStringList{"--shoes", "1000", "--seed", "11", "--decks", "4", "--cut", "20-30", "--commission", "0.04",
                       "--carry-over"};
    QTest::newRow("no commission, sessions with a stop-loss and a goal")
        << QStringList{"txtShoes=1000", "txtSeed=3", "cboPayout#3", "chkSessions+", "txtBankroll=300",
                       "txtShoesPerSession=10", "txtStopLoss=150", "txtGoal=200"}
        << QStringList{"--shoes", "1000", "--seed", "3", "--no-commission-6", "--bankroll", "300",
                       "--shoes-per-session", "10", "--stop-loss", "150", "--goal", "200"};
    // The window takes the commission in percent and the command line as a fraction: 2.5 here is
    // 0.025 there.
    QTest::newRow("another commission, one deck")
        << QStringList{"txtShoes=1000", "txtSeed=5", "cboDecks#0", "txtCut=5", "cboPayout#2", "txtCommission=2.5"}
        << QStringList{"--shoes", "1000", "--seed", "5", "--decks", "1", "--cut", "5", "--commission", "0.025"};
    QTest::newRow("recorded file") << QStringList{"optFile+", "txtShoeFile=@file"} << QStringList{"--input", "@file"};
    QTest::newRow("recorded file, carried over, sessions of one shoe")
        << QStringList{"optFile+", "txtShoeFile=@file", "chkCarryOver+", "chkSessions+", "txtBankroll=10",
                       "txtShoesPerSession=1"}
        << QStringList{"--input", "@file", "--carry-over", "--bankroll", "10", "--shoes-per-session", "1"};
    // The typed text is that of the file, so the window must give the same figures whichever way
    // the hands come in.
    QTest::newRow("typed roads") << QStringList{"optTyped+", "txtRoads=@file"} << QStringList{"--input", "@file"};
}

void TestBacktestWindow::answerIsTheCommandLines()
{
    QFETCH(QStringList, choices);
    QFETCH(QStringList, arguments);
    QFile shoes(m_shoeFile);
    QVERIFY(shoes.open(QIODevice::ReadOnly));
    const QString roads = QString::fromUtf8(shoes.readAll());

    openWindow();
    // Set up before the first choice, so that a complaint from any field is caught and not just
    // one from the run.
    MessageCapture messages;
    for (const QString &choice : choices) {
        // The forms are told apart in this order, so a text typed by a row must not end in "+" or
        // hold a "#".
        if (choice.endsWith(QLatin1Char('+'))) {
            tick(choice.chopped(1).toLatin1().constData(), true);
        } else if (choice.contains(QLatin1Char('#'))) {
            const QStringList parts = choice.split(QLatin1Char('#'));
            pick(parts[0].toLatin1().constData(), parts[1].toInt());
        } else {
            const QString name = choice.section(QLatin1Char('='), 0, 0);
            // Takes everything after the first "=", so the text itself may hold further ones.
            QString text = choice.section(QLatin1Char('='), 1);
            if (name == QLatin1String("txtRoads")) {
                // Pasted, as from a spreadsheet or a note.
                QGuiApplication::clipboard()->setText(roads);
                auto *box = control<QPlainTextEdit>("txtRoads");
                box->setFocus(Qt::TabFocusReason);
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
                QCOMPARE(box->toPlainText(), roads);
                // type() works on line edits alone and would not find this box.
                continue;
            }
            type(name.toLatin1().constData(), text.replace(QStringLiteral("@file"), m_shoeFile));
        }
    }
    // No field has complained; without this check a refused choice would show up later as a
    // difference in the figures.
    QCOMPARE(messages.texts(), QStringList());
    press("cmdStart");
    QVERIFY(waitForAnswer());
    QCOMPARE(messages.texts(), QStringList());

    QTemporaryDir report;
    arguments.replaceInStrings(QStringLiteral("@file"), m_shoeFile);
    // One run gives both things to compare with: "--json -" sends the figures to standard output,
    // and the report folder gets the pictures. The seed in the arguments makes the simulated shoes
    // the same as the window's.
    const Ran ran = runProgram(QStringList{"--rules", m_rules->path(), "--json", "-", "--report", report.path()} + arguments);
    QVERIFY2(ran.exitCode == 0, ran.err.constData());
    compareWithJson(QJsonDocument::fromJson(ran.out).object());

    // The pictures are the report's, drawn at the report's size.
    const auto sameAsReport = [&](const char *view, const char *file) {
        // Both images are brought to one format without alpha, because QImage compares pixels in
        // their format and the file may be stored in another.
        const QImage saved = QImage(QDir(report.path()).filePath(QLatin1String(file))).convertToFormat(QImage::Format_RGB32);
        // A null image means that the report has no such file or that it cannot be read. This
        // counts as a difference.
        if (saved.isNull())
            return false;
        auto *tabs = control<QTabWidget>("tabPictures");
        auto *picture = control<QWidget>(view);
        // Brings the picture's page to the front first, so that it is laid out and drawn as a
        // shown page.
        tabs->setCurrentWidget(picture);
        // The picture is drawn to the size of its widget. At any other size lines and text would
        // fall on other pixels, and the exact comparison could not hold.
        picture->setFixedSize(saved.size());
        QCoreApplication::processEvents();
        const QImage shown = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return shown == saved;
    };
    QVERIFY(sameAsReport("picCumulative", "cumulative.png"));
    QVERIFY(sameAsReport("picPerShoe", "per-shoe.png"));
    QVERIFY(sameAsReport("picFirstShoe", "first-shoe.png"));
    // The picture per session is asked for only in the rows that play sessions.
    if (arguments.contains(QStringLiteral("--shoes-per-session")))
        QVERIFY(sameAsReport("picPerSession", "per-session.png"));
    // Nothing is written until asked.
    QCOMPARE(QDir(m_rules->parentPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"Rules"});
}

void TestBacktestWindow::pictureOnScreenIsTheLastAnswers_data()
{
    QTest::addColumn<QString>("view");
    QTest::newRow("cumulative result") << QStringLiteral("picCumulative");
    QTest::newRow("result per shoe") << QStringLiteral("picPerShoe");
    QTest::newRow("first shoe's roads, scaled to fit") << QStringLiteral("picFirstShoe");
}

void TestBacktestWindow::pictureOnScreenIsTheLastAnswers()
{
    QFETCH(QString, view);
    openWindow();
    MessageCapture messages;
    auto *tabs = control<QTabWidget>("tabPictures");
    auto *picture = control<QWidget>(view.toLatin1().constData());
    auto *bar = tabs->findChild<QTabBar *>();
    QVERIFY(bar);
    // The tab is opened before the runs, so the picture is on the screen when each answer comes
    // and has to be replaced there.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(picture)).center());
    QCOMPARE(tabs->currentWidget(), picture);
    type("txtShoes", QStringLiteral("2000"));
    // Two runs on other shoes: the picture of the first must not stay.
    for (const QString &seed : {QStringLiteral("3"), QStringLiteral("4")}) {
        type("txtSeed", seed);
        press("cmdStart");
        QVERIFY(waitForAnswer());
    }
    QCOMPARE(messages.texts(), QStringList());

    // What the window shows of it, against the picture drawn afresh at its
    // size (a copy of the widget draws it as it is painted).
    const QImage drawn = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // grabWindow() counts from the corner of the window, so the picture's place is translated into
    // the window's coordinates.
    const QPoint at = picture->mapTo(m_window.get(), QPoint(0, 0));
    // Reads the pixels that are on the screen and does not ask the widget to paint. grab() paints
    // anew and would therefore not show that an old picture had been left standing.
    const auto shown = [&] {
        return m_window->screen()
            ->grabWindow(m_window->winId(), at.x(), at.y(), picture->width(), picture->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    if (shown().isNull())
        QSKIP("this platform does not read a window back from the screen");
    // The screen follows the widget with some delay, so the window is read again until it matches
    // or the time is up.
    QTRY_COMPARE(shown(), drawn);
}

void TestBacktestWindow::stopShowsWhatWasPlayed()
{
    openWindow();
    MessageCapture messages;
    // So many shoes that the run is still going when the stop button is pressed.
    type("txtShoes", QStringLiteral("1000000000"));
    type("txtSeed", QStringLiteral("21"));
    press("cmdStart");
    auto *progress = control<QLabel>("lblProgress");
    auto *bar = control<QProgressBar>("barProgress");
    // The bar moves, with the hands played and the time left.
    QTRY_VERIFY_WITH_TIMEOUT(progress->text().contains(QStringLiteral("还要约")), 20000);
    QVERIFY(progress->text().contains(QStringLiteral("已打")));
    // With 1000000000 shoes the bar can stand at 0 for a long time, so the text that counts the
    // shoes is accepted as progress too.
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0 || progress->text().contains(QStringLiteral("/ 1000000000 靴")), 20000);
    // waitForAnswer() relies on this: the start button stays disabled while the run goes on.
    QVERIFY(!control<QPushButton>("cmdStart")->isEnabled());
    press("cmdStop");
    QVERIFY(waitForAnswer(20000));
    QCOMPARE(messages.texts(), QStringList());

    // Takes the number of shoes from the closing text: "已停止：打了 700000 手，10000 / 1000000000 靴"
    // would give 10000.
    const QRegularExpressionMatch played
        = QRegularExpression(QStringLiteral("已停止：打了 \\d+ 手，(\\d+) / 1000000000 靴")).match(progress->text());
    QVERIFY2(played.hasMatch(), qPrintable(progress->text()));
    // Kept as text, since it is looked for in the verdict and handed to the command line as it
    // stands. The comparison rests on the seed: the first shoes of seed 21 must be the same
    // however many were asked for.
    const QString shoes = played.captured(1);
    // Some shoes, but not all of them, so the run was really cut short. A text that is no number
    // would give 0 and fail here too.
    QVERIFY(shoes.toULongLong() > 0 && shoes.toULongLong() < 1000000000);
    QVERIFY(control<QTextBrowser>("txtVerdict")->toPlainText().startsWith(QStringLiteral("%1 靴（停止了").arg(shoes)));
    QVERIFY(control<QTextBrowser>("txtVerdict")->toPlainText().contains(QStringLiteral("运行被中断")));

    // The figures are those of exactly the shoes played.
    const Ran ran = runProgram({"--rules", m_rules->path(), "--json", "-", "--shoes", shoes, "--seed", "21"});
    QVERIFY2(ran.exitCode == 0, ran.err.constData());
    QJsonObject json = QJsonDocument::fromJson(ran.out).object();
    // Only the first sentence says that the run was stopped.
    QJsonObject statement = json.value("statement").toObject();
    QJsonArray zh = statement.value("zh").toArray();
    // The command line was asked for this number of shoes and was not interrupted, so its first
    // sentence must differ from the window's. The window's own was checked above.
    zh.removeFirst();
    // Qt's JSON values are copies, so the shortened list has to be put back into the statement,
    // and the statement into the whole.
    statement.insert("zh", zh);
    json.insert("statement", statement);
    compareWithJson(json);
}

void TestBacktestWindow::badRoadShowsItsPlace_data()
{
    QTest::addColumn<QString>("roads");
    // Line and column count from 1, as the message gives them.
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    QTest::newRow("a letter that is no hand") << QStringLiteral("BPBB\nBPX\n") << 2 << 3;
    QTest::newRow("Chinese, after a blank line") << QStringLiteral("庄闲和\n\n庄闲Q和") << 3 << 3;
    QTest::newRow("the first character") << QStringLiteral("?BPB") << 1 << 1;
}

void TestBacktestWindow::badRoadShowsItsPlace()
{
    QFETCH(QString, roads);
    QFETCH(int, line);
    QFETCH(int, column);
    openWindow();
    MessageCapture messages;
    choose("optTyped");
    QGuiApplication::clipboard()->setText(roads);
    auto *box = control<QPlainTextEdit>("txtRoads");
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    // The cursor is elsewhere when the run starts.
    box->moveCursor(QTextCursor::Start);
    press("cmdStart");
    QVERIFY(waitForAnswer());

    QCOMPARE(messages.count(), 1);
    // The message must name the place as the user counts it.
    QVERIFY2(messages.last().contains(QStringLiteral("第 %1 行第 %2 列").arg(line).arg(column)), qPrintable(messages.last()));
    // Qt counts blocks and positions from 0, hence one less than in the message.
    QCOMPARE(box->textCursor().blockNumber(), line - 1);
    QCOMPARE(box->textCursor().positionInBlock(), column - 1);
    // The click was on the start button, so the focus must have been brought back to the text for
    // the user to correct it.
    QVERIFY(box->hasFocus());
    // No answer came of it.
    QCOMPARE(control<QTableView>("grdFigures")->model()->rowCount(), 0);
    QVERIFY(!control<QPushButton>("cmdSaveJson")->isEnabled());
}

void TestBacktestWindow::noCommissionNeedsTheTotals_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("typed") << true;
    QTest::newRow("a file") << false;
}

// A banker win on 6 pays 1:2 only where the shoes tell the banker's total:
// roads of letters alone are refused, naming the shoe, and nothing is played.
void TestBacktestWindow::noCommissionNeedsTheTotals()
{
    QFETCH(bool, typed);
    openWindow();
    MessageCapture messages;
    // Item 3 is the payout that matches --no-commission-6 in answerIsTheCommandLines.
    pick("cboPayout", 3);
    if (typed) {
        choose("optTyped");
        auto *box = control<QPlainTextEdit>("txtRoads");
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box, QStringLiteral("BPBBP"));
    } else {
        choose("optFile");
        type("txtShoeFile", m_shoeFile);
    }
    press("cmdStart");
    QVERIFY(waitForAnswer());
    QCOMPARE(messages.count(), 1);
    // Both parts are needed: the word for the payout that cannot be played and the number of the
    // first shoe that lacks the totals.
    QVERIFY2(messages.last().contains(QStringLiteral("免佣")) && messages.last().contains(QStringLiteral("第 1 靴")),
             qPrintable(messages.last()));
    QCOMPARE(control<QTableView>("grdFigures")->model()->rowCount(), 0);
}

void TestBacktestWindow::badFieldIsRefused_data()
{
    // What must be ticked for the field to be in use, the field and its text.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // A piece of the message that must appear, enough to show that the complaint is about this
    // field.
    QTest::addColumn<QString>("says");

    QTest::newRow("no shoes") << QStringList() << "txtShoes" << "0" << "靴数";
    QTest::newRow("shoes in words") << QStringList() << "txtShoes" << "一百" << "靴数";
    // 10^12 + 1, the first number above the limit.
    QTest::newRow("more shoes than 10^12") << QStringList() << "txtShoes" << "1000000000001" << "靴数";
    QTest::newRow("cut the wrong way round") << QStringList() << "txtCut" << "20-10" << "切牌卡";
    // The range in the message depends on the number of decks, which is left at its default here;
    // 400 is the first value above it.
    QTest::newRow("cut beyond the shoe") << QStringList() << "txtCut" << "400" << "0 到 399";
    QTest::newRow("negative seed") << QStringList() << "txtSeed" << "-1" << "种子";
    QTest::newRow("commission of 100%") << QStringList{"cboPayout#2"} << "txtCommission" << "100" << "佣金";
    // Fills the needed session fields with good values first, so the one message that follows can
    // come only from the field under test.
    const QStringList sessions{"chkSessions+", "txtBankroll=100", "txtShoesPerSession=10"};
    QTest::newRow("no bankroll") << sessions << "txtBankroll" << "0" << "本金";
    QTest::newRow("sessions of no shoe") << sessions << "txtShoesPerSession" << "0" << "每场靴数";
    QTest::newRow("negative stop-loss") << sessions << "txtStopLoss" << "-5" << "止损";
    QTest::newRow("goal in words") << sessions << "txtGoal" << "很多" << "目标";
}

void TestBacktestWindow::badFieldIsRefused()
{
    QFETCH(QStringList, before);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, says);
    openWindow();
    MessageCapture messages;
    for (const QString &step : before) {
        // The same short forms as the choices in answerIsTheCommandLines.
        if (step.endsWith(QLatin1Char('+')))
            tick(step.chopped(1).toLatin1().constData(), true);
        else if (step.contains(QLatin1Char('=')))
            type(step.section(QLatin1Char('='), 0, 0).toLatin1().constData(), step.section(QLatin1Char('='), 1));
        else
            pick(step.section(QLatin1Char('#'), 0, 0).toLatin1().constData(), step.section(QLatin1Char('#'), 1).toInt());
    }
    const QByteArray name = field.toLatin1();
    type(name.constData(), text);
    // Left with bad text, the field says so and keeps the focus.
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().contains(says), qPrintable(messages.last()));
    auto *box = control<QLineEdit>(name.constData());
    // Tab had moved on to the next control, so having the focus means that it was given back.
    QVERIFY(box->hasFocus());
    // The bad text stays for the user to correct and is not replaced by a default.
    QCOMPARE(box->text(), text);
    // And no run starts with it.
    messages.clear();
    press("cmdStart");
    // Exactly one message, although the click both takes the user away from a bad field and asks
    // for a run.
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.last().contains(says));
    QVERIFY(control<QPushButton>("cmdStart")->isEnabled());
    QVERIFY(!control<QPushButton>("cmdStop")->isEnabled());
    // A good text is taken without a word.
    messages.clear();
    // The cut and the commission get texts of their own; 10 is good for each of the other fields
    // in the table.
    const QString good = field == QLatin1String("txtCut") ? QStringLiteral("14-16")
                         : field == QLatin1String("txtCommission") ? QStringLiteral("2.5")
                                                                   : QStringLiteral("10");
    type(name.constData(), good);
    QCOMPARE(messages.texts(), QStringList());
}

void TestBacktestWindow::tableSortsByFigures()
{
    // Adds BPP, BPPP and BPPPP: i + 2 is the number of P's after the B.
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_rules->write(QStringLiteral("B%1").arg(QString(i + 2, QLatin1Char('P'))), {"B,5", "2 B,10"}));
    openWindow();
    type("txtShoes", QStringLiteral("1000"));
    type("txtSeed", QStringLiteral("9"));
    press("cmdStart");
    QVERIFY(waitForAnswer());
    auto *table = control<QTableView>("grdFigures");
    // Stays attached to the model through the clicks below and reports a failure if a sort breaks
    // the rules of Qt's item models.
    QAbstractItemModelTester tester(table->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const int rows = table->model()->rowCount();
    // Two rules from init(), three from here and the row of all rules.
    QCOMPARE(rows, 6);

    // A click on a header sorts by its figures, not by their text; the row
    // of all rules stays last.
    for (const int column : {int(FiguresModel::Result), int(FiguresModel::Bets)}) {
        // A second click on the same header turns the order round, so both directions are tested.
        // Which comes first is read from the header and not assumed.
        for (int click = 0; click < 2; ++click) {
            QHeaderView *header = table->horizontalHeader();
            // The middle of the header's section, in the coordinates of its viewport, which is why
            // the click goes to the viewport and not to the header.
            const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            const Qt::SortOrder order = header->sortIndicatorOrder();
            QCOMPARE(header->sortIndicatorSection(), column);
            QVERIFY(table->model()->index(rows - 1, 0).data(FiguresModel::TotalRowRole).toBool());
            // Compares neighbours and stops before the row of all rules: with 6 rows, row runs
            // from 1 to 4. Equal figures may stand in either order.
            for (int row = 1; row < rows - 1; ++row) {
                const double earlier = table->model()->index(row - 1, column).data(FiguresModel::ValueRole).toDouble();
                const double later = table->model()->index(row, column).data(FiguresModel::ValueRole).toDouble();
                QVERIFY(order == Qt::AscendingOrder ? earlier <= later : earlier >= later);
            }
        }
    }
}

void TestBacktestWindow::choicesAreRestored()
{
    QTemporaryDir otherRules;
    openWindow();
    MessageCapture messages;
    // Must be set before the button is pressed, because the click does not return until the dialog
    // is closed.
    whenModal<QFileDialog>([&otherRules](QFileDialog *dialog) { answerFileDialog(dialog, otherRules.path()); });
    press("cmdRulesDir");
    QCOMPARE(control<QLineEdit>("txtRulesDir")->text(), QDir::toNativeSeparators(otherRules.path()));
    // Serves twice: as what is typed now and as what the second window must show.
    const QStringList typed{"txtShoes=12345", "txtCut=20", "txtSeed=77", "txtShoeFile=" + m_shoeFile,
                            "txtCommission=3", "txtBankroll=500", "txtShoesPerSession=8", "txtStopLoss=250", "txtGoal=90"};
    // The payout, the sessions and the source are chosen first, because they bring the fields
    // typed below into use.
    pick("cboPayout", 2);
    tick("chkSessions", true);
    tick("chkCarryOver", true);
    pick("cboDecks", 5);
    choose("optFile");
    for (const QString &t : typed) {
        // The simulated shoes' fields are typed before they are put aside.
        if (t.startsWith(QLatin1String("txtShoes=")) || t.startsWith(QLatin1String("txtCut=")) || t.startsWith(QLatin1String("txtSeed=")))
            continue;
        type(t.section(QLatin1Char('='), 0, 0).toLatin1().constData(), t.section(QLatin1Char('='), 1));
    }
    // Changes the source so that the three fields left out above can be typed into. Those of the
    // other sources must keep their texts.
    choose("optSimulated");
    for (const char *field : {"txtShoes=12345", "txtCut=20", "txtSeed=77"})
        type(QByteArray(field).split('=').first().constData(), QString::fromLatin1(field).section(QLatin1Char('='), 1));
    // Chosen last, so this is the source that the next start must show.
    choose("optTyped");
    auto *roads = control<QPlainTextEdit>("txtRoads");
    roads->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(roads, QStringLiteral("BPBT"));
    QCOMPARE(messages.texts(), QStringList());
    m_window->close();
    // The second window is a new object, so it can know the choices only from the stored settings.
    m_window.reset();

    // The next start shows them all, and plays the rules of the folder chosen.
    openWindow();
    QCOMPARE(control<QLineEdit>("txtRulesDir")->text(), QDir::toNativeSeparators(otherRules.path()));
    for (const QString &t : typed)
        QCOMPARE(control<QLineEdit>(t.section(QLatin1Char('='), 0, 0).toLatin1().constData())->text(), t.section(QLatin1Char('='), 1));
    QCOMPARE(control<QComboBox>("cboPayout")->currentIndex(), 2);
    QCOMPARE(control<QComboBox>("cboDecks")->currentIndex(), 5);
    QVERIFY(control<QCheckBox>("chkSessions")->isChecked());
    QVERIFY(control<QCheckBox>("chkCarryOver")->isChecked());
    QVERIFY(control<QRadioButton>("optTyped")->isChecked());
    QCOMPARE(control<QPlainTextEdit>("txtRoads")->toPlainText(), QStringLiteral("BPBT"));
    // A run plays the folder chosen, which holds no rule; it saves the
    // choices as it starts, with the window still open.
    control<QPlainTextEdit>("txtRoads")->setFocus(Qt::TabFocusReason);
    // Puts the cursor behind the restored text, so the P makes BPBT into BPBTP.
    control<QPlainTextEdit>("txtRoads")->moveCursor(QTextCursor::End);
    QTest::keyClicks(control<QPlainTextEdit>("txtRoads"), QStringLiteral("P"));
    press("cmdStart");
    QVERIFY(waitForAnswer());
    QCOMPARE(messages.count(), 1);
    // The message names the folder it looked in, which shows that the run used the restored folder
    // and not merely displayed it.
    QVERIFY2(messages.last().contains(QDir::toNativeSeparators(otherRules.path())), qPrintable(messages.last()));
    // Read from the settings while the window is open, so the value cannot come from saving on
    // close.
    QCOMPARE(BacktestWindow::settings()->value(QStringLiteral("backtest/typedRoads")).toString(), QStringLiteral("BPBTP"));

    // "用主程序的规则" goes back to the main program's folder, also next time.
    press("cmdRulesDefault");
    QCOMPARE(control<QLineEdit>("txtRulesDir")->text(), QDir::toNativeSeparators(m_rules->path()));
    m_window->close();
    m_window.reset();
    openWindow();
    QCOMPARE(control<QLineEdit>("txtRulesDir")->text(), QDir::toNativeSeparators(m_rules->path()));
    // With the main program's folder in use there is nothing to go back to.
    QVERIFY(!control<QPushButton>("cmdRulesDefault")->isEnabled());
}

void TestBacktestWindow::unreadableSettingsGiveTheDefaults()
{
    {
        // The inner block destroys this object, which writes the values out, before the window
        // reads them.
        const std::unique_ptr<QSettings> s = BacktestWindow::settings();
        // Values that the window cannot use: more decks and a higher payout than its lists have, a
        // source below 0 and a folder that does not exist. Each has to fall back by itself,
        // without an error.
        s->setValue("backtest/decks", 12);
        s->setValue("backtest/payout", 9);
        s->setValue("backtest/source", -1);
        s->setValue("backtest/rulesDir", m_dir.filePath(QStringLiteral("gone")));
    }
    openWindow();
    QCOMPARE(control<QComboBox>("cboDecks")->currentText(), QStringLiteral("8"));
    QCOMPARE(control<QComboBox>("cboPayout")->currentIndex(), 0);
    QVERIFY(control<QRadioButton>("optSimulated")->isChecked());
    // The number of shoes and the cut were not stored at all, since init() cleared the settings,
    // so these are the plain defaults.
    QCOMPARE(control<QLineEdit>("txtShoes")->text(), QStringLiteral("100000"));
    QCOMPARE(control<QLineEdit>("txtCut")->text(), QStringLiteral("14-16"));
    QCOMPARE(control<QLineEdit>("txtRulesDir")->text(), QDir::toNativeSeparators(m_rules->path()));
}

void TestBacktestWindow::nothingIsWrittenIntoTheRuleFolder()
{
    openWindow();
    MessageCapture messages;
    type("txtShoes", QStringLiteral("200"));
    type("txtSeed", QStringLiteral("4"));
    press("cmdStart");
    QVERIFY(waitForAnswer());
    // The listing to compare with at the end, after each way of writing something out has been
    // tried.
    const QStringList rules = m_rules->entries();

    // The page is shown from a folder of passing files.
    LinkCatcher browser;
    // Sends file links to the catcher, so no browser opens during the test. The handler must be
    // taken out again before the catcher goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "open");
    press("cmdOpenReport");
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(browser.opened.size(), 1);
    const QString page = browser.opened.first().toLocalFile();
    QVERIFY(QFileInfo(page).isFile() && page.endsWith(QLatin1String("/index.html")));
    QVERIFY(!page.startsWith(m_rules->path()));

    // A JSON file asked for in the rule folder is refused; elsewhere it is the run's.
    for (const QString &place : {m_rules->file(QStringLiteral("BPBP.json")), m_dir.filePath(QStringLiteral("run.json"))}) {
        messages.clear();
        // The path is captured by value, so the driver has its own copy when the dialog opens.
        whenModal<QFileDialog>([place](QFileDialog *dialog) { answerFileDialog(dialog, place); });
        press("cmdSaveJson");
        // Decides what is expected: inside the rule folder one message and no file, elsewhere a
        // file and no message.
        const bool inRules = place.startsWith(m_rules->path());
        QCOMPARE(messages.count(), inRules ? 1 : 0);
        QCOMPARE(QFileInfo::exists(place), !inRules);
    }
    // The place outside the rule folder comes last in the loop, so its messages are the ones left.
    QVERIFY(messages.texts().isEmpty());
    QFile saved(m_dir.filePath(QStringLiteral("run.json")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The number of shoes typed above, which shows that the file holds this run.
    QCOMPARE(QJsonDocument::fromJson(saved.readAll()).object().value("shoes").toInt(), 200);

    // The report goes into a folder of its own inside the one chosen.
    whenModal<QFileDialog>([this](QFileDialog *dialog) { answerFileDialog(dialog, m_dir.path()); });
    press("cmdSaveReport");
    QVERIFY(QFileInfo(QDir(m_dir.path()).filePath(QStringLiteral("回测报告/index.html"))).isFile());
    // The listing is the same as before the page, the JSON files and the report were asked for.
    QCOMPARE(m_rules->entries(), rules);
}

// Makes main() with a QApplication and runs the slots. The .moc file has to be included below
// because the classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestBacktestWindow)
#include "test_BacktestWindow.moc"
