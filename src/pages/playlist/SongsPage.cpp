/*
 * Runs a playlist page from its route arguments to its saved edits. Setting the playlist decides
 * whether it may be modified and builds the store and list; the store's init hook then starts
 * loading, which shows cached songs first and lets the network load follow on its own. Removals,
 * edits and additions go through hooks given to the list. Most steps are coroutines that can
 * outlast the page, so they hold guarded pointers and test them after each wait, while a shared
 * playlist reference keeps the data alive.
 */
#include "SongsPage.h"

#include "GlobalStore.h"
#include "MyListUi.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "PlaylistRoutes.h"
#include "PlaylistStore.h"
#include "PluginsStore.h"
#include "TextInputPageArg.h"
#include "UserStore.h"

#include <QCoroTimer>
#include <QTimer>

namespace {

// Null when no playlist store is registered; each caller tests for that and then does without the
// queue.
PlaylistStore *queue() { return MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr; }

QCoro::Task<> sleepMs(int ms)
{
    // The timer lives in the coroutine's frame, so it exists for the whole wait and is destroyed
    // when the wait ends.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// The program's password page: "/global/textInput" with the text hidden; its confirm keeps the
// text and closes the page.
QCoro::Task<std::optional<QString>> textInputPassword(QString title, QString current)
{
    // Shared between this coroutine and the confirm handler. It stays empty when the page is
    // closed without a confirm, and that is how callers tell a cancel from an empty text.
    auto typed = std::make_shared<std::optional<QString>>();
    TextInputPageArg_c::Opt opt;
    opt.title = std::move(title);
    opt.text = std::move(current);
    opt.obscure = true;
    opt.onConfirm = MyHandler_c<TextInputPageArg_c *>::sync([typed](TextInputPageArg_c *arg) {
        *typed = arg->text();
        // The text must be stored before closing, because closing lets the awaited route finish
        // and the value is read right after that.
        arg->close();
    });
    auto *arg = new TextInputPageArg_c(std::move(opt));
    co_await MyRoute_c::toNamed(TextInputPageArg_c::route(), QVariant::fromValue<QObject *>(arg));
    arg->deleteLater();
    co_return *typed;
}

} // namespace

const MyLogger &SongsPage::mylog()
{
    static const MyLogger logger(QStringLiteral("SongsPage"));
    return logger;
}

SongsPage::Delays &SongsPage::delays()
{
    // One object for all pages, returned by reference: a change made through it applies to the
    // next wait that reads it.
    static Delays d;
    return d;
}

SongsPage::PasswordPrompt &SongsPage::passwordPrompt()
{
    // Also shared and replaceable, so load asks whatever function is set here at the time;
    // textInputPassword is the default.
    static PasswordPrompt prompt = textInputPassword;
    return prompt;
}

SongsPage::SongsPage(QObject *parent) : QObject(parent) {}

SongsPage::~SongsPage() = default;

void SongsPage::setArguments(const QVariant &arguments)
{
    // The frame hands the arguments over once the page exists; until then there are none.
    if (m_playlist || !arguments.isValid() || arguments.isNull())
        return;
    m_arguments = arguments;
    // Arguments that yield no playlist still give the page an empty one, so the list is built
    // either way.
    PlaylistRef playlist = PlaylistRoutes::playlistRefOf(arguments);
    setPlaylist(playlist ? playlist : std::make_shared<PlaylistEntity_c>());
}

void SongsPage::setPlaylist(PlaylistRef playlist)
{
    // The first playlist stays for the life of the page. A later call is ignored, since the store,
    // the list and the hooks are already tied to it.
    if (m_playlist || !playlist)
        return;
    m_playlist = std::move(playlist);
    // The right to modify is settled before build, which reads it to choose the hooks, and is not
    // worked out again if another user signs in. Without a user store the id compared is -1.
    const qint64 uid = MyStoreRegistry::has<UserStore>() ? GlobalStore::user_s()->uid() : -1;
    m_enableModify = m_playlist->uid == uid || m_playlist->type == 101;
    build();
    emit playlistChanged();
}

QString SongsPage::icon() const
{
    if (!m_playlist || m_playlist->icon.src.isEmpty())
        return {};
    return m_playlist->icon.toString();
}

void SongsPage::build()
{
    QPointer<SongsPage> self(this);
    MyListStoreOptions_c options;
    options.enableAddScroll = false;
    options.layoutType = MyListLayoutArg_c::userDefault();
    const PlaylistStore *q = queue();
    // Scroll positions are reported only for a modifiable playlist and only when rows, not song
    // ids, are remembered. The setting is read once here, so changing it does not affect a page
    // already built.
    if (m_enableModify && q && q->songlistScrollType() == SonglistAutoScrollType_e::Postion) {
        options.scrollObserverTypes = QList<MyListScrollEvent_e>{MyListScrollEvent_e::ScrollEnd};
        options.onScrollFun = [self](int index) {
            if (self)
                self->reportFirstShown(index);
        };
    }
    // Loading begins from the store's init hook, not from build itself. The hook may fire when the
    // page is gone, so it tests self first.
    options.onInitFun = [self](MyListBaseStore *) {
        if (self)
            myDetach(self->start(), QStringLiteral("start the songs page"), mylog());
    };
    m_controller = new MySongListStore(m_playlist->song, std::move(options), this);

    // The hooks below capture a guarded pointer because the list can start them late. The add
    // button is hidden and the removal hooks are left unset when the playlist may not be modified,
    // while the item edit hook is set in both cases.
    PlaylistSongs::Options o;
    o.enableMenuEdit_sort = m_enableModify;
    o.enable_itemBind = m_enableModify;
    o.enable_addToOther = true;
    o.onAddMusicTap = MyListCtrlBtn_c<MyListCtrlBase::AsyncFn>{
        m_enableModify ? MyListCtrlBtnState_e::Show : MyListCtrlBtnState_e::Hide, [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->showAddMusic();
        }};
    if (m_enableModify) {
        o.onRemoveDo = MyListCtrlBtn_c<std::function<QCoro::Task<bool>(QList<int>)>>::shown([self](QList<int> rows) -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->removeChecked(std::move(rows));
        });
        o.onItemRemoveDo = [self](MySongListStore *store, SongEntity_c song, int index) -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->removeOne(store, std::move(song), index);
        };
    }
    o.onItemEdit = MyListCtrlBtn_c<PlaylistSongs::ItemEditFn>::shown([self](SongEntity_c song, int index) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->editOne(std::move(song), index);
    });
    m_list = new PlaylistSongs(m_controller, m_playlist, std::move(o), this);
    m_list->init();
    // Connected last, when the store and list that takePrepended updates both exist.
    if (PlaylistStore *queueStore = queue())
        connect(queueStore, &PlaylistStore::songsPrepended, this, &SongsPage::takePrepended);
}

