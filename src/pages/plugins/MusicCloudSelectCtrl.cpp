/*
 * Lets the user choose songs from the cloud root folder, joining the selection core of
 * SongSelection to a music-cloud list. Rows flow from PluginsCloud into the store through start()
 * or search(), and taps flow back as songs to the core, which keeps the choice. The list asks
 * rowSelected for each row's mark, so the choice is not stored in the rows. PluginBottomSheet
 * opens one controller per sheet, waits for the sheet to close and then reads the result from the
 * controller.
 */
#include "MusicCloudSelectCtrl.h"

#include "MyListUi.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "PluginsCloud.h"

#include <QCoroTimer>
#include <QPointer>

MusicCloudSelectCtrl::MusicCloudSelectCtrl(SongSelectOptions_c options, QObject *parent)
    : SongSelection(std::move(options), parent)
{
    // Called from this constructor, where the virtual keyOf already resolves to this class; during
    // the base constructor it would not.
    keyStartSongs();
    MyListStoreOptions_c storeOptions;
    storeOptions.layoutType = MyListLayoutArg_c::userDefault();
    QPointer<MusicCloudSelectCtrl> self(this);
    // The first read is tied to the store's start rather than to this constructor. The callbacks
    // here hold a QPointer, so a late call after the picker is gone does nothing.
    storeOptions.onInitFun = [self](MyListBaseStore *) {
        if (self)
            myDetach(self->start(), QStringLiteral("music cloud picker start"), PluginsCloud::mylog());
    };
    m_store = std::make_unique<MusicCloudListStore>(QList<MusicCloudListItem_c>(), std::move(storeOptions));
    MyListWidgetOptions_c<MusicCloudListItem_c> o;
    o.selected = [self](const MusicCloudListItem_c &row, int) { return self && self->rowSelected(row); };
    o.onItemTap = [self](const MusicCloudListItem_c &row, int) {
        if (self)
            self->tapItem(row);
    };
    o.onPositionTap = MyListCtrlBtn_c<std::function<void()>>::shown([self] {
        if (self)
            self->position();
    });
    o.onEditOpen = MyListCtrlBtn_c<MyListCtrlBase::AsyncFn>::hidden();
    m_list = std::make_unique<MusicCloudListCtrl>(m_store.get(), std::move(o));
    // Set before init(), together with the hidden edit button, so the list is set up as a pure
    // picker.
    m_list->setEnableUpload(false);
    m_list->setEnableAddToOther(false);
    m_list->init();
    // The select-all control compares with what the list shows.
    connect(m_store.get(), &MyListBaseStore::countChanged, this, &SongSelection::selectionChanged);
}

MusicCloudSelectCtrl::~MusicCloudSelectCtrl()
{
    // The list control was given the store's raw pointer and must not outlive it.
    m_list.reset();
    m_store.reset();
}

// Must build the same kind of key as rowSelected does from a file name, or chosen songs would not
// be found among the rows. A song without audio has no key.
std::optional<SongAudioSrc_c> MusicCloudSelectCtrl::keyOf(const SongEntity_c &song) const
{
    if (song.audio.isEmpty())
        return std::nullopt;
    return SongAudioSrc_c(song.audio.first().src);
}

bool MusicCloudSelectCtrl::rowSelected(const MusicCloudListItem_c &row) const
{
    return row.type == MusicCloudListItemType_e::FileItem && row.file && hasKey(SongAudioSrc_c(row.file->fileNameId));
}

int MusicCloudSelectCtrl::shownCount() const { return m_store->count(); }

QList<SongEntity_c> MusicCloudSelectCtrl::shownSongs() const
{
    QList<SongEntity_c> songs;
    // Rows that cannot be turned into a song, such as folders, are left out.
    for (const MusicCloudListItem_c &row : m_store->list())
        if (std::optional<SongEntity_c> song = row.toSong())
            songs << std::move(*song);
    return songs;
}

void MusicCloudSelectCtrl::redraw() { m_store->update(); }

