/*
 * Runs the searches of one search page and fills the list store of each type. search() takes the
 * type from the SearchPage singleton: LocalSong only hands the keyword to its store, BiliVideo
 * goes to searchBiliVideos, and the others run their function in m_searches. The per-type arrays
 * are indexed by the enumerator's integer. A generation number taken before the wait decides
 * afterwards whether a result may still be stored, and setResult raises the revision that tells
 * views to read the holders again.
 */
#include "SearchPageCtrl.h"

#include "GlobalStore.h"
#include "BiliVideoListCtrl.h"
#include "LyricStore.h"
#include "MyBiliPlugin.h"
#include "MyPopup.h"
#include "MyStackTrace.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "PlaylistRoutes.h"
#include "UserStore.h"

#include <QJsonDocument>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("SearchPage"));
    return logger;
}

// A failed search (nullopt) is passed on as such, so the page can tell it from an empty list. Each
// playlist becomes a QVariant row here and is turned back into an entity in search().
QCoro::Task<SearchPageCtrl::Rows> searchPlaylists(QString keyword)
{
    QCoro::Task<std::optional<QList<PlaylistEntity_c>>> searching =
        GlobalStore::playlist_s()->userLists()->load_search(std::move(keyword));
    const std::optional<QList<PlaylistEntity_c>> found = co_await std::move(searching);
    if (!found)
        co_return std::nullopt;
    QVariantList rows;
    for (const PlaylistEntity_c &playlist : *found)
        rows.append(SearchPageCtrl::playlistRow(playlist));
    co_return rows;
}

QCoro::Task<SearchPageCtrl::Rows> searchLyrics(QString keyword)
{
    QCoro::Task<std::optional<QList<LyricEntity_c>>> searching = GlobalStore::lyric_s()->load_search(std::move(keyword));
    const std::optional<QList<LyricEntity_c>> found = co_await std::move(searching);
    if (!found)
        co_return std::nullopt;
    QVariantList rows;
    for (const LyricEntity_c &lyric : *found)
        rows.append(SearchPageCtrl::lyricRow(lyric));
    co_return rows;
}

QCoro::Task<SearchPageCtrl::Rows> searchUsers(QString keyword)
{
    QCoro::Task<SearchPageCtrl::Rows> searching = GlobalStore::user_s()->load_search(std::move(keyword));
    SearchPageCtrl::Rows rows = co_await std::move(searching);
    co_return rows;
}

} // namespace

SearchPageCtrl::SearchPageCtrl(QObject *parent)
    : QObject(parent)
    , m_localStore(std::make_unique<PlaylistLocalSongsStore>())
    , m_biliSearch([](QString keyword) { return MyBiliPlugin_c::_instance().searchType(std::move(keyword)); })
{
    MyListStoreOptions_c options;
    options.layoutType = MyListLayoutArg_c::userDefault();
    options.onInitFun = [](MyListBaseStore *s) { PlayListsDetail::initControllerWorker(s); };
    // Owned through the QObject parent, unlike the stores held by unique_ptr, so it must not be
    // deleted separately.
    m_playlistStore = new MyPlaylistListStore({}, std::move(options), this);
    // Every slot is filled so that the enumerators, 0 to 4, can index the arrays directly. storeOf
    // hands out one of these generic stores only for User; the other types have stores of their
    // own.
    for (size_t i = 0; i < m_stores.size(); ++i) {
        m_stores[i] = std::make_unique<MyListStore<QVariant>>();
        m_searches[i] = defaultSearch(SearchType_e(i));
    }
    MyListStoreOptions_c bili;
    bili.isAllShimmer = true;
    bili.onInitFun = &BiliVideoListCtrl::initControllerWorker;
    m_biliStore = std::make_unique<BiliVideoListStore>(QList<BiliVideoInfoEntity_c>(), std::move(bili));
    m_lyricStore = std::make_unique<LyricListStore>();
}

SearchPageCtrl::~SearchPageCtrl() = default;

