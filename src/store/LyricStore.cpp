/*
 * Finds the lyric of a song, holds it as the current one and keeps the current line in step with
 * the player. A song change runs lookupSongLyric, which searches through load_lyric_src_fromSong
 * and hands a found text to set_slrc_bySrc; that and set_slrc both end in makeCurrent, where the
 * record, its binding and the data derived from its lines are replaced together. Player ticks
 * enter at set_slrcIndex_byTime, which turns a time into a line and asks the scroll controller to
 * show it. Coroutines can outlive the store, so those that use its members after a co_await test a
 * QPointer first.
 */
#include "LyricStore.h"

#include "AudioStore.h"
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "LyricLocalLibrary.h"
#include "LyricService.h"
#include "MyAudioPlayer.h"
#include "MyFileSafety.h"
#include "MyLyric.h"
#include "MyLyricTags.h"
#include "MyParse_c.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "MyUrl_e.h"
#include "SingletionDBManager.h"
#include "SrcStore.h"
#include "ThemeStore.h"

#include <QColor>
#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace {

// The kinds whose value is read as a path on this machine when they appear in a lyric binding.
// Asset is left out here; load_lyric_builtOut adds it, with Undefined, for audio sources.
bool isLocalKind(MySrcType_e t)
{
    return t == MySrcType_e::Local || t == MySrcType_e::LocalCache || t == MySrcType_e::LocalCacheId;
}

// The value with its file name's extension replaced by ".lrc"; none when the file name has none.
std::optional<QString> sideCarPath(const QString &value)
{
    const qsizetype dot = value.lastIndexOf(u'.');
    const qsizetype slash = std::max(value.lastIndexOf(u'/'), value.lastIndexOf(u'\\'));
    // The last dot must lie after the last separator of either style, or it belongs to a folder:
    // "/a.b/song.flac" gives "/a.b/song.lrc", while "/a.b/song" gives none.
    if (dot < 0 || dot < slash)
        return std::nullopt;
    return value.left(dot) + QStringLiteral(".lrc");
}

} // namespace

// The lambda given to the scroll controller reads m_slrc, which is declared after m_scroll and so
// does not exist yet while the controller is being built: it must not be called from the
// controller's constructor. The pointer it returns goes stale as soon as makeCurrent replaces the
// record.
LyricStore::LyricStore(QObject *parent, MyTimerClock *clock)
    : MyStore(parent)
    , m_scroll(new LyricScrollController([this]() -> const LyricSrcEntity_c * { return m_slrc ? &m_slrc->src : nullptr; },
                                         this, clock))
    , m_lines(new LyricLinesModel(this))
    , m_service(new LyricService(this))
    , m_local(new LyricLocalLibrary(this))
{
    // Goes to placeCurrent, which puts the line in place directly instead of starting a scroll
    // task.
    connect(m_scroll, &LyricScrollController::placeRequested, this, &LyricStore::placeCurrent);
}

LyricStore::~LyricStore() = default;

LyricStore *LyricStore::to() { return MyStoreRegistry::find<LyricStore>(); }

const MyLogger &LyricStore::mylog()
{
    static const MyLogger logger(QStringLiteral("LyricStore"));
    return logger;
}

// One map for the whole process, not one per store, handed out by mutable reference so that
// callers can record a pick. load_lyric_src_fromSong looks here before it uses the id stored with
// the song.
QHash<qint64, qint64> &LyricStore::songLrcMap()
{
    static QHash<qint64, qint64> map;
    return map;
}

// --- start and settings ---------------------------------------------------------------------

QCoro::Task<> LyricStore::initDo()
{
    baseInitDo(false);
    QPointer<LyricStore> self(this);
    // Without a database the defaults of the members stand.
    if (MyStoreRegistry::has<DataBaseStore>()) {
        QCoro::Task<QList<std::optional<QString>>> reading =
            GlobalStore::database_s()->singletion->getValues(kIdLocalLyricConfig, kIdOffSetTime, kIdEnableAutoGetLyric);
        const QList<std::optional<QString>> rows = co_await std::move(reading);
        if (!self)
            co_return;
        // The rows are taken in the order in which the ids were asked for above. QList::value
        // gives an empty optional for a position past the end, so a short result reads like a
        // missing row.
        if (const std::optional<QString> config = rows.value(0))
            m_local->applyStoredConfig(*config);
        if (const std::optional<QString> offset = rows.value(1)) {
            bool ok = false;
            const double v = offset->trimmed().toDouble(&ok);
            if (ok && std::isfinite(v))
                setOffSetTime(std::optional<double>(v));
        }
        MyParse_c::parseSingletionEntityDB_bool(rows.value(2), [this](bool on) { setEnableAutoGetLyric(on); });
    }
    baseInitDo(true);
    update();
}

