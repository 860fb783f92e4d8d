#pragma once

// A run's summary as a table for the terminal, as JSON and as CSV.

#include "simulation/Summary.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace backtest {

struct RunSettingsText
{
    QString rules;  // the rule folder
    QString input;  // the shoe file, "" when simulated
    int decks = 8;
    quint64 seed = 0;
    int threads = 1;
    double commission = 0.05;
    bool noCommission6 = false;
    bool carryOver = false;
};

QString tableText(const Summary &summary);
QJsonObject toJson(const Summary &summary, const RunSettingsText &settings);
QByteArray toCsv(const Summary &summary);

} // namespace backtest