void SongsPage::takePrepended(const PlaylistEntity_c &written, const QList<SongEntity_c> &added)
{
    // The pid alone does not identify a playlist: one of type 101 and one of another type may
    // share it, so both must agree. Before the songs are loaded there is no list to prepend to,
    // and the signal is ignored.
    if (!m_playlist || !m_controller || added.isEmpty() || written.pid != m_playlist->pid
        || (written.type == 101) != (m_playlist->type == 101) || !m_playlist->songAvailable)
        return;
    // The added songs keep their order in front: A and B added to C give A, B, C and a song_num of
    // 3.
    m_playlist->song = added + m_playlist->song;
    m_playlist->song_num = m_playlist->song.size();
    // During an edit the new songs are inserted at row 0, because replacing the whole list would
    // discard rows changed but not yet saved.
    if (m_controller->isEditing())
        m_controller->insertFromOwner(0, added);
    else
        m_controller->update_list(m_playlist->song);
    if (m_list)
        m_list->notifyPlaylistChanged();
    emit playlistChanged();
}

// ---- start and load --------------------------------------------------------------------------

QCoro::Task<> SongsPage::start()
{
    QPointer<SongsPage> self(this);
    QPointer<MySongListStore> s = m_controller;
    PlaylistSongs::initControllerWorker(m_controller, true);
    // Songs already in memory, or a history playlist, need no load; only the remembered position
    // is restored.
    if (m_playlist->songAvailable || m_playlist->type == PlaylistEntity_c::historyPid) {
        scrollToLastIndex();
        co_return;
    }
    s->setIsAllShimmer(true);
    s->setIsReflush(true);
    co_await sleepMs(delays().beforeLoad);
    // The page may close during the delay, and load uses its members from the first line, so it
    // must not be called then.
    if (!self)
        co_return;
    QCoro::Task<bool> loading = load();
    const bool refusedAccess = co_await std::move(loading);
    if (!self)
        co_return;
    // A listener may close the page on this signal, which is why the store is tested again
    // afterwards through its guarded pointer.
    if (refusedAccess)
        emit refused();
    if (s) {
        s->setIsReflush(false);
        s->setIsAllShimmer(false);
    }
}