void LyricStore::onInit()
{
    if (MyStoreRegistry::has<AudioStore>())
        followPlayer(GlobalStore::audio_s()->player());
    // Taken before the connection below, so the first theme update is compared with the real style
    // and not with an empty map.
    m_scrollStyle = scrollStyle();
    if (MyStoreRegistry::has<ThemeStore>())
        connect(GlobalStore::theme_s(), &MyStore::updated, this, [this] {
            // The theme store's updated signal covers more than the lyric style. Comparing the
            // whole map keeps the views from laying out again for unrelated changes.
            if (scrollStyle() != m_scrollStyle) {
                m_scrollStyle = scrollStyle();
                emit scrollStyleChanged();
            }
        });
}

QVariantMap LyricStore::scrollStyle() const
{
    // Static because st may refer to it until the map has been built.
    static const MyLyricScrollStyle_c defaults;
    const MyLyricScrollStyle_c &st = MyStoreRegistry::has<ThemeStore>() ? GlobalStore::theme_s()->lyricScrollStyle() : defaults;
    const auto color = [](const MyLyricColor &c) {
        QVariant v;
        // A colour that is not set stays an invalid QVariant, which the views can tell from a real
        // colour, black and fully transparent ones included.
        if (c.has_value())
            v = QColor::fromRgba(c.value());
        return v;
    };
    return {{QStringLiteral("fontSize"), st.fontSize},
            {QStringLiteral("selectFontSize"), st.selectFontSize},
            {QStringLiteral("fontColor"), color(st.fontColor)},
            {QStringLiteral("selectFontColor"), color(st.selectFontColor)},
            {QStringLiteral("itemLinePadding"), st.itemLinePadding},
            {QStringLiteral("isBlod"), st.isBlod},
            {QStringLiteral("isBlodSelect"), st.isBlodSelect},
            {QStringLiteral("textAlign"), int(st.textAlign)}};
}

void LyricStore::seekMs(qint64 positionMs)
{
    if (MyStoreRegistry::has<AudioStore>())
        myDetach(GlobalStore::audio_s()->player()->setCurrent(positionMs), QStringLiteral("seek to the line"), mylog());
}

void LyricStore::onClose()
{
    // Ends the following of the player; ticks after this no longer move the line.
    QObject::disconnect(m_position);
}

void LyricStore::followPlayer(MyAudioPlayer_c *player)
{
    // Dropping the old connection first means one player at most drives the line, also when the
    // same player is passed twice. Disconnecting an empty connection does nothing, so the first
    // call needs no special case.
    QObject::disconnect(m_position);
    if (!player)
        return;
    // The raw player pointer is usable in the lambda because the player is the sender, and having
    // the store as context ends the connection with the store. Milliseconds become seconds as a
    // double, so 1500 gives 1.5 and the fraction is kept.
    m_position = connect(player, &MyAudioPlayer_c::currentChanged, this,
                         [this, player] { set_slrcIndex_byTime(double(player->currentMs()) / 1000); });
}

void LyricStore::writeSetting(qint64 id, QString value)
{
    // Without a database the setting still holds in memory, for this run.
    if (!MyStoreRegistry::has<DataBaseStore>())
        return;
    myDetach(GlobalStore::database_s()->singletion->setValue(id, std::move(value)), QStringLiteral("LyricStore write"), mylog());
}

void LyricStore::setEnableAutoGetLyric(std::optional<bool> value)
{
    // The new value is notified and written even when it equals the old one.
    m_enableAutoGetLyric = value.value_or(!m_enableAutoGetLyric);
    update();
    writeSetting(kIdEnableAutoGetLyric, m_enableAutoGetLyric ? QStringLiteral("true") : QStringLiteral("false"));
}

void LyricStore::setOffSetTime(std::optional<double> seconds)
{
    // An infinite or NaN value becomes 0 here, before the clamp, because std::clamp would let NaN
    // through. A finite one is rounded and then limited: 12.34567 becomes 12.346 and 900 becomes
    // 700.
    const double v = seconds && std::isfinite(*seconds) ? *seconds : 0;
    // Whole thousandths: repeated ±0.1 steps never drift into texts like 0.30000000000000004.
    m_offSetTime = std::clamp(std::round(v * 1000) / 1000, -offSetTimeLimit, offSetTimeLimit);
    update();
    writeSetting(kIdOffSetTime, MyAudioPlayer_c::realText(m_offSetTime));
}

// --- state ----------------------------------------------------------------------------------

QString LyricStore::currentLine() const
{
    // The index is -1 before the first line, so both ends are checked before the list is read.
    if (!m_slrc || m_slrcIndex < 0 || m_slrcIndex >= m_slrc->src.lrc.size())
        return QString();
    return LyricLinesModel::shownText(m_slrc->src.lrc[m_slrcIndex].content);
}

double LyricStore::songOffset() const
{
    return m_lyricSrc && m_lyricSrc->info.offset ? *m_lyricSrc->info.offset : 0;
}

