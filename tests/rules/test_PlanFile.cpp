// Reading a rule file into a plan tree and writing a whole plan back.
#include "rules/PlanFile.h"
#include "fixtures/RuleFolder.h"
#include "support/PlanTrees.h"
#include "support/SmallStack.h"
#include "rules/AtomicWrite.h"
#include "rules/RuleFolder.h"
#include "rules/TextFiles.h"

#include <QtTest>

using PlanFile::Mode;
using PlanFile::Problem;

// Makes Mode known to Qt's metatype system, through which addColumn<Mode> and QFETCH pass the
// values of a data row. The macro has to stand outside any namespace, so it cannot move into the
// one below.
Q_DECLARE_METATYPE(PlanFile::Mode)

namespace {

// The first line is the root and holds only a bet; each later line is a place, a blank and a bet.
// Parents stand before their children and a whole branch before the next one, so this order is
// also the one the writer produces. Place 2 has a lose child (2.2) but no win child.
const QStringList kExample{QStringLiteral("B,10"), QStringLiteral("1 P,20"), QStringLiteral("1.1 B,40"),
                           QStringLiteral("1.2 P,20"), QStringLiteral("2 B,20"), QStringLiteral("2.2 B,40")};

// Keys in the order they were read.
QStringList keysInOrder(const NodeTree &tree)
{
    // An entry of shape() reads like "A1.2<A1 P,20"; cutting at the first '<' leaves "A1.2".
    QStringList keys = shape(tree);
    for (QString &k : keys)
        k = k.section(QLatin1Char('<'), 0, 0);
    return keys;
}

// Gives the problems as "line:reason" pairs joined by blanks, in the order they were found, and an
// empty string when there are none. The reason is the enumerator's number, and the expected texts
// are built with the same cast, so reordering the enum breaks no test.
QString problemsText(const QList<Problem> &problems)
{
    QStringList out;
    for (const Problem &p : problems)
        out << QStringLiteral("%1:%2").arg(p.lineNumber).arg(int(p.reason));
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestPlanFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function, and after every row of one with data, even
    // when a check has failed. A rule directory set during one run therefore does not carry over
    // into the next.
    void cleanup() { RuleFiles::setRuleDirectory(QString()); }

    void workedExampleIntoTree_data();
    void workedExampleIntoTree();
    void workedExampleWrittenBackLineForLine();
    void ownOrderWrittenBack_data();
    void ownOrderWrittenBack();
    void rootOnlyAndEmptyFiles_data();
    void rootOnlyAndEmptyFiles();
    void unplaceableRecords_data();
    void unplaceableRecords();
    void malformedPlacesAreUnplaceable_data();
    void malformedPlacesAreUnplaceable();
    void writerKeepsEveryBranch();
    void problemNamesLine();
    void readErrors();
    void writerAfterEditing();
    void failedWriteKeepsOldPlan();
    void deepPlanRoundTripOnSmallStack();
    void hundredThousandLevelsWrittenOnSmallStack();
};

void TestPlanFile::workedExampleIntoTree_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("play") << Mode::Play;
    QTest::newRow("edit") << Mode::Edit;
}

