#pragma once

// The texts a plan's node carries, built and taken apart in this one place:
// the tag (outcome digit, one blank, the bet text as in the rule file) and
// the sentences the plan editor shows for the root and for each branch.

#include <QString>

#include <optional>

namespace NodeText {

// Outcome digits that open a tag.
inline QString rootDigit() { return QStringLiteral("0"); }
inline QString winDigit() { return QStringLiteral("1"); }
inline QString loseDigit() { return QStringLiteral("2"); }

// "B" and "10" -> "B,10", the bet text of a rule file line.
QString betText(const QString &side, const QString &stake);

// The root's tag holds the whole first line of the file: "0 " + line.
QString rootTag(const QString &firstLine);
// A branch's tag: digit + " " + bet text.
QString branchTag(const QString &digit, const QString &betText);
QString branchTag(const QString &digit, const QString &side, const QString &stake);

// What follows the digit and its blank: the root's first line, or a
// branch's bet text.
QString betOfTag(const QString &tag);

// A tag taken apart: its outcome digit and its bet text.
struct TagParts
{
    QString digit;
    QString betText;
};

// Splits a tag into its digit and its bet text, as a record line splits:
// only when the tag holds exactly one blank; nothing otherwise.
std::optional<TagParts> splitTag(const QString &tag);

// The root as the editor shows it when read from a file:
// "下一局请下10个注码到B，".
QString rootSentence(const QString &side, const QString &stake);
// The root after the editor rewrote its bet: "下注10到B".
QString rewrittenRootSentence(const QString &side, const QString &stake);
// A branch: "如果赢，下注20到P" for digit 1, "如果输，…" for digit 2, and ""
// for any other digit.
QString branchSentence(const QString &digit, const QString &side, const QString &stake);

} // namespace NodeText
