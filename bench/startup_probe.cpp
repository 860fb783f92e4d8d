// A program that starts as DorvaneQuillet starts and exits as soon as its
// main window has been painted, or the same for a bare Qt window; the
// start-up benchmark times it as a whole process.
//
//     dq_startup_probe bare               (an empty window)
//     dq_startup_probe text               (one line in the program's font)
//     dq_startup_probe main RULE_FOLDER
#include "play/frmMain.h"
#include "rules/RuleFolder.h"
#include "ui/UiStyle.h"
#include "PeakMemory.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Ends the process once the window's first paint is done, printing its
// peak memory in KiB.
class ExitAfterPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, [] {
                std::printf("%ld\n", peakKib(false));
                std::fflush(stdout);
                std::_Exit(0);
            });
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ExitAfterPaint exitAfterPaint;
    const bool text = argc >= 2 && std::strcmp(argv[1], "text") == 0;
    if (text || (argc >= 2 && std::strcmp(argv[1], "bare") == 0)) {
        QMainWindow window;
        window.resize(UiStyle::tw(10875), UiStyle::tw(7680));
        // Drawing any text at all first loads the system's font setup.
        if (text)
            (new QLabel(QStringLiteral("当前输入："), &window))->setFont(UiStyle::songFont(9));
        window.installEventFilter(&exitAfterPaint);
        window.show();
        return app.exec();
    }
    if (argc < 3)
        return 2;
    RuleFiles::setRuleDirectory(QString::fromLocal8Bit(argv[2]));
    // As the program's own start.
    QApplication::setApplicationName(QStringLiteral("DorvaneQuillet"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QApplication::setFont(UiStyle::songFont(9));
    // showFirst shows the window in the same way and waits for this paint
    // before it reads the rule folder; the probe ends at the paint.
    frmMain window(nullptr, frmMain::StartUp::PaintFirst);
    window.installEventFilter(&exitAfterPaint);
    window.show();
    return app.exec();
}
