// The checks of new rules and bets, and the editor's changes to the node
// tree, without any window.

#include "rules/PlanEditing.h"
#include "rules/PlanFile.h"
#include "rules/RuleChecks.h"
#include "fixtures/RuleFolder.h"
#include "rules/TextFiles.h"
#include "support/PlanTrees.h"
#include "support/CodePage.h"

#include <QtTest>

class TestPlanEditing : public QObject
{
    Q_OBJECT

private slots:
    void checkSignal_data();
    void checkSignal();
    void checkFirstBet_data();
    void checkFirstBet();
    void newRuleAgainstExisting_data();
    void newRuleAgainstExisting();

    void addBranches_data();
    void addBranches();
    void addBranchesTagsAndTexts();
    void modifyNode_data();
    void modifyNode();
    void deleteNode_data();
    void deleteNode();
};

namespace {

// No refusal when `pieces` is empty; otherwise a refusal whose message holds
// every piece.
void expectRefusal(const std::optional<QString> &message, const QStringList &pieces)
{
    if (pieces.isEmpty()) {
        QVERIFY2(!message, qPrintable(message.value_or(QString())));
        return;
    }
    QVERIFY(message);
    for (const QString &piece : pieces)
        QVERIFY2(message->contains(piece), qPrintable(*message));
}

} // namespace

void TestPlanEditing::checkSignal_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("refusedWith"); // empty: accepted

    QTest::newRow("road letters") << "BPB" << "";
    QTest::newRow("one letter") << "B" << "";
    QTest::newRow("Chinese") << "规则一" << "";
    QTest::newRow("extension") << "BP.txt" << "";
    QTest::newRow("inner blank") << "B P" << "";
    QTest::newRow("dots inside") << "B..P" << "";
    QTest::newRow("longer than a device") << "CONSOLE" << "";
    QTest::newRow("COM0 is no device") << "COM0" << "";
    QTest::newRow("COM10 is no device") << "COM10" << "";
    QTest::newRow("LPT without digit") << "LPT" << "";

    QTest::newRow("empty") << "" << "请先输入规则";
    QTest::newRow("dot") << "." << "不能用作文件名";
    QTest::newRow("dot dot") << ".." << "不能用作文件名";
    QTest::newRow("slash") << "B/P" << "“/”或“\\”";
    QTest::newRow("climbing out") << "../BP" << "“/”或“\\”";
    QTest::newRow("backslash") << "B\\P" << "“/”或“\\”";
    QTest::newRow("less") << "B<P" << "字符“<”";
    QTest::newRow("greater") << "B>P" << "字符“>”";
    QTest::newRow("colon") << "C:BP" << "字符“:”";
    QTest::newRow("quote") << "B\"P" << "字符“\"”";
    QTest::newRow("bar") << "B|P" << "字符“|”";
    QTest::newRow("question") << "BP?" << "字符“?”";
    QTest::newRow("star") << "B*" << "字符“*”";
    QTest::newRow("tab") << "B\tP" << "控制字符";
    QTest::newRow("newline") << "BP\n" << "控制字符";
    QTest::newRow("delete char") << QString::fromUtf8("B\x7f") << "控制字符";
    QTest::newRow("trailing blank") << "BPB " << "结尾";
    QTest::newRow("trailing dot") << "BPB." << "结尾";
    QTest::newRow("CON") << "CON" << "“CON”是系统保留";
    QTest::newRow("lower case con") << "con" << "“con”是系统保留";
    QTest::newRow("NUL with extension") << "Nul.txt" << "“Nul”是系统保留";
    QTest::newRow("AUX blank before extension") << "AUX .x" << "系统保留";
    QTest::newRow("PRN") << "PRN" << "系统保留";
    QTest::newRow("COM1") << "COM1" << "系统保留";
    QTest::newRow("COM9") << "com9" << "系统保留";
    QTest::newRow("LPT5 with extension") << "LPT5.log" << "系统保留";
    // The folder in which saves are prepared is no rule.
    QTest::newRow("work folder") << ".dq-writing" << "“.dq-writing”";
    QTest::newRow("work folder in capitals") << ".DQ-Writing" << "“.DQ-Writing”";
    QTest::newRow("work folder with extension") << ".dq-writing.txt" << "";
    // A half of a UTF-16 pair names no character and cannot become a file name.
    QTest::newRow("high surrogate alone") << QString(QStringLiteral("BP") + QChar(0xD83D)) << "无法";
    QTest::newRow("low surrogate alone") << QString(QChar(0xDE00) + QStringLiteral("BP")) << "无法";
    QTest::newRow("two high surrogates") << QString(QStringLiteral("B") + QChar(0xD83D) + QChar(0xD83D)) << "无法";
    // Dropped by the reader at the start of a name: the listing would show another name.
    QTest::newRow("byte-order mark") << QString(QChar(0xFEFF) + QStringLiteral("BP")) << "控制字符";
    QTest::newRow("whole pair") << QString::fromUtf8("BP\xF0\x9F\x98\x80") << "";
    // Characters no one sees, or that look like a blank: the name would
    // look like a signal the road can end with and never match.
    QTest::newRow("zero-width space") << QString(QStringLiteral("BP") + QChar(0x200B) + QStringLiteral("B")) << "控制字符";
    QTest::newRow("right-to-left override") << QString(QChar(0x202E) + QStringLiteral("BPB")) << "控制字符";
    QTest::newRow("trailing no-break space") << QString(QStringLiteral("BPB") + QChar(0x00A0)) << "控制字符";
    QTest::newRow("narrow no-break space") << QString(QStringLiteral("B") + QChar(0x202F) + QStringLiteral("P")) << "控制字符";
    QTest::newRow("ideographic space") << QString(QStringLiteral("庄") + QChar(0x3000) + QStringLiteral("闲")) << "控制字符";
    QTest::newRow("tag character beyond the BMP") << QString(QStringLiteral("BP") + QString::fromUcs4(U"\U000E0041")) << "控制字符";
}

