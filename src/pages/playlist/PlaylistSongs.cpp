/*
 * Runs the song rows of one playlist: what a tap plays, the menu of a song and of the whole list,
 * and the sorting, searching, saving and refreshing behind them. initFunction settles the row
 * hooks to the caller's option or a default, and the menus and row actions then read those settled
 * hooks. Edits go to the MySongListStore first; m_playlist is a shared record whose songs are
 * replaced on save or refresh. Slow work runs as coroutines, which test a QPointer before touching
 * the controller again, since the page can close while they wait.
 */
#include "PlaylistSongs.h"

#include "GlobalStore.h"
#include "MyDownloadQueue.h"
#include "MyGlobalUtil_c.h"
#include "MyListUi.h"
#include "MyRoute.h"
#include "MySongSort.h"
#include "MyTask.h"
#include "MyViewStr.h"
#include "PlaylistStore.h"
#include "PlaylistUserLists.h"
#include "SettingStore.h"
#include "SongBottomSheet.h"
#include "UserStore.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace {

// Not owned: setInstance only stores the pointer, so whoever installs a binder must keep it alive
// or install null before destroying it. While it is null, the bind row of the song menu is dimmed
// and a chosen lyric is stored without telling a binder.
SongLyricBinder_i *g_binder = nullptr;

// Null when no playlist store is registered. Callers test the result and give up early, so the
// list can be shown without a play queue.
PlaylistStore *queue() { return MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr; }

// Matches in both directions, ignoring case: a song named "Blue" is found by "blu" and also by
// "blue sky", because the keyword then contains the name.
bool matches(const QString &field, const QString &keyword)
{
    // An empty field must be ruled out first: each string contains the empty string, so a song
    // without an artist would otherwise match whatever keyword was typed.
    return !field.isEmpty()
           && (field.contains(keyword, Qt::CaseInsensitive) || keyword.contains(field, Qt::CaseInsensitive));
}

// Drops the options this list decides for itself. The constructor applies it to the base class's
// options and to m_songOptions alike, so both copies agree; a caller's onMenuTap, for example, is
// discarded in favour of fixedListMenu.
PlaylistSongsOptions_c fixedOptions(PlaylistSongsOptions_c options)
{
    options.showBtnTipCount = false;   // the view draws the count between play and addMusic
    options.shrinkWrap = false;
    options.onMenuTap = {};
    options.onAddTap.reset();
    options.onRemoveDoItemTip = {};
    return options;
}

// Starts a row as emphasised but without an onTap. A caller that finds nothing to run for the row
// has to clear `emphasis` itself, as the bind, edit and remove rows do.
MyListMenuRow_c menuRow(QString id, QString title, QString svgName, QString subtitle = {})
{
    MyListMenuRow_c row;
    row.id = std::move(id);
    row.title = std::move(title);
    row.subtitle = std::move(subtitle);
    row.svgName = std::move(svgName);
    row.emphasis = true;
    return row;
}

// A row whose icon is one of the pictures ("search", "share") rather than a tinted icon.
MyListMenuRow_c pictureRow(QString id, QString title, QString svgImg, QString subtitle = {})
{
    MyListMenuRow_c row = menuRow(std::move(id), std::move(title), {}, std::move(subtitle));
    row.svgImg = std::move(svgImg);
    return row;
}

} // namespace

// ---- the lyric binder ---------------------------------------------------------------------

SongLyricBinder_i *SongLyricBinder_i::instance() { return g_binder; }
void SongLyricBinder_i::setInstance(SongLyricBinder_i *binder) { g_binder = binder; }

// ---- construction and hooks ---------------------------------------------------------------

const MyLogger &PlaylistSongs::mylog()
{
    static const MyLogger logger(QStringLiteral("PlaylistSongs"));
    return logger;
}

// The base is built first and gets a copy of the options, so only the later m_songOptions may move
// from them. A null playlist becomes an empty record, which is why the methods here dereference
// m_playlist without a test.
PlaylistSongs::PlaylistSongs(MySongListStore *store, PlaylistRef playlist, Options options, QObject *parent)
    : MyListWidgetCtrl<SongEntity_c>(store, fixedOptions(options), parent)
    , m_playlist(playlist ? std::move(playlist) : std::make_shared<PlaylistEntity_c>())
    , m_songOptions(fixedOptions(std::move(options)))
{
}

// The sid that marks a row as playing, or -1 without a playlist store. Rows are matched by sid
// alone, so two rows with the same sid both count as playing.
qint64 PlaylistSongs::playingSid()
{
    const PlaylistStore *q = queue();
    return q ? q->ssong().sid : -1;
}

// A list of type 101, the type saveDefault writes to the local database, is own whoever is signed
// in. Any other type needs a signed-in user with the playlist's uid, and the sign-in test comes
// first so that the uid is compared only when there is a user.
bool PlaylistSongs::isOwnList(const PlaylistEntity_c &playlist)
{
    if (playlist.type == 101)
        return true;
    return PlaylistUserLists::isSignedIn() && playlist.uid == PlaylistUserLists::signedInUid();
}

// Reads the settled hook, so it answers Hide until initFunction has run, and afterwards too if no
// onAddMusicTap was given.
int PlaylistSongs::addMusicState() const
{
    if (!use_onAddMusicTap)
        return int(MyListCtrlBtnState_e::Hide);
    return int(use_onAddMusicTap->state);
}

