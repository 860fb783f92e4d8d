#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every message of the program goes through here: a modal box with the
// text, one OK button, no icon, titled with the program's title; and the
// plan editor's questions on closing, with two buttons.
namespace Messages {

using Sink = std::function<void(QWidget *parent, const QString &text)>;

// Shows the message and returns when the user has closed it.
void Show(QWidget *parent, const QString &text);

// Replaces where messages go (tests capture them); returns the previous
// sink. An empty sink restores the message box.
Sink SetSink(Sink sink);

// The message box itself, bypassing any sink.
void showBox(QWidget *parent, const QString &text);

// The questions the plan editor asks when closing it cannot simply save:
// the rule file was changed by someone else while its plan was being
// edited, or the save failed. A box like the messages' with two buttons,
// `first` the default, and no way to close it but them.
enum class Answer { First, Second };
using QuestionSink = std::function<Answer(QWidget *parent, const QString &text, const QString &first,
                                          const QString &second)>;

// Asks and returns the user's answer.
Answer Ask(QWidget *parent, const QString &text, const QString &first, const QString &second);

// Replaces where questions go (tests answer them); returns the previous
// sink. An empty sink restores the question box.
QuestionSink SetQuestionSink(QuestionSink sink);

// The question box itself, bypassing any sink.
Answer askBox(QWidget *parent, const QString &text, const QString &first, const QString &second);

} // namespace Messages
