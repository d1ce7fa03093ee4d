#pragma once

#include "MusicCloudEntity.h"

#include <QObject>
#include <QVariant>

// The song editor "修改歌曲信息" (route "/plugins/cloud/editSong") of one music-cloud file: edits a
// copy of the file's song name, artist and cover and answers the copy; the file given is never
// changed and the editor never talks to the service.
class EditMusicCloudSongCtrl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString songName READ songName NOTIFY songChanged)
    Q_PROPERTY(QString songArtist READ songArtist NOTIFY songChanged)
    Q_PROPERTY(QString coverSrc READ coverSrc NOTIFY songChanged)

public:
    explicit EditMusicCloudSongCtrl(QObject *parent = nullptr) : QObject(parent) {}

    // The route's argument: a file (copied) or anything else (an empty file).
    Q_INVOKABLE void load(const QVariant &argument);
    const MusicCloudFileEntity_c &song() const { return m_song; }

    QString songName() const { return m_song.info.name; }
    QString songArtist() const { return m_song.info.artist; }
    QString coverSrc() const { return m_song.icon.src; }

    // A picked picture becomes the copy's cover (its plain source).
    Q_INVOKABLE void setCover(const QString &src);
    // "  修改  ": checks the name ("歌曲名称 不符合要求, 限制1 ~ 1000个字符") and then the artist
    // ("艺术家 不符合要求, 限制0 ~ 1000个字符"), each refusal a toast and no answer; else the copy
    // with both texts and lasted_time now (ms) as the page's result.
    Q_INVOKABLE QVariant save(const QString &name, const QString &artist);
    std::optional<MusicCloudFileEntity_c> saveDo(const QString &name, const QString &artist);

    static bool nameOk(const QString &name);
    static bool artistOk(const QString &artist);

signals:
    void songChanged();

private:
    MusicCloudFileEntity_c m_song;
};