void TestPlanFile::workedExampleIntoTree()
{
    QFETCH(Mode, mode);
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.writeBytes(QStringLiteral("BPB"), RuleFiles::joinLines(kExample)));
    NodeTree tree;
    // The result carries an error about the file apart from the problems of single lines, so a
    // plan can be read without error and still have refused lines. The tree is filled through the
    // reference.
    const FileResult<PlanFile::PlanRead> r = PlanFile::readPlan(dir.file(QStringLiteral("BPB")), tree, mode);
    QVERIFY(!r.error);
    QVERIFY(r.value.hasRoot);
    QVERIFY(r.value.problems.isEmpty());

    // A key is "A" plus the place, and the parent is the place without its last step: "1.2"
    // becomes A1.2 below A1, while "1" and "2" hang below Root. The root itself shows an empty
    // parent after the '<'.
    QCOMPARE(shape(tree), (QStringList{QStringLiteral("Root< B,10"), QStringLiteral("A1<Root P,20"),
                                       QStringLiteral("A1.1<A1 B,40"), QStringLiteral("A1.2<A1 P,20"),
                                       QStringLiteral("A2<Root B,20"), QStringLiteral("A2.2<A2 B,40")}));
    // The tag is the last step, a blank and the bet, so the line "1.2 P,20" gives the tag "2
    // P,20"; the root has step 0. The sentence is chosen by the same step: 1 speaks of a win, 2 of
    // a loss, 0 of the next game.
    const struct { const char *key, *tag, *text; } expected[] = {
        {"Root", "0 B,10", "下一局请下10个注码到B，"},
        {"A1", "1 P,20", "如果赢，下注20到P"},
        {"A1.1", "1 B,40", "如果赢，下注40到B"},
        {"A1.2", "2 P,20", "如果输，下注20到P"},
        {"A2", "2 B,20", "如果输，下注20到B"},
        {"A2.2", "2 B,40", "如果输，下注40到B"},
    };
    for (const auto &e : expected) {
        const Node *n = tree.Find(QString::fromUtf8(e.key));
        QVERIFY2(n, e.key);
        QCOMPARE(n->Tag(), QString::fromUtf8(e.tag));
        QCOMPARE(n->Text(), QString::fromUtf8(e.text));
        QVERIFY(n->Expanded());
    }
    QCOMPARE(tree.Item1()->Key(), QStringLiteral("Root"));
}

void TestPlanFile::workedExampleWrittenBackLineForLine()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    // Read from a hand-edited file: LF ends, empty lines, no final line end.
    QVERIFY(dir.writeBytes(QStringLiteral("BPB"), "B,10\n\n1 P,20\n1.1 B,40\n1.2 P,20\n\n2 B,20\n2.2 B,40"));
    NodeTree tree;
    QVERIFY(PlanFile::readPlan(dir.file(QStringLiteral("BPB")), tree, Mode::Edit).value.problems.isEmpty());
    QCOMPARE(PlanFile::planLines(tree), kExample);

    // The returned FileError converts to true when the write failed, so the negation checks for
    // success. The plan is written over the very file it was read from.
    QVERIFY(!PlanFile::writePlan(dir.file(QStringLiteral("BPB")), tree));
    QCOMPARE(dir.bytes(QStringLiteral("BPB")),
             QByteArray("B,10\r\n1 P,20\r\n1.1 B,40\r\n1.2 P,20\r\n2 B,20\r\n2.2 B,40\r\n"));
    // A finished write leaves nothing else in the folder, neither a work folder nor a temporary
    // file.
    QCOMPARE(dir.entries(), QStringList{QStringLiteral("BPB")});
}

// Any order in which parents come first is read, and the writer keeps the
// order of the branches as they were read.
void TestPlanFile::ownOrderWrittenBack_data()
{
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("rootChildren");

    // Picks lines of kExample by numbers counted from 1, which is why 1 is subtracted: L({1, 5,
    // 2}) gives "B,10", "2 B,20", "1 P,20".
    const auto L = [](std::initializer_list<int> order) {
        QStringList out;
        for (int i : order)
            out << kExample.at(i - 1);
        return out;
    };
    QTest::newRow("1,5,6,2,3,4") << L({1, 5, 6, 2, 3, 4}) << L({1, 5, 6, 2, 3, 4})
                                 << QStringList{QStringLiteral("A2"), QStringLiteral("A1")};
    QTest::newRow("1,5,2,3,4,6: written in pre-order") << L({1, 5, 2, 3, 4, 6}) << L({1, 5, 6, 2, 3, 4})
                                                       << QStringList{QStringLiteral("A2"), QStringLiteral("A1")};
    QTest::newRow("1,2,5,3,4,6: written in pre-order") << L({1, 2, 5, 3, 4, 6}) << L({1, 2, 3, 4, 5, 6})
                                                       << QStringList{QStringLiteral("A1"), QStringLiteral("A2")};
    QTest::newRow("1,2,4,3,5,6: lose before win below A1") << L({1, 2, 4, 3, 5, 6}) << L({1, 2, 4, 3, 5, 6})
                                                           << QStringList{QStringLiteral("A1"), QStringLiteral("A2")};
    QTest::newRow("lose record first at the root")
        << QStringList{QStringLiteral("B,10"), QStringLiteral("2 B,20"), QStringLiteral("1 P,20")}
        << QStringList{QStringLiteral("B,10"), QStringLiteral("2 B,20"), QStringLiteral("1 P,20")}
        << QStringList{QStringLiteral("A2"), QStringLiteral("A1")};
}

