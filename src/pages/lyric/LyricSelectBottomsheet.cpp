/*
 * Runs the sheet where a song's lyric is chosen, from opening it to handing the result back. The
 * state that matters is a pair, the chosen record and the binding made from it; a tap replaces
 * both, the offset step changes only the binding, and confirm() passes both to the caller's
 * callback. Each tab pairs a store with a list control, and loadSearch() refills the store of the
 * tab showing at that moment. The coroutines can resume after the sheet is gone, so they test a
 * QPointer after a wait before touching members. The last two functions use the same sheet for a
 * temporary lyric of the playing song.
 */
#include "LyricSelectBottomsheet.h"

#include "GlobalStore.h"
#include "LyricLocalLibrary.h"
#include "LyricOffsetSheet.h"
#include "LyricService.h"
#include "LyricStore.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "PlaylistStore.h"

#include <QPointer>
#include <QTimer>

namespace {

// Null when no LyricStore is registered. Each caller here tests for that and then does nothing or,
// in mineList(), starts from an empty list.
LyricStore *lyricStoreOrNull() { return MyStoreRegistry::has<LyricStore>() ? LyricStore::to() : nullptr; }

constexpr int autoSearchMs = 500;

// A record without a position gives an empty path, so two local records that both lack one compare
// equal in marks().
QString pathOf(const LyricEntity_c &r) { return r.src_info.src_position.value_or(QString()); }

} // namespace

LyricSelectBottomsheet::Opener &LyricSelectBottomsheet::opener()
{
    // Built on the first call and returned by reference, so a function assigned to opener() serves
    // the later calls of showSelectLyric() too.
    static Opener fn = [](LyricSelectBottomsheet *sheet) {
        return showLyricSheet(QStringLiteral("LyricSelectSheet.qml"), QStringLiteral("选择歌词"), QStringLiteral("selector"), sheet);
    };
    return fn;
}

QCoro::Task<> LyricSelectBottomsheet::showSelectLyric(SongLyricSrc_c binding, Confirm onConfirm, QString keyword)
{
    auto *sheet = new LyricSelectBottomsheet(std::move(binding), std::move(onConfirm), std::move(keyword));
    // The sheet has no parent, so it must stay alive through this wait; it is handed over for
    // deletion only once the opener's task has finished.
    co_await opener()(sheet);
    deleteAfterSheet(sheet);
}

LyricEntity_c LyricSelectBottomsheet::initialRecord(const SongLyricSrc_c &binding)
{
    LyricEntity_c r;
    bool ok = false;
    const qint64 id = binding.src.toLongLong(&ok);
    // The ok flag, not the number, tells a real 0 from text that is no number: "42" gives 42,
    // while a path like "a.lrc" gives -1.
    r.lrcid = ok ? id : -1;
    r.type = LyricEntity_c::typeService;
    if (binding.info.type == MySrcType_e::Local || binding.info.type == MySrcType_e::LocalCache) {
        r.type = LyricEntity_c::typeLocalFile;
        r.src_info.type = MySrcType_e::Local;
        r.src_info.src_position = binding.src;
    }
    return r;
}

// A text of 50 characters is kept whole, while one of 51 drops to 45.
QString LyricSelectBottomsheet::keywordOf(const QString &text) { return text.size() > 50 ? text.left(45) : text; }

SongLyricSrc_c LyricSelectBottomsheet::bindingOf(const LyricEntity_c &r)
{
    if (r.type == LyricEntity_c::typeLocalFile)
        return SongLyricSrc_c(pathOf(r), SongAppendLyricInfo_c{MySrcType_e::Local, std::nullopt});
    if (r.type == LyricEntity_c::typeService || r.type == LyricEntity_c::typeNone)
        return SongLyricSrc_c(QString::number(r.lrcid), SongAppendLyricInfo_c{MySrcType_e::MyId, std::nullopt});
    // The same empty, Undefined binding that itemTap() writes when the choice is cleared.
    return SongLyricSrc_c(QString(), SongAppendLyricInfo_c{MySrcType_e::Undefined, std::nullopt});
}