// Settles the hooks that songMenuRows, removeItem, editItem and addMusicTap use. Remove and menu
// hooks fall back to a default, while edit and add-music stay empty when not given. The signal at
// the end is needed because the add-music state may have changed from Hide.
void PlaylistSongs::initFunction()
{
    MyListWidgetCtrl<SongEntity_c>::initFunction();
    use_onItemRemoveDo = m_songOptions.onItemRemoveDo ? m_songOptions.onItemRemoveDo : onItemRemoveDoDefault();
    use_onItemMenuTap = m_songOptions.onItemMenuTap ? m_songOptions.onItemMenuTap : onItemMenuTapDefault();
    use_onItemEdit = m_songOptions.onItemEdit;
    use_onAddMusicTap = m_songOptions.onAddMusicTap;
    emit addMusicChanged();
}

// The default asks for the playing sid at each test instead of capturing it once, so a redraw
// after the song changes moves the highlight. initControllerWorker supplies that redraw.
PlaylistSongs::TestFn PlaylistSongs::selectedFun()
{
    if (m_options.selected)
        return m_options.selected;
    return [](const SongEntity_c &song, int) { return song.sid == playingSid(); };
}

// The default ignores taps while the list is being edited, so a tap in edit mode does not start
// playback. The handler can outlive the controller, hence the QPointer.
PlaylistSongs::ItemFn PlaylistSongs::onItemTapFun()
{
    if (m_options.onItemTap)
        return m_options.onItemTap;
    QPointer<PlaylistSongs> self(this);
    return [self](const SongEntity_c &song, int) {
        if (self && self->typedStore() && !self->typedStore()->isEditing())
            myDetach(self->playRow(song), QStringLiteral("play a song of the list"), mylog());
    };
}

QCoro::Task<> PlaylistSongs::playRow(SongEntity_c song)
{
    PlaylistStore *q = queue();
    if (!q)
        co_return;
    // A copy, so that the playlist handed to the queue does not change if the shared record is
    // saved or refreshed during the wait. After the wait nothing of this object is used, so the
    // page may already be closed.
    const PlaylistEntity_c playlist = *m_playlist;
    QCoro::Task<bool> playing = q->play_ssong(playlist, std::move(song), true);
    const bool played = co_await std::move(playing);
    // The now-playing page opens only when play_ssong answered true and the setting asks for it; a
    // song that failed to play leaves the user on the list.
    if (played && MyStoreRegistry::has<SettingStore>() && GlobalStore::setting_s()->autoIntoMusicWarp())
        myDetach(MyRoute_c::toNamed(QStringLiteral("/musicWarp")), QStringLiteral("open the now-playing page"), mylog());
}

PlaylistSongs::CtrlBtn<std::function<void()>> PlaylistSongs::onPositionTapFun()
{
    if (m_options.onPositionTap)
        return *m_options.onPositionTap;
    QPointer<PlaylistSongs> self(this);
    return CtrlBtn<std::function<void()>>::shown([self] {
        if (self)
            defOnPosition(self->typedStore());
    });
}

// The general list's own add button stays hidden; adding songs goes through addMusicTap, which has
// its own state and busy flag.
PlaylistSongs::CtrlBtn<PlaylistSongs::AsyncFn> PlaylistSongs::onAddTapFun() { return CtrlBtn<AsyncFn>::hidden(); }

PlaylistSongs::TipFn PlaylistSongs::onRemoveDoItemTipFun()
{
    return [](const SongEntity_c &song, int) { return song.name; };
}

// Puts the song rows around the general list's rows through listMenuRows. The controller is looked
// up when the menu is asked for, and if it is gone the rows come back unchanged.
MyListCtrlBase::MenuFn PlaylistSongs::fixedListMenu(QPointer<PlaylistSongs> self)
{
    return [self](MenuRows rows, bool editing) -> QCoro::Task<std::optional<MenuRows>> {
        if (!self)
            co_return rows;
        co_return self->listMenuRows(std::move(rows), editing);
    };
}

MyListCtrlBase::MenuFn PlaylistSongs::onMenuTapFun() { return fixedListMenu(QPointer<PlaylistSongs>(this)); }

// Saves the complete list it is handed and ignores the other two arguments. An option replaces the
// default outright, which is how searchList hides saving.
PlaylistSongs::CtrlBtn<PlaylistSongs::EditFn> PlaylistSongs::onEditSaveFun()
{
    if (m_options.onEditSave)
        return *m_options.onEditSave;
    QPointer<PlaylistSongs> self(this);
    return CtrlBtn<EditFn>::shown(
        [self](const QList<SongEntity_c> &list, const std::optional<QList<SongEntity_c>> &, bool) -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            QCoro::Task<bool> saving = self->saveDefault(list);
            co_return co_await std::move(saving);
        });
}

// The default reloads from the playlist store. If the controller has gone by the time the event
// fires, it answers false and loads nothing.
std::optional<MyListEvent_c<PlaylistSongs::AsyncFn>> PlaylistSongs::onReflushFun()
{
    if (m_options.onReflush)
        return m_options.onReflush;
    QPointer<PlaylistSongs> self(this);
    return MyListEvent_c<AsyncFn>{MyListEventState_e::Enable, [self]() -> QCoro::Task<bool> {
                                      if (!self)
                                          co_return false;
                                      QCoro::Task<bool> loading = self->refreshDefault();
                                      co_return co_await std::move(loading);
                                  }};
}