void TestPlanFile::ownOrderWrittenBack()
{
    QFETCH(QStringList, file);
    QFETCH(QStringList, written);
    QFETCH(QStringList, rootChildren);
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.writeBytes(QStringLiteral("R"), RuleFiles::joinLines(file)));
    for (Mode mode : {Mode::Play, Mode::Edit}) {
        NodeTree tree;
        const FileResult<PlanFile::PlanRead> r = PlanFile::readPlan(dir.file(QStringLiteral("R")), tree, mode);
        QVERIFY(r.value.problems.isEmpty());
        QStringList children;
        // Siblings form a chain: Child() gives the first one and Next() the one after it, until
        // null. The order of this chain is the order of reading, and it decides the order of
        // writing.
        for (const Node *c = tree.Item1()->Child(); c; c = c->Next())
            children << c->Key();
        QCOMPARE(children, rootChildren);
        QCOMPARE(PlanFile::planLines(tree), written);
    }
    NodeTree tree;
    PlanFile::readPlan(dir.file(QStringLiteral("R")), tree, Mode::Edit);
    QVERIFY(!PlanFile::writePlan(dir.file(QStringLiteral("R")), tree));
    // The bytes must equal what joinLines makes of the expected lines, so both ways of writing a
    // plan have to use the same line ends.
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFiles::joinLines(written));
}

void TestPlanFile::rootOnlyAndEmptyFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasRoot");
    QTest::addColumn<QString>("rootTag");
    QTest::addColumn<QString>("rootText");
    QTest::addColumn<QStringList>("written");

    QTest::newRow("one line") << QByteArray("B,10\r\n") << true << "0 B,10" << QStringLiteral("下一局请下10个注码到B，")
                              << QStringList{QStringLiteral("B,10")};
    // No line at all means no root, and that is neither a file error nor a problem; the caller can
    // tell it only from hasRoot.
    QTest::newRow("empty file") << QByteArray() << false << "" << "" << QStringList();
    // Only after the first line are empty lines skipped. An empty first line is still the root,
    // with the tag "0 " and a sentence that lacks stake and side, and it is written back as an
    // empty line so that the records below keep their root.
    QTest::newRow("empty first line") << QByteArray("\r\n1 P,20\r\n") << true << "0 "
                                      << QStringLiteral("下一局请下个注码到，")
                                      << QStringList{QString(), QStringLiteral("1 P,20")};
    // Without a comma there is no side and stake to show, but the tag keeps the raw line behind "0
    // ", which gives two blanks in a row. Cutting those two characters again restores " B10 "
    // exactly.
    QTest::newRow("root that does not split, blanks kept")
        << QByteArray(" B10 \r\n") << true << "0  B10 " << QStringLiteral("下一局请下个注码到，")
        << QStringList{QStringLiteral(" B10 ")};
    QTest::newRow("only empty lines after the root")
        << QByteArray("P,5\r\n\r\n\r\n") << true << "0 P,5" << QStringLiteral("下一局请下5个注码到P，")
        << QStringList{QStringLiteral("P,5")};
}

void TestPlanFile::rootOnlyAndEmptyFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasRoot);
    QFETCH(QString, rootTag);
    QFETCH(QString, rootText);
    QFETCH(QStringList, written);
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.writeBytes(QStringLiteral("R"), bytes));
    for (Mode mode : {Mode::Play, Mode::Edit}) {
        NodeTree tree;
        const FileResult<PlanFile::PlanRead> r = PlanFile::readPlan(dir.file(QStringLiteral("R")), tree, mode);
        QVERIFY(!r.error);
        QVERIFY(r.value.problems.isEmpty());
        QCOMPARE(r.value.hasRoot, hasRoot);
        QCOMPARE(tree.IsEmpty(), !hasRoot);
        if (hasRoot) {
            QCOMPARE(tree.Item1()->Key(), QStringLiteral("Root"));
            QCOMPARE(tree.Item1()->Tag(), rootTag);
            QCOMPARE(tree.Item1()->Text(), rootText);
        }
        QCOMPARE(PlanFile::planLines(tree), written);
    }
}

