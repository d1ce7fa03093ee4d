#pragma once

#include "MusicCloudListCtrl.h"
#include "SongSelectCtrl.h"

#include <chrono>
#include <memory>

// One opening of the music-cloud picker "选择音乐云盘歌曲" (PluginBottomSheet::
// showSelectMusicCloudSong): the song pickers' selection core over the rows of the user's root
// folder, shown by a music-cloud list without upload, "添加到其他歌单" or edit button.
//
// A file is chosen by its name: a song's key is the value of its first audio source (a file's
// song has the file's name there), so a start song naming a file draws that file chosen.
//
//   rows       when the list store starts: the root folder the plugin store holds, at once and
//              without a request; without one the shimmer, the folder read from the service and,
//              when it came, its rows after 500 ms; then the shimmer off. None: the empty view.
//   tap        a folder row: "不可选择这一项"; a file row: its song (the core's tap)
//   search     the rows of the root folder as last read (none without one): all for an empty
//              text, else the file rows whose song name or artist matches; folder rows are
//              dropped. The choice stays, so chosen files stay drawn selected.
//   position   nothing chosen: "还没有选择歌曲"; else the list goes to its first chosen row
class MusicCloudSelectCtrl : public SongSelection {
    Q_OBJECT
    Q_PROPERTY(MusicCloudListCtrl *list READ list CONSTANT)

public:
    static constexpr std::chrono::milliseconds shimmerAfterReply{500};

    explicit MusicCloudSelectCtrl(SongSelectOptions_c options = {}, QObject *parent = nullptr);
    ~MusicCloudSelectCtrl() override;

    MusicCloudListCtrl *list() const { return m_list.get(); }
    MusicCloudListStore *store() const { return m_store.get(); }

    void tapItem(const MusicCloudListItem_c &row);
    void tapRow(int row) override;
    void search(const QString &keyword) override;
    void position() override;

protected:
    std::optional<SongAudioSrc_c> keyOf(const SongEntity_c &song) const override;
    int shownCount() const override;
    QList<SongEntity_c> shownSongs() const override;
    void redraw() override;

private:
    QCoro::Task<> start();
    bool rowSelected(const MusicCloudListItem_c &row) const;

    std::unique_ptr<MusicCloudListStore> m_store;
    std::unique_ptr<MusicCloudListCtrl> m_list;
};

// The music cloud's bottom sheets that other parts of the program open. A holder of statics.
class PluginBottomSheet {
public:
    // The sheet "选择音乐云盘歌曲" (maximal size, closed by a tap outside) over a
    // MusicCloudSelectCtrl with these options: the chosen songs after " 确定 " (the holders then
    // written), none when cancelled or closed. The sheet neither removes duplicates nor copies
    // song information: the caller reads the holders.
    static QCoro::Task<std::optional<QList<SongEntity_c>>> showSelectMusicCloudSong(SongSelectOptions_c options);
    static QUrl selectSheetUrl();
};