// Members are initialized in the order of their declaration, m_chosen before m_binding, so
// initialRecord() reads the binding before it is moved away. Swapping the two declarations would
// build the record from a moved-from value.
LyricSelectBottomsheet::LyricSelectBottomsheet(SongLyricSrc_c binding, Confirm onConfirm, QString keyword, QObject *parent)
    : QObject(parent)
    , m_keyword(keywordOf(keyword))
    , m_chosen(initialRecord(binding))
    , m_binding(std::move(binding))
    , m_onConfirm(std::move(onConfirm))
{
    // The store comes first because the list takes a raw pointer to it. The other two tabs wait
    // for mineList() and searchList().
    m_localStore = LyricLocalList::makeStore();
    m_localList = std::make_unique<LyricLocalList>(false, m_localStore.get(), optionsFor(showLocal));
    m_localList->init();
    if (!m_keyword.isEmpty()) {
        QPointer<LyricSelectBottomsheet> self(this);
        // The tab and the keyword are read when the timer fires, so a switch of tab or new typing
        // within the delay decides what is searched.
        QTimer::singleShot(autoSearchMs, this, [self] {
            if (self)
                self->loadSearch();
        });
    }
}

// Each list was given a raw pointer to its store, so the list is destroyed before the store.
LyricSelectBottomsheet::~LyricSelectBottomsheet()
{
    m_searchList.reset();
    m_searchStore.reset();
    m_mineList.reset();
    m_mineStore.reset();
    m_localList.reset();
    m_localStore.reset();
}

// The callbacks hold a QPointer instead of the sheet itself and do nothing once it is gone. The
// marked state is computed by marks() whenever it is asked for, so no row has to remember it.
LyricCtrlListOptions_c LyricSelectBottomsheet::optionsFor(int tab)
{
    QPointer<LyricSelectBottomsheet> self(this);
    LyricCtrlListOptions_c o;
    o.editOpen = MyListCtrlBtn_c<MyListCtrlBase::AsyncFn>::hidden();
    o.list.enableDrop = false;
    o.list.enableCheck = tab == showLocal;
    o.list.selected = [self, tab](const LyricEntity_c &r, int) { return self && self->marks(tab, r); };
    o.list.onItemTap = [self](const LyricEntity_c &r, int) {
        if (self)
            self->itemTap(r);
    };
    o.list.onPositionTap = MyListCtrlBtn_c<std::function<void()>>::shown([self, tab] {
        if (!self)
            return;
        // The store is looked up at the tap through the sheet, so the callback keeps no store
        // pointer that could outlive it.
        LyricListStore *store = tab == showLocal ? self->m_localStore.get()
                                : tab == showMine ? self->m_mineStore.get()
                                                  : self->m_searchStore.get();
        if (store)
            myDetach(store->scrollToFirstWhen([self, tab](const LyricEntity_c &r, int) { return self && self->marks(tab, r); }),
                     QStringLiteral("歌词列表定位"), LyricStore::mylog());
    });
    // Stands only until the first finished search, when loadSearchDo() sets the text according to
    // the result.
    if (tab == showSearch)
        o.emptyText = QStringLiteral("请输入搜索内容");
    return o;
}

LyricCtrlList *LyricSelectBottomsheet::mineList()
{
    if (m_mineList)
        return m_mineList.get();
    LyricStore *store = lyricStoreOrNull();
    m_mineStore = std::make_unique<LyricListStore>(store ? store->lrcs_my() : QList<LyricEntity_c>());
    if (store) {
        LyricListStore *s = m_mineStore.get();
        QPointer<LyricStore> source(store);
        // The list store is the context object, so the connection ends with it; the weak pointer
        // covers the LyricStore being destroyed first.
        s->addWorker(connect(store->service(), &LyricService::lrcs_myChanged, s, [s, source] {
            if (source)
                s->update_list(source->lrcs_my());
        }));
    }
    m_mineList = std::make_unique<LyricCtrlList>(m_mineStore.get(), optionsFor(showMine));
    m_mineList->init();
    return m_mineList.get();
}

LyricCtrlList *LyricSelectBottomsheet::searchList()
{
    if (m_searchList)
        return m_searchList.get();
    // loadSearchDo() sets m_results before it calls this, so a list first built by a search starts
    // with that search's records.
    m_searchStore = std::make_unique<LyricListStore>(m_results.value_or(QList<LyricEntity_c>()));
    m_searchList = std::make_unique<LyricCtrlList>(m_searchStore.get(), optionsFor(showSearch));
    m_searchList->init();
    return m_searchList.get();
}

