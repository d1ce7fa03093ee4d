#pragma once

#include "MyListCtrlBase.h"
#include "PlaylistLocalLibrary.h"
#include "PlaylistLocalSongsStore.h"
#include "SongBottomSheet.h"

#include <QSet>
#include <QObject>
#include <QPointer>

class PlaylistSongs;

// What a picker gives the local songs list it shows (PlaylistLocalSongsCtrl's `picker`): the tap,
// the selected mark, the position control and a row's menu of the picker replace the list's own.
// A row's menu holds the picker's entries alone: the library's file actions ("删除文件") never
// reach a picker's rows.
class SongPickHooks_i {
public:
    virtual ~SongPickHooks_i() = default;
    virtual void pickTap(const SongEntity_c &song) = 0;
    virtual bool pickSelected(const SongEntity_c &song) const = 0;
    virtual void pickPosition() = 0;
    virtual MyListCtrlBase::MenuRows pickItemMenu(const SongEntity_c &song) = 0;
    // The picker's rows at the end of its list's menu "更多".
    virtual MyListCtrlBase::MenuRows pickListMenu() = 0;
};

// The selection core of the song pickers (the local-song picker here, the music cloud's
// MusicCloudSelectCtrl): the options, the two switches, the songs chosen in the order chosen
// (`selected`) and the set of their keys. A song's key is its first audio source (keyOf; a
// picker may read less of it), so songs whose keys are equal are chosen together; a song
// without one is never drawn selected (a start song without one is chosen but not in the set).
//
//   tap, single     the song's key chosen: nothing chosen; else only this song
//   tap, several    chosen: its key goes and the first chosen song with the same sources leaves
//                   the list; else its key joins and the song is appended
//   select all      when the list shown (a search result too) is the selection's size: nothing;
//                   otherwise exactly the songs shown, in their order (one pass)
//   confirm         nothing chosen: "请选择歌曲"; else the result, the switches written to their
//                   holders (only those given)
//   cancel          no result, the holders untouched
//   row menu        one entry: "选择" (icon "addition") for a song not chosen, "取消选择" (icon
//                   "subtract") for a chosen one; its tap closes the menu and taps the song
//   list menu       "取消选择" (icon "subtract"; plain while nothing is chosen): closes the menu;
//                   nothing chosen: "还没有选择歌曲"; else asks "取消选择（n）" with the chosen
//                   songs' names, and a confirm lets them all go
//
// The selected-songs sheet ("已选择的歌曲") is a song list over a copy of the selection in edit
// mode (makeSelectedList). A picker says what its list shows and how it redraws.
class SongSelection : public QObject, public SongPickHooks_i {
    Q_OBJECT
    Q_PROPERTY(bool multiple READ multiple CONSTANT)
    Q_PROPERTY(bool enableCheckDoDedup READ enableCheckDoDedup CONSTANT)
    Q_PROPERTY(bool enableCheckLoadInfo READ enableCheckLoadInfo CONSTANT)
    Q_PROPERTY(bool dedup READ dedup WRITE setDedup NOTIFY switchesChanged)
    Q_PROPERTY(bool loadInfo READ loadInfo WRITE setLoadInfo NOTIFY switchesChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY selectionChanged)

public:
    explicit SongSelection(SongSelectOptions_c options, QObject *parent = nullptr);
    ~SongSelection() override;

    bool multiple() const { return m_options.multiple; }
    bool enableCheckDoDedup() const { return m_options.enableCheckDoDedup; }
    bool enableCheckLoadInfo() const { return m_options.enableCheckLoadInfo; }
    bool dedup() const { return m_dedup; }
    void setDedup(bool on);
    bool loadInfo() const { return m_loadInfo; }
    void setLoadInfo(bool on);
    int selectedCount() const { return int(m_selected.size()); }
    const QList<SongEntity_c> &selected() const { return m_selected; }
    // The select-all control reads "取消全选": something chosen, as many songs as the list shows
    // rows.
    bool allSelected() const;
    const std::optional<QList<SongEntity_c>> &result() const { return m_result; }