// ---- the bar --------------------------------------------------------------------------------

std::function<quint32(quint32)> &PlaylistSongs::randomSource()
{
    // Returned by reference so that the source can be replaced, for instance by a fixed sequence.
    // A replacement should return a number below the bound; playTap plays nothing when the result
    // is past the last song.
    static std::function<quint32(quint32)> source = [](quint32 bound) { return MyGlobalUtil_c::random().bounded(bound); };
    return source;
}

// Plays from the shared record, not from the rows, so an edit that has not been saved yet does not
// affect what starts.
QCoro::Task<> PlaylistSongs::playTap()
{
    PlaylistStore *q = queue();
    if (!q)
        co_return;
    const PlaylistEntity_c playlist = *m_playlist;
    const qsizetype n = playlist.song.size();
    qsizetype index = 0;
    if (q->playModel() == MyPlayModel_e::Rand) {
        // The bound is raised to at least 1 because a range of zero has no number to draw. With 5
        // songs the index is 0 to 4; with none the bound is 1, the index is 0, and the test 0 >= 0
        // below returns without playing.
        index = qsizetype(randomSource()(quint32(std::max<qsizetype>(n, 1))));
        if (index >= n)
            co_return;
    } else if (n == 0) {
        co_return;
    }
    QCoro::Task<bool> playing = q->play_ssong(playlist, playlist.song.at(index), true, true);
    co_await std::move(playing);
}

void PlaylistSongs::tapPlay() { myDetach(playTap(), QStringLiteral("play the playlist"), mylog()); }

// Runs the add-music hook once at a time. The busy flag is set before the hook starts and refuses
// a second tap until the first has finished; both changes are signalled so the view can follow.
QCoro::Task<bool> PlaylistSongs::addMusicTap()
{
    if (!use_onAddMusicTap || !use_onAddMusicTap->acts() || !use_onAddMusicTap->fun || m_addMusicBusy)
        co_return false;
    QPointer<PlaylistSongs> self(this);
    m_addMusicBusy = true;
    emit addMusicChanged();
    bool done = false;
    // A hook that throws is logged and counts as not done. Catching it here also lets control
    // reach the code that clears the busy flag, without which the button would refuse taps from
    // then on.
    try {
        QCoro::Task<bool> running = use_onAddMusicTap->fun();
        done = co_await std::move(running);
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        mylog().severe(MyLogItem(QStringLiteral("addMusic"), QStringList{info.text, info.trace}));
    }
    // The page may have closed while the hook ran, so the members are touched only if the
    // controller still exists; the result is returned either way.
    if (self) {
        m_addMusicBusy = false;
        emit addMusicChanged();
    }
    co_return done;
}

// ---- the song menu --------------------------------------------------------------------------

QString PlaylistSongs::bindingText(const SongLyricSrc_c &binding)
{
    return binding.src.isEmpty() ? QStringLiteral("未绑定") : binding.src;
}

// A source that reads entirely as a whole number is an id and has no file name: "12345" gives an
// empty subtitle, while "/music/a.lrc" goes to getFileName. For the id, bindingText still shows
// the number.
QString PlaylistSongs::bindingFileName(const SongLyricSrc_c &binding)
{
    if (binding.src.isEmpty())
        return {};
    bool whole = false;
    binding.src.toLongLong(&whole);
    return whole ? QString() : getFileName(binding.src);
}

