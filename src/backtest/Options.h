#pragma once

// The backtest program's command line: what it asks for, checked, or the
// message that says what is wrong.

#include "rules/Expected.h"
#include "shoes/Dealer.h"
#include "simulation/Player.h"
#include "shoes/ShoeFiles.h"

#include <QString>
#include <QStringList>

namespace backtest {

struct ProgramOptions
{
    QString rules;        // the rule folder; "" for the main window's
    QString input;        // a recorded shoe file; "" to simulate
    quint64 shoes = 100000;
    quint64 seed = 0;
    bool seedGiven = false;
    int threads = 1;
    ShoeRules shoeRules;
    PlayOptions play;
    QString json;         // "-" for standard output
    QString csv;
    QString report;       // a folder
    QString exportFile;
    ShoeFormat exportFormat = ShoeFormat::Letters;
    // What --help and --version print; set, nothing is played.
    QString answer;
};

// `arguments` as main() gets them, the program's name first. The error
// says what is wrong with them.
Expected<ProgramOptions> parseOptions(const QStringList &arguments);

} // namespace backtest
