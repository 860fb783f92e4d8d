/*
 * Answers one standard icon request with an icon whose engine keeps the request and carries it out
 * on first use. The engine asks the wrapped base style, because asking ProgramStyle would only
 * return another deferred icon. Other requests go straight through.
 */
#include "ui/ProgramStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QWidget>

namespace {

// An icon made by the style the first time anything asks about it.
class DeferredIconEngine : public QIconEngine
{
public:
    DeferredIconEngine(const QStyle *style, QStyle::StandardPixmap which, const QWidget *widget)
        : m_style(const_cast<QStyle *>(style))
        , m_which(which)
        , m_widget(const_cast<QWidget *>(widget))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The size is in device pixels but QIcon takes logical ones: 32 pixels at scale 2 become
        // 16 at ratio 2.
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Only the real icon can tell, so this question also triggers the load.
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon &icon()
    {
        // A flag rather than a test for a null icon, so an empty result is not asked for again. If
        // the style is gone, the icon stays null.
        if (!m_made) {
            if (m_style)
                m_icon = m_style->standardIcon(m_which, nullptr, m_widget);
            m_made = true;
        }
        return m_icon;
    }

    // Either may be gone by the time the icon is drawn.
    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QPointer<QWidget> m_widget;
    QIcon m_icon;
    bool m_made = false;
};

} // namespace

// Creates a second instance by name, since a proxy owns its base and setStyle deletes the
// application style it replaces.
ProgramStyle::ProgramStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
}

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    // Only the menu bar's button, which passes no option: an option's
    // direction or palette would have to be kept as well.
    if (standardIcon == SP_ToolBarHorizontalExtensionButton && !option)
        return QIcon(new DeferredIconEngine(baseStyle(), standardIcon, widget));
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void ProgramStyle::install()
{
    // The application takes ownership of the style.
    QApplication::setStyle(new ProgramStyle);
}
