#pragma once

#include "MyAudioPlayer.h"
#include "MyAudioProgress.h"

#include <QObject>
#include <QPointer>

// The player as the progress and song-info views read it: whole seconds and the fractions of
// MyAudioProgress_c. It notifies only when a shown value changes, so the views redraw about once
// a second while a song plays and not at all while it stands. seek() maps a pointer on a bar to a
// seek of the player: a tap to the point, a drag at most 5 s before the end; nothing while the
// player neither plays nor is paused.
class MyAudioProgressModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(MyAudioPlayer_c *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(qint64 currentSec READ currentSec NOTIFY changed)
    Q_PROPERTY(qint64 durationSec READ durationSec NOTIFY changed)
    // The two times as the views show them: hours only when present, "mm:ss".
    Q_PROPERTY(QString currentText READ currentText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(double playFraction READ playFraction NOTIFY changed)
    Q_PROPERTY(double bufferFraction READ bufferFraction NOTIFY changed)
    // The fractions as a bar draws them (above 1: full).
    Q_PROPERTY(double playDrawn READ playDrawn NOTIFY changed)
    Q_PROPERTY(double bufferDrawn READ bufferDrawn NOTIFY changed)

public:
    explicit MyAudioProgressModel(QObject *parent = nullptr);

    MyAudioPlayer_c *player() const { return m_player; }
    void setPlayer(MyAudioPlayer_c *player);
    qint64 currentSec() const { return m_currentSec; }
    qint64 durationSec() const { return m_durationSec; }
    QString currentText() const;
    QString durationText() const;
    double playFraction() const { return m_play; }
    double bufferFraction() const { return m_buffer; }
    double playDrawn() const { return MyAudioProgress_c::drawnFraction(m_play); }
    double bufferDrawn() const { return MyAudioProgress_c::drawnFraction(m_buffer); }

    // direction: MyDirection_e as a number; x, y: the pointer from the bar's top-left, 0..1.
    Q_INVOKABLE void seek(int direction, double x, double y, bool isDrag);

signals:
    void playerChanged();
    void changed();

private:
    void follow();

    QPointer<MyAudioPlayer_c> m_player;
    qint64 m_currentSec = 0;
    qint64 m_durationSec = 0;
    double m_play = 0.5;
    double m_buffer = 0.77;
};
