/*
 * Joins outcome digit, side and stake into tags and Chinese sentences, and takes tags apart again.
 * A tag is a one-character digit, a blank and the rest, and the functions that split it rely on
 * that layout.
 */
#include "rules/NodeText.h"

#include "rules/modCommon.h"

#include <QStringBuilder>

namespace NodeText {

QString betText(const QString &side, const QString &stake)
{
    return side + QLatin1Char(',') + stake;
}

QString rootTag(const QString &firstLine)
{
    return rootDigit() + QLatin1Char(' ') + firstLine;
}

QString branchTag(const QString &digit, const QString &betText)
{
    // With QStringBuilder, % works out the whole length first and allocates once.
    return digit % QLatin1Char(' ') % betText;
}

QString branchTag(const QString &digit, const QString &side, const QString &stake)
{
    return branchTag(digit, betText(side, stake));
}

QString betOfTag(const QString &tag)
{
    // Drops the digit and the blank: "1 B,20" gives "B,20". A tag of two characters or fewer gives
    // an empty string.
    return tag.mid(2);
}

// Stricter than betOfTag: a root tag whose line itself holds a blank gives nothing here, while
// betOfTag returns that line whole.
std::optional<TagParts> splitTag(const QString &tag)
{
    const auto fields = modCommon::splitFields(tag, QLatin1Char(' '));
    if (!fields)
        return std::nullopt;
    return TagParts{fields->first, fields->second};
}

QString rootSentence(const QString &side, const QString &stake)
{
    return QStringLiteral("下一局请下") + stake + QStringLiteral("个注码到") + side + QStringLiteral("，");
}

QString rewrittenRootSentence(const QString &side, const QString &stake)
{
    return QStringLiteral("下注") % stake % QStringLiteral("到") % side;
}

QString branchSentence(const QString &digit, const QString &side, const QString &stake)
{
    // Made in one piece: a plan of millions of bets makes millions of them.
    if (digit == winDigit())
        return QStringLiteral("如果赢，下注") % stake % QStringLiteral("到") % side;
    if (digit == loseDigit())
        return QStringLiteral("如果输，下注") % stake % QStringLiteral("到") % side;
    return QString();
}

} // namespace NodeText
