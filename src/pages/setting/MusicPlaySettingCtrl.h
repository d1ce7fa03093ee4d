#pragma once

#include "MyQmlTask.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The store side of the playback settings page ("/setting/musicplay", "音视频播放"). The page keeps
// no setting of its own: values are read from PlaylistStore, SettingStore, AudioStore and
// WebdavStore (this controller's `changed` follows their notifications) and every change goes
// through their setters.
//
// Page (QML) binds:
//   quality block   useAudioQuality (a MyAudioQuality_e code), qualityOptions (the six buttons:
//                   {value, name, depict}), qualityDepict ("" while the preference is undefined)
//   engine block    needsRestart (shows "需要重启App生效"), useAudioLib (0 Libmpv, 1 the second
//                   engine), secondEngineName ("Qt Multimedia"), engineDepict
//   row values      randomModeName, volumeFadeName, anime4KModeName, autoFullScreenName, hwdecName,
//                   hwdecCodecsName, audioSamplerateName, gaplessAudioName
//   switches        the stores' own properties (AudioStore.enableRememberCurrent, enableMv, …,
//                   WebdavStore.loadFilelistWhenFirstPlay)
// Page calls: setUseAudioQuality(code), setUseAudioLib(0|1); choices(kind) for a choice row's
// sheet ({title, depict, items: [{value, name, depict, isCurrent}]}, the default's name followed
// by "（默认）") and choose(kind, value) with the picked value; toggleDoAutoNextWhenPlayFaild()
// (row 3), toggleLoadFilelistWhenFirstPlay() (the WebDAV row), setLoudnessEnhancer(on) (replay
// gain), requestAudioExclusive(on) (row 13's switch: true means the page shows its confirmation
// and calls confirmAudioExclusive() on confirm; a cancel changes nothing); the other switches call
// the stores' setters directly (AudioStore.setEnableRememberCurrent, PlaylistStore.setDoRestartOnPrev,
// SettingStore.setAutoStartPlay, PlaylistStore.setDoAutoScanLocalSongsWhenStartApp,
// SettingStore.setAutoIntoMusicWarp, PlaylistStore.setDoScrollToSSong, AudioStore.setEnableMv,
// AudioStore.setEnableAutoBiliMV, AudioStore.setEnableMVAnime4K,
// AudioStore.setMpvProperty_AudioPitchCorrection).
//
// "audio-exclusive" is stored and applied as it is; libmpv acts on it only with its ALSA output,
// and ignores it with PulseAudio and PipeWire.
class MusicPlaySettingCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int useAudioQuality READ useAudioQuality NOTIFY changed)
    Q_PROPERTY(QString qualityDepict READ qualityDepict NOTIFY changed)
    Q_PROPERTY(QVariantList qualityOptions READ qualityOptions CONSTANT)
    Q_PROPERTY(int useAudioLib READ useAudioLib NOTIFY changed)
    Q_PROPERTY(bool needsRestart READ needsRestart NOTIFY changed)
    Q_PROPERTY(QString secondEngineName READ secondEngineName CONSTANT)
    Q_PROPERTY(QString engineDepict READ engineDepict NOTIFY changed)
    Q_PROPERTY(QString randomModeName READ randomModeName NOTIFY changed)
    Q_PROPERTY(QString volumeFadeName READ volumeFadeName NOTIFY changed)
    Q_PROPERTY(QString anime4KModeName READ anime4KModeName NOTIFY changed)
    Q_PROPERTY(QString autoFullScreenName READ autoFullScreenName NOTIFY changed)
    Q_PROPERTY(QString hwdecName READ hwdecName NOTIFY changed)
    Q_PROPERTY(QString hwdecCodecsName READ hwdecCodecsName NOTIFY changed)
    Q_PROPERTY(QString audioSamplerateName READ audioSamplerateName NOTIFY changed)
    Q_PROPERTY(QString gaplessAudioName READ gaplessAudioName NOTIFY changed)

public:
    // The choice rows, by the sheet they open.
    enum class Choice { RandomMode, VolumeFade, Anime4KMode, AutoFullScreen, Hwdec, HwdecCodecs, AudioSamplerate, GaplessAudio };
    Q_ENUM(Choice)

    static inline const QString secondEngine = QStringLiteral("Qt Multimedia");
    static inline const QString defaultMark = QStringLiteral("（默认）");

    explicit MusicPlaySettingCtrl(QObject *parent = nullptr);

    int useAudioQuality() const;
    QString qualityDepict() const;
    QVariantList qualityOptions() const;
    int useAudioLib() const;
    bool needsRestart() const;
    QString secondEngineName() const { return secondEngine; }
    QString engineDepict() const;
    QString randomModeName() const;
    QString volumeFadeName() const;
    QString anime4KModeName() const;
    QString autoFullScreenName() const;
    QString hwdecName() const;
    QString hwdecCodecsName() const;
    QString audioSamplerateName() const;
    QString gaplessAudioName() const;

    Q_INVOKABLE void setUseAudioQuality(int code);
    Q_INVOKABLE void setUseAudioLib(int lib);
    Q_INVOKABLE QVariantMap choices(Choice kind) const;
    Q_INVOKABLE void choose(Choice kind, const QVariant &value);
    Q_INVOKABLE void toggleDoAutoNextWhenPlayFaild();
    Q_INVOKABLE void toggleLoadFilelistWhenFirstPlay();
    QCoro::Task<> setLoudnessEnhancer(bool on);
    Q_INVOKABLE MyQmlTask setLoudnessEnhancerTask(bool on);
    // Off: applied at once (false). On: nothing changes yet, true: the page asks first.
    Q_INVOKABLE bool requestAudioExclusive(bool on);
    Q_INVOKABLE void confirmAudioExclusive();

signals:
    void changed();
};
