/*
 * Makes the controllers behind the song lists known to QML and implements two of the shared
 * objects used there. SongListKit turns numbers and kinds into display texts and gives access to
 * the favourites playlist; it asks for the playlist store on each call and falls back to empty
 * values or a toast when there is none. MySongIconRecovery loads a new cover from a song's audio
 * for a cover kept in the local cache. Its jobs run detached, keyed by the old cover's text, and
 * report through the recovered signal.
 */
#include "SongListViews.h"

#include "GlobalStore.h"
#include "HistorySongsPage.h"
#include "MyGlobalUtil_c.h"
#include "MyListUi.h"
#include "MyParse_c.h"
#include "MyTask.h"
#include "PlayListsDetail.h"
#include "PlaylistManager.h"
#include "PlaylistPickCtrl.h"
#include "PlaylistRoutes.h"
#include "PlaylistStore.h"
#include "PlaylistUserLists.h"
#include "SongSearchSheet.h"
#include "SongSelectCtrl.h"
#include "SongsPage.h"
#include "SrcStore.h"

#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

#include <chrono>

// The flag makes repeated calls harmless. The call has to come before any QML that imports these
// types is loaded.
void myRegisterSongListViewTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static const char *uri = "Tesselo.Stores";
    qmlRegisterType<SongsPage>(uri, 1, 0, "SongsPageCtrl");
    qmlRegisterType<HistorySongsPage>(uri, 1, 0, "HistorySongsPageCtrl");
    const QString byCpp = QStringLiteral("made by the C++ side");
    // QML can use objects of these types that C++ hands it, but an attempt to create one fails
    // with the text in byCpp.
    qmlRegisterUncreatableType<PlaylistSongs>(uri, 1, 0, "PlaylistSongsCtrl", byCpp);
    qmlRegisterUncreatableType<PlayListsDetail>(uri, 1, 0, "PlayListsDetailCtrl", byCpp);
    qmlRegisterUncreatableType<PlaylistPickCtrl>(uri, 1, 0, "PlaylistPickCtrl", byCpp);
    qmlRegisterUncreatableType<SongSearchSheet>(uri, 1, 0, "SongSearchSheet", byCpp);
    qmlRegisterUncreatableType<SongSelectCtrl>(uri, 1, 0, "SongSelectCtrl", byCpp);
    qmlRegisterSingletonType<SongListKit>(uri, 1, 0, "SongListKit", [](QQmlEngine *, QJSEngine *) -> QObject * {
        SongListKit *kit = SongListKit::instance();
        // The engine would otherwise own the object and delete it on shutdown, while the static
        // pointer in instance() still led to it. The same holds for the two singletons below.
        QQmlEngine::setObjectOwnership(kit, QQmlEngine::CppOwnership);
        return kit;
    });
    qmlRegisterSingletonType<MySongIconRecovery>(uri, 1, 0, "MySongIconRecovery", [](QQmlEngine *, QJSEngine *) -> QObject * {
        MySongIconRecovery *r = MySongIconRecovery::instance();
        QQmlEngine::setObjectOwnership(r, QQmlEngine::CppOwnership);
        return r;
    });
    qmlRegisterSingletonType<PlaylistManager>(uri, 1, 0, "PlaylistManagerState", [](QQmlEngine *, QJSEngine *) -> QObject * {
        PlaylistManager *m = PlaylistManager::instance();
        QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
        return m;
    });
}

// ---- SongListKit -----------------------------------------------------------------------------

namespace {

// Null when no playlist store is registered, so callers test the result before using it.
PlaylistStore *queue() { return MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr; }

} // namespace

SongListKit::SongListKit(QObject *parent) : QObject(parent)
{
    // Connected once, when the kit is built. The store must therefore be registered before the
    // first instance() call for favoryChanged to follow it.
    if (PlaylistStore *q = queue())
        connect(q->favory(), &PlaylistFavory::changed, this, &SongListKit::favoryChanged);
}

SongListKit *SongListKit::instance()
{
    static SongListKit *one = new SongListKit();
    return one;
}

QString SongListKit::srcTypeTag(int kind) const { return PlaylistSongs::audioSrcTypeTagText(MySrcType_e(kind)); }

bool SongListKit::srcTypeTagShown(int kind, bool withLinkIcon) const
{
    return PlaylistSongs::audioSrcTypeTagShown(MySrcType_e(kind), withLinkIcon);
}

QString SongListKit::durationText(qint64 ms) const
{
    return MyParse_c::formatDurationStr(std::chrono::milliseconds(ms));
}

QString SongListKit::songNumText(qint64 count) const { return PlayListsDetail::songNumText(count); }

// An empty optional becomes an empty string, so QML always gets a text.
QString SongListKit::listenNumText(qint64 count) const { return PlayListsDetail::listenNumText(count).value_or(QString()); }