void LyricSelectBottomsheet::setShowType(int type)
{
    // The range test relies on the three tab constants being consecutive, from showLocal up to
    // showSearch.
    if (type < showLocal || type > showSearch || type == m_showType)
        return;
    m_showType = type;
    emit showTypeChanged();
}

// Neither cuts the text nor starts a search: keywordOf() is applied only to the keyword given at
// opening.
void LyricSelectBottomsheet::setKeyword(const QString &text)
{
    if (m_keyword == text)
        return;
    m_keyword = text;
    emit keywordChanged();
}

QString LyricSelectBottomsheet::chosenText() const
{
    if (!hasChoice())
        return QStringLiteral("[空]");
    return m_chosen.name.isEmpty() ? QString::number(m_chosen.lrcid) : m_chosen.name;
}

QString LyricSelectBottomsheet::offsetText() const
{
    return QString::number(m_binding.info.offset.value_or(0), 'f', 1);
}

bool LyricSelectBottomsheet::marks(int tab, const LyricEntity_c &r) const
{
    if (tab == showLocal)
        return r.type == LyricEntity_c::typeLocalFile && m_chosen.type == LyricEntity_c::typeLocalFile
               && pathOf(r) == pathOf(m_chosen);
    return r.type == m_chosen.type && r.lrcid == m_chosen.lrcid;
}

void LyricSelectBottomsheet::redraw()
{
    // Stores of tabs not built yet are null and skipped.
    for (LyricListStore *s : {m_localStore.get(), m_mineStore.get(), m_searchStore.get()})
        if (s)
            s->update();
}

void LyricSelectBottomsheet::itemTap(const LyricEntity_c &item)
{
    const bool local = item.type == LyricEntity_c::typeLocalFile;
    const bool chosenLocal = m_chosen.type == LyricEntity_c::typeLocalFile;
    // The types -1 and 200 count as the same kind here, so only the id and the local flag decide
    // whether a tap clears.
    if (item.lrcid == m_chosen.lrcid && local == chosenLocal) {
        m_chosen = LyricEntity_c();
        m_binding = SongLyricSrc_c(QString(), SongAppendLyricInfo_c{MySrcType_e::Undefined, std::nullopt});
    } else {
        m_chosen = item;
        m_binding = bindingOf(item);
    }
    // Sent after both halves of the pair are set, because chosenText and offsetText share this
    // signal and read one half each.
    emit chosenChanged();
    redraw();
}

// The argument is m_chosen itself, so it matches and takes the clearing branch. That branch must
// not read the item after resetting m_chosen, as both are one object.
void LyricSelectBottomsheet::clearChoice() { itemTap(m_chosen); }

void LyricSelectBottomsheet::loadSearch() { myDetach(loadSearchDo(), QStringLiteral("搜索歌词"), LyricStore::mylog()); }

QCoro::Task<> LyricSelectBottomsheet::loadSearchDo()
{
    LyricStore *store = lyricStoreOrNull();
    if (!store)
        co_return;
    QPointer<LyricSelectBottomsheet> self(this);
    if (m_showType == showSearch) {
        if (m_keyword.isEmpty()) {
            MyPopup::showSWinToast(QStringLiteral("请输入搜索内容"));
            co_return;
        }
        if (m_searchStore)
            m_searchStore->setIsAllShimmer(true);
        // The coroutine keeps its own copy, since m_keyword can change while the service answers.
        const QString key = m_keyword;
        std::optional<QList<LyricEntity_c>> found = co_await store->load_search(key);
        if (!self)
            co_return;
        m_results = std::move(found);
        // searchList() also creates m_searchStore when needed, so this call has to precede the two
        // lines using that store. No result at all brings back the prompt, an empty result says
        // nothing was found.
        searchList()->setEmptyText(m_results ? QStringLiteral("空空如也 ~ ") : QStringLiteral("请输入搜索内容"));
        m_searchStore->update_list(m_results.value_or(QList<LyricEntity_c>()), false);
        m_searchStore->setIsAllShimmer(false);
        co_return;
    }
    if (m_showType == showMine) {
        // Called for its side effect: it makes sure m_mineStore exists.
        mineList();
        m_mineStore->update_list(LyricCtrlList::searchLyrics(store->lrcs_my(), m_keyword));
        co_return;
    }
    m_localStore->update_list(LyricCtrlList::searchLyrics(store->local()->localLyrics(), m_keyword));
}

