#include "play/RoadBox.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>

namespace {

constexpr int Pixel = 64; // the text layout's unit is a 64th of a pixel

int units(qreal pixels)
{
    return int(std::lround(pixels * Pixel));
}

} // namespace

RoadBox::RoadBox(QLineEdit *box, const QString &road)
    : QObject(box)
    , m_box(box)
    , m_road(road)
{
    box->installEventFilter(this);
}

int RoadBox::advance(QChar letter) const
{
    return units(QFontMetricsF(m_box->font()).horizontalAdvance(letter));
}

int RoadBox::kerning(QChar left, QChar right) const
{
    const QString pair = QString(left) + right;
    return units(QFontMetricsF(m_box->font()).horizontalAdvance(pair)) - advance(left) - advance(right);
}

void RoadBox::measure()
{
    if (m_box->font() != m_measuredFont) {
        m_measuredFont = m_box->font();
        m_beginnings.clear();
    }
    // The road only changes at its end, and is measured after each change.
    const std::size_t length = std::size_t(m_road.size());
    if (m_beginnings.size() > length + 1)
        m_beginnings.resize(length + 1);
    if (m_beginnings.empty())
        m_beginnings.push_back(0);
    // The hands' two letters, measured once for the font.
    int b = 0, p = 0, bb = 0, bp = 0, pb = 0, pp = 0;
    const bool handsOnly = [&] {
        for (std::size_t i = m_beginnings.size() - 1; i < length; ++i) {
            const QChar c = m_road.at(qsizetype(i));
            if (c != QLatin1Char('B') && c != QLatin1Char('P'))
                return false;
        }
        return true;
    }();
    if (handsOnly && m_beginnings.size() <= length) {
        b = advance(QLatin1Char('B'));
        p = advance(QLatin1Char('P'));
        bb = kerning(QLatin1Char('B'), QLatin1Char('B'));
        bp = kerning(QLatin1Char('B'), QLatin1Char('P'));
        pb = kerning(QLatin1Char('P'), QLatin1Char('B'));
        pp = kerning(QLatin1Char('P'), QLatin1Char('P'));
    }
    for (std::size_t i = m_beginnings.size() - 1; i < length; ++i) {
        const QChar c = m_road.at(qsizetype(i));
        int width = 0;
        if (handsOnly) {
            const bool banker = c == QLatin1Char('B');
            width = banker ? b : p;
            if (i > 0) {
                const bool before = m_road.at(qsizetype(i) - 1) == QLatin1Char('B');
                width += before ? (banker ? bb : bp) : (banker ? pb : pp);
            }
        } else {
            width = advance(c) + (i > 0 ? kerning(m_road.at(qsizetype(i) - 1), c) : 0);
        }
        m_beginnings.push_back((unsigned char)(((m_beginnings.back() + width) % Pixel + Pixel) % Pixel));
    }
}

bool RoadBox::cutsOnAPixel(qsizetype cut) const
{
    // The first letter of the tail sits where the letters before it end,
    // moved by their kerning with it.
    const int at = m_beginnings[std::size_t(cut)] + kerning(m_road.at(cut - 1), m_road.at(cut));
    return at % Pixel == 0;
}

qsizetype RoadBox::cutFor(qsizetype shortest, qsizetype longest) const
{
    const qsizetype length = m_road.size();
    if (m_cut > 0 && length - m_cut >= shortest / 2 && length - m_cut <= longest)
        return m_cut;
    for (qsizetype cut = length - shortest; cut > 0 && cut >= length - longest; --cut) {
        if (cutsOnAPixel(cut))
            return cut;
    }
    return 0;
}

bool RoadBox::holdsTail() const
{
    return m_tailOf >= 0 && m_box->text() == m_tail;
}

void RoadBox::setBoxText(const QString &text)
{
    const QSignalBlocker quiet(m_box);
    m_box->setText(text);
}

bool RoadBox::show()
{
    // A hand is only ever added at the road's end or taken from there, and
    // the box is shown again after each: a road of the same length and the
    // same tail is the same road.
    const bool changed = holdsTail() ? m_tailOf != m_road.size() || m_tail != QStringView(m_road).mid(m_cut)
                                     : m_box->text() != m_road;
    measure();
    // Twice the letters that fill the box, at the least: the box shows the
    // tail's end as it shows the whole road's.
    const qreal narrowest = qMax<qreal>(1, qMin(advance(QLatin1Char('B')), advance(QLatin1Char('P'))) / qreal(Pixel));
    const qsizetype shortest = 2 * qsizetype(std::ceil(m_box->width() / narrowest)) + 16;
    const qsizetype cut = m_road.size() > shortest ? cutFor(shortest, shortest + 4 * Pixel) : 0;
    if (cut == 0) {
        m_tailOf = m_cut = -1;
        m_tail.clear();
        setBoxText(m_road);
        return changed;
    }
    if (cut != m_cut && m_cut > 0) {
        // The box keeps where it scrolled to from one text to the next; from
        // an empty box it scrolls as it does from the whole road.
        setBoxText(QString());
        m_box->repaint();
    }
    m_cut = cut;
    m_tail = m_road.mid(cut);
    m_tailOf = m_road.size();
    setBoxText(m_tail);
    return changed;
}

void RoadBox::showWhole()
{
    if (!holdsTail())
        return;
    m_tailOf = m_cut = -1;
    m_tail.clear();
    // The same text as far as the user can tell: no change to signal. The
    // box is drawn at once, so that it has scrolled as for the whole road
    // before the click or key that brought it back reaches it.
    setBoxText(m_road);
    m_box->repaint();
}

bool RoadBox::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::Drop:
        showWhole();
        break;
    case QEvent::FocusIn: {
        // Tab selects the box's whole text.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            showWhole();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