void TestPlanEditing::checkSignal()
{
    QFETCH(QString, signal);
    QFETCH(QString, refusedWith);
    expectRefusal(RuleChecks::checkSignal(signal), refusedWith.isEmpty() ? QStringList() : QStringList{refusedWith});
}

void TestPlanEditing::checkFirstBet_data()
{
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("stake");
    QTest::addColumn<QString>("refusedWith");

    QTest::newRow("B 10") << "B" << "10" << "";
    QTest::newRow("P 2.5") << "P" << "2.5" << "";
    QTest::newRow("zero") << "B" << "0" << "";

    QTest::newRow("no side") << "" << "10" << "请选择买入";
    QTest::newRow("lower case side") << "b" << "10" << "买入“b”不对";
    QTest::newRow("other side") << "T" << "10" << "买入“T”不对";
    QTest::newRow("side with blank") << "B " << "10" << "买入“B ”不对";
    QTest::newRow("side with comma") << "B," << "10" << "买入“B,”不对";
    QTest::newRow("no stake") << "B" << "" << "请填写注码";
    QTest::newRow("blank in stake") << "B" << "1 0" << "不能有空格或逗号";
    QTest::newRow("blank around stake") << "P" << " 10" << "不能有空格或逗号";
    QTest::newRow("comma in stake") << "B" << "1,000" << "不能有空格或逗号";
    QTest::newRow("letters") << "B" << "ten" << "注码“ten”不是一个数字";
    QTest::newRow("infinite") << "B" << "inf" << "不是一个数字";
    QTest::newRow("stake no code page holds") << "B" << noCodePageHolds() << "系统代码页无法保存";
    // A number with a line break after it must not split the saved line.
    QTest::newRow("line break after stake") << "B" << "10\n" << "控制字符";
    QTest::newRow("stake over two lines") << "B" << "20\n40" << "控制字符";
    QTest::newRow("carriage return") << "P" << "\r10" << "控制字符";
    QTest::newRow("tab before stake") << "P" << "\t10" << "控制字符";
    QTest::newRow("side with line break") << "B\n" << "10" << "买入";
}

