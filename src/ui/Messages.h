#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every message of the program goes through here: a modal box with the
// text, one OK button, no icon, titled with the program's title.
namespace Messages {

using Sink = std::function<void(QWidget *parent, const QString &text)>;

// Shows the message and returns when the user has closed it.
void Show(QWidget *parent, const QString &text);

// Replaces where messages go (tests capture them); returns the previous
// sink. An empty sink restores the message box.
Sink SetSink(Sink sink);

// The message box itself, bypassing any sink.
void showBox(QWidget *parent, const QString &text);

} // namespace Messages
