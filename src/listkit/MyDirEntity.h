#pragma once

#include "MyListStore.h"
#include "SongEntity.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>

// The kind of an entry of a folder tree. Folders come before files wherever a folder list orders
// its entries by kind.
enum class MyDirType_e { Dir, File };

// One entry of a folder tree, shared: a copy is the same entry, so a folder listed once keeps its
// children wherever it is held (the tree its builder owns, the path stack, a list store). Equality
// is identity.
//
// QML reads an entry through its properties (the "item" of a folder list's rows).
class MyDirEntity_c {
    Q_GADGET
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool isDir READ isDir CONSTANT)
    Q_PROPERTY(bool hasSong READ hasSong CONSTANT)
    Q_PROPERTY(QString songName READ songName CONSTANT)
    Q_PROPERTY(QString songArtist READ songArtist CONSTANT)
    Q_PROPERTY(bool hasCover READ hasCover CONSTANT)
    Q_PROPERTY(QString coverSrc READ coverSrc CONSTANT)
    Q_PROPERTY(QString firstSongCoverSrc READ firstSongCoverSrc CONSTANT)
    Q_PROPERTY(QString secondLine READ secondLine CONSTANT)
    Q_PROPERTY(QString countTag READ countTag CONSTANT)
    Q_PROPERTY(bool countTagIsMusic READ countTagIsMusic CONSTANT)
    Q_PROPERTY(bool hasLinkTag READ hasLinkTag CONSTANT)
    Q_PROPERTY(int coverType READ coverType CONSTANT)
    Q_PROPERTY(QString firstAudio READ firstAudio CONSTANT)

public:
    // A new entry: a folder with no path or name.
    MyDirEntity_c();
    MyDirEntity_c(QString path, QString name, MyDirType_e type);

    QString path() const { return d->path; }
    QString name() const { return d->name; }
    MyDirType_e type() const { return d->type; }
    bool isDir() const { return d->type == MyDirType_e::Dir; }
    // The list's scroll offset (pixels) when this folder was entered; cleared on coming back up.
    std::optional<double> scrollOffset() const { return d->scrollOffset; }
    void setScrollOffset(std::optional<double> px) { d->scrollOffset = px; }
    // Set when the file is a song.
    const std::optional<SongEntity_c> &song() const { return d->song; }
    void setSong(std::optional<SongEntity_c> song) { d->song = std::move(song); }
    // The entries inside a folder; none until listed.
    const std::optional<QList<MyDirEntity_c>> &children() const { return d->children; }
    void setChildren(std::optional<QList<MyDirEntity_c>> children) { d->children = std::move(children); }
    // The songs of a folder: what plays when one of its songs is tapped.
    const std::optional<QList<SongEntity_c>> &songs() const { return d->songs; }
    void setSongs(std::optional<QList<SongEntity_c>> songs) { d->songs = std::move(songs); }

    bool hasSong() const { return d->song.has_value(); }
    QString songName() const { return d->song ? d->song->name : QString(); }
    QString songArtist() const { return d->song ? d->song->artist : QString(); }
    // The song has a cover (its icon's value is not empty).
    bool hasCover() const { return d->song && !d->song->icon.src.isEmpty(); }
    // The cover's picture reference (text form) for the image view; "" without one.
    QString coverSrc() const;
    // A folder's first song's cover, shown over the folder picture; "" without one.
    QString firstSongCoverSrc() const;
    // The row's second line: the song's artist, else the entry's path.
    QString secondLine() const { return d->song ? d->song->artist : d->path; }
    // With both songs and children: the song count when it equals the child count (shown with the
    // music picture), else "songs/children"; "" otherwise.
    QString countTag() const;
    bool countTagIsMusic() const;
    // The song's first audio source carries an MD5 hash.
    bool hasLinkTag() const;
    // The kind (MySrcType_e) of the song's cover reference; Undefined without a song.
    int coverType() const { return int(d->song ? d->song->icon.info.type : MySrcType_e::Undefined); }
    // The song's first audio source's text form (a song cover view recovers a lost cover from
    // it); "" without one.
    QString firstAudio() const
    {
        return d->song && !d->song->audio.isEmpty() && !d->song->audio.first().src.isEmpty() ? d->song->audio.first().toString()
                                                                                              : QString();
    }

    bool operator==(const MyDirEntity_c &other) const { return d == other.d; }

    // The picture reference of a song's cover (text form); "" when it has none.
    static QString coverSrcOf(const SongEntity_c &song);

private:
    struct Data {
        QString path;
        QString name;
        MyDirType_e type = MyDirType_e::Dir;
        std::optional<double> scrollOffset;
        std::optional<SongEntity_c> song;
        std::optional<QList<MyDirEntity_c>> children;
        std::optional<QList<SongEntity_c>> songs;
    };
    std::shared_ptr<Data> d;
};

Q_DECLARE_METATYPE(MyDirEntity_c)

template <>
struct MyListItemTraits<MyDirEntity_c> {
    static QVariant item(const MyDirEntity_c &value) { return QVariant::fromValue(value); }
    static QHash<int, QByteArray> roleNames() { return {}; }
    static QVariant data(const MyDirEntity_c &, int) { return {}; }
};

// The store of a folder list.
using MyDirListStore = MyListStore<MyDirEntity_c>;
