/*
 * Runs the download queue as a coroutine loop over the stores and reports its progress to the page
 * and the row model. A start sets the state and lets _loopDownload await _doDownloadItem for the
 * item at m_index; that coroutine picks the file name, saves the audio, registers it and writes
 * the lyric. The page can pause, clear or extend the queue while an item is suspended, so the loop
 * rereads m_state, m_index and the list size on each pass. m_generation tells an item that resumes
 * whether the list it started on still exists. List changes are bracketed by the model's begin and
 * end calls, and values are stored before their signals go out.
 */
#include "DownloadSrcController.h"

#include "DataBaseStore.h"
#include "DownloadSrcListModel.h"
#include "GlobalStore.h"
#include "LyricStore.h"
#include "MyAudioPlayer.h"
#include "MyFileSafety.h"
#include "MyGlobalUtil_c.h"
#include "MyLocalFileConfig.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "SettingStore.h"
#include "SrcStore.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>

QString DownloadSrcState_c::toString(DownloadSrcState_e state)
{
    return state == DownloadSrcState_e::Downloading ? QStringLiteral("DownloadSrcState_e.Downloading")
                                                    : QStringLiteral("DownloadSrcState_e.Pause");
}

// There is no default case, so a compiler can warn when an enumerator is added without its text; a
// number outside the enum gives an empty string.
QString DownloadSrcState_c::toString(DownloadSrcItemState_e state)
{
    switch (state) {
    case DownloadSrcItemState_e::Wait: return QStringLiteral("DownloadSrcItemState_e.Wait");
    case DownloadSrcItemState_e::Success: return QStringLiteral("DownloadSrcItemState_e.Success");
    case DownloadSrcItemState_e::Faild: return QStringLiteral("DownloadSrcItemState_e.Faild");
    case DownloadSrcItemState_e::Ignore: return QStringLiteral("DownloadSrcItemState_e.Ignore");
    }
    return {};
}

const MyLogger &DownloadSrcController::mylog()
{
    static const MyLogger logger(QStringLiteral("DownloadSrcController"));
    return logger;
}

// The folder is computed on each read of the property, so the store's update signal is passed on
// to make bindings read it again. The connection is made only when SrcStore is already registered
// at this point.
DownloadSrcController::DownloadSrcController(QObject *parent)
    : QObject(parent)
    , m_model(new DownloadSrcListModel(this))
{
    if (MyStoreRegistry::has<SrcStore>())
        connect(SrcStore::to(), &MyStore::updated, this, &DownloadSrcController::musicFolderChanged);
}

DownloadSrcController::~DownloadSrcController() = default;

// The "/music/" here must stay the same as the one given to saveFile below, otherwise the page
// would show and open another folder than the one downloads go to.
QString DownloadSrcController::musicFolder() const
{
    if (!MyStoreRegistry::has<SrcStore>())
        return {};
    const std::optional<QString> base = SrcStore::to()->getDownloadBasePath();
    return base ? *base + QStringLiteral("/music/") : QString();
}

// --- names ----------------------------------------------------------------------------------

QString DownloadSrcController::fileBaseName(const SongEntity_c &song)
{
    QString name = song.name + QStringLiteral(" - ") + song.artist;
    static const QString refused = QStringLiteral("*?:\"<>|./\\");
    name.removeIf([](QChar c) { return refused.contains(c); });
    return name;
}

QString DownloadSrcController::fileExtension(const SongAudioSrc_c &source)
{
    // The path of the media: a WebDAV file's inner path, an address's path (its query and
    // fragment are no part of the name), else the value itself.
    QString path;
    if (source.info.type == MySrcType_e::Webdav) {
        path = WebdavSrc_c::fromString(source.src).info.path;
    } else {
        path = source.src;
    }
    const QUrl url(path);
    // A one-letter scheme is a Windows drive: "C:/a/b.mp3" parses with the scheme "c" and must
    // stay a file path.
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1)
        path = url.path();
    const QString name = getFileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot or a trailing dot marks no extension, so ".mp3" and "song." both fall through
    // to the size rule.
    if (dot > 0 && dot < name.size() - 1) {
        const QString ext = name.mid(dot + 1).toLower();
        // The filter entries are pattern texts, so mid(2) drops the backslash and the dot before
        // comparing: "song.MP3" gives "mp3" and matches. Returning just known extensions keeps a
        // stray ending such as ".php" out of the file name.
        for (const QString &fragment : MyLocalFileConfig_c::defaultFileEXT())   // "\.mp3" …
            if (fragment.mid(2) == ext)
                return ext;
    }
    // The limit is inclusive: a recorded size of exactly 12582912 bytes gives "flac", one byte
    // less gives "mp3".
    return source.info.size >= flacMinSize ? QStringLiteral("flac") : QStringLiteral("mp3");
}