// Builds the rows afresh for the song at `index`. Bind, edit and remove capture the index because
// they act on that row, so the rows must not be kept across a reordering; play, add and download
// capture a copy of the song instead and do not depend on its place.
PlaylistSongs::MenuRows PlaylistSongs::songMenuRows(int index)
{
    MySongListStore *s = typedStore();
    if (!s || index < 0 || index >= s->count())
        return {};
    const SongEntity_c song = s->at(index);
    QPointer<PlaylistSongs> self(this);
    MenuRows rows;

    // Binding changes the song stored in the playlist, so it is offered only for a list the user
    // owns.
    if (m_songOptions.enable_itemBind && isOwnList()) {
        MyListMenuRow_c bind = menuRow(QStringLiteral("bind"), QStringLiteral("绑定歌词"), QStringLiteral("lyric"),
                                       bindingFileName(song.lyric));
        bind.rightText = bindingText(song.lyric);
        if (SongLyricBinder_i::instance())
            bind.onTap = [self, index] {
                if (self)
                    myDetach(self->bindLyric(index), QStringLiteral("绑定歌词"), mylog());
            };
        else
            bind.emphasis = false;   // the lyric sheet is not installed: shown dimmed
        rows << bind;
    }

    MyListMenuRow_c play = menuRow(QStringLiteral("play"), QStringLiteral("播放"), QStringLiteral("playMedia"));
    play.onTap = [self, song] {
        PlaylistStore *q = queue();
        if (self && q)
            myDetach(q->play_ssong(*self->m_playlist, song, true), QStringLiteral("play a song of the menu"), mylog());
    };
    rows << play;

    // Only the first audio source is looked at, here and in the download test below. A song with a
    // Bili source in second place gets no video row.
    const std::optional<SongAudioSrc_c> first = song.tryGetAudioSrc(0);
    if (first && first->info.type == MySrcType_e::Bili) {
        MyListMenuRow_c bili = menuRow(QStringLiteral("bili"), QStringLiteral("前往该B站视频"), QStringLiteral("bili"));
        bili.onTap = [self, value = first->src] {
            if (self)
                myDetach(self->gotoBiliVideo(value), QStringLiteral("前往该B站视频"), mylog());
        };
        rows << bili;
    }

    if (use_onItemEdit && !use_onItemEdit->isHide()) {
        MyListMenuRow_c edit = menuRow(QStringLiteral("edit"), QStringLiteral("修改信息"), QStringLiteral("edit"));
        if (use_onItemEdit->acts() && use_onItemEdit->fun)
            edit.onTap = [self, index] {
                if (self)
                    myDetach(self->editItem(index), QStringLiteral("修改信息"), mylog());
            };
        else
            edit.emphasis = false;
        rows << edit;
    }

    if (m_songOptions.enable_addToOther) {
        MyListMenuRow_c other = pictureRow(QStringLiteral("addToOther"), QStringLiteral("添加到其他歌单"), QStringLiteral("share"));
        other.onTap = [song] {
            myDetach(SongBottomSheet::showAppendSongToList({song}), QStringLiteral("添加到其他歌单"), mylog());
        };
        rows << other;
    }

    if (m_songOptions.enable_addToPlaylist) {
        MyListMenuRow_c add = pictureRow(QStringLiteral("addToPlaylist"), QStringLiteral("添加到播放列表"), QStringLiteral("share"));
        // addToPlaylist and download leave the menu open, so the single-song handlers close it
        // themselves. Their counterparts for checked songs already do so.
        add.onTap = [song] {
            addToPlaylist({song});
            MyListUi::instance()->closeMenu();
        };
        rows << add;
    }

    if (m_songOptions.enable_download && SongEntity_c::canDonwloadSrc(song.getAudioSrcType(0))) {
        MyListMenuRow_c down = menuRow(QStringLiteral("download"), QStringLiteral("下载"), QStringLiteral("download"));
        down.onTap = [song] {
            download({song});
            MyListUi::instance()->closeMenu();
        };
        rows << down;
    }

    MyListMenuRow_c remove = menuRow(QStringLiteral("remove"), removeTipTitle().value_or(QStringLiteral("删除")),
                                     QStringLiteral("subtract"));
    if (use_onItemRemoveDo)
        remove.onTap = [self, index] {
            if (self)
                myDetach(self->removeItem(index), QStringLiteral("remove a song"), mylog());
        };
    else
        remove.emphasis = false;
    rows << remove;

    // The hook sees the finished rows last and can add, change or drop them. An answer of no value
    // becomes an empty list, which openItemMenu takes to mean that no menu should open.
    if (use_onItemMenuTap)
        return use_onItemMenuTap(song, index, std::move(rows)).value_or(MenuRows());
    return rows;
}

// Returns false and shows nothing for an index outside the list or when songMenuRows gives no
// rows. The rows are put into the store's menu controller before the menu is shown, so it does not
// open with those of another song.
bool PlaylistSongs::openItemMenu(int index)
{
    MySongListStore *s = typedStore();
    if (!s || index < 0 || index >= s->count())
        return false;
    MenuRows rows = songMenuRows(index);
    if (rows.isEmpty())
        return false;
    const QString title = s->at(index).name;
    s->menuController()->setRows(std::move(rows));
    MyListUi::instance()->showMenu(title, this);
    return true;
}

// Asks first, and runs the remove hook inside the confirmed alert. The hook has to take the row
// out of the store; what follows only repairs the checks and marks the list as edited, and only if
// the hook answered true.
QCoro::Task<bool> PlaylistSongs::removeItem(int index)
{
    MyListUi::instance()->closeMenu();
    QPointer<PlaylistSongs> self(this);
    QPointer<MySongListStore> s = typedStore();
    if (!s || index < 0 || index >= s->count() || !use_onItemRemoveDo)
        co_return false;
    const SongEntity_c song = s->at(index);
    // Taken before the hook runs, because removing the row may shift the store's own check list.
    const QList<int> checksBefore = s->checkIndexList();
    const ItemRemoveFn remove = use_onItemRemoveDo;
    const QString title = removeTipTitle().value_or(MyViewStr_e::alert_MyList_remove());
    bool answer = false;
    // `answer` lives in this coroutine and is captured by reference, so the callback must be done
    // before the wait below ends. The hook, song and store are held separately, so a confirmed
    // removal does not need the controller to be alive.
    QCoro::Task<bool> asking = MyListUi::instance()->askAlert(title, song.name, [&answer, remove, s, song, index]() -> QCoro::Task<> {
        if (!s)
            co_return;
        QCoro::Task<bool> removing = remove(s.data(), song, index);
        answer = co_await std::move(removing);
    });
    co_await std::move(asking);
    if (!answer || !self || !s)
        co_return false;
    // The checks as they were, with the removed row taken out: the same whether or not the
    // handler's removal moved them already.
    QList<int> checks;
    // Rows below the removed one move up by one. With checks 1, 3 and 5, removing row 3 drops the
    // 3 and turns 5 into 4, leaving 1 and 4.
    for (int c : checksBefore)
        if (c != index)
            checks << (c > index ? c - 1 : c);
    s->setCheckIndexList(std::move(checks), false);
    s->setEditChange(true);
    s->update();
    co_return true;
}

