// The start-up benchmark's two processes, timed whole from exec to exit:
//
//     dq_startup_probe text               a bare window that draws one line
//                                         of 宋体 text, ended once painted
//     dq_startup_probe main ARGUMENTS...  the program's own start with these
//                                         arguments, ended once it is ready
//                                         (painted, its rule names read,
//                                         taking input)
//
// Each prints its peak memory in KiB as it ends.
#include "start/ProgramStart.h"
#include "ui/UiStyle.h"
#include "PeakMemory.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void exitWithPeak()
{
    std::printf("%ld\n", peakKib(false));
    std::fflush(stdout);
    std::_Exit(0);
}

// Ends the process once the window's first paint is done.
class ExitAfterPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, [] { exitWithPeak(); });
        return QObject::eventFilter(watched, event);
    }
};

int textWindow(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ExitAfterPaint exitAfterPaint;
    QMainWindow window;
    window.resize(UiStyle::tw(10875), UiStyle::tw(7680));
    // Drawing any text at all first loads the system's font setup.
    (new QLabel(QStringLiteral("当前输入："), &window))->setFont(UiStyle::songFont(9));
    window.installEventFilter(&exitAfterPaint);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "text") == 0)
        return textWindow(argc, argv);
    if (argc < 2 || std::strcmp(argv[1], "main") != 0)
        return 2;
    // The program sees its own name and the arguments after "main".
    std::vector<char *> args{argv[0]};
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    int count = argc - 1;
    return ProgramStart::run(count, args.data(), [] { exitWithPeak(); });
}
