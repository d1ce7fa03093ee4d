#include "CircleProgressPaint.h"

#include "MyKitRules.h"

#include <QPainter>
#include <QtMath>

CircleProgressPaint::CircleProgressPaint(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void CircleProgressPaint::setSweepAngle(double v)
{
    if (qFuzzyCompare(v + 1, m_sweep + 1))
        return;
    m_sweep = v;
    emit changed();
    update();
}

void CircleProgressPaint::setStrokeWidth(double v)
{
    if (qFuzzyCompare(v, m_stroke))
        return;
    m_stroke = v;
    emit changed();
    update();
}

void CircleProgressPaint::setInset(double v)
{
    if (qFuzzyCompare(v + 1, m_inset + 1))
        return;
    m_inset = v;
    emit changed();
    update();
}

void CircleProgressPaint::setColor(const QColor &c)
{
    if (c == m_color)
        return;
    m_color = c;
    emit changed();
    update();
}

void CircleProgressPaint::paint(QPainter *painter)
{
    // The item reaches half a pen beyond the ring's box (MyCircleProgress), so the stroke centred
    // on the box's edge is drawn whole rather than cut flat by the item's bounds.
    const double pen = std::max(0.0, m_stroke - m_inset);
    const double radius = std::min(width(), height()) / 2 - pen / 2;
    if (radius <= 0 || pen <= 0 || m_sweep <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    QPen stroke(m_color, pen);
    stroke.setCapStyle(Qt::RoundCap);
    painter->setPen(stroke);
    painter->setBrush(Qt::NoBrush);
    const QPointF centre(width() / 2, height() / 2);
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt counts angles counter-clockwise from three o'clock in 1/16 degrees, with y pointing up;
    // the ring's angles run clockwise on screen (y down), so both signs flip.
    const double start = MyKitRules::ringStart(m_sweep);
    const int startQt = qRound(-qRadiansToDegrees(start) * 16);
    const int spanQt = qRound(-qRadiansToDegrees(std::min(m_sweep, 2 * M_PI)) * 16);
    painter->drawArc(box, startQt, spanQt);
}