QString SongListKit::accessText(qint64 access) const { return PlayListsDetail::accessText(access).value_or(QString()); }

QString SongListKit::fileNameOf(const QString &path) const { return getFileName(path); }

QString SongListKit::favoryIcon() const
{
    const PlaylistStore *q = queue();
    if (!q || q->favory()->list_favory().icon.src.isEmpty())
        return {};
    return q->favory()->list_favory().icon.toString();
}

qint64 SongListKit::favoryPid() const
{
    const PlaylistStore *q = queue();
    // Without a store the id is -1, and the count below is 0.
    return q ? q->favory()->pid() : -1;
}

qint64 SongListKit::favorySongNum() const
{
    const PlaylistStore *q = queue();
    return q ? q->favory()->list_favory().song_num : 0;
}

void SongListKit::tapFavory() const
{
    const PlaylistStore *q = queue();
    // A missing store is answered like a missing sign-in, and the test order keeps q from being
    // used when it is null.
    if (!q || !PlaylistUserLists::isSignedIn()) {
        MyListUi::instance()->toast(QStringLiteral("请登录账号"));
        return;
    }
    PlayListsDetail::playlist_onItemTap(nullptr, q->favory()->list_favory());
}

void SongListKit::editFavory() const
{
    PlaylistStore *q = queue();
    if (!q || !PlaylistUserLists::isSignedIn()) {
        MyListUi::instance()->toast(QStringLiteral("请登录账号"));
        return;
    }
    // The lambda captures nothing and takes the playlist as a parameter. Parameters are kept in
    // the coroutine's frame, whereas captures would die with the temporary lambda at the end of
    // this statement, while the edit is still open.
    myDetach(
        [](PlaylistEntity_c favory) -> QCoro::Task<> {
            QCoro::Task<std::optional<PlaylistEntity_c>> editing = PlaylistRoutes::editList(std::move(favory));
            // The favourites are reloaded only when the edit returned a playlist. The store is
            // looked up again because it may have gone during the wait.
            if (co_await std::move(editing))
                if (PlaylistStore *q2 = queue())
                    co_await q2->favory()->load_playlist_favory();
        }(q->favory()->list_favory()),
        QStringLiteral("edit the favourites"), PlayListsDetail::mylog());
}

// ---- MySongIconRecovery ----------------------------------------------------------------------

MySongIconRecovery *MySongIconRecovery::instance()
{
    static MySongIconRecovery *one = new MySongIconRecovery();
    return one;
}

// True means a job was scheduled, not that a cover was found; the outcome comes through recovered,
// and a failed job emits nothing. False covers empty input, a missing source store and a cover
// whose job is still running.
bool MySongIconRecovery::recover(const QString &cover, const QString &audio)
{
    if (cover.isEmpty() || audio.isEmpty() || m_running.contains(cover) || !MyStoreRegistry::has<SrcStore>())
        return false;
    const MySrc_c<MySrcInfo_c> icon = MySrc_c<MySrcInfo_c>::fromString(cover);
    // Only covers of the two local cache kinds are handled; any other kind is turned down.
    if (icon.src.isEmpty() || (icon.info.type != MySrcType_e::LocalCache && icon.info.type != MySrcType_e::LocalCacheId))
        return false;
    const SongAudioSrc_c source = SongAudioSrc_c::fromString(audio);
    if (source.src.isEmpty())
        return false;
    m_running.insert(cover);
    QPointer<MySongIconRecovery> self(this);
    // Copied now, so the job does not need the source store for the path when it starts later.
    const QString base = GlobalStore::src_s()->getCacheBasePath();
    // Started from the event loop: the view that asks is being built, and a second view of the
    // same cover asking meanwhile finds the job running.
    QTimer::singleShot(0, this, [self, cover, base, source] {
        if (!self)
            return;
        myDetach(
        [](QPointer<MySongIconRecovery> me, QString coverText, QString cacheBase, SongAudioSrc_c src) -> QCoro::Task<> {
            QCoro::Task<std::optional<MySrc_c<MySrcInfo_c>>> loading = PlaylistStore::loadLocalSongIcon(cacheBase, src);
            const std::optional<MySrc_c<MySrcInfo_c>> found = co_await std::move(loading);
            if (!me)
                co_return;
            // Cleared whether or not a cover was found, so a later request for the same cover can
            // try again.
            me->m_running.remove(coverText);
            if (!found)
                co_return;
            const QString newCover = found->toString();
            // Stored before the signal, so a receiver that looks the cover up in response already
            // finds the new one.
            me->m_done.insert(coverText, newCover);
            emit me->recovered(coverText, newCover);
        }(self, cover, base, source),
        QStringLiteral("recover a song cover"), PlaylistSongs::mylog());
    });
    return true;
}