// Records that the tree cannot take. The main window keeps what was read
// before the first of them; the editor skips each one and reads on.
void TestPlanFile::unplaceableRecords_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("playKeys");
    QTest::addColumn<QString>("playProblems"); // "line:reason"
    QTest::addColumn<QStringList>("editKeys");
    QTest::addColumn<QString>("editProblems");

    // Turns a reason into the number that problemsText prints, so the rows below can name reasons
    // instead of fixed numbers.
    const auto P = [](Problem::Reason r) { return QString::number(int(r)); };
    const QString missing = P(Problem::ParentMissing), repeated = P(Problem::PathRepeated),
                  notRecord = P(Problem::NotARecord), badStep = P(Problem::BadLastStep),
                  badPlace = P(Problem::BadPlace);
    const QString root = QStringLiteral("Root");

    QTest::newRow("parent comes later")
        << QStringList{"B,10", "1.1 B,40", "1 P,20", "1.2 P,5"}
        << QStringList{root} << "2:" + missing
        << QStringList{root, "A1", "A1.2"} << "2:" + missing;
    QTest::newRow("path repeated")
        << QStringList{"B,10", "1 P,20", "1 B,5", "2 B,20"}
        << QStringList{root, "A1"} << "3:" + repeated
        << QStringList{root, "A1", "A2"} << "3:" + repeated;
    // "1.1 B 40" has two blanks and so does not split into place and bet. In Play the place of the
    // record before, "1", stays in force and is found taken; in Edit the line itself is reported
    // as no record. The two modes thus give different reasons for the same line.
    QTest::newRow("later record does not split: taken as a repetition")
        << QStringList{"B,10", "1 P,20", "1.1 B 40", "2 B,20"}
        << QStringList{root, "A1"} << "3:" + repeated
        << QStringList{root, "A1", "A2"} << "3:" + notRecord;
    // With no record before it there is no earlier place to carry over, so Play sees an empty
    // place, whose last step is neither 1 nor 2.
    QTest::newRow("first record does not split: taken as an empty place")
        << QStringList{"B,10", "P 20 x", "1 P,20"}
        << QStringList{root} << "2:" + badStep
        << QStringList{root, "A1"} << "2:" + notRecord;
    QTest::newRow("line of blanks is no empty line")
        << QStringList{"B,10", "1 P,20", "   ", "2 B,20"}
        << QStringList{root, "A1"} << "3:" + repeated
        << QStringList{root, "A1", "A2"} << "3:" + notRecord;
    // Unlike the row above, this line does split at its one blank, into an empty place and "B,5".
    // Both modes therefore agree on the reason.
    QTest::newRow("empty path")
        << QStringList{"B,10", " B,5", "2 B,20"}
        << QStringList{root} << "2:" + badStep
        << QStringList{root, "A2"} << "2:" + badStep;
    QTest::newRow("last step neither 1 nor 2")
        << QStringList{"B,10", "1 P,20", "1.3 B,5", "3 B,5", "2 B,20"}
        << QStringList{root, "A1"} << "3:" + badStep
        << QStringList{root, "A1", "A2"} << "3:" + badStep + " 4:" + badStep;
    // "11" ends in a 1, but a step is a single digit, so the form of the place is at fault and not
    // its last step. The reason differs from that for "1.3" and "3".
    QTest::newRow("step of two digits")
        << QStringList{"B,10", "1 P,20", "11 B,5", "2 B,20"}
        << QStringList{root, "A1"} << "3:" + badPlace
        << QStringList{root, "A1", "A2"} << "3:" + badPlace;
    QTest::newRow("line numbers count empty lines")
        << QStringList{"B,10", "", "", "1.1 B,5", "1 P,5"}
        << QStringList{root} << "4:" + missing
        << QStringList{root, "A1"} << "4:" + missing;
    // "1.1" is refused because A1 does not exist, and "1.1.2" then finds no A1.1. The editor
    // reports each of them, while Play stops at the first.
    QTest::newRow("a removed parent's children are skipped too")
        << QStringList{"B,10", "1.1 B,5", "1.1.2 P,5", "2 B,5"}
        << QStringList{root} << "2:" + missing
        << QStringList{root, "A2"} << "2:" + missing + " 3:" + missing;
}