    bool isSelected(const SongEntity_c &song) const;
    void tap(const SongEntity_c &song);
    Q_INVOKABLE virtual void tapRow(int row) = 0;
    Q_INVOKABLE void tapSelectAll();
    // Enter or the search button: the list shows what passes the keyword.
    Q_INVOKABLE virtual void search(const QString &keyword) = 0;
    // The list's position control: "还没有选择歌曲" when nothing is chosen, else the list goes to
    // the first chosen song it shows.
    Q_INVOKABLE virtual void position() = 0;
    // " 确定 ": false (and the toast) when nothing is chosen.
    Q_INVOKABLE bool confirm();
    Q_INVOKABLE void cancel() { m_result.reset(); }
    // The row menu of a song of the list, and the list menu's rows (see above).
    MyListCtrlBase::MenuRows itemMenuRows(const SongEntity_c &song);
    MyListCtrlBase::MenuRows listMenuRows();
    // The list menu's "取消选择": true when the selection was let go.
    QCoro::Task<bool> unselectAll();

    // The selected-songs sheet's list (made anew on each call; the previous one is released).
    Q_INVOKABLE QObject *makeSelectedList();
    PlaylistSongs *selectedList() const;
    // "subtract" on a row of that sheet, and the removal of its ticked rows (ascending).
    Q_INVOKABLE void subtractSelectedRow(int row);
    QCoro::Task<bool> removeSelectedRows(QList<int> rows);

    // SongPickHooks_i
    void pickTap(const SongEntity_c &song) override { tap(song); }
    bool pickSelected(const SongEntity_c &song) const override { return isSelected(song); }
    void pickPosition() override { position(); }
    MyListCtrlBase::MenuRows pickItemMenu(const SongEntity_c &song) override { return itemMenuRows(song); }
    MyListCtrlBase::MenuRows pickListMenu() override { return listMenuRows(); }

signals:
    void switchesChanged();
    void selectionChanged();

protected:
    // The key a song is chosen by (none: it cannot be chosen): its first audio source.
    virtual std::optional<SongAudioSrc_c> keyOf(const SongEntity_c &song) const;
    bool hasKey(const SongAudioSrc_c &key) const { return m_keys.contains(key); }
    // The number of rows the list shows, and the songs of those that can be chosen, in order.
    virtual int shownCount() const = 0;
    virtual QList<SongEntity_c> shownSongs() const = 0;
    // Redraws the list (its selected marks).
    virtual void redraw() = 0;
    // Keys the start songs; a picker's constructor calls it once its keyOf is in place.
    void keyStartSongs();
    // The toast "还没有选择歌曲" when nothing is chosen: true then.
    bool positionWithoutSelection() const;
    void selectionDone();

private:
    void unselect(const SongEntity_c &song);

    SongSelectOptions_c m_options;
    bool m_dedup = false;
    bool m_loadInfo = false;
    QList<SongEntity_c> m_selected;
    QSet<SongAudioSrc_c> m_keys;
    std::optional<QList<SongEntity_c>> m_result;
    QPointer<PlaylistSongs> m_selectedList;
    MySongListStore *m_selectedStore = nullptr;
};

// One opening of the local-song picker "选择本地歌曲" (SongBottomSheet::showSelectLocalSong): the
// selection core over the local library's songs (`songs`, or the songs a search keeps); a song's
// key is its whole first audio source, value and info (hashed without building its text).
class SongSelectCtrl : public SongSelection {
    Q_OBJECT
    Q_PROPERTY(PlaylistLocalSongsStore *songs READ songs CONSTANT)

public:
    explicit SongSelectCtrl(SongSelectOptions_c options = {}, PlaylistLocalLibrary *library = nullptr, QObject *parent = nullptr);
    ~SongSelectCtrl() override;

    PlaylistLocalSongsStore *songs() const { return m_songs; }

    void tapRow(int row) override;
    void search(const QString &keyword) override;
    void position() override;

protected:
    int shownCount() const override;
    QList<SongEntity_c> shownSongs() const override;
    void redraw() override;

private:
    PlaylistLocalSongsStore *m_songs;
};