// The edit hook must change the row in the store itself. A true answer here only marks the list as
// edited and updates it; on false the store is left alone.
QCoro::Task<> PlaylistSongs::editItem(int index)
{
    QPointer<PlaylistSongs> self(this);
    QPointer<MySongListStore> s = typedStore();
    if (!s || index < 0 || index >= s->count() || !use_onItemEdit || !use_onItemEdit->fun)
        co_return;
    QCoro::Task<bool> editing = use_onItemEdit->fun(s->at(index), index);
    const bool changed = co_await std::move(editing);
    if (changed && self && s) {
        s->setEditChange(true);
        s->update();
    }
}

// Returned by reference, so the host can be replaced for all links that biliVideoUrl builds
// afterwards.
QUrl &PlaylistSongs::biliWebBase()
{
    static QUrl base(QStringLiteral("https://www.bilibili.com"));
    return base;
}

std::function<void(const QUrl &)> &PlaylistSongs::urlOpener()
{
    static std::function<void(const QUrl &)> opener = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    return opener;
}

std::optional<QUrl> PlaylistSongs::biliVideoUrl(const QString &value)
{
    // "." and ".." are path steps to a browser even percent-encoded; such a value names no video.
    if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String(".."))
        return std::nullopt;
    // The base loses its query and fragment so that a path can be appended. The value is
    // percent-encoded as one path segment: "a/b?c" becomes "/video/a%2Fb%3Fc", so a slash or
    // question mark in it cannot change which page is addressed.
    QByteArray encoded = biliWebBase().toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    encoded += "/video/";
    encoded += QUrl::toPercentEncoding(value);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

// The question is asked even for a value that gives no address; the missing address matters only
// after the user agrees, and then a warning is logged and nothing opens.
QCoro::Task<> PlaylistSongs::gotoBiliVideo(QString value)
{
    const std::optional<QUrl> url = biliVideoUrl(value);
    QCoro::Task<bool> asking = MyListUi::instance()->askAlert(MyViewStr_e::alert_gotoBiliVideo(), value,
                                                              [url, value]() -> QCoro::Task<> {
                                                                  if (url)
                                                                      urlOpener()(*url);
                                                                  else
                                                                      mylog().warning(MyLogItem(QStringLiteral("前往该B站视频"),
                                                                                                QStringList{value}));
                                                                  co_return;
                                                              });
    co_await std::move(asking);
}

// ---- lyric binding ---------------------------------------------------------------------------

QCoro::Task<> PlaylistSongs::bindLyric(int index)
{
    SongLyricBinder_i *binder = SongLyricBinder_i::instance();
    MySongListStore *s = typedStore();
    if (!binder || !s || index < 0 || index >= s->count())
        co_return;
    QPointer<PlaylistSongs> self(this);
    const SongEntity_c song = s->at(index);
    // The sid is what finds the song again when the sheet answers, since the index alone may by
    // then belong to another row.
    const qint64 sid = song.sid;
    QCoro::Task<> showing = binder->showSelectLyric(song.lyric,
                                                    [self, index, sid](SongLyricChoice_c choice) {
                                                        if (!self || !self->typedStore())
                                                            return;
                                                        // The row may have moved while the sheet was open.
                                                        int at = index;
                                                        MySongListStore *st = self->typedStore();
                                                        // The bound is tested first, so a list that has
                                                        // shrunk is not read past its end. If row 4 now
                                                        // holds another song, the search takes the first row
                                                        // with the right sid; if there is none, the choice
                                                        // is dropped.
                                                        if (at >= st->count() || st->at(at).sid != sid) {
                                                            at = -1;
                                                            for (int i = 0; i < st->count(); ++i)
                                                                if (st->at(i).sid == sid) {
                                                                    at = i;
                                                                    break;
                                                                }
                                                        }
                                                        if (at >= 0)
                                                            self->applyLyricChoice(at, choice);
                                                    },
                                                    song.name);
    co_await std::move(showing);
}

// Stores the chosen binding in the row and answers whether the choice was understood. For example,
// type 200 with lrcid 7 binds and is reported to the binder, type 200 with lrcid -1 clears the
// binding, and type 3 with lrcid 7 returns false with the row unchanged and the menu still open.
bool PlaylistSongs::applyLyricChoice(int index, const SongLyricChoice_c &choice)
{
    MySongListStore *s = typedStore();
    if (!s || index < 0 || index >= s->count())
        return false;
    SongEntity_c song = s->at(index);
    // By type before lrcid: a local file chosen from a Local binding (the sheet's record made from
    // a path has lrcid -1) keeps its binding.
    if (choice.type == 101 && choice.binding.info.type == MySrcType_e::Local) {
        song.lyric = choice.binding;
    } else if (choice.lrcid < 0) {
        song.lyric = SongLyricSrc_c();
    } else if (choice.type == -1 || choice.type == 200) {
        song.lyric = choice.binding;
        // The report needs an audio source to pair the lyric with, so a song without audio is
        // bound but not reported.
        if (SongLyricBinder_i *binder = SongLyricBinder_i::instance(); binder && !song.audio.isEmpty())
            binder->postAddUseLyric(song.audio.first(), song.lyric, song.info);
    } else if (choice.type == 101) {
        song.lyric = choice.binding;
    } else {
        return false;
    }
    const bool playing = song.sid == playingSid();
    s->setItem(index, song);
    // If the row is the playing song, the binder receives the new lyric too, including an empty
    // one when the binding was cleared.
    if (playing)
        if (SongLyricBinder_i *binder = SongLyricBinder_i::instance())
            binder->setCurrentLyric(song.lyric);
    s->setEditChange(true);
    s->update();
    MyListUi::instance()->closeMenu();
    return true;
}

