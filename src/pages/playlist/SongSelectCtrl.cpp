/*
 * Holds the songs chosen in a picker twice: as an ordered list, which becomes the result, and as a
 * set of keys, which answers quickly whether a row is chosen. Taps, select-all, the menus and the
 * selected-songs sheet change both together and then call selectionDone, which redraws the list
 * and tells the bindings. The local picker below supplies the rows, the search and the scrolling.
 * A picker must call keyStartSongs in its own constructor, otherwise the start songs are in the
 * list but not drawn as chosen.
 */
#include "SongSelectCtrl.h"

#include "MyListUi.h"
#include "MyTask.h"
#include "PlaylistSongs.h"

// ---- the selection core ----------------------------------------------------------------------

SongSelection::SongSelection(SongSelectOptions_c options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_dedup(m_options.reDoDedup && m_options.reDoDedup->value.value_or(false))
    , m_loadInfo(m_options.reDoLoadInfo && m_options.reDoLoadInfo->value.value_or(false))
    , m_selected(m_options.startSongs)
{
}

SongSelection::~SongSelection() = default;

std::optional<SongAudioSrc_c> SongSelection::keyOf(const SongEntity_c &song) const
{
    // The check must come before first(), which may not be called on an empty QList.
    if (song.audio.isEmpty())
        return std::nullopt;
    return song.audio.first();
}

void SongSelection::keyStartSongs()
{
    // This cannot run in the base constructor, because a virtual call there would reach
    // SongSelection::keyOf and miss an override in the picker.
    for (const SongEntity_c &song : std::as_const(m_selected))
        if (const std::optional<SongAudioSrc_c> key = keyOf(song))
            m_keys.insert(*key);
}

void SongSelection::setDedup(bool on)
{
    // An unchanged value sends no signal, so a control bound both ways to the switch does not keep
    // setting it.
    if (m_dedup == on)
        return;
    m_dedup = on;
    emit switchesChanged();
}

void SongSelection::setLoadInfo(bool on)
{
    if (m_loadInfo == on)
        return;
    m_loadInfo = on;
    emit switchesChanged();
}

bool SongSelection::allSelected() const
{
    // Only the sizes are compared: with 12 rows shown, 12 chosen songs give true and 11 give
    // false. The empty check keeps an empty list with nothing chosen, 0 against 0, from counting
    // as all selected.
    return !m_selected.isEmpty() && m_selected.size() == shownCount();
}

bool SongSelection::isSelected(const SongEntity_c &song) const
{
    const std::optional<SongAudioSrc_c> key = keyOf(song);
    return key && m_keys.contains(*key);
}

void SongSelection::selectionDone()
{
    // Callers must finish changing both m_selected and m_keys before this, since redrawn rows read
    // the keys and the bindings read the list.
    redraw();
    emit selectionChanged();
}

void SongSelection::unselect(const SongEntity_c &song)
{
    if (const std::optional<SongAudioSrc_c> key = keyOf(song))
        m_keys.remove(*key);
    // The key set and the list are searched differently: the key by its hash, the song by
    // comparing all its audio sources. Only the first match leaves the list, and the loop stops at
    // once because removeAt shifts the later indices.
    for (qsizetype i = 0; i < m_selected.size(); ++i)
        if (PlaylistEntity_c::contrastSongAudio(m_selected.at(i).audio, song.audio)) {
            m_selected.removeAt(i);
            break;
        }
}

void SongSelection::tap(const SongEntity_c &song)
{
    const std::optional<SongAudioSrc_c> key = keyOf(song);
    if (!key) {
        MyListUi::instance()->toast(QStringLiteral("这首歌曲不可用"));
        return;
    }
    // Read before anything is cleared. In single mode this lets a second tap on the chosen song
    // end with nothing chosen, where a tap on another song replaces it.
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

void SongSelection::tapSelectAll()
{
    // Clearing the keys first does not disturb allSelected, which looks only at m_selected and the
    // shown count. Both branches then start from an empty set: one leaves it empty, the other
    // fills it from the rows shown, dropping songs chosen outside a current search.
    m_keys.clear();
    if (allSelected()) {
        m_selected.clear();
    } else {
        m_selected = shownSongs();
        m_keys.reserve(m_selected.size());
        for (const SongEntity_c &song : std::as_const(m_selected))
            if (const std::optional<SongAudioSrc_c> key = keyOf(song))
                m_keys.insert(*key);
    }
    selectionDone();
}

bool SongSelection::positionWithoutSelection() const
{
    if (!m_selected.isEmpty())
        return false;
    MyListUi::instance()->toast(QStringLiteral("还没有选择歌曲"));
    return true;
}

bool SongSelection::confirm()
{
    // A failed confirm leaves m_result as it was and writes no switch back to its holder.
    if (m_selected.isEmpty()) {
        MyListUi::instance()->toast(QStringLiteral("请选择歌曲"));
        return false;
    }
    m_result = m_selected;
    if (m_options.reDoLoadInfo)
        m_options.reDoLoadInfo->value = m_loadInfo;
    if (m_options.reDoDedup)
        m_options.reDoDedup->value = m_dedup;
    return true;
}

MyListCtrlBase::MenuRows SongSelection::itemMenuRows(const SongEntity_c &song)
{
    const bool chosen = isSelected(song);
    MyListMenuRow_c choose{.id = chosen ? QStringLiteral("unselect") : QStringLiteral("select"),
                           .title = chosen ? QStringLiteral("取消选择") : QStringLiteral("选择"),
                           .svgName = chosen ? QStringLiteral("subtract") : QStringLiteral("addition"),
                           .emphasis = true};
    // The menu may outlive the picker, so the tap holds a guarded pointer and its own copy of the
    // song. The tap toggles by the state at that moment, not by the title the menu was built with.
    QPointer<SongSelection> self(this);
    choose.onTap = [self, song] {
        MyListUi::instance()->closeMenu();
        if (self)
            self->tap(song);
    };
    return {choose};
}

MyListCtrlBase::MenuRows SongSelection::listMenuRows()
{
    MyListMenuRow_c unselect{.id = QStringLiteral("unselectAll"),
                             .title = QStringLiteral("取消选择"),
                             .svgName = QStringLiteral("subtract"),
                             .emphasis = !m_selected.isEmpty()};
    QPointer<SongSelection> self(this);
    unselect.onTap = [self] {
        MyListUi::instance()->closeMenu();
        if (self)
            myDetach(self->unselectAll(), QStringLiteral("取消选择"), PlaylistSongs::mylog());
    };
    return {unselect};
}

QCoro::Task<bool> SongSelection::unselectAll()
{
    if (positionWithoutSelection())
        co_return false;
    // The names are collected before the question, so its count and text describe the selection as
    // it stood then; three chosen songs give a count of 3.
    QStringList names;
    for (const SongEntity_c &song : std::as_const(m_selected))
        names << song.name;
    const std::optional<QString> title(QStringLiteral("取消选择"));
    QPointer<SongSelection> self(this);
    QCoro::Task<bool> asking = MyListUi::instance()->askAlert(MyListCtrlBase::removeQuestionTitle(title, names.size()),
                                                              MyListCtrlBase::removeQuestionText(names), {});
    // The picker may be destroyed while the question is open, so self is tested before any member
    // is touched. A refusal leaves the selection whole.
    if (!co_await std::move(asking) || !self)
        co_return false;
    m_keys.clear();
    m_selected.clear();
    selectionDone();
    co_return true;
}

QObject *SongSelection::makeSelectedList()
{
    // The old list is queued for deletion ahead of the store it was built over. deleteLater lets a
    // call that comes from the old list finish first.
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
    // The list can hold this hook after the selection is gone, hence the guarded pointer. Removal
    // goes through removeSelectedRows so that the sheet and the selection lose the same songs.
    QPointer<SongSelection> self(this);
    o.onRemoveDo = MyListCtrlBtn_c<std::function<QCoro::Task<bool>(QList<int>)>>::shown([self](QList<int> rows) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->removeSelectedRows(std::move(rows));
    });
    m_selectedList = new PlaylistSongs(m_selectedStore, playlist, std::move(o), this);
    m_selectedList->init();
    return m_selectedList;
}

PlaylistSongs *SongSelection::selectedList() const { return m_selectedList; }

void SongSelection::subtractSelectedRow(int row)
{
    if (!m_selectedStore || row < 0 || row >= m_selectedStore->count())
        return;
    // A copy is taken because the row is removed from the store before unselect needs the song.
    const SongEntity_c song = m_selectedStore->at(row);
    m_selectedStore->removeAt({row});
    m_selectedStore->clearChecks(false);
    m_selectedStore->update();
    unselect(song);
    selectionDone();
}

QCoro::Task<bool> SongSelection::removeSelectedRows(QList<int> rows)
{
    if (!m_selectedStore)
        co_return false;
    // Rows are removed from the highest down so the remaining indices stay valid: for 1, 3 and 4,
    // removing 4 and then 3 leaves row 1 in place. Each song is unselected while its row still
    // exists, and the redraw and signal come once, after the loop.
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
    co_return false;
}

// ---- the local-song picker -------------------------------------------------------------------

SongSelectCtrl::SongSelectCtrl(SongSelectOptions_c options, PlaylistLocalLibrary *library, QObject *parent)
    : SongSelection(std::move(options), parent)
    , m_songs(new PlaylistLocalSongsStore(library, this))
{
    keyStartSongs();
    // The select-all control compares with what the list shows.
    connect(m_songs, &MyListBaseStore::countChanged, this, &SongSelection::selectionChanged);
}

SongSelectCtrl::~SongSelectCtrl() = default;

int SongSelectCtrl::shownCount() const { return m_songs->count(); }

QList<SongEntity_c> SongSelectCtrl::shownSongs() const { return m_songs->list(); }

void SongSelectCtrl::redraw() { m_songs->update(); }

void SongSelectCtrl::tapRow(int row)
{
    if (row >= 0 && row < m_songs->count())
        tap(m_songs->at(row));
}

void SongSelectCtrl::search(const QString &keyword)
{
    // Only the rows change, not the selection, yet allSelected depends on the number shown, so the
    // signal is sent here too.
    m_songs->setKeyword(keyword);
    emit selectionChanged();
}

void SongSelectCtrl::position()
{
    if (positionWithoutSelection())
        return;
    myDetach(m_songs->scrollToFirstWhen([this](const SongEntity_c &song, int) { return isSelected(song); }),
             QStringLiteral("scroll to the first chosen song"), PlaylistSongs::mylog());
}
