#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The ring of a circular progress: around the box's centre, radius half the smaller side, an arc
// of sweepAngle radians centred on the bottom point and growing up both sides, in color,
// strokeWidth less 6 units wide (`inset`) with round ends; the track under it is transparent.
// It repaints only when one of its values changes.
class CircleProgressPaint : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double sweepAngle READ sweepAngle WRITE setSweepAngle NOTIFY changed)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)
    Q_PROPERTY(double inset READ inset WRITE setInset NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit CircleProgressPaint(QQuickItem *parent = nullptr);

    double sweepAngle() const { return m_sweep; }
    void setSweepAngle(double v);
    double strokeWidth() const { return m_stroke; }
    void setStrokeWidth(double v);
    double inset() const { return m_inset; }
    void setInset(double v);
    QColor color() const { return m_color; }
    void setColor(const QColor &c);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    double m_sweep = 0;
    double m_stroke = 25;
    double m_inset = 6;
    QColor m_color = QColor(0xB2, 0x66, 0xCC, 0xFF);
};