void TestPlanFile::unplaceableRecords()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, playKeys);
    QFETCH(QString, playProblems);
    QFETCH(QStringList, editKeys);
    QFETCH(QString, editProblems);

    NodeTree play;
    PlanFile::PlanRead r = PlanFile::readPlanLines(lines, play, Mode::Play);
    QVERIFY(r.hasRoot);
    QCOMPARE(keysInOrder(play), playKeys);
    QCOMPARE(problemsText(r.problems), playProblems);

    NodeTree edit;
    r = PlanFile::readPlanLines(lines, edit, Mode::Edit);
    QVERIFY(r.hasRoot);
    QCOMPARE(keysInOrder(edit), editKeys);
    QCOMPARE(problemsText(r.problems), editProblems);

    // What was read is written back without the refused lines.
    const QStringList written = PlanFile::planLines(edit);
    // Reading the written lines once more must give no problem and the same keys, which shows that
    // the refused lines were left out without harm to the order or to the parents of the others.
    NodeTree again;
    QVERIFY(PlanFile::readPlanLines(written, again, Mode::Edit).problems.isEmpty());
    QCOMPARE(keysInOrder(again), editKeys);
}

// A place that is not a chain of "1" and "2" joined by "." names no bet of
// the plan, even when its parent can be guessed: it must never become a
// third branch that the editor's writer would drop with the valid one.
void TestPlanFile::malformedPlacesAreUnplaceable_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("full-width dot") << QStringLiteral("1．1");
    QTest::newRow("tilde") << QStringLiteral("1~1");
    QTest::newRow("dot twice") << QStringLiteral("1..2");
    QTest::newRow("leading zero") << QStringLiteral("01");
    QTest::newRow("last step 3") << QStringLiteral("1.3");
    QTest::newRow("trailing dot") << QStringLiteral("1.1.");
    QTest::newRow("leading dot") << QStringLiteral(".1");
    QTest::newRow("step of two digits") << QStringLiteral("1.11");
    QTest::newRow("letter") << QStringLiteral("1.a1");
    QTest::newRow("empty") << QString();
}

void TestPlanFile::malformedPlacesAreUnplaceable()
{
    QFETCH(QString, place);
    const QString bad = place + QStringLiteral(" B,45");
    const QStringList lines{QStringLiteral("B,10"), QStringLiteral("1 P,20"), QStringLiteral("1.1 B,40"), bad,
                            QStringLiteral("1.2 P,20"), QStringLiteral("2 B,20")};
    const QString root = QStringLiteral("Root");

    NodeTree play;
    PlanFile::PlanRead r = PlanFile::readPlanLines(lines, play, Mode::Play);
    QCOMPARE(keysInOrder(play), (QStringList{root, "A1", "A1.1"}));
    QCOMPARE(r.problems.size(), qsizetype(1));
    QCOMPARE(r.problems.first().lineNumber, 4);
    QCOMPARE(r.problems.first().text, bad);

    NodeTree edit;
    r = PlanFile::readPlanLines(lines, edit, Mode::Edit);
    QCOMPARE(keysInOrder(edit), (QStringList{root, "A1", "A1.1", "A1.2", "A2"}));
    QCOMPARE(r.problems.size(), qsizetype(1));
    QCOMPARE(r.problems.first().lineNumber, 4);
    QVERIFY(r.problems.first().describe().contains(bad));

    // Every bet has at most one branch per outcome, so nothing is lost on
    // the way back to the file.
    for (const NodeTree *tree : {&play, &edit}) {
        // With two children, the first characters of their tags, the outcome digits, must differ.
        // Otherwise one outcome would lead to two bets. A node with fewer children needs no such
        // check.
        for (const QString &key : keysInOrder(*tree)) {
            const Node *n = tree->Find(key);
            QVERIFY2(n->Children() <= 2, qPrintable(key));
            if (n->Children() == 2)
                QVERIFY(n->Child()->Tag().left(1) != n->Child()->Next()->Tag().left(1));
        }
    }
    QCOMPARE(PlanFile::planLines(edit), (QStringList{"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20"}));
}