// Replaces the binding without touching the text or the line index. songOffset() reads the new
// binding at once, so the next tick already follows the old text with the new offset.
void LyricStore::setLyricSrc(std::optional<SongLyricSrc_c> binding)
{
    m_lyricSrc = std::move(binding);
    update();
}

void LyricStore::makeCurrent(std::optional<LyricEntity_c> record, std::optional<SongLyricSrc_c> binding)
{
    m_slrc = std::move(record);
    m_lyricSrc = std::move(binding);
    // The conditional yields a temporary list, a cheap shared copy of the record's lines, and the
    // reference keeps it alive to the end of the method.
    const QList<LyricSrcItemEntity_c> &lines = m_slrc ? m_slrc->src.lrc : QList<LyricSrcItemEntity_c>();
    m_timeCeiling.clear();
    m_timeCeiling.reserve(size_t(lines.size()));
    // Builds the running maximum that lineAt searches. Times 1, -1, 5, 3 give 1, 1, 5, 5: the
    // result never falls, which a binary search needs, even when lines are untimed or out of
    // order.
    double ceiling = -1;
    for (const LyricSrcItemEntity_c &line : lines) {
        ceiling = std::max(ceiling, line.time);
        m_timeCeiling.push_back(ceiling);
    }
    m_slrcHasTranslate = m_slrc && flush_slrcHasTranslate(m_slrc->src);
    m_lines->setLines(lines);
    // Comes after the record, the ceilings and the model are in place, because a change of index
    // emits a signal whose listeners read the current line. The next tick then finds the line
    // afresh.
    set_slrcIndex(-1);
    myDetach(listScrollToIndex(0), QStringLiteral("scroll the lyric"), mylog());
    update();
}

// --- finding --------------------------------------------------------------------------------

QCoro::Task<std::optional<LyricSrcEntity_c>> LyricStore::readLrcFile(QString path)
{
    // The worker gets its own copy of the path and touches no member, so it may finish after the
    // store is gone.
    QFuture<std::optional<LyricSrcEntity_c>> reading = QtConcurrent::run([path]() -> std::optional<LyricSrcEntity_c> {
        const std::optional<QString> text = MySrcFileOps_c::readFileToString(path, lrcFileLimit);
        if (!text)
            return std::nullopt;
        // An empty file counts as a lyric without lines, not as a failure. Callers test whether
        // there is a text at all, so such a file ends the search for another lyric.
        return text->isEmpty() ? LyricSrcEntity_c() : MyLyric_c::parseLrcStr(*text);
    });
    co_return co_await reading;
}

