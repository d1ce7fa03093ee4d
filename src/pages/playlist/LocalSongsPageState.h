#pragma once

#include "MyDirEntity.h"
#include "MyQmlTask.h"
#include "MySongsCategory.h"
#include "PlaylistEntity.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

class PlaylistLocalLibrary;
class PlaylistStore;

// One group of a grouped view of the local songs page: a key of a category index, the name the
// row shows, and the library's songs filed under it (in filing order).
struct LocalSongGroup_c {
    QString key;
    QString name;
    QList<SongEntity_c> songs;
};

// One checked entry of a grouped view, as its ignore action receives it: a song inside the group
// being shown, or a whole group (its key and its songs).
struct LocalSongEntry_c {
    QString path;                        // the song's file, or the group's key
    std::optional<SongEntity_c> song;    // set for a song
    QList<SongEntity_c> songs;           // a group's songs
};

// The state of the local songs page ("/songs/local"): which of its four views shows, restored
// from setting 1300006, the groups of the three grouped views, their ignore action, and playing a
// song within its group. Made with the page and dropped with it.
//
//   view codes (setting 1300006): 1 Songs, 2 Folders, 3 Aritsts, 4 Album; any other: none
//   restore: waits (on the library's signals, not by polling) until the library is loaded and no
//   load runs, then shows the stored view; a page closed meanwhile stops waiting.
class LocalSongsPageState : public QObject {
    Q_OBJECT
    Q_PROPERTY(int showType READ showTypeInt NOTIFY showTypeChanged)

public:
    enum class ShowType { Songs, Folders, Aritsts, Album };
    Q_ENUM(ShowType)
    static constexpr qint64 kIdShowType = 1300006;

    // Without a store: the registered play queue's (so that a view can make one with no arguments).
    explicit LocalSongsPageState(PlaylistStore *store = nullptr, QObject *parent = nullptr);

    // The view of a stored code; none for an unknown one.
    static std::optional<ShowType> toEnum(qint64 code);
    static int toCode(ShowType type) { return int(type) + 1; }

    ShowType showType() const { return m_showType; }
    int showTypeInt() const { return int(m_showType); }

    // Restores the stored view once the library is ready (see the class comment).
    QCoro::Task<> initContentType();
    Q_INVOKABLE void startInitContentType();
    // The tabs: "歌曲" always switches (and stores "1"); the grouped ones refuse with the toast
    // "请等待扫描本地歌曲完成..." while a load runs, and do nothing when already shown. True when
    // the view changed to a grouped one (its groups are to be built).
    Q_INVOKABLE void clickToSongs();
    Q_INVOKABLE bool clickTo(int type);

    // The category index of a grouped view.
    MySongsCategory_c *categoryOf(ShowType type) const;
    // The groups of a grouped view, in the index's key order, loading the index first when it is
    // not loaded. Folders are named by their last path component, the others by their key.
    QCoro::Task<QList<LocalSongGroup_c>> groups(ShowType type);
    // The tree a grouped view shows: a root folder (empty path and name) holding a folder per
    // group (path = its key, its name, its songs) that holds a file per song (path = the song's
    // file, name = the song's name).
    static MyDirEntity_c groupTree(const QList<LocalSongGroup_c> &groups);
    QCoro::Task<MyDirEntity_c> categoryRoot(ShowType type);
    // For QML: the root (a MyDirEntity_c) of the grouped view `type`.
    Q_INVOKABLE MyQmlTask initCategorayRoot(int type);

    // The ignore action of a grouped view, with the checked entries (in ascending positions) of
    // the group `shownKey` (empty at the top level): songs leave the library and the index; in
    // the artist and album views each song's path, in the folder view each entry's path, joins
    // the ignored paths. Then the configuration and the library are saved and the three indexes
    // dropped from memory.
    QCoro::Task<> ignoreEntries(ShowType type, QString shownKey, QList<LocalSongEntry_c> entries);

    // A song tapped in a group: the group's songs become a temporary playlist (pid 103) that
    // plays from the tapped song.
    static PlaylistEntity_c groupPlaylist(const QList<SongEntity_c> &songs);
    QCoro::Task<bool> playInGroup(QList<SongEntity_c> songs, SongEntity_c song);
    // After a grouped view's ignore action: the library's songs changed.
    PlaylistLocalLibrary *localLibrary() const { return library(); }

signals:
    void showTypeChanged();

private:
    bool switchTo(ShowType type);
    PlaylistLocalLibrary *library() const;

    QPointer<PlaylistStore> m_store;
    ShowType m_showType = ShowType::Songs;
};