// Whatever the tree holds, the writer writes every node of it.
void TestPlanFile::writerKeepsEveryBranch()
{
    NodeTree tree;
    tree.AddTopLevel(QStringLiteral("Root"), QString())->SetTag(QStringLiteral("0 B,10"));
    // The tree is built by hand because the reader would refuse a third branch. The digit for the
    // tag is the second character of the key, so "A3" gets the tag "3 P,5".
    for (const char *key : {"A1", "A2", "A3"})
        tree.AddChild(QStringLiteral("Root"), QString::fromLatin1(key), QString())
            ->SetTag(QLatin1Char(key[1]) + QStringLiteral(" P,5"));
    tree.AddChild(QStringLiteral("A3"), QStringLiteral("A3.1"), QString())->SetTag(QStringLiteral("1 B,1"));
    // A line is the key without its "A" and the tag without its first two characters: A3.1 with
    // the tag "1 B,1" gives "3.1 B,1". The writer does not check the steps, so the branch 3 is
    // kept.
    QCOMPARE(PlanFile::planLines(tree), (QStringList{"B,10", "1 P,5", "2 P,5", "3 P,5", "3.1 B,1"}));
}

void TestPlanFile::problemNamesLine()
{
    NodeTree tree;
    const QStringList lines{QStringLiteral("B,10"), QStringLiteral("1 P,20"), QStringLiteral("1 P,20 x")};
    const PlanFile::PlanRead r = PlanFile::readPlanLines(lines, tree, Mode::Play);
    QCOMPARE(r.problems.size(), qsizetype(1));
    const Problem &p = r.problems.first();
    QCOMPARE(p.lineNumber, 3);
    QCOMPARE(p.text, QStringLiteral("1 P,20 x"));
    QVERIFY(p.describe().contains(QStringLiteral("3")));
    QVERIFY(p.describe().contains(QStringLiteral("1 P,20 x")));

    // A record that does not split still takes the previous path's place in
    // the main window: the first node keeps its tag.
    QCOMPARE(tree.Find(QStringLiteral("A1"))->Tag(), QStringLiteral("1 P,20"));
    // The bet of a record whose bet text does not split shows the previous
    // side and stake, and the tag keeps the text as read.
    NodeTree t2;
    // "P20" has no comma, so the sentence falls back on the side and stake of the root's "B,10"
    // and speaks of 10 on B.
    PlanFile::readPlanLines({QStringLiteral("B,10"), QStringLiteral("1 P20")}, t2, Mode::Edit);
    QCOMPARE(t2.Find(QStringLiteral("A1"))->Tag(), QStringLiteral("1 P20"));
    QCOMPARE(t2.Find(QStringLiteral("A1"))->Text(), QStringLiteral("如果赢，下注10到B"));
}

void TestPlanFile::readErrors()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    // The folder has to exist here, so that NotFound speaks of the missing file alone.
    QVERIFY(dir.make());
    NodeTree tree;
    FileResult<PlanFile::PlanRead> r = PlanFile::readPlan(dir.file(QStringLiteral("gone")), tree, Mode::Play);
    QCOMPARE(r.error.kind, FileError::NotFound);
    QVERIFY(!r.value.hasRoot);
    QVERIFY(tree.IsEmpty());
    // The path of the folder itself is given as the plan file. It exists but cannot be read as
    // one, and this is told apart from a missing file; the tree stays empty in both cases.
    r = PlanFile::readPlan(dir.path(), tree, Mode::Edit);
    QCOMPARE(r.error.kind, FileError::NotAFile);
    QVERIFY(tree.IsEmpty());
}

