#include "ui/Messages.h"

#include "ui/Title.h"

#include <QMessageBox>
#include <QAbstractButton>
#include <QPushButton>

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

namespace {
QuestionSink &currentQuestionSink()
{
    static QuestionSink sink;
    return sink;
}
} // namespace

Answer askBox(QWidget *parent, const QString &text, const QString &first, const QString &second)
{
    QMessageBox box(QMessageBox::NoIcon, Title::programTitle(), text, QMessageBox::NoButton, parent);
    // Neither button is a cancel: Esc and the close box do nothing, so the
    // user answers the question rather than lose a plan by a stray key.
    QPushButton *firstButton = box.addButton(first, QMessageBox::AcceptRole);
    box.addButton(second, QMessageBox::ActionRole);
    box.setDefaultButton(firstButton);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return box.clickedButton() == firstButton ? Answer::First : Answer::Second;
}

Answer Ask(QWidget *parent, const QString &text, const QString &first, const QString &second)
{
    if (currentQuestionSink())
        return currentQuestionSink()(parent, text, first, second);
    return askBox(parent, text, first, second);
}

QuestionSink SetQuestionSink(QuestionSink sink)
{
    QuestionSink previous = std::move(currentQuestionSink());
    currentQuestionSink() = std::move(sink);
    return previous;
}

} // namespace Messages