void TestPlanEditing::checkFirstBet()
{
    QFETCH(QString, side);
    QFETCH(QString, stake);
    QFETCH(QString, refusedWith);
    expectRefusal(RuleChecks::checkFirstBet(side, stake), refusedWith.isEmpty() ? QStringList() : QStringList{refusedWith});
}

void TestPlanEditing::newRuleAgainstExisting_data()
{
    QTest::addColumn<QString>("present"); // what the rule directory holds under "BPB"
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QStringList>("refusedWith");

    QTest::newRow("free name") << "file" << "BPP" << QStringList();
    QTest::newRow("existing rule")
        << "file" << "BPB" << QStringList{"规则“BPB”已经存在", QDir::toNativeSeparators("/Rules/BPB"), "编辑规则", "删除规则"};
    QTest::newRow("folder of that name") << "folder" << "BPB" << QStringList{"文件夹", QDir::toNativeSeparators("/Rules/BPB")};
    QTest::newRow("link to nowhere") << "dangling link" << "BPB" << QStringList{"已经存在"};
    QTest::newRow("bad signal comes first") << "file" << "BPB " << QStringList{"结尾"};
}

void TestPlanEditing::newRuleAgainstExisting()
{
    QFETCH(QString, present);
    QFETCH(QString, signal);
    QFETCH(QStringList, refusedWith);

    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.make());
    if (present == QLatin1String("file"))
        QVERIFY(dir.writeBytes(QStringLiteral("BPB"), RuleFiles::joinLines({QStringLiteral("B,10"), QStringLiteral("1 P,20")})));
    else if (present == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("BPB")));
    else
        QVERIFY(QFile::link(dir.file(QStringLiteral("gone")), dir.file(QStringLiteral("BPB"))));

    expectRefusal(RuleChecks::checkNewRule(signal, QStringLiteral("B"), QStringLiteral("10")), refusedWith);
}

