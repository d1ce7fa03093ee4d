/*
 * Holds a working copy of one cloud file in m_song: load() fills it, setCover() changes it at
 * once, and the typed texts enter it only through save(), which hands the copy back when both
 * texts match PlaylistStore's patterns.
 */
#include "EditMusicCloudSongCtrl.h"

#include "MyPopup.h"
#include "PlaylistStore.h"

#include <QDateTime>

void EditMusicCloudSongCtrl::load(const QVariant &argument)
{
    // The type must match exactly. Any other variant, an invalid one included, starts a blank file
    // with an Undefined cover.
    if (argument.metaType() == QMetaType::fromType<MusicCloudFileEntity_c>())
        m_song = argument.value<MusicCloudFileEntity_c>().copyWith();
    else
        m_song = MusicCloudFileEntity_c{.icon = MySrc_c<MySrcInfo_c>(QString(), MySrcInfo_c{MySrcType_e::Undefined})};
    emit songChanged();
}

void EditMusicCloudSongCtrl::setCover(const QString &src)
{
    // An empty source keeps the current cover and sends no signal.
    if (src.isEmpty())
        return;
    m_song.icon = MySrc_c<MySrcInfo_c>::fromString(src);
    emit songChanged();
}

bool EditMusicCloudSongCtrl::nameOk(const QString &name)
{
    return PlaylistStore::reg_song_name().hasMatch(name);
}

bool EditMusicCloudSongCtrl::artistOk(const QString &artist)
{
    return PlaylistStore::reg_song_artist().hasMatch(artist);
}

std::optional<MusicCloudFileEntity_c> EditMusicCloudSongCtrl::saveDo(const QString &name, const QString &artist)
{
    if (!nameOk(name)) {
        MyPopup::showSWinToast(QStringLiteral("歌曲名称 不符合要求, 限制1 ~ 1000个字符"));
        return std::nullopt;
    }
    m_song.info.name = name;
    if (!artistOk(artist)) {
        MyPopup::showSWinToast(QStringLiteral("艺术家 不符合要求, 限制0 ~ 1000个字符"));
        return std::nullopt;
    }
    m_song.info.artist = artist;
    m_song.info.lasted_time = QDateTime::currentMSecsSinceEpoch();
    emit songChanged();
    return m_song;
}

QVariant EditMusicCloudSongCtrl::save(const QString &name, const QString &artist)
{
    const std::optional<MusicCloudFileEntity_c> saved = saveDo(name, artist);
    // A refusal becomes an invalid QVariant, so the caller can tell it from an edited file.
    return saved ? QVariant::fromValue(*saved) : QVariant();
}