QCoro::Task<> MusicCloudSelectCtrl::start()
{
    QPointer<MusicCloudSelectCtrl> self(this);
    PluginsCloud *cloud = PluginsCloud::to();
    if (!cloud)
        co_return;
    // A folder already held is shown at once, with no shimmer and no request. If its rows cannot
    // be read, control falls through to a fresh read.
    if (cloud->hasRootDir())
        if (const std::optional<QList<MusicCloudListItem_c>> rows = cloud->rootRows()) {
            m_store->update_list(*rows);
            co_return;
        }
    m_store->setIsAllShimmer(true);
    const std::optional<MusicCloudEntity_c> dir = co_await cloud->cloud_netGetRootDir();
    if (!self)
        co_return;
    PluginsCloud *now = PluginsCloud::to();
    // Rows exist only if the request succeeded, the plugin object is still there and its file list
    // can be read; otherwise the shimmer just ends.
    const std::optional<QList<MusicCloudListItem_c>> rows = dir && now ? now->rootRows() : std::nullopt;
    if (rows) {
        co_await QCoro::sleepFor(shimmerAfterReply);
        // The pause is a second point at which the picker may have been closed, so the pointer is
        // tested again.
        if (!self)
            co_return;
        m_store->update_list(*rows, false);
    }
    m_store->setIsAllShimmer(false);
}

void MusicCloudSelectCtrl::tapItem(const MusicCloudListItem_c &row)
{
    const std::optional<SongEntity_c> song = row.toSong();
    if (!song) {
        MyListUi::instance()->toast(QStringLiteral("不可选择这一项"));
        return;
    }
    tap(*song);
}

void MusicCloudSelectCtrl::tapRow(int row)
{
    // An index that no longer fits the list is ignored.
    if (row >= 0 && row < m_store->count())
        tapItem(m_store->at(row));
}

void MusicCloudSelectCtrl::search(const QString &keyword)
{
    // Each search starts from the whole folder, not from the rows on screen, so shortening the
    // text from "abc" to "ab" brings back rows the longer text had hidden.
    QList<MusicCloudListItem_c> rows;
    if (PluginsCloud *cloud = PluginsCloud::to(); cloud && cloud->hasRootDir())
        rows = cloud->rootRows().value_or(QList<MusicCloudListItem_c>());
    if (!keyword.isEmpty()) {
        QList<MusicCloudListItem_c> files;
        for (const MusicCloudListItem_c &row : std::as_const(rows))
            if (row.type == MusicCloudListItemType_e::FileItem)
                files << row;
        rows = MusicCloudListCtrl::searchSongs(files, keyword);
    }
    m_store->update_list(rows);
    // Sent even though the choice is unchanged, because the shown songs differ: three hits
    // replaced by three others leave the count the same, yet select-all now refers to other songs.
    emit selectionChanged();
}

void MusicCloudSelectCtrl::position()
{
    if (positionWithoutSelection())
        return;
    QPointer<MusicCloudSelectCtrl> self(this);
    // The scroll runs detached and may test rows after the picker has closed; the predicate then
    // matches nothing.
    myDetach(m_store->scrollToFirstWhen([self](const MusicCloudListItem_c &row, int) { return self && self->rowSelected(row); }),
             QStringLiteral("scroll to the first chosen file"), PluginsCloud::mylog());
}

// ---- PluginBottomSheet -----------------------------------------------------------------------

QUrl PluginBottomSheet::selectSheetUrl()
{
    return QUrl(QStringLiteral("qrc:/Tesselo/Components/plugins/MusicCloudSelectSheet.qml"));
}

QCoro::Task<std::optional<QList<SongEntity_c>>> PluginBottomSheet::showSelectMusicCloudSong(SongSelectOptions_c options)
{
    auto select = std::make_unique<MusicCloudSelectCtrl>(std::move(options));
    MySheetOpt opt;
    opt.sizeBuilder = [](double h) -> std::optional<MySize_c> { return MySheet_c::maxSize(h); };
    // The sheet gets a plain pointer; ownership stays with this coroutine while the sheet is open.
    opt.contentProperties = {{QStringLiteral("select"), QVariant::fromValue<QObject *>(select.get())}};
    QCoro::Task<QVariant> showing = MyPopup::showBottomSheet(QVariant(selectSheetUrl()), QStringLiteral("选择音乐云盘歌曲"), opt);
    co_await std::move(showing);
    // The sheet's own return value is not used. The choice must be read here, before the
    // controller is given up for deletion.
    std::optional<QList<SongEntity_c>> result = select->result();
    select.release()->deleteLater();   // the closing sheet's bindings may still read it
    co_return result;
}
