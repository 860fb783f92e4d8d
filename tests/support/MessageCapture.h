#pragma once

#include "ui/Messages.h"

#include <QStringList>

#include <functional>

// While alive, messages are collected instead of shown.
class MessageCapture
{
public:
    MessageCapture()
    {
        m_previous = Messages::SetSink([this](QWidget *, const QString &text) {
            m_texts.append(text);
            if (whileShown)
                whileShown(text);
        });
    }
    ~MessageCapture() { Messages::SetSink(std::move(m_previous)); }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    const QStringList &texts() const { return m_texts; }
    QString last() const { return m_texts.isEmpty() ? QString() : m_texts.last(); }
    int count() const { return int(m_texts.size()); }
    void clear() { m_texts.clear(); }

    // Called with each message while it would be on screen, to look at the
    // windows at that moment.
    std::function<void(const QString &text)> whileShown;

private:
    Messages::Sink m_previous;
    QStringList m_texts;
};