void TestPlanEditing::addBranches_data()
{
    QTest::addColumn<QStringList>("plan");
    QTest::addColumn<QString>("current"); // key, or "" for no current node
    QTest::addColumn<QStringList>("fields"); // win side, win stake, lose side, lose stake
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("after");

    using O = PlanEditing::AddOutcome;
    const QStringList fourLines{"B,10", "1 P,20", "1.2 B,40", "2 B,20"};

    QTest::newRow("under the root")
        << QStringList{"B,10"} << "Root" << QStringList{"B", "10", "P", "20"} << int(O::Added) << ""
        << QStringList{"B,10", "1 B,10", "2 P,20"};
    QTest::newRow("under A1.2")
        << fourLines << "A1.2" << QStringList{"P", "80", "B", "5.5"} << int(O::Added) << ""
        << QStringList{"B,10", "1 P,20", "1.2 B,40", "1.2.1 P,80", "1.2.2 B,5.5", "2 B,20"};
    QTest::newRow("any side text is taken")
        << QStringList{"B,10"} << "Root" << QStringList{"X", "abc", "P", "1"} << int(O::Added) << ""
        << QStringList{"B,10", "1 X,abc", "2 P,1"};
    QTest::newRow("win side empty")
        << fourLines << "A2" << QStringList{"", "10", "P", "20"} << int(O::FieldEmpty) << "请填好之后再保存。" << fourLines;
    QTest::newRow("lose stake empty")
        << fourLines << "A2" << QStringList{"B", "10", "P", ""} << int(O::FieldEmpty) << "请填好之后再保存。" << fourLines;
    QTest::newRow("blank only")
        << fourLines << "A2" << QStringList{"B", " ", "P", "20"} << int(O::FieldInvalid) << "赢：注码“ ”中不能有空格或逗号" << fourLines;
    QTest::newRow("comma in lose stake")
        << fourLines << "A2" << QStringList{"B", "10", "P", "2,0"} << int(O::FieldInvalid) << "输：注码“2,0”中不能有空格或逗号"
        << fourLines;
    QTest::newRow("blank in lose side")
        << fourLines << "A2" << QStringList{"B", "10", "P P", "20"} << int(O::FieldInvalid) << "输：买入“P P”" << fourLines;
    QTest::newRow("line break in lose stake")
        << fourLines << "A2" << QStringList{"B", "10", "P", "20\n40"} << int(O::FieldInvalid) << "输：注码中不能有"
        << fourLines;
    QTest::newRow("line break in win side")
        << fourLines << "A2" << QStringList{"B\r\n", "10", "P", "20"} << int(O::FieldInvalid) << "赢：买入中不能有"
        << fourLines;
    QTest::newRow("next line in win stake")
        << fourLines << "A2" << QStringList{"B", QString(QStringLiteral("1") + QChar(0x85) + QStringLiteral("0")), "P", "20"}
        << int(O::FieldInvalid) << "赢：注码中不能有" << fourLines;
    QTest::newRow("line separator in lose stake")
        << fourLines << "A2" << QStringList{"B", "10", "P", QString(QStringLiteral("2") + QChar(0x2028) + QStringLiteral("0"))}
        << int(O::FieldInvalid) << "输：注码中不能有" << fourLines;
    QTest::newRow("win key taken")
        << fourLines << "Root" << QStringList{"B", "10", "P", "20"} << int(O::KeyExists) << "下面已经有输赢，不能再添加。" << fourLines;
    // Only A1.2 is there: the free win key must not be added on its own.
    QTest::newRow("lose key taken, win key free")
        << QStringList{"B,10", "1 P,20", "1.2 B,40"} << "A1" << QStringList{"B", "10", "P", "20"} << int(O::KeyExists)
        << "下面已经有输赢，不能再添加。" << QStringList{"B,10", "1 P,20", "1.2 B,40"};
    QTest::newRow("no current node")
        << fourLines << "" << QStringList{"B", "10", "P", "20"} << int(O::NoNode) << "" << fourLines;
    // Written as "?", the bet would come back as another one.
    QTest::newRow("stake no code page holds")
        << fourLines << "A2" << QStringList{"B", "10", "P", noCodePageHolds()} << int(O::FieldInvalid)
        << "输：注码“" + noCodePageHolds() + "”中有这台电脑的系统代码页无法保存的字符" << fourLines;
    if (codePageHoldsChinese())
        QTest::newRow("Chinese side, code page holds it")
            << QStringList{"B,10"} << "Root" << QStringList{"庄", "10", "闲", "20"} << int(O::Added) << ""
            << QStringList{"B,10", "1 庄,10", "2 闲,20"};
    else
        QTest::newRow("Chinese side, code page cannot hold it")
            << QStringList{"B,10"} << "Root" << QStringList{"B", "10", "闲", "20"} << int(O::FieldInvalid)
            << "输：买入“闲”中有这台电脑的系统代码页无法保存的字符" << QStringList{"B,10"};
}

void TestPlanEditing::addBranches()
{
    QFETCH(QStringList, plan);
    QFETCH(QString, current);
    QFETCH(QStringList, fields);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QFETCH(QStringList, after);

    NodeTree tree = treeOf(plan);
    Node *node = current.isEmpty() ? nullptr : tree.Find(current);
    QVERIFY(current.isEmpty() || node);
    const PlanEditing::AddResult result =
        PlanEditing::AddBranches(tree, node, {fields.at(0), fields.at(1), fields.at(2), fields.at(3)});
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.message.isEmpty(), message.isEmpty());
    QVERIFY2(message.isEmpty() || result.message.startsWith(message), qPrintable(result.message));
    QCOMPARE(PlanFile::planLines(tree), after);
}

void TestPlanEditing::addBranchesTagsAndTexts()
{
    NodeTree tree = treeOf({QStringLiteral("B,10")});
    Node *root = tree.Item1();
    PlanEditing::AddBranches(tree, root, {QStringLiteral("B"), QStringLiteral("10"), QStringLiteral("P"), QStringLiteral("20")});
    QCOMPARE(root->Children(), 2);
    const Node *win = root->Child();
    const Node *lose = win->Next();
    QCOMPARE(win->Key(), QStringLiteral("A1"));
    QCOMPARE(win->Tag(), QStringLiteral("1 B,10"));
    QCOMPARE(win->Text(), QStringLiteral("如果赢，下注10到B"));
    QCOMPARE(lose->Key(), QStringLiteral("A2"));
    QCOMPARE(lose->Tag(), QStringLiteral("2 P,20"));
    QCOMPARE(lose->Text(), QStringLiteral("如果输，下注20到P"));
    // Made in the editor: folded until the user unfolds them.
    QVERIFY(!win->Expanded());
    QVERIFY(!lose->Expanded());
    QVERIFY(root->Expanded());
}

