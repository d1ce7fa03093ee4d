#pragma once

#include "MyStore.h"

// The engine that plays, fixed once per run from its settings row.
enum class MyAudioBaseLib_e { Libmpv, BasicEngine };

// What the now-playing cover area shows.
enum class MyIconShowType_e { Photo, Video };

// The audio store: owns the player facade and every playback setting.
class AudioStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(int iconShowType READ iconShowTypeInt NOTIFY updated)

public:
    using MyStore::MyStore;

    // Reads the engine choice and fixes it for the run.
    static QCoro::Task<> initAudioUseLib();
    static MyAudioBaseLib_e audioUseLib() { return s_audioUseLib; }

    // The remembered playing position has been applied (or must not be).
    bool has_initCurrent = false;
    // Restores the playing position of the previous run when the user asked for it.
    QCoro::Task<> initCurrent();

    MyIconShowType_e iconShowType() const { return m_iconShowType; }
    int iconShowTypeInt() const { return int(m_iconShowType); }

private:
    static inline MyAudioBaseLib_e s_audioUseLib = MyAudioBaseLib_e::Libmpv;
    MyIconShowType_e m_iconShowType = MyIconShowType_e::Photo;
};