// Dispatches on the record's type alone and changes neither the current lyric nor the cache; the
// callers do that.
QCoro::Task<std::optional<LyricSrcEntity_c>> LyricStore::load_lyric_src(LyricEntity_c record, bool doErrTip)
{
    const QString position = record.src_info.src_position.value_or(QString());
    if (record.type == LyricEntity_c::typeLocalFile) {
        if (position.isEmpty())
            co_return std::nullopt;
        QCoro::Task<std::optional<LyricSrcEntity_c>> reading = readLrcFile(position);
        std::optional<LyricSrcEntity_c> text = co_await std::move(reading);
        co_return text;
    }
    if (record.type == LyricEntity_c::typeSideCar) {
        // load_lyric_builtOut also makes side-car records for link and id kinds. Those have no
        // reader and end here with no text.
        if (record.src_info.type != MySrcType_e::Webdav || position.isEmpty() || !webdavRead)
            co_return std::nullopt;
        const WebdavSrc_c source = WebdavSrc_c::fromString(position);
        std::optional<QByteArray> bytes;
        try {
            QCoro::Task<std::optional<QByteArray>> reading = webdavRead(source);
            bytes = co_await std::move(reading);
        } catch (...) {
            // A failed read is logged and goes no further: bytes stays empty and the check below
            // turns it into "no lyric", so the caller can go on searching.
            mylog().severe(MyLogItem(QStringLiteral("读取歌词失败"), QStringList{myErrorInfo(std::current_exception()).text}));
        }
        if (!bytes)
            co_return std::nullopt;
        // Bytes in no text encoding (an audio file named ".lrc") are no lyric, as for a file here.
        const std::optional<QString> text = MySrcFileOps_c::toUtf8String(*bytes);
        if (!text)
            co_return std::nullopt;
        co_return MyLyric_c::parseLrcStr(*text);
    }
    if (record.type == LyricEntity_c::typeService) {
        QCoro::Task<std::optional<LyricSrcEntity_c>> fetching =
            m_service->load_lyric_src_byNet(record.lrcid, record.lasted_time, doErrTip);
        std::optional<LyricSrcEntity_c> text = co_await std::move(fetching);
        co_return text;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<LyricSrcEntity_c>> LyricStore::load_lyric_builtIn(QString path)
{
    QFuture<std::optional<LyricSrcEntity_c>> reading = QtConcurrent::run(&MyLyricTags_c::load_lyric_builtIn, path);
    co_return co_await reading;
}

// Works out where the side-car would be and leaves the reading, and the finding out whether it
// exists, to load_lyric_src.
QCoro::Task<std::optional<LyricSrcEntity_c>> LyricStore::load_lyric_builtOut(SongAudioSrc_c source)
{
    LyricEntity_c record;
    const MySrcType_e kind = source.info.type;
    switch (kind) {
    case MySrcType_e::Bili:
        co_return std::nullopt;
    case MySrcType_e::Webdav: {
        WebdavSrc_c dav = WebdavSrc_c::fromString(source.src);
        const std::optional<QString> path = sideCarPath(dav.info.path);
        if (!path)
            co_return std::nullopt;
        // Just the path inside the source is changed. The rest of the source is written back by
        // toString, so the side-car is read over the same connection as the song.
        dav.info.path = *path;
        record.type = LyricEntity_c::typeSideCar;
        record.src_info = LyricSrcInfo_c{MySrcType_e::Webdav, dav.toString()};
        break;
    }
    default: {
        const std::optional<QString> path = sideCarPath(source.src);
        if (!path)
            co_return std::nullopt;
        // A source of kind Undefined is treated as a path on this machine and recorded as Local.
        // Kinds that are not on disk keep their kind and become side-car records, for which
        // load_lyric_src has no text.
        const bool onDisk = isLocalKind(kind) || kind == MySrcType_e::Asset || kind == MySrcType_e::Undefined;
        record.type = onDisk ? LyricEntity_c::typeLocalFile : LyricEntity_c::typeSideCar;
        record.src_info = LyricSrcInfo_c{kind == MySrcType_e::Undefined ? MySrcType_e::Local : kind, *path};
        break;
    }
    }
    co_return co_await load_lyric_src(record);
}

// Tries the sources in order and returns the first text. It makes nothing current, which lets
// lyricLrcText use it for songs that are not playing.
QCoro::Task<LyricLookup_c> LyricStore::load_lyric_src_fromSong(SongEntity_c song, SongAudioSrc_c audio, SongAudioSrc_c played)
{
    QPointer<LyricStore> self(this);
    // Refers into the by-value parameter song, which lives in the coroutine frame, so it stays
    // valid across every co_await below.
    const SongLyricSrc_c &binding = song.lyric;
    // 1. A binding to a file: that file, with the binding (and its offset) kept.
    if (isLocalKind(binding.info.type)) {
        // A binding to a file rules out the lyric ids: when the file gives no text, the search
        // goes straight on to the tags and the side-car.
        LyricEntity_c record;
        record.type = LyricEntity_c::typeLocalFile;
        record.src_info = LyricSrcInfo_c{MySrcType_e::Local, binding.src};
        std::optional<LyricSrcEntity_c> text = co_await load_lyric_src(record);
        if (!self)
            co_return {};
        if (text)
            co_return LyricLookup_c{std::nullopt, std::move(text), LyricEntity_c::typeLocalFile, record.src_info, binding};
    } else {
        // 2. A lyric id: the one picked for the song in this run first.
        SongLyricSrc_c byId = binding;
        // The pick replaces the stored id and carries no offset, so an offset saved for the old
        // lyric is not applied to the new one. A negative sid is not looked up.
        if (song.sid >= 0 && songLrcMap().contains(song.sid))
            byId = SongLyricSrc_c(QString::number(songLrcMap().value(song.sid)), SongAppendLyricInfo_c{MySrcType_e::MyId, std::nullopt});
        if (!byId.src.isEmpty()) {
            std::optional<LyricSrcEntity_c> text = co_await get_lrcSrc(byId);
            if (!self)
                co_return {};
            if (text)
                co_return LyricLookup_c{MyParse_c::tryParseInt(byId.src), std::move(text), LyricEntity_c::typeService,
                                        std::nullopt, byId};
        }
    }
    // 3. The tags of the played file and the side-car, by the kinds of the two sources.
    std::optional<LyricSrcEntity_c> text;
    // For a cached copy the tags of that copy come first, and then the kind of the original source
    // decides what else to try. A WebDAV song played from the cache thus gets the tags of the
    // copy, then the ".lrc" beside the original on the share.
    MySrcType_e kind = played.info.type;
    if (kind == MySrcType_e::LocalCache || kind == MySrcType_e::LocalCacheId) {
        text = co_await load_lyric_builtIn(played.src);
        kind = audio.info.type;
    }
    if (!text && self) {
        switch (kind) {
        case MySrcType_e::UrlLink:
        case MySrcType_e::LocalCache:
        case MySrcType_e::MyLink:
        case MySrcType_e::MyCos:
            text = co_await load_lyric_builtIn(played.src);
            break;
        // A local song's tags win over the ".lrc" beside it, which is read when the tags hold no
        // lyric.
        case MySrcType_e::Local:
            text = co_await load_lyric_builtIn(played.src);
            if (!text && self)
                text = co_await load_lyric_builtOut(played);
            break;
        // Uses audio and not played, because the side-car lies beside the song on the share and
        // not beside a cached copy.
        case MySrcType_e::Webdav:
            text = co_await load_lyric_builtOut(audio);
            break;
        default:
            break;
        }
    }
    // Without a type and a binding the caller can tell this text from a bound one. src is empty
    // too when nothing was found.
    co_return LyricLookup_c{std::nullopt, std::move(text), std::nullopt, std::nullopt, std::nullopt};
}

// Looks up a text by lyric id in m_lrcSrcMap before loading it. A value that is no number, or a
// negative one, has no text.
QCoro::Task<std::optional<LyricSrcEntity_c>> LyricStore::get_lrcSrc(SongLyricSrc_c binding, bool doReLoad)
{
    const std::optional<qint64> lrcid = MyParse_c::tryParseInt(binding.src);
    if (!lrcid || *lrcid < 0)
        co_return std::nullopt;
    if (!doReLoad && m_lrcSrcMap.contains(*lrcid))
        co_return m_lrcSrcMap.value(*lrcid);
    LyricEntity_c record;
    record.lrcid = *lrcid;
    switch (binding.info.type) {
    case MySrcType_e::MyId: record.type = LyricEntity_c::typeService; break;
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
    case MySrcType_e::LocalCacheId:
    case MySrcType_e::Asset: record.type = LyricEntity_c::typeLocalFile; break;
    case MySrcType_e::Undefined: record.type = LyricEntity_c::typeNone; break;
    default: record.type = LyricEntity_c::typeSideCar; break;
    }
    QPointer<LyricStore> self(this);
    std::optional<LyricSrcEntity_c> text = co_await load_lyric_src(record);
    // Successes alone are kept, so a failed load is tried again at the next call. A reload
    // replaces the text kept before.
    if (self && text)
        m_lrcSrcMap.insert(*lrcid, *text);
    co_return text;
}

// The binding is taken by value, since makeCurrent overwrites m_lyricSrc, which reloadCurrent
// passes in.
QCoro::Task<bool> LyricStore::set_slrc(std::optional<SongLyricSrc_c> binding, bool doReLoad)
{
    QPointer<LyricStore> self(this);
    std::optional<LyricSrcEntity_c> text;
    LyricEntity_c record;
    if (binding && isLocalKind(binding->info.type)) {
        record.type = LyricEntity_c::typeLocalFile;
        record.src_info = LyricSrcInfo_c{MySrcType_e::Local, binding->src};
        text = co_await readLrcFile(binding->src);
    } else if (binding) {
        record.type = LyricEntity_c::typeService;
        record.lrcid = MyParse_c::tryParseInt(binding->src).value_or(-1);
        text = co_await get_lrcSrc(*binding, doReLoad);
    }
    if (!self)
        co_return false;
    // Without a text the record and the binding are both cleared, so no binding is left beside a
    // lyric that is not there.
    if (!text) {
        makeCurrent(std::nullopt, std::nullopt);
        co_return false;
    }
    record.srcAvailable = true;
    record.src = std::move(*text);
    makeCurrent(std::move(record), std::move(binding));
    co_return true;
}

// Wraps a text in a record and makes it current at once, with no co_await, so nothing can come
// between a caller's check that the song is still current and the change.
void LyricStore::set_slrc_bySrc(LyricSrcEntity_c src, LyricSetSrcOpt opt)
{
    LyricEntity_c record;
    record.lrcid = opt.lrcid.value_or(-1);
    record.type = opt.type;
    record.srcAvailable = true;
    // Has to be filled in before the binding is worked out, since a local file's binding takes its
    // path from here.
    if (opt.src_info)
        record.src_info = *opt.src_info;
    record.src = std::move(src);
    std::optional<SongLyricSrc_c> binding = std::move(opt.lyricSrc);
    if (!binding) {
        // A service text with id 42 gets a MyId binding "42". Texts of type typeFound match
        // neither branch and stay unbound, so they have no song offset and reloadCurrent has
        // nothing to read again.
        if (opt.type == LyricEntity_c::typeNone || opt.type == LyricEntity_c::typeService)
            binding = SongLyricSrc_c(opt.lrcid ? QString::number(*opt.lrcid) : QString(),
                                     SongAppendLyricInfo_c{MySrcType_e::MyId, std::nullopt});
        else if (opt.type == LyricEntity_c::typeLocalFile)
            binding = SongLyricSrc_c(record.src_info.src_position.value_or(QString()),
                                     SongAppendLyricInfo_c{MySrcType_e::Local, std::nullopt});
    }
    makeCurrent(std::move(record), std::move(binding));
}

bool LyricStore::isInstrumentalName(const QString &name)
{
    // Leaving off the first letter matches both "Instrumental" and "instrumental"; the comparison
    // is case-sensitive, so "INSTRUMENTAL" is not matched.
    return name.contains(QStringLiteral("纯音乐")) || name.contains(QStringLiteral("伴奏"))
           || name.contains(QStringLiteral("nstrumental"));
}

QCoro::Task<> LyricStore::lookupSongLyric(SongEntity_c song, SongAudioSrc_c source, SongAudioSrc_c playable,
                                          std::function<bool()> isCurrent)
{
    QPointer<LyricStore> self(this);
    // Asked again after each wait that is followed by a change, because the user may have moved on
    // to another song meanwhile; a late result must not replace the new song's lyric. An empty
    // isCurrent counts as still current.
    const auto stillCurrent = [&] { return self && (!isCurrent || isCurrent()); };
    LyricLookup_c found = co_await load_lyric_src_fromSong(song, source, playable);
    if (!stillCurrent())
        co_return;
    if (found.src) {
        // Tags and side-cars come without a type and are stored as typeFound. Leaving out the
        // fallback would give them the option's default, typeService, and with it a binding.
        set_slrc_bySrc(std::move(*found.src), LyricSetSrcOpt{.lrcid = found.lrcid,
                                                             .lyricSrc = std::move(found.lyricSrc),
                                                             .src_info = std::move(found.src_info),
                                                             .type = found.type.value_or(LyricEntity_c::typeFound)});
        co_return;
    }
    // Without a service address there is nobody to ask: the song simply has no lyric.
    if (m_enableAutoGetLyric && !isInstrumentalName(song.name) && MyUrl_e::isServiceSet()) {
        const QString info = song.name + u' ' + song.artist;
        QCoro::Task<std::optional<QList<LyricEntity_c>>> recommending =
            m_service->load_recommend_lyric(info, source, source.info.hash_md5, source.info.hash_sha1);
        std::optional<QList<LyricEntity_c>> records = co_await std::move(recommending);
        if (!stillCurrent())
            co_return;
        if (records && !records->isEmpty()) {
            // Just the first recommendation is tried, with doErrTip off, as the user did not ask
            // for this fetch.
            std::optional<LyricSrcEntity_c> text = co_await load_lyric_src(records->first(), false);
            if (!stillCurrent())
                co_return;
            if (text) {
                set_slrc_bySrc(std::move(*text));
                co_return;
            }
        }
    }
    // Reached when every source failed. The lyric of the song before is still current at this
    // point, and this call clears it.
    co_await set_slrc(std::nullopt);
}

QCoro::Task<bool> LyricStore::reloadCurrent()
{
    if (!m_lyricSrc)
        co_return false;
    co_return co_await set_slrc(m_lyricSrc, true);
}

QCoro::Task<std::optional<QString>> LyricStore::lyricLrcText(SongEntity_c song, SongAudioSrc_c source)
{
    QPointer<LyricStore> self(this);
    // There is no player involved, so the one source stands both for the song's source and for the
    // file opened for it.
    LyricLookup_c found = co_await load_lyric_src_fromSong(song, source, source);
    if (!self || !found.src || found.src->lrc.isEmpty())
        co_return std::nullopt;
    // Lines shown `offset` earlier in the program are written that much earlier.
    if (song.lyric.info.offset)
        LyricSrcItemEntity_c::offsetTime(found.src->lrc, -*song.lyric.info.offset);
    co_return found.src->toLyricString();
}

QCoro::Task<std::optional<QString>> LyricStore::saveLyricToFile(LyricSrcEntity_c src, QString name, QString appendDirPath)
{
    // The test is case-sensitive: "a" becomes "a.lrc", and "a.LRC" becomes "a.LRC.lrc".
    if (!name.endsWith(QLatin1String(".lrc")))
        name += QStringLiteral(".lrc");
    const QString content = src.toLyricString();
    const std::optional<QString> file =
        MyStoreRegistry::has<SrcStore>() ? SrcStore::to()->saveFile(name, appendDirPath) : std::nullopt;
    if (file) {
        // The worker reports by value: an empty string for success, otherwise the text of the
        // exception. Path and bytes belong to the lambda, so the write does not depend on this
        // coroutine's variables.
        QFuture<QString> writing = QtConcurrent::run([path = *file, bytes = content.toUtf8()]() -> QString {
            try {
                MyFileReplace_c out(path);
                out.write(bytes);
                out.commit();
            } catch (const std::exception &e) {
                return QString::fromUtf8(e.what());
            }
            return QString();
        });
        const QString error = co_await writing;
        if (error.isEmpty())
            co_return file;
        mylog().severe(MyLogItem(QStringLiteral("歌词下载失败"), QStringList{error, *file}));
    }
    // Shared by both failures, no target file and a failed write; the second has also been logged
    // with its path.
    MyPopup::showSWinToast(QStringLiteral("歌词下载失败，可能该歌词名称不合法或没有文件写入权限"));
    co_return std::nullopt;
}

// --- following ------------------------------------------------------------------------------

int LyricStore::findItemByTime(const QList<LyricSrcItemEntity_c> &lines, double seconds, double offset,
                               std::optional<int> startIndex)
{
    const double a = seconds + offset;
    // Written as a negation so that NaN gives -1 as well.
    if (!(a > 0))
        return -1;
    int i = std::max(startIndex.value_or(0), 0);
    // With times 1, -1, 5 and a = 2, the first time above is at index 2 and the result is 1, the
    // untimed line after the one at 1. If the line at startIndex is already above a, the result is
    // startIndex - 1.
    for (; i < lines.size(); ++i)
        if (lines[i].time > a)
            return i - 1;
    return int(lines.size()) - 1;
}

// Gives what findItemByTime gives when it starts from the first line, but by binary search, as it
// runs on each tick. With ceilings 1, 1, 5, 5 and position 2 the first value above is at index 2,
// so the line is 1. An empty list gives -1.
int LyricStore::lineAt(double position) const
{
    if (!(position > 0))
        return -1;
    const auto above = std::upper_bound(m_timeCeiling.cbegin(), m_timeCeiling.cend(), position);
    return int(above - m_timeCeiling.cbegin()) - 1;
}

// The extra offset of the overlay type chosen in the theme. It shifts the overlay's line alone,
// not the line shown in the scrolling views.
double LyricStore::overlayOffset() const
{
    if (!MyStoreRegistry::has<ThemeStore>())
        return 0;
    const ThemeStore *theme = GlobalStore::theme_s();
    switch (theme->lyricOverlayType()) {
    case MyLyricOverlayType_e::Barrage: return theme->lyricBarrageStyle().offsetTime;
    case MyLyricOverlayType_e::statuBar: return theme->lyricStatuBarStyle().offsetTime;
    case MyLyricOverlayType_e::Desktop: return theme->lyricDesktopStyle().offsetTime;
    }
    return 0;
}

void LyricStore::set_slrcIndex_byTime(double seconds)
{
    if (!m_slrc || m_slrc->src.lrc.isEmpty())
        return;
    // Both offsets are added to the position: at 10 s, with 0.5 globally and -0.2 for the song,
    // the line is looked up at 10.3 s.
    const double offset = m_offSetTime + songOffset();
    const double c = overlayOffset();
    const int e = lineAt(seconds + offset);
    // The second search is saved when the overlay has no offset of its own.
    const int d = c == 0 ? e : lineAt(seconds + offset + c);
    // set_slrcIndex_byIndex(e), without a task when there is nothing to scroll (most ticks).
    if (e != m_slrcIndex) {
        // A scroll needs a real line, an attached view and auto-scroll switched on. Otherwise the
        // index moves directly, so the highlight still follows the song while the user has
        // scrolled away.
        if (e >= 0 && m_scroll->attached() && m_scroll->autoScroll())
            myDetach(set_slrcIndex_byIndex(e), QStringLiteral("follow the lyric"), mylog());
        else
            set_slrcIndex(e);
    }
    set_barrageSelectID(e + m_slrc->lrcid);
    set_slrcShowBarrageIndex(d);
}

QCoro::Task<> LyricStore::set_slrcIndex_byIndex(std::optional<int> index)
{
    const int n = lineCount();
    if (n == 0) {
        set_slrcIndex(-1);
        co_return;
    }
    const int shift = scrollShift();
    const std::optional<double> alignment = scrollAlignment();
    if (!index) {
        // Before the first line, where the index is -1, the first line is the one scrolled to.
        const int target = m_slrcIndex >= 0 && m_slrcIndex < n ? m_slrcIndex : 0;
        co_await listScrollToIndex(target, alignment, std::nullopt, false, false, shift);
        co_return;
    }
    const int i = *index;
    // An unchanged line starts no second scroll, and an index outside -1 to n - 1 is ignored. -1
    // is accepted: it sets the index below without scrolling.
    if (i == m_slrcIndex || i < -1 || i >= n)
        co_return;
    // Kept because set_slrcIndex overwrites it; the controller needs the line left behind to step
    // from there.
    const int before = m_slrcIndex;
    set_slrcIndex(i);
    if (i >= 0)
        co_await listScrollToIndex(i, alignment, before, true, false, shift);
}

std::optional<double> LyricStore::scrollAlignment() const
{
    return m_slrcHasTranslate && m_scroll->adaptAlignment() ? std::optional<double>(0.7) : std::nullopt;
}

void LyricStore::placeCurrent()
{
    const int n = lineCount();
    if (n == 0)
        return;
    // A walk under way ends on the playing line, as a newer scroll ends it.
    set_slrcShowIndex(m_slrcIndex);
    m_scroll->placeAt((m_slrcIndex >= 0 && m_slrcIndex < n ? m_slrcIndex : 0) + scrollShift(), scrollAlignment());
}

void LyricStore::scrollToCurrent()
{
    // Must come first, or the scroll requested next would still meet a switched-off auto-scroll.
    m_scroll->resumeAutoScroll();
    myDetach(set_slrcIndex_byIndex(std::nullopt), QStringLiteral("scroll the lyric"), mylog());
}

void LyricStore::scrollAgain()
{
    // Leaves the auto-scroll state as it is, unlike scrollToCurrent.
    myDetach(set_slrcIndex_byIndex(std::nullopt), QStringLiteral("scroll the lyric"), mylog());
}

void LyricStore::scrollToCurrentMust()
{
    QPointer<LyricStore> self(this);
    // The lambda captures nothing and takes the store as a parameter. Parameters are copied into
    // the coroutine frame, while captures would die with the temporary lambda at the end of this
    // statement, with the scroll still waiting.
    myDetach([](QPointer<LyricStore> store) -> QCoro::Task<> {
        co_await store->listScrollToIndex(store->m_slrcIndex, std::nullopt, std::nullopt, false, true);
        if (store)
            store->m_scroll->resumeAutoScroll();
    }(self), QStringLiteral("scroll the lyric"), mylog());
}

void LyricStore::set_slrcIndex(int index)
{
    // Stored before the shown index, because the signal sent from there also announces slrcIndex
    // and currentLine, and its listeners must read the new value.
    m_slrcIndex = index;
    set_slrcShowIndex(index);
}

void LyricStore::set_slrcShowIndex(int index)
{
    // Ticks that stay on the same line stop here and do not wake the views.
    if (m_slrcShowIndex == index)
        return;
    m_slrcShowIndex = index;
    emit slrcShowIndexChanged();
}

bool LyricStore::flush_slrcHasTranslate(const LyricSrcEntity_c &src)
{
    const qsizetype n = src.lrc.size();
    // The indices below need two lines: with n = 1, (n + 1) / 2 would be 1, past the end.
    if (n <= 1)
        return false;
    // The two indices are neighbours: 2 and 1 for n = 4, 3 and 2 for n = 5. Times 5 and -1, or 5
    // and 5, mean a line with its translation; 5 and 9 mean two separate lines.
    double a = src.lrc[(n + 1) / 2].time;
    double b = src.lrc[(n - 1) / 2].time;
    if (a > b)
        std::swap(a, b);
    return (a == -1 && b >= 0) || a == b;
}

QCoro::Task<> LyricStore::listScrollToIndex(int index, std::optional<double> alignment, std::optional<int> beforeIndex,
                                            bool continuous, bool isMust, int shiftIndex)
{
    // A walk this request overtakes stops where it was: the highlight goes back to the playing
    // line (a new walk starts from there).
    set_slrcShowIndex(m_slrcIndex);
    QPointer<LyricStore> self(this);
    // Made before the co_await: GCC 12 destroys temporaries of a co_await expression twice.
    const std::function<void(int)> onStep = [self](int step) {
        // Steps move the highlight alone. m_slrcIndex stays on the playing line, so an interrupted
        // walk can be put back there.
        if (self)
            self->set_slrcShowIndex(step);
    };
    QCoro::Task<> scrolling = m_scroll->listScrollToIndex(index, continuous, onStep, shiftIndex, alignment, beforeIndex, isMust);
    co_await std::move(scrolling);
}

void LyricStore::set_barrageSelectID(qint64 id)
{
    // The floating lyric never shows in this program: there is nothing to send the line to.
    Q_UNUSED(id);
}

void LyricStore::set_slrcShowBarrageIndex(int index)
{
    // Repeats and indices outside the current lyric leave the kept index unchanged; -1 is allowed
    // and stands for no line yet.
    if (index == m_slrcShowBarrageIndex || index < -1 || index >= lineCount())
        return;
    m_slrcShowBarrageIndex = index;
}

// --- the service ----------------------------------------------------------------------------

const QList<LyricEntity_c> &LyricStore::lrcs_my() const { return m_service->lrcs_my(); }

QCoro::Task<std::optional<QList<LyricEntity_c>>> LyricStore::load_search(QString text)
{
    // A plain return: the service's own task goes to the caller, and this method is not a
    // coroutine itself.
    return m_service->load_search(std::move(text));
}

QCoro::Task<> LyricStore::signIn_todo(bool isInitApp) { return m_service->signIn_todo(isInitApp); }

void LyricStore::signOut_todo() { m_service->signOut_todo(); }
