#pragma once

#include "MyDirEntity.h"
#include "MyListStore.h"
#include "SongEntity.h"

#include <QMetaType>

// A song as a row of a song list shows it in QML (the row's "item"): name, artist, album, sid, the
// cover's picture reference (text form; "" when the song has none), the file and the hash mark.
struct MySongListItem_c {
    Q_GADGET
    Q_PROPERTY(qint64 sid READ sid CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString artist READ artist CONSTANT)
    Q_PROPERTY(QString album READ album CONSTANT)
    Q_PROPERTY(QString coverSrc READ coverSrc CONSTANT)
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(bool hasLinkTag READ hasLinkTag CONSTANT)

public:
    SongEntity_c song;

    qint64 sid() const { return song.sid; }
    QString name() const { return song.name; }
    QString artist() const { return song.artist; }
    QString album() const { return song.info.album; }
    QString coverSrc() const { return MyDirEntity_c::coverSrcOf(song); }
    // The first audio source's value (a local song's file); "" without one.
    QString path() const { return song.audio.isEmpty() ? QString() : song.audio.first().src; }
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
