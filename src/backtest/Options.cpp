/*
 * Turns the program's arguments into a ProgramOptions, or into a message about the first thing
 * found wrong with them. The options are declared and registered, parsed in one go, then checked
 * group by group, so later groups can rely on what earlier ones established. Two helpers read the
 * numbers and give nothing both for unreadable text and for a value out of range; the caller words
 * the message. Nothing is printed and no file is opened here: help and version go back to the
 * caller as text, and file names are only checked as text.
 */
#include "backtest/Options.h"

#include "shoes/BacktestText.h"

#include <QCommandLineParser>
#include <QThread>

namespace backtest {

namespace {

// The whole number `text` holds, when it lies from `low` to `high`.
std::optional<quint64> readCount(const QString &text, quint64 low, quint64 high)
{
    // The conversion reports failure through `ok` and returns 0, so the range alone would let
    // unreadable text pass wherever `low` is 0, as for --seed and --cut. Only whole numbers in
    // plain digits convert: "1000" does, "1e3" and "1.5" do not.
    bool ok = false;
    const quint64 v = text.toULongLong(&ok);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

// The number `text` holds, when it lies from `low` to `high`.
std::optional<double> readAmount(const QString &text, double low, double high)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !(v >= low && v <= high))
        return std::nullopt;
    return v;
}

} // namespace