void TestPlanEditing::modifyNode_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("stake");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("root") << "Root" << "" << "P" << "15" << "0 P,15" << "下注15到P" << "";
    QTest::newRow("win branch") << "A1" << "赢：" << "B" << "25" << "1 B,25" << "如果赢，下注25到B" << "";
    QTest::newRow("lose branch") << "A1.2" << "输：" << "P" << "45" << "2 P,45" << "如果输，下注45到P" << "";
    QTest::newRow("root before any click") << "Root" << "赢：" << "B" << "12" << "1 B,12" << "如果赢，下注12到B" << "";
    QTest::newRow("empty stake") << "A2" << "输：" << "B" << "" << "2 B," << "如果输，下注到B" << "";
    QTest::newRow("both empty") << "A2" << "输：" << "" << "" << "2 ," << "如果输，下注到" << "";
    QTest::newRow("blank in stake") << "A2" << "输：" << "B" << "2 0" << "2 B,20" << "如果输，下注20到B" << "注码“2 0”";
    QTest::newRow("comma in side") << "A1" << "赢：" << "B," << "20" << "1 P,20" << "如果赢，下注20到P" << "买入“B,”";
    QTest::newRow("side no code page holds")
        << "A1" << "赢：" << noCodePageHolds() << "20" << "1 P,20" << "如果赢，下注20到P" << "买入“" + noCodePageHolds() + "”";
    QTest::newRow("line break in stake") << "A2" << "输：" << "B" << "20\n40" << "2 B,20" << "如果输，下注20到B" << "注码中不能有";
    QTest::newRow("tab in side") << "Root" << "" << "\tP" << "5" << "0 B,10" << "下一局请下10个注码到B，" << "买入中不能有";
}

void TestPlanEditing::modifyNode()
{
    QFETCH(QString, key);
    QFETCH(QString, caption);
    QFETCH(QString, side);
    QFETCH(QString, stake);
    QFETCH(QString, tag);
    QFETCH(QString, text);
    QFETCH(QString, message);

    NodeTree tree = treeOf({"B,10", "1 P,20", "1.2 B,40", "2 B,20"});
    Node *node = tree.Find(key);
    QVERIFY(node);
    const int children = node->Children();
    const std::optional<QString> refused = PlanEditing::ModifyNode(node, caption, side, stake);
    QCOMPARE(refused.has_value(), !message.isEmpty());
    if (refused)
        QVERIFY2(refused->startsWith(message), qPrintable(*refused));
    QCOMPARE(node->Tag(), tag);
    QCOMPARE(node->Text(), text);
    QCOMPARE(node->Key(), key);
    QCOMPARE(node->Children(), children);
}

void TestPlanEditing::deleteNode_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("win subtree") << "A1" << QStringList{"B,10", "2 B,20", "2.2 B,40"};
    QTest::newRow("leaf") << "A2.2" << QStringList{"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20"};
    QTest::newRow("root") << "Root" << QStringList();
}

void TestPlanEditing::deleteNode()
{
    QFETCH(QString, key);
    QFETCH(QStringList, after);
    NodeTree tree = treeOf({"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20", "2.2 B,40"});
    QVERIFY(PlanEditing::deleteNode(tree, tree.Find(key)));
    QCOMPARE(PlanFile::planLines(tree), after);
    QVERIFY(!tree.Find(key));
    QVERIFY(!PlanEditing::deleteNode(tree, nullptr));
}

QTEST_GUILESS_MAIN(TestPlanEditing)
#include "test_PlanEditing.moc"