// ---- the list menu ---------------------------------------------------------------------------

QList<SongEntity_c> PlaylistSongs::checkedSongs() const
{
    QList<SongEntity_c> songs;
    const MySongListStore *s = typedStore();
    if (!s)
        return songs;
    // Follows the order of the check list, not of the rows. Indexes outside the list are skipped,
    // so a check that no longer has a row does no harm.
    for (int i : s->checkIndexList())
        if (i >= 0 && i < s->count())
            songs << s->at(i);
    return songs;
}

// The actions on checked songs call this first. Chosen outside edit mode with nothing checked,
// such an action opens editing and shows a hint, so the user can check rows and try again. A list
// already being edited is left as it is.
void PlaylistSongs::ensureEditing()
{
    if (MySongListStore *s = typedStore(); s && !s->isEditing())
        s->editOpen();
}

// Song rows come first and the general list's rows follow. Handlers read the checks when tapped,
// not when the menu is built, so they act on what is checked at that moment.
PlaylistSongs::MenuRows PlaylistSongs::listMenuRows(MenuRows kitRows, bool editing)
{
    QPointer<PlaylistSongs> self(this);
    MenuRows rows;
    if (!editing) {
        MyListMenuRow_c search = pictureRow(QStringLiteral("search"), QStringLiteral("搜索"), QStringLiteral("search"));
        search.onTap = [self] {
            if (self)
                myDetach(self->searchSheet(), QStringLiteral("搜索"), mylog());
        };
        rows << search;
    }
    if (m_songOptions.enable_addToOther) {
        MyListMenuRow_c other = pictureRow(QStringLiteral("addToOther"), QStringLiteral("添加到其他歌单"), QStringLiteral("share"),
                                        QStringLiteral("将选择的歌曲批量添加到其他歌单"));
        other.onTap = [self] {
            if (self)
                myDetach(self->addCheckedToOther(), QStringLiteral("添加到其他歌单"), mylog());
        };
        rows << other;
    }
    if (m_songOptions.enable_addToPlaylist) {
        MyListMenuRow_c add = pictureRow(QStringLiteral("addToPlaylist"), QStringLiteral("添加到播放列表"), QStringLiteral("share"));
        add.onTap = [self] {
            if (self)
                self->addCheckedToPlaylist();
        };
        rows << add;
    }
    if (m_songOptions.enable_download) {
        MyListMenuRow_c down = menuRow(QStringLiteral("download"), QStringLiteral("下载"), QStringLiteral("download"),
                                       QStringLiteral("下载选中的网络歌曲"));
        down.onTap = [self] {
            if (self)
                self->downloadChecked();
        };
        rows << down;
    }
    if (m_songOptions.enableMenuEdit_sort) {
        MyListMenuRow_c sort = menuRow(QStringLiteral("sort"), QStringLiteral("排序"), QStringLiteral("sort"));
        sort.onTap = [self] {
            if (self)
                myDetach(self->sortSheet(), QStringLiteral("排序"), mylog());
        };
        rows << sort;
    }
    rows << kitRows;
    return rows;
}

// The songs are copied before the sheet opens, so later changes to the checks do not alter what is
// added. The checks are cleared only when the copy succeeded; after a cancel they stay for another
// try.
QCoro::Task<> PlaylistSongs::addCheckedToOther()
{
    ensureEditing();
    const QList<SongEntity_c> songs = checkedSongs();
    if (songs.isEmpty()) {
        MyListUi::instance()->toast(QStringLiteral("请选择要添加的歌曲"));
        MyListUi::instance()->closeMenu();
        co_return;
    }
    QPointer<MySongListStore> s = typedStore();
    QCoro::Task<bool> copying = SongBottomSheet::showAppendSongToList(songs);
    const bool copied = co_await std::move(copying);
    if (copied && s) {
        s->clearChecks(false);
        s->update();
    }
}

// Counts the songs that addSong accepts: if it takes 2 of 3, the toast and the result both say 2.
// Without a playlist store the toast reports 0. The counter is read straight after updateSlist, so
// the callback must have run by then.
int PlaylistSongs::addToPlaylist(const QList<SongEntity_c> &songs)
{
    int added = 0;
    if (PlaylistStore *q = queue())
        q->updateSlist([&](PlaylistEntity_c &playlist) {
            for (const SongEntity_c &song : songs)
                if (playlist.addSong(song, true))
                    ++added;
        });
    MyListUi::instance()->toast(QStringLiteral("[去重]已添加") + QString::number(added) + QStringLiteral("首到播放列表"));
    return added;
}

