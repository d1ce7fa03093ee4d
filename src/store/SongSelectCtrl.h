#pragma once

#include "PlaylistLocalLibrary.h"
#include "PlaylistLocalSongsStore.h"
#include "SongBottomSheet.h"

#include <QSet>
#include <QObject>
#include <QPointer>

class PlaylistSongs;

// What a picker gives the local songs list it shows (PlaylistLocalSongsCtrl's `picker`): the tap,
// the selected mark and the position control of the picker replace the list's own.
class SongPickHooks_i {
public:
    virtual ~SongPickHooks_i() = default;
    virtual void pickTap(const SongEntity_c &song) = 0;
    virtual bool pickSelected(const SongEntity_c &song) const = 0;
    virtual void pickPosition() = 0;
};

// One opening of the local-song picker "选择本地歌曲" (SongBottomSheet::showSelectLocalSong).
//
// Selection: the songs chosen, in the order chosen (`selected`), and the set of their keys. A
// song's key is its first audio source, value and info together (the equality of its text form,
// hashed without building the text), so songs whose first sources are equal share one; a song without an audio source has none and is never
// drawn selected (a start song without one is in the list but not in the set).
//
//   tap, single     the song's key chosen: nothing chosen; else only this song
//   tap, several    chosen: its key goes and the first chosen song with the same sources leaves
//                   the list; else its key joins and the song is appended
//   select all      when the list shown (a search result too) is the selection's size: nothing;
//                   otherwise exactly the songs shown, in their order (one pass)
//   confirm         nothing chosen: "请选择歌曲"; else the result, the switches written to their
//                   holders (only those given)
//   cancel          no result, the holders untouched
//
// The list shown is `songs` (the local library, or the songs a search keeps); the selected-songs
// sheet ("已选择的歌曲") is a song list over a copy of the selection in edit mode (makeSelectedList).
class SongSelectCtrl : public QObject, public SongPickHooks_i {
    Q_OBJECT
    Q_PROPERTY(bool multiple READ multiple CONSTANT)
    Q_PROPERTY(bool enableCheckDoDedup READ enableCheckDoDedup CONSTANT)
    Q_PROPERTY(bool enableCheckLoadInfo READ enableCheckLoadInfo CONSTANT)
    Q_PROPERTY(bool dedup READ dedup WRITE setDedup NOTIFY switchesChanged)
    Q_PROPERTY(bool loadInfo READ loadInfo WRITE setLoadInfo NOTIFY switchesChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY selectionChanged)
    Q_PROPERTY(PlaylistLocalSongsStore *songs READ songs CONSTANT)

public:
    explicit SongSelectCtrl(SongSelectOptions_c options = {}, PlaylistLocalLibrary *library = nullptr, QObject *parent = nullptr);
    ~SongSelectCtrl() override;

    static std::optional<SongAudioSrc_c> keyOf(const SongEntity_c &song);

    bool multiple() const { return m_options.multiple; }
    bool enableCheckDoDedup() const { return m_options.enableCheckDoDedup; }
    bool enableCheckLoadInfo() const { return m_options.enableCheckLoadInfo; }
    bool dedup() const { return m_dedup; }
    void setDedup(bool on);
    bool loadInfo() const { return m_loadInfo; }
    void setLoadInfo(bool on);
    int selectedCount() const { return int(m_selected.size()); }
    const QList<SongEntity_c> &selected() const { return m_selected; }
    // The select-all control reads "取消全选": something chosen, as many songs as the list shows.
    bool allSelected() const;
    PlaylistLocalSongsStore *songs() const { return m_songs; }
    const std::optional<QList<SongEntity_c>> &result() const { return m_result; }

    bool isSelected(const SongEntity_c &song) const;
    void tap(const SongEntity_c &song);
    Q_INVOKABLE void tapRow(int row);
    Q_INVOKABLE void tapSelectAll();
    // Enter or the search button: the list shows the library's songs passing the keyword.
    Q_INVOKABLE void search(const QString &keyword);
    // The list's position control: "还没有选择歌曲" when nothing is chosen, else the list goes to
    // the first chosen song it shows.
    Q_INVOKABLE void position();
    // " 确定 ": false (and the toast) when nothing is chosen.
    Q_INVOKABLE bool confirm();
    Q_INVOKABLE void cancel() { m_result.reset(); }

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

signals:
    void switchesChanged();
    void selectionChanged();

private:
    void unselect(const SongEntity_c &song);
    void selectionDone();

    SongSelectOptions_c m_options;
    bool m_dedup = false;
    bool m_loadInfo = false;
    QList<SongEntity_c> m_selected;
    QSet<SongAudioSrc_c> m_keys;
    std::optional<QList<SongEntity_c>> m_result;
    PlaylistLocalSongsStore *m_songs;
    QPointer<PlaylistSongs> m_selectedList;
    MySongListStore *m_selectedStore = nullptr;
};