// The editor's tree after some changes writes what it holds.
void TestPlanFile::writerAfterEditing()
{
    NodeTree tree;
    PlanFile::readPlanLines(kExample, tree, Mode::Edit);
    // The win child of A1 goes: A1 keeps its lose child only.
    tree.Remove(QStringLiteral("A1.1"));
    // The root rewritten before any click carries a "1 " prefix; the writer
    // cuts two characters whatever they are.
    tree.Item1()->SetTag(QStringLiteral("1 P,15"));
    // An empty stake leaves the line ending with the comma.
    tree.Find(QStringLiteral("A2.2"))->SetTag(QStringLiteral("2 B,"));
    // Places come from the keys, so removing A1.1 does not renumber its sibling: A1.2 is still
    // written as "1.2".
    QCOMPARE(PlanFile::planLines(tree),
             (QStringList{QStringLiteral("P,15"), QStringLiteral("1 P,20"), QStringLiteral("1.2 P,20"),
                          QStringLiteral("2 B,20"), QStringLiteral("2.2 B,")}));

    // Removing a node takes everything below it along, so the line of A1.2 goes too.
    tree.Remove(QStringLiteral("A1"));
    QCOMPARE(PlanFile::planLines(tree),
             (QStringList{QStringLiteral("P,15"), QStringLiteral("2 B,20"), QStringLiteral("2.2 B,")}));
    tree.Remove(QStringLiteral("A2"));
    QCOMPARE(PlanFile::planLines(tree), QStringList{QStringLiteral("P,15")});
    tree.Remove(QStringLiteral("Root"));
    // A tree without a root gives no lines at all, unlike a root with an empty bet, which gives
    // one empty line.
    QCOMPARE(PlanFile::planLines(tree), QStringList());
}

void TestPlanFile::failedWriteKeepsOldPlan()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    const QByteArray old = RuleFiles::joinLines(kExample);
    QVERIFY(dir.writeBytes(QStringLiteral("BPB"), old));
    NodeTree tree;
    // The new plan is a single other bet, so even a partial overwrite of the old file would show
    // in the byte comparisons below.
    PlanFile::readPlanLines({QStringLiteral("P,5")}, tree, Mode::Edit);

    // On Unix the permissions of a file do not stop another file from being renamed over it. The
    // writer therefore cannot leave the refusal to the rename and has to report ReadOnly itself.
    QVERIFY(QFile::setPermissions(dir.file(QStringLiteral("BPB")), QFileDevice::ReadOwner));
    FileError e = PlanFile::writePlan(dir.file(QStringLiteral("BPB")), tree);
    QCOMPARE(e.kind, FileError::ReadOnly);
    QCOMPARE(dir.bytes(QStringLiteral("BPB")), old);

    QVERIFY(QFile::setPermissions(dir.file(QStringLiteral("BPB")), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // A plain file now holds the name of the work folder, so the folder cannot be made and the
    // write fails before the plan is touched. The plan is writable again by then, which keeps
    // ReadOnly from hiding this case.
    QVERIFY(dir.writeBytes(RuleFiles::workFolderName(), "in the way"));
    e = PlanFile::writePlan(dir.file(QStringLiteral("BPB")), tree);
    QCOMPARE(e.kind, FileError::WriteFailed);
    QCOMPARE(dir.bytes(QStringLiteral("BPB")), old);
    // The file in the way is still there as well: a failed write neither clears it nor leaves
    // anything new behind.
    QCOMPARE(dir.entries(), (QStringList{RuleFiles::workFolderName(), QStringLiteral("BPB")}));
}

// A plan thousands of levels deep in the file's own format (its lines grow
// with the depth, so the file grows with its square): read, walked, written,
// read back and removed on a stack that recursion would overflow.
void TestPlanFile::deepPlanRoundTripOnSmallStack()
{
    const int depth = 3000;
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.make());
    QStringList lines{QStringLiteral("B,1")};
    QStringList sideBranches; // second branches, written after the chain below them
    QString path;
    for (int i = 1; i <= depth; ++i) {
        // The steps alternate between 1 and 2: "1", "1.2", "1.2.1" and so on. A place at level i
        // has 2i - 1 characters, so the places of 3000 levels alone take 3000 * 3000 = 9,000,000
        // characters.
        path += (i == 1 ? QString() : QStringLiteral(".")) + (i % 2 ? QLatin1Char('1') : QLatin1Char('2'));
        lines << path + QStringLiteral(" P,%1").arg(i);
        // At every 500th level the last step is swapped for the other outcome, which gives a
        // sibling of the chain's node. Prepending puts the deepest first, as the writer reaches
        // these siblings only on its way back up; in any other order the copy would not match byte
        // for byte.
        if (i % 500 == 0)
            sideBranches.prepend(path.left(path.size() - 1) + (i % 2 ? QLatin1Char('2') : QLatin1Char('1'))
                                 + QStringLiteral(" B,0"));
    }
    lines << sideBranches;
    const QByteArray bytes = RuleFiles::joinLines(lines);
    QVERIFY(dir.writeBytes(QStringLiteral("deep"), bytes));

    // QVERIFY returns from the function it stands in, which within the lambda would be the lambda
    // alone. The results are therefore carried out in these variables and checked afterwards.
    bool readOk = false, writeOk = false, sameFile = false, backOk = false, removed = false;
    int walked = 0;
    runOnSmallStack([&] {
        // Both trees live inside the lambda, so their destructors run on the small stack as well.
        NodeTree tree;
        const FileResult<PlanFile::PlanRead> r = PlanFile::readPlan(dir.file(QStringLiteral("deep")), tree, Mode::Edit);
        readOk = !r.error && r.value.problems.isEmpty();
        // Child() is the first child, and the chain was read before the side branches, so this
        // follows the chain to its end: 3000 levels and the root make 3001 nodes.
        for (const Node *n = tree.Item1(); n; n = n->Child())
            ++walked;
        writeOk = !PlanFile::writePlan(dir.file(QStringLiteral("copy")), tree);
        sameFile = dir.bytes(QStringLiteral("copy")) == bytes;
        NodeTree back;
        backOk = PlanFile::readPlan(dir.file(QStringLiteral("copy")), back, Mode::Play).value.problems.isEmpty()
                 && back.Count() == tree.Count();
        // Every other node hangs below A1, side branches included, so removing it leaves the root
        // as the only node. Removing the root of the other tree leaves nothing.
        back.Remove(QStringLiteral("A1"));
        tree.Remove(QStringLiteral("Root"));
        removed = tree.IsEmpty() && back.Count() == 1;
    }, 256 * 1024);
    QVERIFY(readOk);
    QCOMPARE(walked, depth + 1);
    QVERIFY(writeOk);
    QVERIFY(sameFile);
    QVERIFY(backOk);
    QVERIFY(removed);
}