// A caller has to look at `error` first, then at `answer`, and only then at the settings: on a
// failure the value still holds whatever was read before it, and with an answer the settings have
// not been read at all.
Expected<ProgramOptions> parseOptions(const QStringList &arguments)
{
    Expected<ProgramOptions> parsed;
    ProgramOptions &o = parsed.value;
    QCommandLineParser parser;
    // These texts are looked up as this function runs, so a translation has to be installed before
    // the call to show in the help and in the messages.
    parser.setApplicationDescription(BacktestText::tr(
        "Plays the rules of the Rules folder, exactly as the main window plays them, over recorded or "
        "simulated baccarat shoes, and reports how they fared against the house edge."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption rules(QStringLiteral("rules"), BacktestText::tr("The rule folder (default: the main window's)."), QStringLiteral("DIR"));
    const QCommandLineOption input(QStringLiteral("input"), BacktestText::tr("Play the shoes recorded in FILE (letters B/P/T or 庄/闲/和, CSV with a result column, or cards)."), QStringLiteral("FILE"));
    const QCommandLineOption shoes(QStringLiteral("shoes"), BacktestText::tr("Simulate N shoes (default 100000)."), QStringLiteral("N"));
    const QCommandLineOption decks(QStringLiteral("decks"), BacktestText::tr("Decks per shoe, 1-8 (default 8)."), QStringLiteral("D"));
    const QCommandLineOption cut(QStringLiteral("cut"), BacktestText::tr("Cards behind the cut card, N or MIN-MAX (default 14-16)."), QStringLiteral("N"));
    const QCommandLineOption seed(QStringLiteral("seed"), BacktestText::tr("Seed of the simulated shoes; the same seed deals the same shoes."), QStringLiteral("S"));
    const QCommandLineOption threads(QStringLiteral("threads"), BacktestText::tr("Threads to play on (default: one per core). The figures do not depend on it."), QStringLiteral("T"));
    const QCommandLineOption commission(QStringLiteral("commission"), BacktestText::tr("Commission on banker wins (default 0.05)."), QStringLiteral("C"));
    // Without a value name, as here and for --carry-over, an option is a plain switch: isSet is
    // all there is to ask of it.
    const QCommandLineOption noCommission6(QStringLiteral("no-commission-6"), BacktestText::tr("No commission: banker wins pay 1:1, a banker win on 6 pays 1:2."));
    const QCommandLineOption carryOver(QStringLiteral("carry-over"), BacktestText::tr("Keep the road and a pending plan from one shoe to the next (within blocks of 1000 shoes, or within a session)."));
    const QCommandLineOption bankroll(QStringLiteral("bankroll"), BacktestText::tr("Bankroll of a session; a session that loses it is ruined."), QStringLiteral("B"));
    const QCommandLineOption perSession(QStringLiteral("shoes-per-session"), BacktestText::tr("Shoes per session."), QStringLiteral("K"));
    const QCommandLineOption stopLoss(QStringLiteral("stop-loss"), BacktestText::tr("End a session once it is down this much (default: the bankroll)."), QStringLiteral("L"));
    const QCommandLineOption goal(QStringLiteral("goal"), BacktestText::tr("End a session once it is up this much."), QStringLiteral("G"));
    const QCommandLineOption minStake(QStringLiteral("min-stake"), BacktestText::tr("The table minimum for the best chance of the goal that any way of betting has (default: the rules' smallest stake)."), QStringLiteral("M"));
    const QCommandLineOption maxStake(QStringLiteral("max-stake"), BacktestText::tr("The table maximum for that chance (default: none)."), QStringLiteral("M"));
    const QCommandLineOption json(QStringLiteral("json"), BacktestText::tr("Write the figures as JSON to FILE, or to standard output for -."), QStringLiteral("FILE"));
    const QCommandLineOption csv(QStringLiteral("csv"), BacktestText::tr("Write a row of figures per rule to FILE, or to standard output for -."), QStringLiteral("FILE"));
    const QCommandLineOption report(QStringLiteral("report"), BacktestText::tr("Write a page with pictures to DIR/index.html."), QStringLiteral("DIR"));
    const QCommandLineOption exportFile(QStringLiteral("export"), BacktestText::tr("Write the shoes played to FILE: as CSV when it ends in .csv, as cards when it ends in .cards, else as letters."), QStringLiteral("FILE"));
    // An option has to be registered here before parsing; one left out would be refused as unknown
    // when given.
    parser.addOptions({rules, input, shoes, decks, cut, seed, threads, commission, noCommission6, carryOver,
                       bankroll, perSession, stopLoss, goal, minStake, maxStake, json, csv, report, exportFile});

    // Copies `parsed` with the message set, so each check can leave with a single return.
    const auto fail = [&parsed](const QString &message) {
        parsed.error = message;
        return parsed;
    };
    // parse, unlike process, neither prints nor exits; it returns false for an unknown option or a
    // missing value. That comes before the help, so --help beside an unknown option gives the
    // error.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // Answered before any value is checked, so "--help --decks 99" still shows the help. Help wins
    // when --version is given too.
    if (parser.isSet(help)) {
        o.answer = parser.helpText();
        return parsed;
    }
    if (parser.isSet(version)) {
        // DQ_VERSION has to be a string literal, since it is joined to its neighbours at compile
        // time.
        o.answer = QStringLiteral("DorvaneQuilletBacktest " DQ_VERSION "\n");
        return parsed;
    }
    // No argument stands without an option, so a stray word is refused rather than ignored.
    if (!parser.positionalArguments().isEmpty())
        return fail(BacktestText::tr("Unexpected argument \"%1\".").arg(parser.positionalArguments().first()));

    o.rules = parser.value(rules);
    o.input = parser.value(input);
    if (parser.isSet(input) && parser.isSet(shoes))
        return fail(BacktestText::tr("--input and --shoes exclude each other: play recorded shoes or simulate them."));
    // "--input=" counts as set but has an empty value, which would otherwise look the same as no
    // --input.
    if (parser.isSet(input) && o.input.isEmpty())
        return fail(BacktestText::tr("--input needs a file."));
    if (parser.isSet(shoes)) {
        const std::optional<quint64> value = readCount(parser.value(shoes), 1, Q_UINT64_C(1000000000000));
        if (!value)
            return fail(BacktestText::tr("--shoes must be a whole number from 1 to 10^12, not \"%1\".").arg(parser.value(shoes)));
        o.shoes = *value;
    }
    if (parser.isSet(decks)) {
        // The upper bound also makes the narrowing to int below harmless.
        const std::optional<quint64> value = readCount(parser.value(decks), 1, 8);
        if (!value)
            return fail(BacktestText::tr("--decks must be 1 to 8, not \"%1\".").arg(parser.value(decks)));
        o.shoeRules.decks = int(*value);
    }
    if (parser.isSet(cut)) {
        // A single number gives one part that is both first and last: "14" becomes 14 to 14,
        // "14-16" becomes 14 to 16. "1-2-3" is refused by the number of parts, "-5" because its
        // first part is empty.
        const QStringList parts = parser.value(cut).split(QLatin1Char('-'));
        const std::optional<quint64> low = readCount(parts.first(), 0, 416), high = readCount(parts.last(), 0, 416);
        if (parts.size() > 2 || !low || !high)
            return fail(BacktestText::tr("--cut must be N or MIN-MAX, not \"%1\".").arg(parser.value(cut)));
        o.shoeRules.cutMin = int(*low);
        o.shoeRules.cutMax = int(*high);
    }
    if (const std::optional<QString> shoeProblem = checkShoeRules(o.shoeRules))
        return fail(*shoeProblem);
    if (parser.isSet(seed)) {
        // The whole 64-bit range is allowed, so only unreadable or overflowing text fails.
        // `seedGiven` tells a chosen seed from the default, even when both are the same number.
        const std::optional<quint64> value = readCount(parser.value(seed), 0, ~quint64(0));
        if (!value)
            return fail(BacktestText::tr("--seed must be a whole number, not \"%1\".").arg(parser.value(seed)));
        o.seed = *value;
        o.seedGiven = true;
    }
    // The floor of one covers a system that cannot tell its number of cores.
    o.threads = qMax(1, QThread::idealThreadCount());
    if (parser.isSet(threads)) {
        const std::optional<quint64> count = readCount(parser.value(threads), 1, 1024);
        if (!count)
            return fail(BacktestText::tr("--threads must be 1 to 1024, not \"%1\".").arg(parser.value(threads)));
        o.threads = int(*count);
    }
    if (parser.isSet(commission)) {
        // A fraction, not a percentage: 0.05 is taken, 5 is refused.
        const std::optional<double> value = readAmount(parser.value(commission), 0.0, 0.999);
        if (!value)
            return fail(BacktestText::tr("--commission must be a number from 0 to below 1, not \"%1\".").arg(parser.value(commission)));
        o.play.commission = *value;
    }
    o.play.noCommission6 = parser.isSet(noCommission6);
    if (o.play.noCommission6 && parser.isSet(commission))
        return fail(BacktestText::tr("--commission and --no-commission-6 exclude each other."));
    o.play.carryOver = parser.isSet(carryOver);
    // True when exactly one of the two is given. From here on --bankroll stands for both, which is
    // why the block below reads --shoes-per-session without asking whether it is set.
    if (parser.isSet(bankroll) != parser.isSet(perSession))
        return fail(BacktestText::tr("--bankroll and --shoes-per-session go together."));
    if (parser.isSet(bankroll)) {
        // The tiny lower bound is what refuses 0, as the range includes its ends.
        const std::optional<double> amount = readAmount(parser.value(bankroll), 1e-9, 1e15);
        if (!amount)
            return fail(BacktestText::tr("--bankroll must be a positive number, not \"%1\".").arg(parser.value(bankroll)));
        o.play.bankroll = *amount;
        const std::optional<quint64> count = readCount(parser.value(perSession), 1, 1000000);
        if (!count)
            return fail(BacktestText::tr("--shoes-per-session must be 1 to 1000000, not \"%1\".").arg(parser.value(perSession)));
        o.play.shoesPerSession = *count;
    }
    if ((parser.isSet(stopLoss) || parser.isSet(goal)) && !parser.isSet(bankroll))
        return fail(BacktestText::tr("--stop-loss and --goal need --bankroll and --shoes-per-session."));
    if (parser.isSet(stopLoss)) {
        const std::optional<double> value = readAmount(parser.value(stopLoss), 1e-9, 1e15);
        if (!value)
            return fail(BacktestText::tr("--stop-loss must be a positive number, not \"%1\".").arg(parser.value(stopLoss)));
        o.play.stopLoss = *value;
    }
    if (parser.isSet(goal)) {
        const std::optional<double> value = readAmount(parser.value(goal), 1e-9, 1e15);
        if (!value)
            return fail(BacktestText::tr("--goal must be a positive number, not \"%1\".").arg(parser.value(goal)));
        o.play.goal = *value;
    }
    // --goal has already been tied to --bankroll, so a stake limit needs a full session as well.
    if ((parser.isSet(minStake) || parser.isSet(maxStake)) && !parser.isSet(goal))
        return fail(BacktestText::tr("--min-stake and --max-stake need --goal."));
    if (parser.isSet(minStake)) {
        const std::optional<double> value = readAmount(parser.value(minStake), 1e-6, 1e15);
        if (!value)
            return fail(BacktestText::tr("--min-stake must be a positive number, not \"%1\".").arg(parser.value(minStake)));
        o.play.minStake = *value;
    }
    if (parser.isSet(maxStake)) {
        const std::optional<double> value = readAmount(parser.value(maxStake), 1e-6, 1e15);
        if (!value)
            return fail(BacktestText::tr("--max-stake must be a positive number, not \"%1\".").arg(parser.value(maxStake)));
        o.play.maxStake = *value;
    }
    // Compared only when both were given, since a default on either side is no limit the user
    // chose. Equal limits pass.
    if (parser.isSet(minStake) && parser.isSet(maxStake) && o.play.maxStake < o.play.minStake)
        return fail(BacktestText::tr("--max-stake must not be below --min-stake."));
    o.json = parser.value(json);
    o.csv = parser.value(csv);
    o.report = parser.value(report);
    o.exportFile = parser.value(exportFile);
    // An unset option also yields an empty string, so isSet is needed to tell "--json=" from no
    // --json. The first entry spells out std::pair to give the list its element type.
    for (const auto &[option, value] : {std::pair{json, o.json}, {csv, o.csv}, {report, o.report}, {exportFile, o.exportFile}})
        if (parser.isSet(option) && value.isEmpty())
            return fail(BacktestText::tr("--%1 needs a name.").arg(option.names().first()));
    // Adds up the outputs named "-": JSON and CSV both there make 2 and are refused, as their
    // texts would mix. --report is left out because it names a folder.
    if (int(o.json == QLatin1String("-")) + int(o.csv == QLatin1String("-")) + int(o.exportFile == QLatin1String("-")) > 1)
        return fail(BacktestText::tr("Only one of --json -, --csv - and --export - can write to standard output."));
    // Upper-case endings count too. Any other name, "-" included, keeps the format ProgramOptions
    // starts with.
    if (o.exportFile.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        o.exportFormat = ShoeFormat::Csv;
    else if (o.exportFile.endsWith(QLatin1String(".cards"), Qt::CaseInsensitive))
        o.exportFormat = ShoeFormat::Cards;
    return parsed;
}

} // namespace backtest
