#pragma once

// Keeps the main window's road box showing the road. A long road is held in
// the box only by its tail, a little more of its end than the box can show,
// so that a press costs the same after twenty thousand hands as after forty
// (the box lays out all the text it holds on every change). The tail starts
// where the letters before it fill a whole number of pixels, so that every
// letter lands on the same pixels as in the whole road. The whole road goes
// back into the box as soon as the user works in it, before the key, click,
// menu, drop or Tab reaches it: what the user sees, scrolls to, selects and
// copies is always the whole road.

#include <QFont>
#include <QObject>
#include <QString>

#include <vector>

class QLineEdit;

class RoadBox : public QObject
{
public:
    // `road` is the road to show; it must outlive this object.
    RoadBox(QLineEdit *box, const QString &road);

    // Shows the road as it is now, without signalling the change of the
    // box's text. True when the road differs from what the box showed (the
    // last road given, or what the user typed): the caller then does what
    // the box's change signal does, as setText would have had it done.
    bool show();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the box holds the tail it was last given, untouched.
    bool holdsTail() const;
    // Puts the whole road into the box if it holds a tail.
    void showWhole();
    void setBoxText(const QString &text);

    // Widths in 64ths of a pixel, as the box's text layout counts them.
    int advance(QChar letter) const;
    int kerning(QChar left, QChar right) const;
    // Brings the widths of the road's beginnings up to the road as it is.
    void measure();
    // Where the tail starts for the road's present length: the cut of the
    // last tail while that still fits, else a new one, 0 for the whole road.
    qsizetype cutFor(qsizetype shortest, qsizetype longest) const;
    // Whether the letters before `cut` fill a whole number of pixels.
    bool cutsOnAPixel(qsizetype cut) const;

    QLineEdit *m_box;
    const QString &m_road;
    // The tail the box was given and where in the road it starts; -1 when
    // the box was given the whole road.
    QString m_tail;
    qsizetype m_cut = -1;
    qsizetype m_tailOf = -1; // the road's length then
    // For each beginning of the road, its width modulo one pixel, in the
    // box's font.
    std::vector<unsigned char> m_beginnings;
    QFont m_measuredFont;
};