QCoro::Task<bool> SongsPage::load()
{
    // The result is true only when access was refused. A missing queue, a cancelled password and a
    // finished load all give false.
    PlaylistStore *q = queue();
    if (!q)
        co_return false;
    QPointer<SongsPage> self(this);
    const PlaylistRef playlist = m_playlist;
    QPointer<MySongListStore> s = m_controller;
    // A playlist of type 101 is read from the cache alone and returns here, so it passes neither
    // the access checks nor the network load.
    if (playlist->type == 101) {
        QCoro::Task<std::optional<QList<SongEntity_c>>> reading = q->load_playList_song(*playlist, MyLoadPlain_e::OnlyCache);
        const std::optional<QList<SongEntity_c>> songs = co_await std::move(reading);
        if (songs && s)
            s->update_list(*songs, false);
        if (s) {
            s->setIsReflush(false);
            s->setIsAllShimmer(false);
        }
        if (self && m_list)
            m_list->notifyPlaylistChanged();
        co_return false;
    }
    // This applies to the playlist's owner too; the checks on access below are skipped for anyone
    // who may modify it.
    if (playlist->state != 200) {
        QCoro::Task<bool> telling = MyListUi::instance()->askAlert(QStringLiteral("拒绝访问"), QStringLiteral("不允许访问该歌单内容"), noAnswer());
        co_await std::move(telling);
        co_return true;
    }
    if (!m_enableModify) {
        if (playlist->access == 0) {
            QCoro::Task<bool> telling =
                MyListUi::instance()->askAlert(QStringLiteral("拒绝访问"), QStringLiteral("这是一个私有歌单，不允许他人访问"), noAnswer());
            co_await std::move(telling);
            co_return true;
        }
        // The password is asked for only when none is stored. A cancel leaves it empty and loading
        // still goes on, so the service gets to decide.
        if (playlist->access == 100 && playlist->passwd.isEmpty()) {
            QCoro::Task<std::optional<QString>> asking = passwordPrompt()(QStringLiteral("请输入访问密码"), playlist->passwd);
            const std::optional<QString> typed = co_await std::move(asking);
            // Written through the local reference, which is valid even if the page closed during
            // the prompt; the page itself is tested only after that.
            if (typed)
                playlist->passwd = *typed;
            if (!self)
                co_return false;
        }
    }
    QCoro::Task<std::optional<QList<SongEntity_c>>> caching = q->load_playList_song(*playlist, MyLoadPlain_e::OnlyCache);
    const std::optional<QList<SongEntity_c>> cached = co_await std::move(caching);
    if (cached && self && s) {
        s->update_list(playlist->song);
        scrollToLastIndex();
    }
    // Detached so that load returns once the cached songs are shown, without waiting for the
    // network.
    if (self)
        myDetach(loadNet(), QStringLiteral("load the songs from the service"), mylog());
    co_return false;
}

QCoro::Task<> SongsPage::loadNet()
{
    PlaylistStore *q = queue();
    if (!q)
        co_return;
    QPointer<SongsPage> self(this);
    const PlaylistRef playlist = m_playlist;   // outlives the page: the load may end after it closed
    QPointer<MySongListStore> s = m_controller;
    const bool modify = m_enableModify;
    // Placeholders appear only when nothing came from the cache; rows already on show stay visible
    // while the network load runs.
    if (s && s->count() == 0) {
        s->setIsAllShimmer(true);
        s->setIsReflush(true);
    }
    QCoro::Task<std::optional<QList<SongEntity_c>>> loading = q->load_playList_song(*playlist, MyLoadPlain_e::OnlyNet);
    const std::optional<QList<SongEntity_c>> songs = co_await std::move(loading);
    if (!songs) {
        // For someone else's playlist with access 100, a load without songs also clears the cached
        // ones, so they do not stay readable without an accepted password. In other cases the
        // cached rows remain.
        if (!modify && playlist->access == 100) {
            playlist->setSongs(std::nullopt);
            if (s)
                s->update_list({});
        }
    } else {
        co_await sleepMs(delays().beforeNetSongs);
        // The store is tested again because the page can close during the delay just before.
        if (s)
            s->update_list(*songs);
        // The rows have been replaced, so the remembered position is looked up again in the new
        // list.
        if (self)
            scrollToLastIndex();
    }
    if (s) {
        s->setIsReflush(false);
        s->setIsAllShimmer(false);
    }
    if (self && m_list)
        m_list->notifyPlaylistChanged();
}

