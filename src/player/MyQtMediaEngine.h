#pragma once

#include "MyAudioEngine.h"

class QMediaPlayer;
class QAudioOutput;

// The second engine: Qt Multimedia's QMediaPlayer (gstreamer on Debian), audio only. It opens
// files on disk and data of the program's resources; the facade downloads network media into the
// cache before it hands them over. It has no pitch control and no engine properties.
class MyQtMediaEngine_c : public MyAudioEngine_i {
    Q_OBJECT

public:
    MyQtMediaEngine_c(double volume01, double rate, QObject *parent = nullptr);
    ~MyQtMediaEngine_c() override;

    QCoro::Task<bool> open(MyEngineMedia_c media) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> stop() override;
    QCoro::Task<> seek(qint64 positionMs) override;
    QCoro::Task<> setVolume(double volume01) override;
    QCoro::Task<> setRatePitch(double rate, double pitch, bool pitchCorrection) override;
    bool isReadyPlay() const override;
    bool reportsStop() const override { return true; }
    void dispose() override;

private:
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    bool m_completedSent = false;
    bool m_errorSent = false;
};
