#pragma once

#include "MyDirEntity.h"
#include "MyListStore.h"
#include "SongEntity.h"

#include <QMetaType>

// A song as a row of a song list shows it in QML (the row's "item"): name, artist, album, sid, the
// cover's picture reference (text form; "" when the song has none) and its kind, the file, the
// first audio source's kind and text form, and the hash mark.
struct MySongListItem_c {
    Q_GADGET
    Q_PROPERTY(qint64 sid READ sid CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString artist READ artist CONSTANT)
    Q_PROPERTY(QString album READ album CONSTANT)
    Q_PROPERTY(QString coverSrc READ coverSrc CONSTANT)
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(bool hasLinkTag READ hasLinkTag CONSTANT)
    Q_PROPERTY(int srcType READ srcType CONSTANT)
    Q_PROPERTY(int coverType READ coverType CONSTANT)
    Q_PROPERTY(QString firstAudio READ firstAudio CONSTANT)

public:
    SongEntity_c song;

    qint64 sid() const { return song.sid; }
    QString name() const { return song.name; }
    QString artist() const { return song.artist; }
    QString album() const { return song.info.album; }
    QString coverSrc() const { return MyDirEntity_c::coverSrcOf(song); }
    // The first audio source's value (a local song's file); "" without one.
    QString path() const { return song.audio.isEmpty() ? QString() : song.audio.first().src; }
    // The kind (MySrcType_e) of the first audio source; Undefined without one.
    int srcType() const { return int(song.audio.isEmpty() ? MySrcType_e::Undefined : song.audio.first().info.type); }
    // The kind of the cover's reference.
    int coverType() const { return int(song.icon.info.type); }
    // The first audio source's text form; "" without one or when its value is empty.
    QString firstAudio() const
    {
        return song.audio.isEmpty() || song.audio.first().src.isEmpty() ? QString() : song.audio.first().toString();
    }
    // The first audio source carries an MD5 hash.
    bool hasLinkTag() const
    {
        return !song.audio.isEmpty() && song.audio.first().info.hash_md5 && !song.audio.first().info.hash_md5->isEmpty();
    }
};

Q_DECLARE_METATYPE(MySongListItem_c)

template <>
struct MyListItemTraits<SongEntity_c> {
    static QVariant item(const SongEntity_c &value) { return QVariant::fromValue(MySongListItem_c{value}); }
    static QHash<int, QByteArray> roleNames() { return {}; }
    static QVariant data(const SongEntity_c &, int) { return {}; }
};

// The store of a song list.
using MySongListStore = MyListStore<SongEntity_c>;