// ---- scroll memory ---------------------------------------------------------------------------

std::optional<int> SongsPage::scrollTarget() const
{
    const PlaylistStore *q = queue();
    if (!q || !m_controller)
        return std::nullopt;
    const QString key = QString::number(m_playlist->pid);
    const auto &memory = q->songlistScrollPostion();
    if (!memory.contains(key))
        return std::nullopt;
    // The same number is read in two ways, depending on the current setting: as a song's sid or as
    // a row index.
    const qint64 remembered = memory.value(key);
    std::optional<int> target;
    switch (q->songlistScrollType()) {
    case SonglistAutoScrollType_e::Songsid:
        // Searched from the end, so if several rows carry the sid, the last one is the target. A
        // sid no longer in the list gives no target.
        for (int i = m_controller->count() - 1; i >= 0; --i)
            if (m_controller->at(i).sid == remembered) {
                target = i;
                break;
            }
        break;
    case SonglistAutoScrollType_e::Postion: target = int(remembered); break;
    case SonglistAutoScrollType_e::None: break;
    }
    // Rows near the top are not worth a jump: a target of 7 gives nothing, 8 is the first that
    // scrolls.
    if (target && *target > 7)
        return target;
    return std::nullopt;
}

void SongsPage::scrollToLastIndex()
{
    const std::optional<int> target = scrollTarget();
    if (!target)
        return;
    QPointer<MySongListStore> s = m_controller;
    // The target is fixed now, but the scroll waits for the delay. With the page as the timer's
    // context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(delays().beforeScroll, this, [s, index = *target] {
        if (s)
            myDetach(s->scrollToIndex(index, false), QStringLiteral("scroll to the remembered row"), mylog());
    });
}

void SongsPage::reportFirstShown(int index)
{
    PlaylistStore *q = queue();
    if (!q || !m_playlist)
        return;
    // Works on a copy and hands it back through the setter, so the store receives the change as a
    // whole.
    QMap<QString, qint64> memory = q->songlistScrollPostion();
    const QString key = QString::number(m_playlist->pid);
    // A first row of 12 is stored under the playlist's pid; a first row of 3 removes the entry, so
    // scrolling back to the top forgets the old position.
    if (index > 6)
        memory.insert(key, index);
    else
        memory.remove(key);
    q->setSonglistScrollPostion(std::move(memory));
}

// ---- removals, edits, additions --------------------------------------------------------------

QCoro::Task<bool> SongsPage::removeOne(MySongListStore *store, SongEntity_c song, int index)
{
    // The tapped row may belong to another store than the page's, such as a search result, and
    // index counts in that store. It is removed there by index, and that list is redrawn at once.
    QPointer<MySongListStore> chosenIn(store);
    if (chosenIn && index >= 0 && index < chosenIn->count()) {
        chosenIn->removeAt({index});
        chosenIn->update();
    }
    if (m_controller) {
        // The page's own row is found by sid, because its index can differ from the one in a
        // filtered list. If both are the same store, the row is already gone and the search finds
        // nothing, provided sids are unique.
        for (int i = 0; i < m_controller->count(); ++i)
            if (m_controller->at(i).sid == song.sid) {
                m_controller->removeAt({i});
                break;
            }
        // The change is marked before the save is started, since the row was removed by code and
        // not through an edit session.
        m_controller->setEditChange(true);
        QCoro::Task<> saving = saveNow();
        co_await std::move(saving);
    }
    co_return false;
}

QCoro::Task<bool> SongsPage::removeChecked(QList<int> indices)
{
    if (!m_controller)
        co_return false;
    m_controller->removeAt(std::move(indices));
    m_controller->setEditChange(true);
    QCoro::Task<> saving = saveNow();
    co_await std::move(saving);
    co_return false;
}

