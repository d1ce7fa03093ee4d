/*
 * Holds the state of one pick: the chosen songs in m_selected, their first audio sources in
 * m_keys, and two switches. Taps, select-all and the selected-songs sheet change the list and the
 * key set together, then end in selectionDone, which refreshes the shown songs and signals the
 * change. The caller's switch holders stay untouched until confirm, which also copies the
 * selection into m_result. The sheet built by makeSelectedList works on its own copy, so a removal
 * there is made twice: in the sheet's store and, through unselect, in the selection.
 */
#include "SongSelectCtrl.h"

#include "MyListUi.h"
#include "MyTask.h"
#include "PlaylistSongs.h"

// The switches and start songs are read from m_options, not from the moved-from parameter. This
// relies on m_options being declared before those members in the class.
SongSelectCtrl::SongSelectCtrl(SongSelectOptions_c options, PlaylistLocalLibrary *library, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_dedup(m_options.reDoDedup && m_options.reDoDedup->value.value_or(false))
    , m_loadInfo(m_options.reDoLoadInfo && m_options.reDoLoadInfo->value.value_or(false))
    , m_selected(m_options.startSongs)
    , m_songs(new PlaylistLocalSongsStore(library, this))
{
    // The set folds equal keys while the list keeps its entries: three start songs, two with the
    // same first source, give three songs and two keys.
    for (const SongEntity_c &song : m_selected)
        if (const std::optional<SongAudioSrc_c> key = keyOf(song))
            m_keys.insert(*key);
    // The select-all control compares with what the list shows.
    connect(m_songs, &MyListBaseStore::countChanged, this, &SongSelectCtrl::selectionChanged);
}

SongSelectCtrl::~SongSelectCtrl() = default;

std::optional<SongAudioSrc_c> SongSelectCtrl::keyOf(const SongEntity_c &song)
{
    if (song.audio.isEmpty())
        return std::nullopt;
    return song.audio.first();
}

void SongSelectCtrl::setDedup(bool on)
{
    if (m_dedup == on)
        return;
    m_dedup = on;
    emit switchesChanged();
}

void SongSelectCtrl::setLoadInfo(bool on)
{
    if (m_loadInfo == on)
        return;
    m_loadInfo = on;
    emit switchesChanged();
}

// Compares sizes only, not songs: with 3 songs chosen, a search that shows 3 songs makes this
// true, and the next tapSelectAll empties the selection.
bool SongSelectCtrl::allSelected() const
{
    return !m_selected.isEmpty() && m_selected.size() == m_songs->count();
}

bool SongSelectCtrl::isSelected(const SongEntity_c &song) const
{
    return !song.audio.isEmpty() && m_keys.contains(song.audio.first());
}

// Call it after both m_selected and m_keys are changed, since the signal makes its listeners read
// the count and allSelected again.
void SongSelectCtrl::selectionDone()
{
    m_songs->update();
    emit selectionChanged();
}

void SongSelectCtrl::unselect(const SongEntity_c &song)
{
    if (const std::optional<SongAudioSrc_c> key = keyOf(song))
        m_keys.remove(*key);
    // The key goes by the first source, the list entry by contrastSongAudio over the sources of
    // both songs. One entry leaves at most, and the loop ends there because removeAt shifts the
    // rest.
    for (qsizetype i = 0; i < m_selected.size(); ++i)
        if (PlaylistEntity_c::contrastSongAudio(m_selected.at(i).audio, song.audio)) {
            m_selected.removeAt(i);
            break;
        }
}

void SongSelectCtrl::tap(const SongEntity_c &song)
{
    const std::optional<SongAudioSrc_c> key = keyOf(song);
    if (!key) {
        MyListUi::instance()->toast(QStringLiteral("这首歌曲不可用"));
        return;
    }
    // Read before the sets are cleared below; afterwards a second tap in single mode could not be
    // told from a first one.
    const bool chosen = m_keys.contains(*key);
    if (!m_options.multiple) {
        m_keys.clear();
        m_selected.clear();
        if (!chosen) {
            m_keys.insert(*key);
            m_selected << song;
        }
    } else if (chosen) {
        unselect(song);
    } else {
        m_keys.insert(*key);
        m_selected << song;
    }
    selectionDone();
}

void SongSelectCtrl::tapRow(int row)
{
    if (row >= 0 && row < m_songs->count())
        tap(m_songs->at(row));
}

void SongSelectCtrl::tapSelectAll()
{
    if (allSelected()) {
        m_keys.clear();
        m_selected.clear();
    } else {
        // Songs without audio are taken too but add no key: 5 shown songs, one of them without
        // audio, give a count of 5 and 4 keys.
        const QList<SongEntity_c> &shown = m_songs->list();
        m_selected = shown;
        m_keys.clear();
        m_keys.reserve(shown.size());
        for (const SongEntity_c &song : shown)
            if (!song.audio.isEmpty())
                m_keys.insert(song.audio.first());
    }
    selectionDone();
}

void SongSelectCtrl::search(const QString &keyword)
{
    m_songs->setKeyword(keyword);
    // The selection itself is kept, hidden songs included; only the size allSelected compares with
    // may have moved.
    emit selectionChanged();
}

void SongSelectCtrl::position()
{
    if (m_selected.isEmpty()) {
        MyListUi::instance()->toast(QStringLiteral("还没有选择歌曲"));
        return;
    }
    // Matching goes through the key set, so a selection made up only of songs without audio finds
    // no row.
    myDetach(m_songs->scrollToFirstWhen([this](const SongEntity_c &song, int) { return isSelected(song); }),
             QStringLiteral("scroll to the first chosen song"), PlaylistSongs::mylog());
}

bool SongSelectCtrl::confirm()
{
    if (m_selected.isEmpty()) {
        MyListUi::instance()->toast(QStringLiteral("请选择歌曲"));
        return false;
    }
    // A copy, so later taps do not alter a confirmed result.
    m_result = m_selected;
    if (m_options.reDoLoadInfo)
        m_options.reDoLoadInfo->value = m_loadInfo;
    if (m_options.reDoDedup)
        m_options.reDoDedup->value = m_dedup;
    return true;
}

QObject *SongSelectCtrl::makeSelectedList()
{
    // Both old objects go through deleteLater, so they outlive the current call even when it was
    // started from the old sheet.
    if (m_selectedList)
        m_selectedList->deleteLater();
    if (m_selectedStore)
        m_selectedStore->deleteLater();
    auto playlist = std::make_shared<PlaylistEntity_c>();
    playlist->type = 101;
    playlist->state = 200;
    playlist->access = 200;
    playlist->setSongs(m_selected);
    MyListStoreOptions_c storeOptions;
    storeOptions.layoutType = MyListLayoutArg_c::userDefault();
    m_selectedStore = new MySongListStore(playlist->song, std::move(storeOptions), this);
    m_selectedStore->editOpen();

    PlaylistSongsOptions_c o;
    o.enableDrop = false;
    o.enable_addToPlaylist = false;
    o.hasItemActions = true;   // each row: "subtract"
    o.removeTipTitle = QStringLiteral("取消选择");
    o.selected = [](const SongEntity_c &, int) { return false; };
    o.onPositionTap = MyListCtrlBtn_c<std::function<void()>>::hidden();
    o.onEditSave = MyListCtrlBtn_c<MySongListStore::EditHook>::hidden();
    o.onEditCancel = MyListCtrlBtn_c<MySongListStore::EditHook>::hidden();
    o.onReflush = MyListEvent_c<MyListCtrlBase::AsyncFn>{MyListEventState_e::Disable, {}};
    // The hook may be called after this controller is gone; the guarded pointer then turns the
    // call into false.
    QPointer<SongSelectCtrl> self(this);
    o.onRemoveDo = MyListCtrlBtn_c<std::function<QCoro::Task<bool>(QList<int>)>>::shown([self](QList<int> rows) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->removeSelectedRows(std::move(rows));
    });
    m_selectedList = new PlaylistSongs(m_selectedStore, playlist, std::move(o), this);
    m_selectedList->init();
    return m_selectedList;
}

PlaylistSongs *SongSelectCtrl::selectedList() const { return m_selectedList; }

void SongSelectCtrl::subtractSelectedRow(int row)
{
    if (!m_selectedStore || row < 0 || row >= m_selectedStore->count())
        return;
    // Copied by value, because the row is removed from the store before unselect needs the song's
    // sources.
    const SongEntity_c song = m_selectedStore->at(row);
    m_selectedStore->removeAt({row});
    m_selectedStore->clearChecks(false);
    m_selectedStore->update();
    unselect(song);
    selectionDone();
}

QCoro::Task<bool> SongSelectCtrl::removeSelectedRows(QList<int> rows)
{
    if (!m_selectedStore)
        co_return false;
    // Rows go from the highest down, so a removal does not shift those still waiting: for rows 1
    // and 3, row 3 leaves first and row 1 keeps its place.
    std::sort(rows.begin(), rows.end());
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (*it < 0 || *it >= m_selectedStore->count())
            continue;
        unselect(m_selectedStore->at(*it));
        m_selectedStore->removeAt({*it});
    }
    m_selectedStore->clearChecks(false);
    m_selectedStore->update();
    selectionDone();
    // False is returned after a removal as well, so callers cannot read from it whether rows left.
    co_return false;
}
