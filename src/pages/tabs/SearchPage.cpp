/*
 * Holds the chosen search type, the selectable types with their labels, and the mapping between
 * types and stored codes. A choice goes through setSearchType, which updates the singleton and
 * starts a detached write; initSearchType reads the row back, announces the bar and corrects a
 * type the plugin switch rules out. Enumerator integers serve QML and array indexes, while the
 * text codes are numbered differently, so the two must not be mixed.
 */
#include "SearchPage.h"

#include "GlobalStore.h"
#include "MyLogger.h"
#include "MyTask.h"
#include "PluginsStore.h"
#include "SearchMiddleware.h"

#include <QQmlEngine>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("SearchPage"));
    return logger;
}

} // namespace

SearchPage::SearchPage(QObject *parent) : QObject(parent)
{
    // The registry is asked first, so an absent plugins store counts as the switch being off.
    enableBili = [] { return MyStoreRegistry::has<PluginsStore>() && GlobalStore::plugin_s()->enableBili(); };
}

SearchPage *SearchPage::instance()
{
    static SearchPage *const s = new SearchPage();
    return s;
}

SearchPage *SearchPage::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

// BiliVideo is enumerator 4 but code "1", and Playlist is enumerator 0 but code "3". A code
// changed here needs the same change in fromCode, or stored rows restore another type.
QString SearchPage::codeOf(SearchType_e type)
{
    switch (type) {
    case SearchType_e::BiliVideo: return QStringLiteral("1");
    case SearchType_e::LocalSong: return QStringLiteral("2");
    case SearchType_e::Playlist: return QStringLiteral("3");
    case SearchType_e::Lyric: return QStringLiteral("4");
    case SearchType_e::User: return QStringLiteral("5");
    }
    return QString();
}

std::optional<SearchType_e> SearchPage::fromCode(const QString &text)
{
    bool ok = false;
    const int code = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    switch (code) {
    case 1: return SearchType_e::BiliVideo;
    case 2: return SearchType_e::LocalSong;
    case 3: return SearchType_e::Playlist;
    case 4: return SearchType_e::Lyric;
    case 5: return SearchType_e::User;
    default: return std::nullopt;
    }
}

QString SearchPage::labelOf(SearchType_e type)
{
    switch (type) {
    case SearchType_e::BiliVideo: return QStringLiteral("Bili歌曲");
    case SearchType_e::LocalSong: return QStringLiteral("本地歌曲");
    case SearchType_e::Playlist: return QStringLiteral("歌单");
    case SearchType_e::Lyric: return QStringLiteral("歌词");
    case SearchType_e::User: return QStringLiteral("用户");
    }
    return QString();
}

QList<SearchType_e> SearchPage::barTypes(bool enableBili)
{
    QList<SearchType_e> types;
    if (enableBili)
        types << SearchType_e::BiliVideo;
    types << SearchType_e::LocalSong << SearchType_e::Playlist << SearchType_e::Lyric << SearchType_e::User;
    return types;
}

QVariantList SearchPage::typeBar() const
{
    QVariantList out;
    for (SearchType_e type : barTypes(enableBili()))
        out.append(QVariantMap{{QStringLiteral("type"), int(type)}, {QStringLiteral("label"), labelOf(type)}});
    return out;
}

void SearchPage::setType(SearchType_e type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit searchTypeChanged();
}

void SearchPage::setSearchType(SearchType_e type)
{
    instance()->setType(type);
    myDetach(GlobalStore::setSettingValue(rowSearchType, codeOf(type)), QStringLiteral("setSearchType"), mylog());
}

void SearchPage::setSearchTypeInt(int type)
{
    // The bounds are the first and last enumerators, 0 and 4; one added after BiliVideo would be
    // refused until this line names it.
    if (type >= int(SearchType_e::Playlist) && type <= int(SearchType_e::BiliVideo))
        setSearchType(SearchType_e(type));
}

QCoro::Task<> SearchPage::initSearchType()
{
    QCoro::Task<std::optional<QString>> reading = GlobalStore::settingValue(rowSearchType);
    const std::optional<QString> stored = co_await std::move(reading);
    if (stored) {
        if (const std::optional<SearchType_e> type = fromCode(*stored))
            setSearchType(*type);
    }
    SearchPage *s = instance();
    // The type bar follows the switch as it is now.
    emit s->typeBarChanged();
    // Checked after the restore, and also when nothing was stored, since the type starts as
    // BiliVideo. A row of "1" with the switch off thus ends as LocalSong.
    if (!s->enableBili() && s->m_type == SearchType_e::BiliVideo)
        setSearchType(SearchType_e::LocalSong);
}

// Connects to the plugins store only if it is registered by the time of this call. A second call
// replaces the hook, and UniqueConnection keeps the signal from being connected twice.
void SearchPage::installGuardHook()
{
    SearchMiddleware_c::initSearchType() = [] { myDetach(initSearchType(), QStringLiteral("initSearchType"), mylog()); };
    // The type bar follows the Bilibili switch as it changes.
    if (MyStoreRegistry::has<PluginsStore>())
        QObject::connect(GlobalStore::plugin_s(), &PluginsStore::pluginsChanged, instance(), &SearchPage::typeBarChanged,
                         Qt::UniqueConnection);
}
