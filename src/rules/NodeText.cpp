#include "rules/NodeText.h"

#include "rules/modCommon.h"

namespace NodeText {

QString BetText(const QString &side, const QString &stake)
{
    return side + QLatin1Char(',') + stake;
}

QString RootTag(const QString &firstLine)
{
    return RootDigit() + QLatin1Char(' ') + firstLine;
}

QString BranchTag(const QString &digit, const QString &betText)
{
    return digit + QLatin1Char(' ') + betText;
}

QString BranchTag(const QString &digit, const QString &side, const QString &stake)
{
    return BranchTag(digit, BetText(side, stake));
}

QString BetOfTag(const QString &tag)
{
    return tag.mid(2);
}

void SplitTag(const QString &tag, QString &digit, QString &betText)
{
    modCommon::SplitRecord(tag, digit, betText);
}

QString RootSentence(const QString &side, const QString &stake)
{
    return QStringLiteral("下一局请下") + stake + QStringLiteral("个注码到") + side + QStringLiteral("，");
}

QString RewrittenRootSentence(const QString &side, const QString &stake)
{
    return QStringLiteral("下注") + stake + QStringLiteral("到") + side;
}

QString BranchSentence(const QString &digit, const QString &side, const QString &stake)
{
    if (digit == WinDigit())
        return QStringLiteral("如果赢，") + RewrittenRootSentence(side, stake);
    if (digit == LoseDigit())
        return QStringLiteral("如果输，") + RewrittenRootSentence(side, stake);
    return QString();
}

} // namespace NodeText