// The writer walks a hundred thousand levels without recursion. (A real
// plan file of that depth would take some ten gigabytes, so the nodes carry
// short keys here; the writer only copies key and tag.)
void TestPlanFile::hundredThousandLevelsWrittenOnSmallStack()
{
    const int depth = 100000;
    QStringList lines;
    bool orderOk = false;
    runOnSmallStack([&] {
        NodeTree tree;
        tree.AddTopLevel(QStringLiteral("Root"), QString())->SetTag(QStringLiteral("0 B,1"));
        QString parent = QStringLiteral("Root");
        for (int i = 1; i <= depth; ++i) {
            const QString key = QStringLiteral("A%1").arg(i);
            tree.AddChild(parent, key, QString())->SetTag(QStringLiteral("1 P,%1").arg(i));
            // A second branch at every thousandth level, written after the chain below.
            if (i % 1000 == 0)
                tree.AddChild(parent, QStringLiteral("S%1").arg(i), QString())->SetTag(QStringLiteral("2 B,0"));
            parent = key;
        }
        lines = PlanFile::planLines(tree);
        // Expected are 100000 chain lines, the root and 100000 / 1000 = 100 siblings, 100101 lines
        // in all. The size is compared first, so the index accesses behind it stay in range.
        orderOk = lines.size() == depth + 1 + depth / 1000 && lines.first() == QLatin1String("B,1")
                  && lines.at(1) == QLatin1String("1 P,1") && lines.at(depth) == QStringLiteral("%1 P,%1").arg(depth)
                  && lines.last() == QLatin1String("1000 B,0");
    });
    QVERIFY(orderOk);
    // Second branches come back up the chain, deepest first.
    QCOMPARE(lines.at(depth + 1), QStringLiteral("100000 B,0"));
}

// Provides a main without a GUI application, so the tests need no display. The moc output is
// included below because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestPlanFile)
#include "test_PlanFile.moc"