// --- queue ----------------------------------------------------------------------------------

void DownloadSrcController::setState(DownloadSrcState_e state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

// m_index is set before the model is told, because the isCurrent role reads it back through
// index(). The index may equal count() after the last item; the model skips such a row.
void DownloadSrcController::setIndex(int index)
{
    if (m_index == index)
        return;
    const int before = m_index;
    m_index = index;
    m_model->currentMoved(before, index);
    emit indexChanged(index);
}

void DownloadSrcController::setItemState(int i, DownloadSrcItemState_e state)
{
    if (i < 0 || i >= count())
        return;
    m_list[i].state = state;
    m_model->itemChanged(i);
    emit itemStateChanged(i, int(state));
}

// The value is in hundredths while the property is a fraction: 62.5 is stored as 0.625 and emitted
// as 62.5 out of 100.
void DownloadSrcController::setProgress(int i, double value)
{
    m_progress = value / 100.0;
    emit progressChanged(i, value, 100);
}

void DownloadSrcController::addDownloadSongList(const QList<SongEntity_c> &songs)
{
    if (!songs.isEmpty()) {
        const int first = count();
        // The model wants the inclusive last row, before the list grows: 2 songs added to 3 rows
        // are rows 3 to 4. An empty list would give a last row below the first, hence the check
        // above.
        m_model->beginAppend(first, first + int(songs.size()) - 1);
        for (const SongEntity_c &song : songs)
            m_list.append(DownloadSrcEntity_c{DownloadSrcItemState_e::Wait, song});
        m_model->endAppend();
        emit countChanged();
    }
    // A loop that is already downloading needs no start, since it compares its index with the
    // current count on each pass and so reaches the new rows.
    if (m_state != DownloadSrcState_e::Downloading)
        start();
    const QString title = QStringLiteral("已添加下载%1首").arg(songs.size());
    if (env.showAdded) {
        env.showAdded(title);
        return;
    }
    MySnackBarOpt opt;
    opt.button = MySnackBar_c::Button{QStringLiteral("查看"), QString(), MyHandler_c<>::sync([] {
                                          myDetach(MyRoute_c::toNamed(QStringLiteral("/DownloadSrc")),
                                                   QStringLiteral("toNamed /DownloadSrc"), mylog());
                                      })};
    MyPopup::showSnackBar(title, QString(), std::move(opt));
}

void DownloadSrcController::start()
{
    myDetach(_loopDownload(), QStringLiteral("_loopDownload"), mylog());
}

void DownloadSrcController::pause()
{
    setState(DownloadSrcState_e::Pause);
}

void DownloadSrcController::clearUploadList()
{
    pause();
    // Raised before the list is emptied, so an item suspended in an await finds another generation
    // when it resumes and does not touch a row that is gone or belongs to a newer song.
    ++m_generation;
    m_model->beginClear();
    m_list.clear();
    // Written directly instead of through setIndex, since the model reset already makes views read
    // each row again. A loop that is still finishing takes -1 as the sign to begin at row 0.
    m_index = -1;
    m_progress = 0;
    m_model->endClear();
    emit countChanged();
    emit indexChanged(-1);
}

// Advances one item per pass and is the place where a finished item moves the index. The state is
// set before the check for a running loop, which is how a start during a paused item lets that
// loop continue.
QCoro::Task<> DownloadSrcController::_loopDownload()
{
    setState(DownloadSrcState_e::Downloading);
    if (m_loopRunning)
        co_return;   // the running loop sees Downloading when its item ends and goes on
    m_loopRunning = true;
    QPointer<DownloadSrcController> self(this);
    if (m_index < 0)
        setIndex(0);
    while (m_index >= 0 && m_index < count()) {
        const quint64 generation = m_generation;
        const std::optional<DownloadSrcEntity_c> done = co_await _doDownloadItem(m_index);
        // The controller may be destroyed during the await, so no member, not even m_loopRunning,
        // may be touched before this check.
        if (!self)
            co_return;
        if (generation != m_generation) {
            // Cleared while the item ran: its outcome belongs to no item now. A start after the
            // clear (new songs) carries on from the new queue's beginning.
            if (m_state != DownloadSrcState_e::Downloading)
                break;
            if (m_index < 0)
                setIndex(0);
            continue;
        }
        // A success moves on even when the queue was paused meanwhile, so the song is not taken
        // again. Without a success the index moves only past the pause check: paused while item 2
        // fails, the queue stays at 2; paused while it succeeds, it stops at 3.
        if (done)
            setIndex(m_index + 1);
        if (m_state != DownloadSrcState_e::Downloading)
            break;
        if (!done)
            setIndex(m_index + 1);
    }
    // Reset before the signals below, so that a slot which calls start() from one of them gets a
    // new loop.
    m_loopRunning = false;
    if (m_index >= count())
        pause();
    else if (m_index >= 0)
        setItemState(m_index, DownloadSrcItemState_e::Wait);   // the first item of the next start
    emit loopEnded();
}

// An empty result covers failure, an existing file, an item already done and a cleared queue
// alike; the loop tells them apart by generation and state, not by the result.
QCoro::Task<std::optional<DownloadSrcEntity_c>> DownloadSrcController::_doDownloadItem(int i)
{
    if (i < 0 || i >= count())
        co_return std::nullopt;
    emit itemStateChanged(i, int(m_list[i].state));
    if (m_list[i].state == DownloadSrcItemState_e::Success)
        co_return std::nullopt;
    setProgress(i, 0);
    if (m_state != DownloadSrcState_e::Downloading) {
        setItemState(i, DownloadSrcItemState_e::Wait);
        co_return std::nullopt;
    }
    emit itemStarted(i);   // the page scrolls to the item
    QPointer<DownloadSrcController> self(this);
    const quint64 generation = m_generation;
    // Tested after the awaits below, before members are used again. A pause does not count, so an
    // item past its state check runs to its end.
    const auto gone = [&] { return !self || generation != m_generation; };
    co_await MyAudioPlayer_c::sleepMs(waitBeforeItemMs);
    if (gone())
        co_return std::nullopt;

    // A copy, because the list can be cleared or reallocated by an append while the coroutine is
    // suspended, which would leave a reference dangling.
    const SongEntity_c song = m_list[i].song;
    const auto fail = [&] {
        setItemState(i, DownloadSrcItemState_e::Faild);
        return std::nullopt;
    };
    const QString baseName = fileBaseName(song);
    const std::optional<SongAudioSrc_c> source = song.tryGetAudioSrc();
    if (!source)
        co_return fail();
    const QString fileName = baseName + u'.' + fileExtension(*source);
    const std::optional<QString> target =
        MyStoreRegistry::has<SrcStore>() ? SrcStore::to()->saveFile(fileName, QStringLiteral("/music/"), false) : std::nullopt;
    if (!target)
        co_return fail();
    setProgress(i, 5);
    if (QFileInfo::exists(*target)) {
        setProgress(i, 100);
        setItemState(i, DownloadSrcItemState_e::Ignore);
        co_return std::nullopt;
    }
    setProgress(i, 10);
    // Maps the transfer to the range 10 to 80: 3 of 4 MiB gives 10 + 70 * 0.75 = 62.5. A total of
    // zero or less is skipped, as no fraction can be formed. The pointer and generation are
    // captured by value since the callback may be called after a clear or after the controller is
    // gone.
    const MyCacheProgressFn progress = [self, generation, i](qint64 received, qint64 total) {
        if (self && generation == self->m_generation && total > 0)
            self->setProgress(i, 10 + 70.0 * double(received) / double(total));
    };
    const std::optional<QString> saved = co_await saveAudio(*source, *target, progress);
    if (gone())
        co_return std::nullopt;
    if (!saved)
        co_return fail();

    registerSaved(*source, *saved);
    co_await lyricStep(song, *source, baseName);
    if (gone())
        co_return std::nullopt;
    setProgress(i, 90);
    setProgress(i, 100);
    setItemState(i, DownloadSrcItemState_e::Success);
    // A copy of the exact result type: QCoro moves from any other lvalue given to co_return.
    co_return std::optional<DownloadSrcEntity_c>(m_list[i]);
}

// The arguments are taken by value so that they live in the coroutine's own frame across the
// await. A hook set in env takes precedence, and then SrcStore is not needed here.
QCoro::Task<std::optional<QString>> DownloadSrcController::saveAudio(SongAudioSrc_c source, QString file,
                                                                     MyCacheProgressFn progress)
{
    if (env.saveAudioSrcToFile)
        co_return co_await env.saveAudioSrcToFile(std::move(source), std::move(file), std::move(progress));
    if (!MyStoreRegistry::has<SrcStore>())
        co_return std::nullopt;
    co_return co_await SrcStore::to()->saveAudioSrcToFile(std::move(source), std::move(file), std::move(progress));
}

// Both registrations are detached, so the item does not wait for them and its outcome does not
// depend on them. Without an MD5 there is no key for a song-hash row and just the cache entry is
// made.
void DownloadSrcController::registerSaved(const SongAudioSrc_c &source, const QString &path)
{
    if (MyStoreRegistry::has<SrcStore>())
        myDetach(SrcStore::to()->fileCacheManagers.audio().addUse(MyFileCacheManager_c::cacheIdOf(source),
                                                                  MySrc_c<MySrcInfo_c>(path, MySrcInfo_c{MySrcType_e::Local})),
                 QStringLiteral("addUse"), mylog());
    const QString md5 = source.info.hash_md5.value_or(QString());
    if (md5.isEmpty() || !MyStoreRegistry::has<DataBaseStore>())
        return;
    try {
        myDetach(GlobalStore::database_s()->songHash->sets(QList<SongHashEntityDB>{
                     SongHashEntityDB::fromCreate(md5, source.info.hash_sha1, QFileInfo(path).absoluteFilePath())}),
                 QStringLiteral("songHash sets"), mylog());
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("songHash sets"), QStringList{QString::fromUtf8(e.what()), path}));
    }
}