// Counts as addToPlaylist does, but the toast comes last, after the checks are cleared and the
// menu is closed. The checks go even if no song was accepted.
void PlaylistSongs::addCheckedToPlaylist()
{
    ensureEditing();
    const QList<SongEntity_c> songs = checkedSongs();
    if (songs.isEmpty()) {
        MyListUi::instance()->toast(QStringLiteral("请选择要添加的歌曲"));
        MyListUi::instance()->closeMenu();
        return;
    }
    int added = 0;
    if (PlaylistStore *q = queue())
        q->updateSlist([&](PlaylistEntity_c &playlist) {
            for (const SongEntity_c &song : songs)
                if (playlist.addSong(song, true))
                    ++added;
        });
    if (MySongListStore *s = typedStore()) {
        s->clearChecks(false);
        s->update();
    }
    MyListUi::instance()->closeMenu();
    MyListUi::instance()->toast(QStringLiteral("[去重]已添加") + QString::number(added) + QStringLiteral("首到播放列表"));
}

// Keeps only songs whose first source can be downloaded, because checked rows may mix local and
// network songs. The remaining list may be empty, and without a download queue only its size is
// logged.
void PlaylistSongs::download(const QList<SongEntity_c> &songs)
{
    QList<SongEntity_c> network;
    for (const SongEntity_c &song : songs)
        if (SongEntity_c::canDonwloadSrc(song.getAudioSrcType(0)))
            network << song;
    if (MyDownloadQueue_i *downloads = MyDownloadQueue_i::instance())
        downloads->addDownloadSongList(network);
    else
        mylog().warning(MyLogItem(QStringLiteral("没有下载队列"), QStringList{QString::number(network.size())}));
}

// Unlike the add actions, this leaves the checks in place after the songs are handed over.
void PlaylistSongs::downloadChecked()
{
    ensureEditing();
    const QList<SongEntity_c> songs = checkedSongs();
    if (songs.isEmpty())
        MyListUi::instance()->toast(QStringLiteral("请选择要下载的歌曲"));
    else
        download(songs);
    MyListUi::instance()->closeMenu();
}

// Makes a second controller over the search results that shares this list's record and its settled
// remove and menu hooks. The remove hook is therefore called with the result store and an index
// into the results, not into the full list. The new list belongs to `parent`, and init has to run
// before it is returned for use.
PlaylistSongs *PlaylistSongs::searchList(MySongListStore *store, QObject *parent)
{
    Options o;
    o.enableDrop = false;
    o.enableCheck = m_songOptions.enableCheck;
    o.onItemMenuTap = use_onItemMenuTap;
    o.enable_addToPlaylist = m_songOptions.enable_addToPlaylist;
    o.enable_addToOther = m_songOptions.enable_addToOther;
    o.enable_download = m_songOptions.enable_download;
    o.enable_itemBind = false;
    o.removeTipTitle = removeTipTitle();
    o.onItemRemoveDo = use_onItemRemoveDo;
    // Saving is hidden because it would write the search results over the songs of the shared
    // record. Refreshing is disabled below for a related reason: it would fill the result store
    // with the whole playlist.
    o.onEditSave = CtrlBtn<EditFn>::hidden();
    o.onReflush = MyListEvent_c<AsyncFn>{MyListEventState_e::Disable, AsyncFn()};
    auto *list = new PlaylistSongs(store, m_playlist, std::move(o), parent);
    list->init();
    return list;
}

QCoro::Task<> PlaylistSongs::searchSheet()
{
    MyListUi::instance()->closeMenu();
    QPointer<PlaylistSongs> self(this);
    // The sheet asks for its list through this callback, which returns null if the controller has
    // gone by then.
    QCoro::Task<> searching = SongBottomSheet::showSearchSongs(
        [self](MySongListStore *store, QObject *parent) -> QObject * {
            return self ? self->searchList(store, parent) : nullptr;
        },
        m_playlist);
    co_await std::move(searching);
}

void PlaylistSongs::sortItems(int key, int order)
{
    MySongListStore *s = typedStore();
    if (!s)
        return;
    ensureEditing();
    QList<SongEntity_c> items = s->list();
    // The key is clamped to 0 to 7 before the cast, and any order other than 1 means ascending:
    // key 9 with order 0 sorts by type 7, ascending.
    MySongSort_c::sortSongs(items, MyLocalFileSortType_e(std::clamp(key, 0, 7)), order == 1 ? MySortOrder_e::Desc : MySortOrder_e::Asc);
    s->setItems(std::move(items));
    s->setEditChange(true);
}

// Answers autoSave with true only if an order was picked, so closing the sheet without a choice is
// not reported as a change. `chosen` is captured by reference and stays valid because the inner
// coroutine waits for the sheet.
QCoro::Task<bool> PlaylistSongs::sortSheet()
{
    MyListUi::instance()->closeMenu();
    QPointer<PlaylistSongs> self(this);
    QCoro::Task<bool> running = SongBottomSheet::autoSave(typedStore(), [self]() -> QCoro::Task<bool> {
        bool chosen = false;
        QCoro::Task<> sorting = SongBottomSheet::showSortSongs(
            [self, &chosen](int key, int order) {
                chosen = true;
                if (self)
                    self->sortItems(key, order);
            },
            int(MySortOrder_e::Asc), int(MyLocalFileSortType_e::Name));
        co_await std::move(sorting);
        co_return chosen;
    });
    co_return co_await std::move(running);
}

