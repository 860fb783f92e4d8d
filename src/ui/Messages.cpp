#include "ui/Messages.h"

#include "ui/Title.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QMessageBox>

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

} // namespace Messages