QCoro::Task<> LyricSelectBottomsheet::offsetTapDo()
{
    LyricStore *store = lyricStoreOrNull();
    if (!store || m_offsetBusy)
        co_return;
    QPointer<LyricSelectBottomsheet> self(this);
    // Blocks a second tap while the text loads or the offset sheet is open. Each later exit with
    // the sheet still alive has to clear it again.
    m_offsetBusy = true;
    emit offsetBusyChanged();
    if (!m_chosen.srcAvailable) {
        const LyricEntity_c record = m_chosen;
        const std::optional<LyricSrcEntity_c> text = co_await store->load_lyric_src(record);
        if (!self)
            co_return;
        // Another lyric may have been picked during the load; the text then belongs to the earlier
        // record and is dropped.
        if (!text || !m_chosen.isSameLyric(record)) {
            m_offsetBusy = false;
            emit offsetBusyChanged();
            co_return;
        }
        m_chosen.src = *text;
        m_chosen.srcAvailable = true;
    }
    const LyricSrcEntity_c text = m_chosen.src;
    const SongLyricSrc_c binding = m_binding;
    const bool translate = LyricStore::flush_slrcHasTranslate(text);
    const std::optional<SongLyricSrc_c> edited = co_await LyricOffsetSheet::showChangeItemOffset(text, binding, translate);
    if (!self)
        co_return;
    if (edited) {
        m_binding = *edited;
        emit chosenChanged();
    }
    m_offsetBusy = false;
    emit offsetBusyChanged();
}

void LyricSelectBottomsheet::confirm()
{
    if (m_onConfirm)
        m_onConfirm(m_chosen, m_binding);
}

QCoro::Task<> LyricSelectBottomsheet::applyTemporaryChoice(LyricEntity_c chosen, SongLyricSrc_c binding, qint64 sid,
                                                          std::function<bool()> stillPlaying)
{
    LyricStore *store = lyricStoreOrNull();
    if (!store)
        co_return;
    QPointer<LyricStore> lyric(store);
    store->setLyricSrc(binding);
    const bool local = chosen.type == LyricEntity_c::typeLocalFile && binding.info.type == MySrcType_e::Local;
    const bool service = chosen.type == LyricEntity_c::typeService || chosen.type == LyricEntity_c::typeNone;
    if (service && chosen.lrcid >= 0 && sid >= 0)
        LyricStore::songLrcMap().insert(sid, chosen.lrcid);
    // An empty stillPlaying counts as yes. The test comes last, just before the lyric is shown.
    if ((local || (service && chosen.lrcid >= 0)) && (!stillPlaying || stillPlaying())) {
        QCoro::Task<bool> setting = store->set_slrc(binding);
        co_await std::move(setting);
    }
}

QCoro::Task<> LyricSelectBottomsheet::chooseTemporary()
{
    LyricStore *store = lyricStoreOrNull();
    if (!store)
        co_return;
    PlaylistStore *queue = MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr;
    const SongEntity_c song = queue ? queue->ssong() : SongEntity_c();
    const SongLyricSrc_c current = store->lyricSrc().value_or(SongLyricSrc_c());
    // Fixed at opening, so a choice confirmed after the track has changed is still remembered for
    // this song but not shown over the new one.
    const qint64 sid = song.sid;
    QPointer<PlaylistStore> q(queue);
    Confirm onConfirm = [sid, q](LyricEntity_c chosen, SongLyricSrc_c binding) {
        auto still = [sid, q] { return q && q->ssong().sid == sid; };
        myDetach(applyTemporaryChoice(std::move(chosen), std::move(binding), sid, still), QStringLiteral("选择临时歌词"),
                 LyricStore::mylog());
        // Closes without waiting for the detached task, which is static and works on its own
        // copies, so it needs nothing from the sheet.
        MyRoute_c::back();
    };
    const QString keyword = song.name + u' ' + song.artist;
    QCoro::Task<> showing = showSelectLyric(current, std::move(onConfirm), keyword);
    co_await std::move(showing);
}
