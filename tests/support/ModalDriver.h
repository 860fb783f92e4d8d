#pragma once

// Driving a modal window from inside the loop that shows it, and finding
// windows and their controls by object name.
//
//     whenModal<frmAddRule>([](frmAddRule *d) {
//         child<QLineEdit>(d, "txtRule")->setText("BP");
//         child<QPushButton>(d, "cmdSave")->click();
//     });
//     child<QPushButton>(list, "cmdAdd")->click(); // opens the dialog, returns when it closes
//
// A suite that uses whenModal calls dropPendingModalDrivers() in cleanup()
// and checks that it returns 0: a window that never came is a failure.

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace ModalDriverDetail {
inline QList<QPointer<QTimer>> &pending()
{
    static QList<QPointer<QTimer>> timers;
    return timers;
}
} // namespace ModalDriverDetail

// Runs `act` on the modal window of type W as soon as it is up, then closes
// the window if `act` left it open, so a failing check never leaves a test
// hanging. Gives up after five seconds.
template <typename W>
void whenModal(std::function<void(W *)> act)
{
    auto *timer = new QTimer;
    ModalDriverDetail::pending().append(timer);
    timer->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        W *window = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!window) {
            if (++*tries > 1000) {
                timer->stop();
                timer->deleteLater();
                QFAIL("the expected modal window did not open");
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        QPointer<W> guard(window);
        act(window);
        if (guard && guard->isVisible())
            guard->close();
    });
    timer->start();
}

// Drops the drivers whose window never came, so they cannot run in a later
// test. Returns how many there were.
inline int dropPendingModalDrivers()
{
    int dropped = 0;
    for (const QPointer<QTimer> &t : ModalDriverDetail::pending()) {
        if (t && t->isActive())
            ++dropped;
        delete t.data();
    }
    ModalDriverDetail::pending().clear();
    return dropped;
}

// The open top-level window of type W with that object name, or null.
template <typename W>
W *openWindow(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<W *>(w); window && window->objectName() == QLatin1String(name))
            return window;
    }
    return nullptr;
}

// The window's control of that name; null, with a warning, when there is none.
template <typename T>
T *child(QWidget *window, const char *name)
{
    T *c = window->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("no control named %s", name);
    return c;
}
