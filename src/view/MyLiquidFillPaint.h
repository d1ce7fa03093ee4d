#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The liquid-fill text: on the background colour, the letters of `text` (bold, left-aligned,
// vertically centred) show a wave of waveColor whose surface stands at `level` (0 empty, 1
// full) and is shifted by `phase` (0…1, one wavelength); over it the same letters in
// textColor. The views animate level and phase; the item repaints only when they change.
class MyLiquidFillPaint : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY changed)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY changed)
    Q_PROPERTY(QColor waveColor READ waveColor WRITE setWaveColor NOTIFY changed)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY changed)
    Q_PROPERTY(double level READ level WRITE setLevel NOTIFY changed)
    Q_PROPERTY(double phase READ phase WRITE setPhase NOTIFY changed)

public:
    explicit MyLiquidFillPaint(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &v) { set(m_text, v); }
    QFont font() const { return m_font; }
    void setFont(const QFont &v) { set(m_font, v); }
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &v) { set(m_background, v); }
    QColor waveColor() const { return m_wave; }
    void setWaveColor(const QColor &v) { set(m_wave, v); }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &v) { set(m_textColor, v); }
    double level() const { return m_level; }
    void setLevel(double v) { set(m_level, v); }
    double phase() const { return m_phase; }
    void setPhase(double v) { set(m_phase, v); }

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    template <typename T>
    void set(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
        update();
    }

    QString m_text;
    QFont m_font;
    QColor m_background = Qt::white;
    QColor m_wave = QColor(0x66, 0xCC, 0xFF, 0x80);
    QColor m_textColor = QColor(0x66, 0xCC, 0xFF, 0x80);
    double m_level = 0;
    double m_phase = 0;
};
