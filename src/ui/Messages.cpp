#include "ui/Messages.h"

#include "ui/Title.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

namespace Messages {

namespace {
Sink &currentSink()
{
    static Sink sink;
    return sink;
}

// The width the window's frame needs to show the title whole: the window
// manager writes it in its own font, bold on many desktops, beside the
// window's icon and its buttons (about two lines high each).
int widthForTitle(const QString &title)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

} // namespace

void showBox(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, Title::programTitle(), text, QMessageBox::Ok, parent);
    if (QAbstractButton *ok = box.button(QMessageBox::Ok)) {
        ok->setText(QStringLiteral("确定"));
        // A desktop theme may put its own icon on an OK button; the
        // program's messages show none anywhere.
        ok->setIcon(QIcon());
    }
    // The box sizes itself to its text; a short message must not cut the
    // title.
    if (auto *buttons = box.findChild<QDialogButtonBox *>())
        buttons->setMinimumWidth(widthForTitle(box.windowTitle()));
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
    QPushButton *secondButton = box.addButton(second, QMessageBox::ActionRole);
    box.setDefaultButton(firstButton);
    // The same look as the messages': no icon on a button, the title whole.
    firstButton->setIcon(QIcon());
    secondButton->setIcon(QIcon());
    if (auto *buttons = box.findChild<QDialogButtonBox *>())
        buttons->setMinimumWidth(widthForTitle(box.windowTitle()));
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
