#pragma once

#include "MyListCtrl.h"
#include "MySongListItem.h"

#include <QPointer>

class LocalSongsViewCtrl;
class SongPickHooks_i;
class PlaylistLocalSongsStore;
class PlaylistStore;

// The list controller of a local songs view (PlaylistLocalSongs.qml): the kit's hooks over the
// library's song store (PlaylistLocalSongsStore) and the view's operations (LocalSongsViewCtrl).
//
//   tap               plays the song within the library (a creator's onItemTap replaces it)
//   playing mark      the row of the playing song; the focus control scrolls to it
//   removal           confirmed under "忽略歌曲": the songs leave the library, their paths join
//                     the ignored paths; answers false (the kit does nothing more)
//   pull to refresh   LocalSongsViewCtrl::refresh; reports success at once
//   edit buttons      save shown without a handler of its own, cancel hidden; no dragging
//   menu              outside edit mode first "重新扫描" and "排序" (plain and inert while the
//                     view loads), then the kit's rows, last "删除歌曲文件"
//
// With a picker (`picker`, a SongPickHooks_i such as the local-song picker's SongSelectCtrl) the
// tap, the selected mark, the focus control and a row's menu are the picker's, and the edit
// button is hidden. A picker's list never changes the library: it has no removal of its own (no
// "−", no remove row in the menu, so no edit mode either), its list menu ends with the picker's
// rows (its remove is "取消选择") in place of "删除歌曲文件", and ignoring and both deletions refuse.
//
// Positions the kit hands over are rows of the store's list (its working copy in edit mode); they
// are turned into songs before the library is changed.
class PlaylistLocalSongsCtrl : public MyListWidgetCtrl<SongEntity_c> {
    Q_OBJECT
    Q_PROPERTY(LocalSongsViewCtrl *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QObject *picker READ picker WRITE setPicker NOTIFY viewChanged)

public:
    explicit PlaylistLocalSongsCtrl(QObject *parent = nullptr);
    PlaylistLocalSongsCtrl(PlaylistLocalSongsStore *store, LocalSongsViewCtrl *view, Options options = Options(),
                           QObject *parent = nullptr);

    LocalSongsViewCtrl *view() const { return m_view; }
    // Set before the controller is complete.
    void setView(LocalSongsViewCtrl *view);
    QObject *picker() const { return m_picker; }
    // Set before the controller is complete; an object that is no SongPickHooks_i is ignored.
    void setPicker(QObject *picker);

    // "删除歌曲文件": opens edit mode; without a selection the toast "请选中要删除的本地歌曲";
    // else, once confirmed, the selected songs' files are deleted (LocalSongsViewCtrl).
    QCoro::Task<> deleteCheckedFiles();
    // "删除文件" of a row's menu, by the song's sid: LocalSongsViewCtrl::DeleteOne as a number, or
    // -1 when the song is no longer listed.
    QCoro::Task<int> deleteFileOf(qint64 sid);
    Q_INVOKABLE MyQmlTask deleteFile(qint64 sid) { return deleteFileOf(sid); }
    // A row's "≡" in a picker: the picker's row menu (SongPickHooks_i::pickItemMenu) in the list's
    // menu sheet, titled with the song's name. False without a picker (the view opens its own
    // menu of the file) or for a row outside the list.
    Q_INVOKABLE bool openPickerMenu(int row);
    // The removal confirmed under "忽略歌曲", with the rows in ascending order.
    QCoro::Task<bool> ignoreRows(QList<int> rows);

signals:
    void viewChanged();
    // "排序": the view opens the sort sheet.
    void sortRequested();

protected:
    void initFunction() override;
    TestFn selectedFun() override;
    ItemFn onItemTapFun() override;
    std::optional<MyListEvent_c<AsyncFn>> onReflushFun() override;
    CtrlBtn<std::function<void()>> onPositionTapFun() override;
    TipFn onRemoveDoItemTipFun() override;
    CtrlBtn<RemoveFn> onRemoveDoFun() override;
    MenuFn onMenuTapFun() override;
    CtrlBtn<EditFn> onEditCancelFun() override;
    CtrlBtn<AsyncFn> onEditOpenFun() override;

private:
    PlaylistLocalSongsStore *songsStore() const;
    qint64 playingSid() const;
    MenuRows menuRows(MenuRows kitRows, bool editing);

    SongPickHooks_i *pickHooks() const;

    QPointer<LocalSongsViewCtrl> m_view;
    QPointer<QObject> m_picker;
    QPointer<PlaylistStore> m_queue;
};