QCoro::Task<> SongsPage::saveNow()
{
    // The list's own save: it stores the playlist and leaves edit mode. Run by the kit's removal,
    // it goes through within the removal's lock, before the question closes.
    QPointer<MySongListStore> s = m_controller;
    // The save hook may be unset, and an empty std::function throws when called, so it is tested
    // first.
    if (!s || !s->onEditSaveDoFun)
        co_return;
    QCoro::Task<bool> saving = s->onEditSaveDoFun();
    co_await std::move(saving);
}

QCoro::Task<bool> SongsPage::editOne(SongEntity_c song, int index)
{
    QPointer<MySongListStore> s = m_controller;
    QCoro::Task<std::optional<SongEntity_c>> editing = PlaylistRoutes::editSong(std::move(song));
    const std::optional<SongEntity_c> edited = co_await std::move(editing);
    // A cancelled form or a closed page changes nothing. Otherwise the edited song takes the row
    // it was opened from.
    if (!edited || !s)
        co_return false;
    s->setItem(index, *edited);
    co_return true;
}

QCoro::Task<bool> SongsPage::onAddTap(MySongListStore *store)
{
    QPointer<MySongListStore> s(store);
    QCoro::Task<std::optional<SongEntity_c>> adding = PlaylistRoutes::addSong();
    const std::optional<SongEntity_c> song = co_await std::move(adding);
    if (!song || !s)
        co_return false;
    SongEntity_c added = *song;
    // The list is read after the form closes, so the new sid is drawn against the rows present now
    // and not those from before the wait.
    const QList<SongEntity_c> items = s->list();
    added.sid = SongEntity_c::randSid(&items);
    // Edit mode is opened before the insert, and only if it is not already on, so an edit in
    // progress continues with the new song at the top.
    if (!s->isEditing())
        s->editOpen();
    s->insertItems(0, {added});
    co_return true;
}

QCoro::Task<bool> SongsPage::runAddMusic(QString id)
{
    QPointer<MySongListStore> s = m_controller;
    if (!s)
        co_return false;
    // Four ids are matched by name and the rest looked up in the sheet's action table. An id
    // missing from both leaves the function empty, which is logged instead of called.
    SongBottomSheet::AddMusicAction action;
    if (id == QLatin1String("local"))
        action = SongBottomSheet::menuEvent_leadLocalSongs;
    else if (id == QLatin1String("cloud"))
        action = SongBottomSheet::menuEvent_leadMusicCloudSongs;
    else if (id == QLatin1String("webdav"))
        action = SongBottomSheet::menuEvent_leadWebdavSongs;
    else if (id == QLatin1String("custom"))
        action = &SongsPage::onAddTap;
    else
        action = SongBottomSheet::addMusicActions().value(id);
    if (!action) {
        mylog().warning(MyLogItem(QStringLiteral("添加歌曲"), QStringList{id, QStringLiteral("no action")}));
        co_return false;
    }
    // The action runs inside autoSave and may start after the store is gone, so it tests its
    // guarded pointer before passing the store on.
    QCoro::Task<bool> running = SongBottomSheet::autoSave(s, [s, action]() -> QCoro::Task<bool> {
        if (!s)
            co_return false;
        co_return co_await action(s.data());
    });
    co_return co_await std::move(running);
}

QCoro::Task<bool> SongsPage::showAddMusic()
{
    if (!m_list)
        co_return false;
    QPointer<SongsPage> self(this);
    // Without a plugins store all three flags are false, and the menu is built as if those sources
    // were switched off.
    const PluginsStore *plugins = MyStoreRegistry::has<PluginsStore>() ? GlobalStore::plugin_s() : nullptr;
    const QList<AddMusicRow_c> rows = SongBottomSheet::addMusicRows(plugins && plugins->enableBili(), plugins && plugins->enableMusicCloud(),
                                                                    plugins && plugins->enableWebdav());
    QCoro::Task<std::optional<QString>> choosing = SongSheetUi_i::instance()->addMusicMenu(rows);
    const std::optional<QString> chosen = co_await std::move(choosing);
    // Dismissing the menu or closing the page while it is open ends here, before runAddMusic
    // touches a member.
    if (!chosen || !self)
        co_return false;
    QCoro::Task<bool> running = runAddMusic(*chosen);
    co_return co_await std::move(running);
}
