#include "SearchPageCtrl.h"

#include "GlobalStore.h"
#include "LyricStore.h"
#include "MyPopup.h"
#include "MyServicePending.h"
#include "MyStackTrace.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "UserStore.h"

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("SearchPage"));
    return logger;
}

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

QCoro::Task<SearchPageCtrl::Rows> searchBili(QString keyword)
{
    Q_UNUSED(keyword);
    // The Bilibili client comes with its plugin; until then its search is unavailable.
    myServicePending(QStringLiteral("MyBiliPlugin_c"), QStringLiteral("MyBiliPlugin_c::searchType"));
    co_return std::nullopt;
}

} // namespace

SearchPageCtrl::SearchPageCtrl(QObject *parent)
    : QObject(parent)
    , m_localStore(std::make_unique<PlaylistLocalSongsStore>())
{
    for (size_t i = 0; i < m_stores.size(); ++i) {
        m_stores[i] = std::make_unique<MyListStore<QVariant>>();
        m_searches[i] = defaultSearch(SearchType_e(i));
    }
}

SearchPageCtrl::~SearchPageCtrl() = default;

SearchPageCtrl::SearchFn SearchPageCtrl::defaultSearch(SearchType_e type)
{
    switch (type) {
    case SearchType_e::Playlist: return searchPlaylists;
    case SearchType_e::Lyric: return searchLyrics;
    case SearchType_e::User: return searchUsers;
    case SearchType_e::BiliVideo: return searchBili;
    case SearchType_e::LocalSong: return {};
    }
    return {};
}

QVariantMap SearchPageCtrl::playlistRow(const PlaylistEntity_c &playlist)
{
    return {{QStringLiteral("pid"), playlist.pid},
            {QStringLiteral("name"), playlist.name},
            {QStringLiteral("depict"), playlist.depict},
            {QStringLiteral("songNum"), playlist.song_num},
            {QStringLiteral("access"), playlist.access},
            {QStringLiteral("cover"), playlist.icon.src.isEmpty() ? QString() : playlist.icon.toString()}};
}

QVariantMap SearchPageCtrl::lyricRow(const LyricEntity_c &lyric)
{
    return {{QStringLiteral("lrcid"), lyric.lrcid},
            {QStringLiteral("name"), lyric.name},
            {QStringLiteral("artist"), lyric.artist},
            {QStringLiteral("depict"), lyric.depict},
            {QStringLiteral("access"), lyric.access}};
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
    return type >= 0 && type < int(m_stores.size()) ? m_stores[size_t(type)].get() : nullptr;
}

bool SearchPageCtrl::hasResult(int type) const
{
    return type >= 0 && type < int(m_results.size()) && m_results[size_t(type)].has_value();
}

void SearchPageCtrl::setResult(SearchType_e type, Rows rows)
{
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
    const quint64 generation = ++m_generation[i];
    setResult(type, m_results[i].value_or(QVariantList()));
    m_stores[i]->setIsAllShimmer(true);

    QPointer<SearchPageCtrl> self(this);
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
    m_stores[i]->update_list(rows.value_or(QVariantList()), false);
    m_stores[i]->setIsAllShimmer(false);
}
