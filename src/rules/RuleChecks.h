#pragma once

#include <QString>

#include <optional>

// Checks made before anything the user typed reaches a rule file.
// Each returns nothing when the input is accepted, otherwise the Chinese
// sentence to show the user.
namespace RuleChecks {

// The signal of a new rule becomes its file name, so it must be a plain
// file name that every system accepts: not empty, not "." or "..", no path
// separator, none of < > : " | ? * or control characters, no half of a
// UTF-16 pair, not the name of the work folder in which saves are made, no
// blank or "." at the end, and none of the device names CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9 (with or without an extension).
std::optional<QString> checkSignal(const QString &signal);

// A side or stake that holds a blank, a ",", a control character (a line
// break above all) or a character the system's code page cannot hold makes
// a line that cannot be read back. `what` names the field in the message,
// for example "注码".
std::optional<QString> checkBetField(const QString &what, const QString &text);

// Side and stake of a new rule's first bet: the side is "B" or "P", the
// stake is filled, holds no blank or "," and is a number.
std::optional<QString> checkFirstBet(const QString &side, const QString &stake);

// Everything the new rule dialog checks, in the order the user reads the
// window: signal, side, stake, then whether a rule of that name exists.
std::optional<QString> checkNewRule(const QString &signal, const QString &side, const QString &stake);

} // namespace RuleChecks
