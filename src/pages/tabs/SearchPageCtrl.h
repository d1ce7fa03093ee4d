#pragma once

#include "BiliListItems.h"
#include "LyricCtrlList.h"
#include "LyricEntity.h"
#include "MyListStore.h"
#include "MySongListItem.h"
#include "PlayListsDetail.h"
#include "PlaylistEntity.h"
#include "PlaylistLocalLibrary.h"
#include "PlaylistLocalSongsStore.h"
#include "SearchPage.h"
#include "MyQmlTask.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// One opening of the search page: the keyword, the result of each type and the list stores that
// show them. Everything here lives as long as the page.
//
// BiliVideo searches Bilibili (MyBiliPlugin_c::searchType) into a store of videos of its own,
// shown by the Bilibili video list (BiliVideoListWidget); a failed search shows an empty list. Its
// result holder keeps the videos' BV ids.
//
// LocalSong searches the local library (pid 101) with PlaylistSongs::searchSongs, with no request
// and an empty keyword allowed: its list store (shown by the local songs view, which loads the
// library 500 ms after it is made and plays a tapped song) starts with the whole library, follows
// the library as it loads and keeps showing the last keyword's songs. The other types ask their search (the playlist, lyric and user stores;
// Bilibili has none without its plugin) and refuse an empty keyword with "请输入搜索内容".
//
// Playlist results are shown by the playlist list (PlayListsDetail: no checks, no dragging, access
// tags) over a store of PlaylistEntity_c (`playlistList`); lyric results by the lyric list
// (LyricCtrlList: no checks, no dragging, neither the edit-mode nor the per-row edit button, so a
// search result can never be sent as the user's own order) over a store of LyricEntity_c
// (`lyricList`).
//
// Result of a type: none until its first search (the page shows its placeholder "请输入搜索内容"),
// then a list, also an empty one; a failed search makes it none again and the placeholder reads
// "搜索失败" until the next search of that type. While a search of a type runs its list
// shows shimmering rows. Only the latest search of each type is shown: a search that ends after a
// newer one of its type has started is dropped, whichever ends first. Results of one type stay
// while another is searched or shown.
class SearchPageCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString keyword READ keyword WRITE setKeyword NOTIFY keywordChanged)
    Q_PROPERTY(QObject *localStore READ localStoreObject CONSTANT)
    // Grows with every change of a result holder (views re-read hasResult).
    Q_PROPERTY(int resultsRevision READ resultsRevision NOTIFY resultsChanged)

public:
    using Rows = std::optional<QVariantList>;
    using SearchFn = std::function<QCoro::Task<Rows>(QString keyword)>;
    using BiliSearchFn = std::function<QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>>(QString keyword)>;

    explicit SearchPageCtrl(QObject *parent = nullptr);
    ~SearchPageCtrl() override;

    // The searches of the other types (the program's by default; tests put theirs in place).
    SearchFn &searchOf(SearchType_e type) { return m_searches[size_t(type)]; }
    BiliSearchFn &biliSearch() { return m_biliSearch; }
    BiliVideoListStore *biliStore() const { return m_biliStore.get(); }
    static SearchFn defaultSearch(SearchType_e type);
    // A playlist of the service as a row of the result list, and back (a map is read as the
    // playlist's JSON).
    static QVariant playlistRow(const PlaylistEntity_c &playlist);
    static PlaylistEntity_c playlistOfRow(const QVariant &row);
    // A lyric as a row of the lyric results, and back.
    static QVariant lyricRow(const LyricEntity_c &lyric);
    static LyricEntity_c lyricOfRow(const QVariant &row);

    QString keyword() const { return m_keyword; }
    void setKeyword(const QString &keyword);

    PlaylistLocalSongsStore *localStore() const { return m_localStore.get(); }
    QObject *localStoreObject() const { return m_localStore.get(); }
    MyListBaseStore *storeOf(int type) const;
    // The list store of a type as QML takes it.
    Q_INVOKABLE QObject *storeObjectOf(int type) const { return storeOf(type); }
    // The playlist results' list (made on first use).
    Q_INVOKABLE QObject *playlistList();
    // The lyric results' list (made on first use).
    Q_INVOKABLE QObject *lyricList();
    // Whether the type's holder holds a list (an empty one too).
    Q_INVOKABLE bool hasResult(int type) const;
    // What the type's area shows while it holds no list.
    Q_INVOKABLE QString placeholderOf(int type) const;
    const Rows &result(SearchType_e type) const { return m_results[size_t(type)]; }
    int resultsRevision() const { return m_revision; }

    // The search of the current type for the current keyword.
    QCoro::Task<> search();
    Q_INVOKABLE MyQmlTask onSearchBtnTap() { return search(); }

signals:
    void keywordChanged();
    void resultsChanged();

private:
    void setResult(SearchType_e type, Rows rows);
    QCoro::Task<> searchBiliVideos(QString keyword, quint64 generation);

    QString m_keyword;
    std::unique_ptr<PlaylistLocalSongsStore> m_localStore;
    std::array<std::unique_ptr<MyListStore<QVariant>>, 5> m_stores;
    MyPlaylistListStore *m_playlistStore;
    PlayListsDetail *m_playlistList = nullptr;
    std::unique_ptr<LyricListStore> m_lyricStore;
    std::unique_ptr<LyricCtrlList> m_lyricList;
    std::array<Rows, 5> m_results;
    std::array<bool, 5> m_failed{};
    std::array<quint64, 5> m_generation{};
    std::array<SearchFn, 5> m_searches;
    std::unique_ptr<BiliVideoListStore> m_biliStore;
    BiliSearchFn m_biliSearch;
    int m_revision = 0;
};
