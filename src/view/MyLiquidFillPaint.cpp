/*
 * Paints in layers: background, then the wave clipped to the letter shapes, then the letters again
 * on top. Without text or area only the background is attempted.
 */
#include "MyLiquidFillPaint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

MyLiquidFillPaint::MyLiquidFillPaint(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    m_font.setBold(true);
}

void MyLiquidFillPaint::paint(QPainter *painter)
{
    const double w = width(), h = height();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(QRectF(0, 0, w, h), m_background);
    if (m_text.isEmpty() || w <= 0 || h <= 0)
        return;
    const QFontMetricsF metrics(m_font);
    // addText places text by its baseline, so the ascent is added to the top of the centred line.
    const double baseline = (h - metrics.height()) / 2 + metrics.ascent();
    QPainterPath letters;
    letters.addText(QPointF(0, baseline), m_font, m_text);

    // The wave: one wavelength per box height × 2, amplitude a twentieth of the height.
    const double surface = h * (1 - std::clamp(m_level, 0.0, 1.0));
    // At height 40 and level 0.25 the surface lies at 30 and swings by 2 either way.
    const double amplitude = h / 20;
    const double wavelength = std::max(h * 2, 1.0);
    QPainterPath wave;
    wave.moveTo(0, h);
    // Runs up to one step past the right edge so the wave leaves no gap there.
    for (double x = 0; x <= w + 4; x += 4)
        wave.lineTo(x, surface + amplitude * std::sin((x / wavelength + m_phase) * 2 * M_PI));
    wave.lineTo(w, h);
    wave.closeSubpath();

    painter->save();
    painter->setClipPath(letters);
    painter->fillPath(wave, m_wave);
    // Lifts the clip before the letters are filled whole.
    painter->restore();
    painter->fillPath(letters, m_textColor);
}
