#pragma once

#include "ui/Messages.h"

#include <QStringList>

#include <functional>

// While alive, messages are collected instead of shown, and questions are
// collected and answered with `answer`.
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
        m_previousQuestion = Messages::SetQuestionSink(
            [this](QWidget *, const QString &text, const QString &first, const QString &second) {
                m_questions.append(text);
                m_buttons = {first, second};
                if (whileShown)
                    whileShown(text);
                return answer;
            });
    }
    ~MessageCapture()
    {
        Messages::SetSink(std::move(m_previous));
        Messages::SetQuestionSink(std::move(m_previousQuestion));
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    const QStringList &texts() const { return m_texts; }
    QString last() const { return m_texts.isEmpty() ? QString() : m_texts.last(); }
    int count() const { return int(m_texts.size()); }
    void clear()
    {
        m_texts.clear();
        m_questions.clear();
    }

    // The questions asked, and the two buttons of the last one.
    const QStringList &questions() const { return m_questions; }
    const QStringList &buttons() const { return m_buttons; }
    // What every question is answered with.
    Messages::Answer answer = Messages::Answer::First;

    // Called with each message while it would be on screen, to look at the
    // windows at that moment.
    std::function<void(const QString &text)> whileShown;

private:
    Messages::Sink m_previous;
    Messages::QuestionSink m_previousQuestion;
    QStringList m_texts;
    QStringList m_questions;
    QStringList m_buttons;
};
