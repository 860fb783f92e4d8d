#include "rules/RuleChecks.h"

#include "rules/AtomicWrite.h"
#include "rules/RuleFolder.h"
#include "rules/TextFiles.h"
#include "rules/modCommon.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace RuleChecks {

namespace {

// Control characters, the two separators that some programs take for a
// line end, and the invisible byte-order mark, which a reader drops at the
// start of a text (a name would then be listed without it).
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7f || (u >= 0x80 && u <= 0x9f) || u == 0x2028 || u == 0x2029 || u == 0xfeff;
}

bool hasControl(const QString &text)
{
    return std::any_of(text.begin(), text.end(), isControl);
}

// A character no one sees, or one that looks like a blank: a format
// character (a zero-width space, a direction mark, the byte-order mark) or
// any space but the ordinary blank (a no-break or an ideographic space).
// A name with one looks like a signal the road can end with and never
// matches.
bool isInvisible(char32_t u)
{
    const QChar::Category category = QChar::category(u);
    return category == QChar::Other_Format || (category == QChar::Separator_Space && u != U' ');
}

bool hasInvisible(const QString &text)
{
    const QList<uint> points = text.toUcs4();
    return std::any_of(points.begin(), points.end(), [](uint u) { return isInvisible(char32_t(u)); });
}

// Half of a UTF-16 pair without its other half names no character; no file
// name and no code page can hold it.
bool hasUnpairedSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// Device names that Windows reserves: the name alone, or followed by an
// extension ("CON.txt"), in any letter case. Blanks before the extension do
// not help ("NUL .x" still names the device).
// The device's name as the signal spells it, or nothing.
std::optional<QString> reservedDevice(const QString &signal)
{
    QString base = signal.section(QLatin1Char('.'), 0, 0);
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    const QString upper = base.toUpper();
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL")};
    bool reserved = fixed.contains(upper);
    if (!reserved && upper.size() == 4 && (upper.startsWith(QLatin1String("COM")) || upper.startsWith(QLatin1String("LPT"))))
        reserved = upper.at(3) >= QLatin1Char('1') && upper.at(3) <= QLatin1Char('9');
    if (!reserved)
        return std::nullopt;
    return base;
}

} // namespace

std::optional<QString> checkSignal(const QString &signal)
{
    if (signal.isEmpty())
        return QStringLiteral("请先输入规则（信号），例如 BPB。");
    if (signal == QLatin1String(".") || signal == QLatin1String(".."))
        return QStringLiteral("规则“%1”不能用作文件名，请换一个规则名称。").arg(signal);
    if (signal.contains(QLatin1Char('/')) || signal.contains(QLatin1Char('\\')))
        return QStringLiteral("规则“%1”中不能有“/”或“\\”：规则名称就是规则文件的文件名。").arg(signal);
    if (hasUnpairedSurrogate(signal))
        return QStringLiteral("规则名称中有无法保存的字符（不成对的 UTF-16 代理项），请重新输入规则名称。");
    if (signal.compare(RuleFiles::workFolderName(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("“%1”是程序保存规则时使用的工作文件夹的名称，不能用作规则名称。").arg(signal);
    const QString controlWords = QStringLiteral("规则名称中不能有控制字符（例如制表符或换行）。");
    if (hasInvisible(signal))
        return controlWords;
    for (const QChar c : signal) {
        if (isControl(c))
            return controlWords;
        if (QStringLiteral("<>:\"|?*").contains(c))
            return QStringLiteral("规则“%1”中不能有字符“%2”：文件名不允许 < > : \" | ? * 这些字符。").arg(signal, c);
    }
    if (signal.endsWith(QLatin1Char(' ')) || signal.endsWith(QLatin1Char('.')))
        return QStringLiteral("规则“%1”不能以空格或“.”结尾。").arg(signal);
    if (const std::optional<QString> device = reservedDevice(signal))
        return QStringLiteral("“%1”是系统保留的设备名，不能用作规则名称。").arg(*device);
    return std::nullopt;
}

std::optional<QString> checkBetField(const QString &what, const QString &text)
{
    // A line break would cut the saved line in two; the text is not quoted,
    // as it would show across lines.
    if (hasControl(text))
        return QStringLiteral("%1中不能有换行、制表符等控制字符，否则规则文件无法正确读回。").arg(what);
    if (text.contains(QLatin1Char(' ')) || text.contains(QLatin1Char(',')))
        return QStringLiteral("%1“%2”中不能有空格或逗号（,），否则规则文件无法正确读回。").arg(what, text);
    if (!RuleFiles::canEncode(text))
        return QStringLiteral("%1“%2”中有这台电脑的系统代码页无法保存的字符，写进规则文件后会变成“?”。请改用其他字符。")
            .arg(what, text);
    return std::nullopt;
}

std::optional<QString> checkFirstBet(const QString &side, const QString &stake)
{
    if (side != QLatin1String("B") && side != QLatin1String("P"))
        return side.isEmpty() ? QStringLiteral("请选择买入“B”或“P”。")
                              : QStringLiteral("买入“%1”不对，只能是“B”或“P”。").arg(side);
    if (stake.isEmpty())
        return QStringLiteral("请填写注码。");
    if (std::optional<QString> bad = checkBetField(QStringLiteral("注码"), stake))
        return bad;
    if (!modCommon::stakeToNumber(stake))
        return QStringLiteral("注码“%1”不是一个数字。").arg(stake);
    return std::nullopt;
}

std::optional<QString> checkNewRule(const QString &signal, const QString &side, const QString &stake)
{
    if (std::optional<QString> problem = checkSignal(signal))
        return problem;
    if (std::optional<QString> problem = checkFirstBet(side, stake))
        return problem;
    const QString path = RuleFiles::ruleFilePath(signal);
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        const QString stored = RuleFiles::storedName(signal);
        if (!stored.isEmpty() && stored != signal)
            return QStringLiteral("规则“%1”和已有的“%2”是同一个文件（这台电脑的文件名不区分大小写），不会覆盖它。\n"
                                  "请换一个规则名称，或先用“删除规则”删除“%2”。")
                .arg(signal, stored);
        if (info.isDir())
            return QStringLiteral("规则文件夹里已经有一个名为“%1”的文件夹（“%2”），不能用这个名称保存规则。")
                .arg(signal, QDir::toNativeSeparators(path));
        return QStringLiteral("规则“%1”已经存在（文件“%2”），不会覆盖它。\n"
                              "要修改这个规则，请在规则列表中选中它，再点“编辑规则”；"
                              "要重新建立，请先用“删除规则”删除它。")
            .arg(signal, QDir::toNativeSeparators(path));
    }
    return std::nullopt;
}

} // namespace RuleChecks