// The reference parameters stay valid across the awaits because the caller holds the objects in
// its frame and awaits this step. A missing lyric or a failed write returns normally: the audio is
// already saved, so the item still becomes Success.
QCoro::Task<> DownloadSrcController::lyricStep(const SongEntity_c &song, const SongAudioSrc_c &source,
                                               const QString &baseName)
{
    if (!MyStoreRegistry::has<SrcStore>())
        co_return;
    std::optional<QString> lrc;
    if (env.lyricLrcText)
        lrc = co_await env.lyricLrcText(song, source);
    else if (MyStoreRegistry::has<LyricStore>())
        lrc = co_await GlobalStore::lyric_s()->lyricLrcText(song, source);
    if (!lrc)
        co_return;
    const std::optional<QString> file = SrcStore::to()->saveFile(baseName + QStringLiteral(".lrc"), QStringLiteral("/music/"), false);
    if (!file)
        co_return;
    try {
        MyFileReplace_c replace(*file);
        replace.write(lrc->toUtf8());
        replace.commit();
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("歌词保存失败"), QStringList{QString::fromUtf8(e.what()), *file}));
    }
}

// --- page actions ---------------------------------------------------------------------------

void DownloadSrcController::tapItem(int i)
{
    if (i < 0 || i >= count())
        return;
    const DownloadSrcItemState_e state = m_list[i].state;
    if (state != DownloadSrcItemState_e::Success && state != DownloadSrcItemState_e::Ignore)
        return;
    if (!MyStoreRegistry::has<PlaylistStore>())
        return;
    myDetach(playSaved(m_list[i].song), QStringLiteral("play_ssong"), mylog());
}

// Static and given its own copy of the song, so playback goes on even if the queue is cleared or
// the controller is destroyed meanwhile.
QCoro::Task<> DownloadSrcController::playSaved(SongEntity_c song)
{
    PlaylistStore *playlist = GlobalStore::playlist_s();
    const PlaylistEntity_c current = playlist->slist();
    const bool played = co_await playlist->play_ssong(current, song, false, false);
    if (played && MyStoreRegistry::has<SettingStore>() && GlobalStore::setting_s()->autoIntoMusicWarp())
        co_await MyRoute_c::toNamed(MyRouteNames_e::musicWarp);
}

void DownloadSrcController::openMusicFolder()
{
    const QString folder = musicFolder();
    // The folder text is empty without a download base, and the folder itself may not exist yet or
    // may have been removed, so both are checked at the moment of the tap.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        MyPopup::showSWinToast(QStringLiteral("下载位置不存在"));
        mylog().warning(MyLogItem(QStringLiteral("下载位置不存在"), QStringList{folder}));
        return;
    }
    myDetach(GlobalStore::global_s()->openDirectory(folder), QStringLiteral("openDirectory"), mylog());
}