// ---- save and refresh ------------------------------------------------------------------------

QCoro::Task<bool> PlaylistSongs::saveDefault(QList<SongEntity_c> items)
{
    PlaylistStore *q = queue();
    if (!q)
        co_return false;
    QPointer<PlaylistSongs> self(this);
    const PlaylistRef playlist = m_playlist;   // the record outlives the list when the page closes
    // From now on the record holds the playlist's songs (songAvailable), also when it was opened
    // before any were stored: songs copied into it later go in front of these.
    playlist->setSongs(std::move(items));
    bool saved = false;
    // Type 101 is written to the local database; other types are sent to the user's playlists. The
    // wait uses the local reference to the record, so a save in progress survives the closing of
    // the page.
    if (playlist->type == 101) {
        QCoro::Task<bool> writing = q->localLists()->localDB_setSongs(*playlist);
        saved = co_await std::move(writing);
    } else {
        QCoro::Task<bool> sending = q->userLists()->post_setSong(*playlist);
        saved = co_await std::move(sending);
    }
    // Signalled whether or not the save succeeded, since the record already holds the new songs at
    // this point.
    if (self)
        emit playlistChanged();
    co_return saved;
}

QCoro::Task<bool> PlaylistSongs::refreshDefault()
{
    PlaylistStore *q = queue();
    if (!q)
        co_return false;
    QPointer<PlaylistSongs> self(this);
    const PlaylistRef playlist = m_playlist;
    QCoro::Task<std::optional<QList<SongEntity_c>>> loading = q->load_playList_song(*playlist);
    const std::optional<QList<SongEntity_c>> songs = co_await std::move(loading);
    // No value means the load failed, and the record and rows keep what they had. An empty list is
    // a valid answer and empties both.
    if (!songs)
        co_return false;
    // The songs and their count are set together so that they agree. The record is updated even if
    // the page has closed; only the rows and the signal need the controller.
    playlist->song = *songs;
    playlist->song_num = songs->size();
    if (self) {
        if (MySongListStore *s = typedStore())
            s->update_list(*songs);
        emit playlistChanged();
    }
    co_return true;
}

// ---- statics ---------------------------------------------------------------------------------

QList<SongEntity_c> PlaylistSongs::searchSongs(const QList<SongEntity_c> &songs, const QString &keyword,
                                               const std::function<void(const QList<SongEntity_c> &)> &onResult)
{
    QList<SongEntity_c> found;
    // An empty keyword returns the full list and needs its own branch: `matches` would drop songs
    // that have neither name nor artist. Otherwise the found songs keep their order.
    if (keyword.isEmpty()) {
        found = songs;
    } else {
        for (const SongEntity_c &song : songs)
            if (matches(song.name, keyword) || matches(song.artist, keyword))
                found.append(song);
    }
    // Called before the function returns, with the same list, and also when nothing was found.
    if (onResult)
        onResult(found);
    return found;
}

QString PlaylistSongs::audioSrcTypeTagText(MySrcType_e type)
{
    // There is no default branch, so a compiler can warn when a new source type is added without a
    // tag. Undefined falls through to the empty text, which audioSrcTypeTagShown reads as no tag.
    switch (type) {
    case MySrcType_e::Bili: return QStringLiteral("Bili");
    case MySrcType_e::UrlLink:
    case MySrcType_e::MyLink:
    case MySrcType_e::MyCos: return MyViewStr_e::tag_link();
    case MySrcType_e::Asset:
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
    case MySrcType_e::LocalCacheId: return MyViewStr_e::tag_local();
    case MySrcType_e::Webdav: return QStringLiteral("WD");
    case MySrcType_e::MyId: return QStringLiteral("云盘");
    case MySrcType_e::Undefined: break;
    }
    return {};
}

// With a link icon the tag is shown even if its text is empty, since the icon alone gives it
// something to display.
bool PlaylistSongs::audioSrcTypeTagShown(MySrcType_e type, bool withLinkIcon)
{
    return withLinkIcon || !audioSrcTypeTagText(type).isEmpty();
}

// Updates the store when the playing song changes, so that the row highlight from selectedFun is
// worked out again, and on request when the user store changes. The store is the context of each
// connection, so Qt drops them when it is destroyed and the captured pointer is not used
// afterwards.
void PlaylistSongs::initControllerWorker(MyListBaseStore *store, bool connectUser)
{
    if (!store)
        return;
    if (PlaylistStore *q = queue())
        store->addWorker(QObject::connect(q, &PlaylistStore::ssongChanged, store, [store] { store->update(); }));
    if (connectUser && MyStoreRegistry::has<UserStore>())
        store->addWorker(QObject::connect(GlobalStore::user_s(), &MyStore::updated, store, [store] { store->update(); }));
}

void PlaylistSongs::defOnPosition(MySongListStore *store)
{
    if (!store)
        return;
    // Read once per tap: if the next song starts during the scroll, the target stays the one that
    // was playing when the button was pressed.
    const qint64 sid = playingSid();
    myDetach(store->scrollToFirstWhen([sid](const SongEntity_c &song, int) { return song.sid == sid; }),
             QStringLiteral("scroll to the playing song"), mylog());
}
