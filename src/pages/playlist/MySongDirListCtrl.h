#pragma once

#include "MyDirListCtrl.h"

#include <QPointer>

class LocalSongsPageState;
class PlaylistStore;

// The folder list of local songs (MySongDirList.qml): the folder, artist and album groupings of
// the local songs page. The top level lists the groups, a group lists its songs.
//
//   tap         a group opens; a song (outside edit mode) plays within the songs of the group
//               shown (a temporary playlist, pid 103), then "/musicWarp" opens when the user
//               asked for it on every song tap
//   mark        the row whose song is the playing one; the focus control scrolls to it
//   path text   none; up and the root test are the path stack's
//   menu        "搜索" and "添加到歌单" before the kit's rows
//   removal     the page's ignore action (LocalSongsPageState::ignoreEntries) on the checked
//               entries; they also leave the list shown and the folder shown; answers false
//
// The store rebuilds whenever the playing song changes.
class MySongDirListCtrl : public MyDirListCtrl {
    Q_OBJECT
    Q_PROPERTY(LocalSongsPageState *pageState READ pageState WRITE setPageState NOTIFY optionsChanged)
    Q_PROPERTY(int showType READ showType WRITE setShowType NOTIFY optionsChanged)
    Q_PROPERTY(MySongDirListCtrl *origin READ origin WRITE setOrigin NOTIFY optionsChanged)
    Q_PROPERTY(bool removeShown READ removeShown WRITE setRemoveShown NOTIFY optionsChanged)

public:
    explicit MySongDirListCtrl(QObject *parent = nullptr);

    // Set before the controller is complete.
    LocalSongsPageState *pageState() const { return m_page; }
    void setPageState(LocalSongsPageState *page);
    // LocalSongsPageState::ShowType of the grouping.
    int showType() const { return m_showType; }
    void setShowType(int type);
    // The view a search sheet's results view was opened from: after an ignore its folder shows
    // again without the ignored entries.
    MySongDirListCtrl *origin() const { return m_origin; }
    void setOrigin(MySongDirListCtrl *origin);
    bool removeShown() const { return m_removeShown; }
    void setRemoveShown(bool on);

    // Shows the shown folder's entries again.
    Q_INVOKABLE void showFolder();
    // The entries of the shown folder, for a search sheet's results view.
    Q_INVOKABLE QVariant currentFolder() { return QVariant::fromValue(dirs().current()); }

    // The ignore action with the checked rows (ascending).
    QCoro::Task<bool> ignoreRows(QList<int> rows);
    // "添加到歌单" (see the class comment of the menu's rows).
    void addToPlaylistTap();

signals:
    // "添加到歌单" with checked songs: the sheet that appends songs to a playlist opens over them.
    void appendSongsRequested(const QVariantList &songs);
    // "搜索": the view opens the search sheet over the folder shown.
    void searchRequested();

protected:
    void initFunction() override;
    TestFn selectedFun() override;
    ItemFn onItemTapFun() override;
    CtrlBtn<std::function<void()>> onPositionTapFun() override;
    CtrlBtn<RemoveFn> onRemoveDoFun() override;
    MenuFn onMenuTapFun() override;

private:
    // Options are fixed once the controller is complete.
    template <typename F, typename V>
    void setOption(F &field, V value);
    qint64 playingSid() const;
    QCoro::Task<> playEntry(MyDirEntity_c entry);

    QPointer<LocalSongsPageState> m_page;
    QPointer<PlaylistStore> m_queue;
    QPointer<MySongDirListCtrl> m_origin;
    int m_showType = 1;
    bool m_removeShown = true;
};
