#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "MyAudioPlayer.h"

// The long press of the full-screen video's gesture area: while it lasts the player plays at
// three times the speed it had when the press began (the player keeps speeds within its limits);
// when the press ends the remembered speed comes back. It also comes back when the press is
// cancelled (the pointer leaves, another handler takes it) and when the area goes away during the
// press (the page closes), so a press never leaves the player fast.
//
// QML: VideoSpeedPress { player: AudioStore.player } with start(), end() and cancel().
class VideoSpeedPress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MyAudioPlayer_c *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool pressing READ pressing NOTIFY pressingChanged)

public:
    static constexpr double factor = 3;

    explicit VideoSpeedPress(QObject *parent = nullptr);
    ~VideoSpeedPress() override;

    MyAudioPlayer_c *player() const { return m_player; }
    // Remembers the player's speed as it is now (the area is built).
    void setPlayer(MyAudioPlayer_c *player);
    bool pressing() const { return m_pressing; }
    double rememberedSpeed() const { return m_remembered; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void end();
    Q_INVOKABLE void cancel() { end(); }

signals:
    void playerChanged();
    void pressingChanged();

private:
    QPointer<MyAudioPlayer_c> m_player;
    double m_remembered = 1;
    bool m_pressing = false;
};