// The empty function returned for LocalSong and BiliVideo is not called by search(), which leaves
// before it reads m_searches for these two.
SearchPageCtrl::SearchFn SearchPageCtrl::defaultSearch(SearchType_e type)
{
    switch (type) {
    case SearchType_e::Playlist: return searchPlaylists;
    case SearchType_e::Lyric: return searchLyrics;
    case SearchType_e::User: return searchUsers;
    case SearchType_e::BiliVideo:   // a list of videos of its own (biliSearch)
    case SearchType_e::LocalSong: return {};
    }
    return {};
}

QVariant SearchPageCtrl::playlistRow(const PlaylistEntity_c &playlist) { return QVariant::fromValue(playlist); }

// A row holding the entity is taken as it is and a map goes through JSON text; any other row
// yields a default playlist instead of an error.
PlaylistEntity_c SearchPageCtrl::playlistOfRow(const QVariant &row)
{
    if (row.metaType() == QMetaType::fromType<PlaylistEntity_c>())
        return row.value<PlaylistEntity_c>();
    if (row.typeId() == QMetaType::QVariantMap)
        return PlaylistEntity_c::fromJsonStr(QString::fromUtf8(QJsonDocument::fromVariant(row).toJson(QJsonDocument::Compact)));
    return PlaylistEntity_c();
}

QObject *SearchPageCtrl::playlistList()
{
    // Built on the first call and reused, so init() runs once per page; later searches only change
    // the store beneath the list.
    if (!m_playlistList) {
        PlayListsDetail::Options o;
        o.enableCheck = false;
        o.enableDrop = false;
        o.showAccess = true;
        m_playlistList = new PlayListsDetail(m_playlistStore, std::move(o), this);
        m_playlistList->init();
    }
    return m_playlistList;
}

QObject *SearchPageCtrl::lyricList()
{
    if (!m_lyricList) {
        LyricCtrlListOptions_c o;
        o.editOpen = MyListCtrlBtn_c<MyListCtrlBase::AsyncFn>::hidden();
        o.list.enableCheck = false;
        o.list.enableDrop = false;
        // The list gets a raw pointer to the store. The store member is declared before the list
        // member, so the list is destroyed first.
        m_lyricList = std::make_unique<LyricCtrlList>(m_lyricStore.get(), std::move(o));
        m_lyricList->init();
    }
    return m_lyricList.get();
}

QVariant SearchPageCtrl::lyricRow(const LyricEntity_c &lyric) { return QVariant::fromValue(lyric); }

LyricEntity_c SearchPageCtrl::lyricOfRow(const QVariant &row)
{
    return row.value<LyricEntity_c>();
}

void SearchPageCtrl::setKeyword(const QString &keyword)
{
    if (m_keyword == keyword)
        return;
    m_keyword = keyword;
    emit keywordChanged();
}

MyListBaseStore *SearchPageCtrl::storeOf(int type) const
{
    if (type == int(SearchType_e::LocalSong))
        return m_localStore.get();
    if (type == int(SearchType_e::Playlist))
        return m_playlistStore;
    if (type == int(SearchType_e::BiliVideo))
        return m_biliStore.get();
    if (type == int(SearchType_e::Lyric))
        return m_lyricStore.get();
    // User is the valid type that gets this far; a number outside 0 to 4 gives nullptr.
    return type >= 0 && type < int(m_stores.size()) ? m_stores[size_t(type)].get() : nullptr;
}

bool SearchPageCtrl::hasResult(int type) const
{
    return type >= 0 && type < int(m_results.size()) && m_results[size_t(type)].has_value();
}

QString SearchPageCtrl::placeholderOf(int type) const
{
    const bool failed = type >= 0 && type < int(m_failed.size()) && m_failed[size_t(type)];
    return failed ? QStringLiteral("搜索失败") : QStringLiteral("请输入搜索内容");
}

void SearchPageCtrl::setResult(SearchType_e type, Rows rows)
{
    // The flag separates a failed search from one never made, as both leave the holder without a
    // list.
    m_failed[size_t(type)] = !rows.has_value();
    m_results[size_t(type)] = std::move(rows);
    ++m_revision;
    emit resultsChanged();
}

