#pragma once

#include <QString>

// The engine that plays, fixed once per run before any store exists. Only the stored text
// "BasicEngine" selects the second engine; any other text, or none, selects libmpv.
enum class MyAudioBaseLib_e { Libmpv, BasicEngine };

struct MyAudioBaseLib_c {
    // "MyAudioBaseLib_e.Libmpv" / "MyAudioBaseLib_e.BasicEngine"
    static QString toString(MyAudioBaseLib_e v);
    // The stored name: "Libmpv" / "BasicEngine".
    static QString toName(MyAudioBaseLib_e v);
    static MyAudioBaseLib_e fromStored(const QString *stored);
};

// The player's playback state. See MyAudioPlayer.h for the transitions.
enum class MyAudioState_e { Stop, Play, Pause, Completed };

// When transport operations fade the volume (stored as position + 1).
enum class MyVolumeFadeType_e { Never, Awaly, OnlySwitchSong, OnlyPlayPause };

// Whether pause and resume claim the system's audio focus (stored as position + 1). This desktop
// program has no audio session: every request is granted.
enum class MyAudioGainSendBehavior_e { None, Send, SendAndCheck };

// The kind of audio announced to the system's audio focus (stored as position + 1). Kept and
// restored only: this desktop program has no audio session.
enum class MyAudioGainSendType_e { Music, Speech, Call, Tip };
