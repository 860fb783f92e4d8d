#pragma once

// What the user chose in the backtest window: the rule folder, the shoes and
// how the table pays. The checks of each field's text, each with the message
// that says what is wrong, the options of the run they make, and the
// settings they are remembered in.

#include "backtest/Options.h"

#include <QString>

#include <optional>

class QSettings;

namespace backtestwindow {

enum class ShoeKind { Simulated, RecordedFile, RecordedText };
enum class Payout { Commission5, Commission4, OtherCommission, NoCommission6 };

struct BacktestChoices
{
    QString rulesDir; // "" for the main program's rule folder
    ShoeKind source = ShoeKind::Simulated;
    // Simulated shoes, as typed.
    QString shoes = QStringLiteral("100000");
    int decks = 8;
    QString cut = QStringLiteral("14-16");
    QString seed; // "" for a new seed every run
    // Recorded shoes.
    QString shoeFile;
    QString typedRoads;
    // The table.
    Payout payout = Payout::Commission5;
    QString commission = QStringLiteral("5"); // percent, for another commission
    bool carryOver = false;
    bool sessions = false;
    QString bankroll;
    QString shoesPerSession;
    QString stopLoss; // "" for the bankroll
    QString goal;     // "" for none

    // Restores what was saved, field by field; what is missing or cannot be
    // read keeps its default.
    static BacktestChoices load(QSettings &settings);
    void save(QSettings &settings) const;
};

// The checks of single fields: no message when the text is good, else the
// message in the program's words.
namespace FieldChecks {
std::optional<QString> shoeCount(const QString &text);
std::optional<QString> cut(const QString &text, int decks);
std::optional<QString> seed(const QString &text);
std::optional<QString> commission(const QString &text);
std::optional<QString> bankroll(const QString &text);
std::optional<QString> shoesPerSession(const QString &text);
// Optional amounts: empty is fine.
std::optional<QString> stopLoss(const QString &text);
std::optional<QString> goal(const QString &text);
} // namespace FieldChecks

// The options of the run the choices ask for, for choices whose fields pass
// their checks; the recorded shoes are not among them (the window reads a
// file or the typed text itself).
backtest::ProgramOptions programOptions(const BacktestChoices &choices);

} // namespace backtestwindow