QCoro::Task<> SearchPageCtrl::search()
{
    const SearchType_e type = SearchPage::searchType();
    const QString keyword = m_keyword;
    if (type == SearchType_e::LocalSong) {
        m_localStore->setKeyword(keyword);
        co_return;
    }
    if (keyword.isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("请输入搜索内容"));
        co_return;
    }
    const size_t i = size_t(type);
    // Each start raises the number of its type: if search 1 is still waiting when search 2 starts,
    // search 1 later finds 2 here and drops its result.
    const quint64 generation = ++m_generation[i];
    // Keeps the rows found so far, or puts an empty list where there was none, and clears the
    // failure flag. hasResult is then true, so the page shows the shimmering list during the wait,
    // not the placeholder.
    setResult(type, m_results[i].value_or(QVariantList()));
    if (type == SearchType_e::BiliVideo) {
        co_await searchBiliVideos(keyword, generation);
        co_return;
    }
    storeOf(int(type))->setIsAllShimmer(true);

    // The page may be destroyed during the wait; the pointer is then null and the coroutine ends
    // before touching a member.
    QPointer<SearchPageCtrl> self(this);
    // A copy in the coroutine's frame keeps the callable alive through the wait, even if the page
    // goes or searchOf() is given another function.
    const SearchFn fn = m_searches[i];
    Rows rows;
    try {
        QCoro::Task<Rows> searching = fn(keyword);
        rows = co_await std::move(searching);
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        mylog().severe(MyLogItem(QStringLiteral("search"), QStringList{SearchPage::codeOf(type), info.text, info.trace}));
        rows.reset();
    }
    // A newer search of this type has started meanwhile: its results are the ones to show.
    if (!self || generation != self->m_generation[i])
        co_return;
    setResult(type, rows);
    // The typed stores need entities, so the rows are converted back. After a failure value_or
    // supplies an empty list, which removes the previous rows from the store.
    if (type == SearchType_e::Playlist) {
        QList<PlaylistEntity_c> playlists;
        for (const QVariant &row : rows.value_or(QVariantList()))
            playlists << playlistOfRow(row);
        m_playlistStore->update_list(std::move(playlists), false);
    } else if (type == SearchType_e::Lyric) {
        QList<LyricEntity_c> lyrics;
        for (const QVariant &row : rows.value_or(QVariantList()))
            lyrics << lyricOfRow(row);
        m_lyricStore->update_list(std::move(lyrics), false);
    } else {
        m_stores[i]->update_list(rows.value_or(QVariantList()), false);
    }
    // A dropped search has returned earlier, so it cannot switch off the shimmer of a newer one
    // still running.
    storeOf(int(type))->setIsAllShimmer(false);
}

// The generation comes from search(), which has already raised it; raising it again here would
// make this search drop its own result.
QCoro::Task<> SearchPageCtrl::searchBiliVideos(QString keyword, quint64 generation)
{
    const size_t i = size_t(SearchType_e::BiliVideo);
    m_biliStore->setIsAllShimmer(true);
    QPointer<SearchPageCtrl> self(this);
    std::optional<QList<BiliVideoInfoEntity_c>> found;
    try {
        const BiliSearchFn search = m_biliSearch;
        found = co_await search(std::move(keyword));
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        mylog().severe(MyLogItem(QStringLiteral("search"), QStringList{SearchPage::codeOf(SearchType_e::BiliVideo), info.text, info.trace}));
        found.reset();
    }
    if (!self || generation != self->m_generation[i])
        co_return;
    // A failed search shows an empty list (the client has told why).
    const QList<BiliVideoInfoEntity_c> videos = found.value_or(QList<BiliVideoInfoEntity_c>());
    QVariantList rows;
    for (const BiliVideoInfoEntity_c &v : videos)
        rows.append(v.bvid);
    m_biliStore->update_list(videos, false);
    m_biliStore->setIsAllShimmer(false);
    // rows is a list even after a failure, so a failed Bilibili search sets no failure flag and
    // hasResult stays true, unlike the other searches.
    setResult(SearchType_e::BiliVideo, rows);
}
