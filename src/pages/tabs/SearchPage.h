#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

// What the search page searches, in this order. Stored codes (row 1300001): BiliVideo "1",
// LocalSong "2", Playlist "3", Lyric "4", User "5".
enum class SearchType_e { Playlist, LocalSong, Lyric, User, BiliVideo };

// The search page's process-wide state: the search type (BiliVideo at start), restored from row
// 1300001 each time "/search" opens (its guard starts initSearchType without waiting) and written
// by the type bar. The per-page part (keyword, results, list stores) is SearchPageCtrl.
//
// initSearchType: a stored code of the table becomes the type (and is written back); then, with
// the Bilibili plugin off, BiliVideo becomes LocalSong. A missing row or any other text leaves
// the type as it is.
//
// Seen by QML as the singleton "SearchState" (Tesselo.Tabs).
class SearchPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SearchState)
    QML_SINGLETON
    Q_PROPERTY(int searchType READ searchTypeInt WRITE setSearchTypeInt NOTIFY searchTypeChanged)
    Q_PROPERTY(QVariantList typeBar READ typeBar NOTIFY typeBarChanged)

public:
    static constexpr qint64 rowSearchType = 1300001;

    static SearchPage *instance();
    static SearchPage *create(QQmlEngine *, QJSEngine *);

    static SearchType_e searchType() { return instance()->m_type; }
    int searchTypeInt() const { return int(m_type); }
    // Sets the type (views follow) and writes row 1300001 without waiting.
    static void setSearchType(SearchType_e type);
    void setSearchTypeInt(int type);
    static QCoro::Task<> initSearchType();
    // Makes SearchMiddleware_c start initSearchType on each opening of "/search".
    static void installGuardHook();

    static QString codeOf(SearchType_e type);
    static std::optional<SearchType_e> fromCode(const QString &text);
    static QString labelOf(SearchType_e type);
    // The labels of the type bar, in order: "Bili歌曲" only with the Bilibili plugin on.
    static QList<SearchType_e> barTypes(bool enableBili);
    // [{type, label}] for the plugin switch now.
    QVariantList typeBar() const;

    // Whether the Bilibili plugin is on (PluginsStore::enableBili; tests put theirs in place).
    std::function<bool()> enableBili;

signals:
    void searchTypeChanged();
    void typeBarChanged();

private:
    explicit SearchPage(QObject *parent = nullptr);
    void setType(SearchType_e type);

    SearchType_e m_type = SearchType_e::BiliVideo;
};
