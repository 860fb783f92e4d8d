#include "ui/Messages.h"

#include "ui/Title.h"

#include <QMessageBox>
#include <QAbstractButton>

namespace Messages {

namespace {
Sink &currentSink()
{
    static Sink sink;
    return sink;
}
} // namespace

void showBox(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, Title::programTitle(), text, QMessageBox::Ok, parent);
    if (QAbstractButton *ok = box.button(QMessageBox::Ok))
        ok->setText(QStringLiteral("确定"));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void Show(QWidget *parent, const QString &text)
{
    if (currentSink())
        currentSink()(parent, text);
    else
        showBox(parent, text);
}

Sink SetSink(Sink sink)
{
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace Messages
