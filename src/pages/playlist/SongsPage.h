#pragma once

#include "MyLogger.h"
#include "MyQmlTask.h"
#include "PlaylistSongs.h"
#include "SongBottomSheet.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <optional>

// One opening of the songs page "/songs" (SongsPage.qml): a playlist's cover, details and songs.
// The route's argument is the playlist (PlaylistRoutes): shared with the opener, the page writes
// its entered `passwd`, its `song`, `songAvailable` and, through saving, `song_num`.
//
//   enableModify   the playlist is the signed-in user's or a local one: sorting, binding, adding
//                  and removing songs (removals are saved at once; edits, reorders and sorts when
//                  the user saves)
//   controller     the list store over the playlist's songs (the user's layout, no scroll after
//                  an add; its first shown row reported at the end of each scroll for an own
//                  playlist when the scroll memory keeps positions)
//   list           the song list (PlaylistSongs) over both, made once
//
// Start (the store's start hook, when the list view first attaches): redraws follow the playing
// song and the user. Songs already held, or the history's pseudo playlist: only the remembered
// row. Otherwise the shimmer and the refresh indicator, 500 ms, the load; a refusal closes the page.
//
// Load: a local playlist from the database. Another user's playlist under its access rules: state
// not 200 → "拒绝访问" / "不允许访问该歌单内容"; private → "拒绝访问" / "这是一个私有歌单，不允许他人
// 访问"; protected without a password held → the password page (its text hidden); then the cached
// songs, and the network load on its own: a refused protected playlist ends empty with its songs
// marked not loaded, another failure leaves the list. A load ending after the page closed touches
// only the playlist record (and the list store, if alive).
//
// Songs copied into the same playlist from elsewhere (PlaylistStore::songsPrepended, also while
// the page lies under other pages): once the page holds the playlist's songs, they go in front of
// its songs and of its list (in edit mode of the working copy, its backup and what edit mode
// started from), so a later save or removal keeps them. Before that the load reads them.
//
// Scroll memory (PlaylistStore's map pid → number, row 1100014): a reported first row above 6 is
// remembered, 6 or less forgets the playlist; the remembered row is gone to when above 7, 700 ms
// after the songs show (Postion: the number itself; Songsid: the last row of that sid).
class SongsPage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant arguments READ arguments WRITE setArguments NOTIFY playlistChanged)
    Q_PROPERTY(qint64 pid READ pid NOTIFY playlistChanged)
    Q_PROPERTY(QString name READ name NOTIFY playlistChanged)
    Q_PROPERTY(QString depict READ depict NOTIFY playlistChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY playlistChanged)
    Q_PROPERTY(qint64 type READ type NOTIFY playlistChanged)
    Q_PROPERTY(qint64 access READ access NOTIFY playlistChanged)
    Q_PROPERTY(qint64 songNum READ songNum NOTIFY playlistChanged)
    Q_PROPERTY(qint64 listen READ listen NOTIFY playlistChanged)
    Q_PROPERTY(bool enableModify READ enableModify NOTIFY playlistChanged)
    Q_PROPERTY(MyListBaseStore *controller READ controllerObject NOTIFY playlistChanged)
    Q_PROPERTY(QObject *list READ list NOTIFY playlistChanged)

public:
    explicit SongsPage(QObject *parent = nullptr);
    ~SongsPage() override;

    static const MyLogger &mylog();

    // The waits of the page, in ms (tests shorten them).
    struct Delays {
        int beforeLoad = 500;       // shimmer shown, then the load
        int beforeNetSongs = 500;   // the network's songs shown this much later
        int beforeScroll = 700;     // the remembered row gone to
    };
    static Delays &delays();
    // The password page: the typed password, or nothing when it was left (tests put theirs in place).
    using PasswordPrompt = std::function<QCoro::Task<std::optional<QString>>(QString title, QString current)>;
    static PasswordPrompt &passwordPrompt();

    QVariant arguments() const { return m_arguments; }
    // Takes the playlist (once; no arguments are passed over until some come); also for C++ owners.
    void setArguments(const QVariant &arguments);
    void setPlaylist(PlaylistRef playlist);

    const PlaylistRef &playlist() const { return m_playlist; }
    qint64 pid() const { return m_playlist ? m_playlist->pid : -1; }
    QString name() const { return m_playlist ? m_playlist->name : QString(); }
    QString depict() const { return m_playlist ? m_playlist->depict : QString(); }
    QString icon() const;
    qint64 type() const { return m_playlist ? m_playlist->type : -1; }
    qint64 access() const { return m_playlist ? m_playlist->access : -1; }
    qint64 songNum() const { return m_playlist ? m_playlist->song_num : 0; }
    qint64 listen() const { return m_playlist ? m_playlist->listen : 0; }
    bool enableModify() const { return m_enableModify; }
    MySongListStore *controller() const { return m_controller; }
    MyListBaseStore *controllerObject() const { return m_controller; }
    PlaylistSongs *songList() const { return m_list; }
    QObject *list() const { return m_list; }

    // The start of the list store (its start hook).
    QCoro::Task<> start();
    // The load; true only when access was refused (the page closes).
    QCoro::Task<bool> load();
    // The network half of the load (run on its own by load()).
    QCoro::Task<> loadNet();
    // The row the page goes to for the playlist, when above 7.
    std::optional<int> scrollTarget() const;
    // Goes to the remembered row, `delays().beforeScroll` later, without animation.
    void scrollToLastIndex();
    // The first shown row, reported at the end of a scroll.
    void reportFirstShown(int index);

    // The song list's hooks of an editable playlist.
    QCoro::Task<bool> removeOne(MySongListStore *store, SongEntity_c song, int index);
    QCoro::Task<bool> removeChecked(QList<int> indices);
    QCoro::Task<bool> editOne(SongEntity_c song, int index);
    // The custom song (the add-music sheet's last row): the song form's song first in the list
    // (edit mode opened); false when the form gave none.
    static QCoro::Task<bool> onAddTap(MySongListStore *store);
    // The add-music sheet of this page (rows by the plugin switches read now); the chosen row
    // runs through SongBottomSheet::autoSave on the list store.
    QCoro::Task<bool> showAddMusic();
    Q_INVOKABLE MyQmlTask tapAddMusic() { return showAddMusic(); }
    // The action of a row of the add-music sheet (by its id) on the list store.
    QCoro::Task<bool> runAddMusic(QString id);

signals:
    void playlistChanged();
    // Access was refused: the page closes.
    void refused();

private:
    void build();
    void takePrepended(const PlaylistEntity_c &written, const QList<SongEntity_c> &added);
    // Stores the list now (its save, which leaves edit mode); each removal runs it.
    QCoro::Task<> saveNow();

    QVariant m_arguments;
    PlaylistRef m_playlist;
    bool m_enableModify = false;
    MySongListStore *m_controller = nullptr;
    PlaylistSongs *m_list = nullptr;
};
