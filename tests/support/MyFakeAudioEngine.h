#pragma once

#include "MyAudioEngine.h"

#include <QStringList>

// A scripted engine for tests of the player facade and of its callers (play queue, audio store):
// it records every call in `calls` and sends engine events only when the test calls the emit*
// helpers. Nothing plays.
class MyFakeAudioEngine : public MyAudioEngine_i {
    Q_OBJECT

public:
    using MyAudioEngine_i::MyAudioEngine_i;

    QStringList calls;
    QList<double> volumes;     // every volume set, in order
    qsizetype volumesAtPlay = -1;   // how many volumes had been set at the latest play()
    MyEngineMedia_c lastMedia;
    bool ready = true;
    bool openResult = true;
    double rate = 1, pitch = 1;
    bool pitchCorrection = true;
    QString userFilters;

    QCoro::Task<bool> open(MyEngineMedia_c media) override
    {
        lastMedia = media;
        calls << QStringLiteral("open ") + media.address;
        co_return openResult;
    }
    QStringList playingOpens;        // the addresses opened to start by themselves, in order
    qsizetype volumesAtOpen = -1;    // how many volumes had been set at the latest of those opens
    QCoro::Task<bool> openPlaying(MyEngineMedia_c media) override
    {
        playingOpens << media.address;
        volumesAtOpen = volumes.size();
        co_return co_await open(std::move(media));
    }
    QCoro::Task<> play() override
    {
        calls << QStringLiteral("play");
        volumesAtPlay = volumes.size();
        emit playingChanged(true);
        co_return;
    }
    QCoro::Task<> pause() override
    {
        calls << QStringLiteral("pause");
        emit playingChanged(false);
        co_return;
    }
    QCoro::Task<> stop() override
    {
        calls << QStringLiteral("stop");
        emit playingChanged(false);
        co_return;
    }
    QCoro::Task<> seek(qint64 positionMs) override
    {
        calls << QStringLiteral("seek %1").arg(positionMs);
        co_return;
    }
    QCoro::Task<> setVolume(double volume01) override
    {
        volumes << volume01;
        co_return;
    }
    QCoro::Task<> setRatePitch(double r, double p, bool correction) override
    {
        rate = r;
        pitch = p;
        pitchCorrection = correction;
        co_return;
    }
    QCoro::Task<> setUserAudioFilters(QString filters) override
    {
        userFilters = filters;
        calls << QStringLiteral("af ") + filters;
        co_return;
    }
    // libmpv commands ("frame-step" …), in order.
    QStringList commands;
    std::optional<int> command(const QString &text) override
    {
        commands << text;
        return 0;
    }
    bool isReadyPlay() const override { return ready; }
    void dispose() override { calls << QStringLiteral("dispose"); }

    void emitPosition(qint64 ms) { emit positionChanged(ms); }
    void emitDuration(qint64 ms) { emit durationChanged(ms); }
    void emitPlaying(bool playing) { emit playingChanged(playing); }
    void emitCompleted() { emit completed(); }
    void emitError(const QString &text) { emit errorOccurred(text); }
    void emitLog(const QString &prefix, const QString &level, const QString &text) { emit logMessage(prefix, level, text); }
    void emitBitrate(double bps) { emit audioBitrateChanged(bps); }
    void emitBuffered(qint64 ms) { emit bufferedChanged(ms); }
};
