#pragma once

#include "MyAudioPlayer.h"
#include "MyPlayerTypes.h"
#include "MyStore.h"

// What the now-playing cover area shows.
enum class MyIconShowType_e { Photo, Video };

// The audio store: owns the player facade and every playback setting.
class AudioStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(int iconShowType READ iconShowTypeInt NOTIFY updated)
    Q_PROPERTY(MyAudioPlayer_c *player READ player CONSTANT)

public:
    // Creates the one player of the program, with the engine fixed for this run.
    explicit AudioStore(QObject *parent = nullptr);

    // Reads the engine choice and fixes it for the run.
    static QCoro::Task<> initAudioUseLib();
    static MyAudioBaseLib_e audioUseLib() { return MyAudioPlayer_c::audioUseLib; }

    MyAudioPlayer_c *player() const { return m_player; }

    void onInit() override;
    void onClose() override;

    // The remembered playing position has been applied (or must not be).
    bool has_initCurrent = false;
    // Restores the playing position of the previous run when the user asked for it.
    QCoro::Task<> initCurrent();

    MyIconShowType_e iconShowType() const { return m_iconShowType; }
    int iconShowTypeInt() const { return int(m_iconShowType); }

private:
    MyAudioPlayer_c *m_player = nullptr;
    MyIconShowType_e m_iconShowType = MyIconShowType_e::Photo;
};
