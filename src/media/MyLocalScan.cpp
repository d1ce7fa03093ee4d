#include "MyLocalScan.h"

#include "MyGlobalUtil_c.h"
#include "MyLocalSongInfo.h"
#include "MyLocalSongRow.h"
#include "MySrcFileOps_c.h"
#include "MyStackTrace.h"
#include "MyTagFileStream.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iterator>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

enum class EntryKind { Dir, File, Other };

struct DirEntry {
    QByteArray name;
    EntryKind kind;
};

// A folder being walked: its path as text and as the system's bytes, and whether the text comes
// back to the same bytes (a name in a legacy encoding does not).
struct WalkFolder {
    QString path;
    QByteArray native;
    bool textual;

    WalkFolder(QString p, QByteArray n)
        : path(std::move(p))
        , native(std::move(n))
        , textual(QFile::encodeName(path) == native)
    {
    }
};

EntryKind kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryKind::Dir;
    if (S_ISREG(mode))
        return EntryKind::File;
    return EntryKind::Other;   // links, devices, sockets, pipes
}

QByteArray joinNative(const QByteArray &dir, const QByteArray &name)
{
    return dir.endsWith('/') ? dir + name : dir + '/' + name;
}

QString joinPath(const QString &dir, const QString &name)
{
    return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The lower-case extensions of fragments "\.ext" (ASCII letters and digits); none when any
// fragment is something else.
std::optional<QSet<QString>> plainExtensions(const QStringList &fragments)
{
    QSet<QString> out;
    for (const QString &fragment : fragments) {
        if (fragment.size() < 3 || !fragment.startsWith(QLatin1String("\\.")))
            return std::nullopt;
        const QString ext = fragment.mid(2).toLower();
        if (!std::all_of(ext.cbegin(), ext.cend(), [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }))
            return std::nullopt;
        out.insert(ext);
    }
    return out;
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

// The image cache folder of a scan, opened once: a reader looks a cover up there by its name
// alone, instead of the system going down the whole path for each of thousands of files.
struct CoverFolder {
    QString base;   // the cache base path it belongs to
    int fd = -1;
};

// The cover folder of the scan whose reader loop runs on this thread, if any.
thread_local const CoverFolder *t_coverFolder = nullptr;

} // namespace

struct MyLocalScan_c::Shared {
    MyLocalScanPlan_c plan;
    Reader reader;
    std::function<void(MyLocalScanFound_c &)> onRead;
    MyLocalScan_c *owner = nullptr;   // valid while the owner waits for the workers in its destructor
    std::atomic_bool cancelled{false};

    QSet<QString> ignored;   // cleaned absolute paths
    QSet<QString> walkedTops;
    bool severalTops = true;

    QMutex mutex;
    QWaitCondition changed;
    qint64 nextSeq = 0;                    // the next accepted file's place in walk order (walker only)
    std::atomic<qint64> deliveredSeq{0};   // every place below it has been handed on
    // The files read but not yet handed on, by place in walk order: place p in slot
    // p % done.size(). The places in flight span less than the ring, as the walker waits for
    // room before it queues more.
    struct Done {
        bool read = false;
        std::optional<MyLocalScanFound_c> song;   // none: the file gave no song
    };
    std::vector<Done> done;
    // Accepted files not yet handed to a reader: they go in chunks, each one task.
    struct Accepted {
        QString path;
        QString folder;
    };
    QList<Accepted> chunk;
    qsizetype chunkSize = 64;
    // Ids below sidLimit, ascending in walk order from a random start (a wrap starts again at
    // random): the library's rows then go to the end of its table instead of all over it.
    static constexpr qint64 sidLimit = 100000000;
    QRandomGenerator sidGenerator{QRandomGenerator::global()->generate()};
    qint64 nextSid = 0;
    // Chunks waiting for a reader. Readers are loops on the shared pool that take chunk after
    // chunk: the walker starts one only when fewer than a pool's worth run, so a walk does not
    // wake a thread per chunk. A loop gives way after a few chunks (starting its successor
    // behind the pool's other tasks), so a long scan does not hold the pool for itself.
    struct Chunk {
        qint64 first = 0;
        QList<Accepted> files;
        QList<qint64> sids;
    };
    QMutex queueMutex;
    QWaitCondition loopEnded;
    std::deque<Chunk> queue;
    int loops = 0;
    int maxLoops = 1;
    static constexpr int chunksPerTurn = 8;
    std::deque<MyLocalScanFound_c> pending;   // delivered in order, not yet posted
    // One batch at a time goes to the owner's thread, the next once it was taken: the owner's
    // thread then answers its other events between batches, however fast the readers are.
    bool posted = false;
    bool walkEnded = false;
    QElapsedTimer sinceFlush;
    Summary summary;
    int batchSize = 256;
    int batchMs = 100;
    qint64 maxInFlight = 64;

    std::unique_ptr<QThread> walker;
    CoverFolder coverFolder;

    // --- walker thread ---

    void walk();
    void walkTop(const QString &path, bool followLink);
    void walkTree(const QString &root);
    std::vector<DirEntry> list(const QString &path, const QByteArray &native);
    void considerFile(const WalkFolder &folder, const QByteArray &name);
    void dispatch(const QString &path, const QString &folder);
    void submitChunk();
    bool isIgnoredBelow(const QString &path) const;
    bool acceptsExtension(const QString &fileName, const QString &path) const;

    // The filter's extensions in lower case, when every fragment is a plain "\.ext": then a
    // name is matched by looking its extension up instead of running the pattern over the path.
    std::optional<QSet<QString>> extensions;

    // --- reader threads ---

    void startLoop();
    void readLoop();
    std::optional<MyLocalScanFound_c> read(const Accepted &file, qint64 sid, qint64 now) const;
    void complete(qint64 first, std::vector<std::optional<MyLocalScanFound_c>> found);
    void flushLocked();
    void postNextLocked();
    void postFinishLocked();
    void taken();
};

const MyLogger &MyLocalScan_c::mylog()
{
    static const MyLogger logger(QStringLiteral("PlaylistStore"));
    return logger;
}

MyLocalScan_c::MyLocalScan_c(MyLocalScanPlan_c plan, Reader reader, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_unique<Shared>())
{
    m_shared->plan = std::move(plan);
    m_shared->reader = reader ? std::move(reader) : Reader(&MyLocalScan_c::readSong);
    m_shared->owner = this;
}

MyLocalScan_c::~MyLocalScan_c()
{
    m_shared->cancelled = true;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->changed.wakeAll();
    }
    if (m_shared->walker)
        m_shared->walker->wait();
    // The readers run on the shared pool: wait for this scan's loops only.
    QMutexLocker lock(&m_shared->queueMutex);
    while (m_shared->loops > 0)
        m_shared->loopEnded.wait(&m_shared->queueMutex);
    if (m_shared->coverFolder.fd >= 0)
        ::close(m_shared->coverFolder.fd);
}

void MyLocalScan_c::start()
{
    if (m_started)
        throw MyException(QStringLiteral("MyLocalScan_c::start called twice"));
    m_started = true;
    Shared &s = *m_shared;
    s.batchSize = std::max(1, batchSize);
    s.batchMs = std::max(0, batchMs);
    s.chunkSize = std::max(1, filesPerTask);
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    // A few hundred files per reader: the songs are handed on in walk order, so a reader held up
    // on an early chunk (its core given to another thread for a while) holds back every later
    // one; with little room the walker then stops and the other readers run dry.
    s.maxInFlight = qint64(threads) * 256;
    s.done.resize(size_t(s.maxInFlight + s.chunkSize));
    s.maxLoops = threads;
    s.nextSid = s.sidGenerator.bounded(Shared::sidLimit / 2);
    s.extensions = plainExtensions(s.plan.filter.fileEXT());
    s.onRead = onRead;
    s.severalTops = s.plan.roots.size() + s.plan.entries.size() > 1;
    // None before the first cover is written: the readers then go by the path.
    s.coverFolder.base = s.plan.cacheBasePath;
    s.coverFolder.fd = ::open(QFile::encodeName(s.plan.cacheBasePath + u'/' + MySrcFileOps_c::imageCacheDirName).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QString &p : std::as_const(s.plan.ignorePaths))
        if (!p.isEmpty())
            s.ignored.insert(cleanAbsolute(p));
    s.walker.reset(QThread::create([&s] { s.walk(); }));
    s.walker->start();
}

void MyLocalScan_c::cancel() { m_shared->cancelled = true; }

void MyLocalScan_c::deliver(QList<MyLocalScanFound_c> songs)
{
    QPointer<MyLocalScan_c> self(this);
    if (!songs.isEmpty() && onBatch)
        onBatch(std::move(songs));
    if (self)
        m_shared->taken();
}

void MyLocalScan_c::finish(Summary summary)
{
    m_summary = summary;
    m_finished = true;
    emit finished();
}

bool MyLocalScan_c::isSameOrInside(const QString &folder, const QString &path)
{
    const QString f = QDir::cleanPath(folder);
    const QString p = QDir::cleanPath(path);
    if (f.isEmpty() || p.isEmpty())
        return false;
    if (p == f)
        return true;
    return p.startsWith(f) && (f.endsWith(u'/') || p.at(f.size()) == u'/');
}

namespace {

// The song of a file from its absolute path, size, status-change time and what was read of its tags.
SongEntity_c songOf(const QString &absolutePath, qint64 size, qint64 changedMs, const MyLocalSongTags_c &tags)
{
    SongAudioSrc_c audio(absolutePath);
    audio.info.type = MySrcType_e::Local;
    audio.info.size = size;
    const QString title = tags.title.isEmpty() ? getFileName(audio.src, true) : tags.title;
    SongEntity_c song{.sid = MyLocalSongInfo_c::readSid, .name = title, .artist = tags.artist,
                      .type = MyLocalSongInfo_c::localSongType};
    song.info.name = title;
    song.info.artist = tags.artist;
    song.info.album = tags.album;
    song.info.listen_num = 0;
    song.info.created_time = 0;
    song.info.lasted_time = changedMs;
    song.audio = {audio};
    return song;
}

// The status-change time in milliseconds since the epoch, as QFileInfo::metadataChangeTime gives it.
qint64 changedMsOf(const struct stat &status)
{
    return qint64(status.st_ctim.tv_sec) * 1000 + status.st_ctim.tv_nsec / 1000000;
}

bool isAfter(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// Whether the cover file `name` of the image cache holds exactly these bytes, read from the audio
// file whose status is `audio`; looked up in the scan's open cache folder when the reader loop of
// this thread has it. A cover file of that size written after the audio file last changed was written
// from what it holds now: its status answers, without reading it. (The system's clock ticks
// coarsely: a change in the same tick as the write is not "after", and the bytes are compared.)
bool holds(const QString &cacheBasePath, const QString &name, const QByteArray &bytes, const struct stat &audio)
{
    const auto native = [&] { return QFile::encodeName(MySrcFileOps_c::cGetTempFilePath(name, cacheBasePath)); };
    const CoverFolder *folder = t_coverFolder;
    struct stat cover {};
    const int status = folder && folder->fd >= 0 && folder->base == cacheBasePath
                           ? ::fstatat(folder->fd, QFile::encodeName(name).constData(), &cover, 0)
                           : ::stat(native().constData(), &cover);
    if (status != 0 || !S_ISREG(cover.st_mode) || cover.st_size != bytes.size())
        return false;
    if (isAfter(cover.st_mtim, audio.st_ctim))
        return true;
    std::optional<MyTagFileStream_c> file = MyTagFileStream_c::open(native());
    if (!file || !file->isRegularFile() || file->length() != bytes.size())
        return false;
    const TagLib::ByteVector held = file->readBlock(static_cast<unsigned long>(bytes.size()));
    return qsizetype(held.size()) == bytes.size() && std::memcmp(held.data(), bytes.constData(), size_t(bytes.size())) == 0;
}

} // namespace

std::optional<SongEntity_c> MyLocalScan_c::songFromFileName(const QString &path)
{
    const QFileInfo status(path);
    if (path.isEmpty() || !status.isFile())
        return std::nullopt;
    return songOf(status.absoluteFilePath(), status.size(), status.metadataChangeTime().toMSecsSinceEpoch(),
                  MyLocalSongTags_c());
}

// One open gives the status and the tags; a file that cannot be opened (no permission) still has
// a status and gives a song without tags, as TagLib reading nothing would.
std::optional<SongEntity_c> MyLocalScan_c::readSong(const QStringList &pathAndBase)
{
    const QString path = pathAndBase.value(0);
    const QString cacheBasePath = pathAndBase.value(1);
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray native = QFile::encodeName(path);
    std::optional<MyTagFileStream_c> stream = MyTagFileStream_c::open(native);
    struct stat status {};
    if (stream)
        status = stream->status();
    else if (::stat(native.constData(), &status) != 0)
        return std::nullopt;
    if (!S_ISREG(status.st_mode))
        return std::nullopt;
    MyLocalSongTags_c tags;
    if (stream) {
        try {
            MyLocalSongInfo_c::readTags(*stream, path, tags);
        } catch (...) {
            // The fields read before the failure stay; the title falls back to the file name.
            const MyErrorInfo info = myErrorInfo(std::current_exception());
            mylog().severe(MyLogItem(QStringLiteral("文件读取错误"), QStringList{info.text, path}));
        }
        stream.reset();
    }
    // The walk gives clean absolute paths: then no file information is made to say so.
    const QString absolute = QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QFileInfo(path).absoluteFilePath();
    SongEntity_c song = songOf(absolute, qint64(status.st_size), changedMsOf(status), tags);
    if (!tags.cover.isEmpty()) {
        song.icon = MySrcFileOps_c::getAudioIconLocalCacheId(song.audio.first());
        // A rescan finds the same cover in the cache: writing it again would only cost the disk.
        if (!holds(cacheBasePath, song.icon.src, tags.cover, status))
            MySrcFileOps_c::writeTemp(tags.cover, song.icon.src, cacheBasePath, true);
    }
    return song;
}

// --- walker ---------------------------------------------------------------------------------

void MyLocalScan_c::Shared::walk()
{
    for (const QString &root : std::as_const(plan.roots)) {
        if (cancelled)
            break;
        const QString clean = cleanAbsolute(root);
        if (isIgnoredBelow(clean))
            continue;
        const WalkFolder folder(clean, QFile::encodeName(clean));
        for (const DirEntry &entry : list(clean, folder.native)) {
            if (cancelled)
                break;
            const QString name = QFile::decodeName(entry.name);
            if (name.startsWith(u'.') || name.startsWith(u'$'))
                continue;
            const QString path = joinPath(clean, name);
            if (entry.kind == EntryKind::Dir && !ignored.contains(path))
                walkTree(path);
            else if (entry.kind == EntryKind::File)
                considerFile(folder, entry.name);
        }
    }
    for (const QString &entry : std::as_const(plan.entries)) {
        if (cancelled)
            break;
        walkTop(cleanAbsolute(entry), true);
    }
    submitChunk();

    QMutexLocker lock(&mutex);
    while (deliveredSeq < nextSeq)
        changed.wait(&mutex);
    walkEnded = true;
    summary.cancelled = cancelled;
    flushLocked();
    if (!posted)
        postFinishLocked();   // else the batches still to take are followed by it
}

void MyLocalScan_c::Shared::walkTop(const QString &path, bool followLink)
{
    if (isIgnoredBelow(path))
        return;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if ((followLink ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st)) != 0) {
        mylog().severe(MyLogItem(QStringLiteral("本地文件列表读取出错"),
                                 QStringList{QString::fromLocal8Bit(std::strerror(errno)), path}));
        return;
    }
    const EntryKind kind = kindOf(st.st_mode);
    if (kind == EntryKind::Dir) {
        walkTree(path);
    } else if (kind == EntryKind::File) {
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString folder = slash <= 0 ? QStringLiteral("/") : path.left(slash);
        considerFile(WalkFolder(folder, QFile::encodeName(folder)), QFile::encodeName(path.mid(slash + 1)));
    }
}

// Depth first, entries of each folder in name order; one folder open at a time.
void MyLocalScan_c::Shared::walkTree(const QString &root)
{
    // A folder met again (nested scan folders) is not walked twice.
    for (const QString &top : std::as_const(walkedTops))
        if (MyLocalScan_c::isSameOrInside(top, root))
            return;
    walkedTops.insert(root);

    struct Frame {
        WalkFolder folder;
        std::vector<DirEntry> entries;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    WalkFolder top(root, QFile::encodeName(root));
    std::vector<DirEntry> entries = list(root, top.native);
    stack.push_back(Frame{std::move(top), std::move(entries)});
    while (!stack.empty() && !cancelled) {
        Frame &frame = stack.back();
        if (frame.next >= frame.entries.size()) {
            stack.pop_back();
            continue;
        }
        const DirEntry &entry = frame.entries[frame.next++];
        if (entry.kind == EntryKind::File) {
            considerFile(frame.folder, entry.name);
        } else if (entry.kind == EntryKind::Dir) {
            const QString path = joinPath(frame.folder.path, QFile::decodeName(entry.name));
            if (ignored.contains(path) || (walkedTops.contains(path) && path != root))
                continue;
            WalkFolder child(path, joinNative(frame.folder.native, entry.name));
            std::vector<DirEntry> children = list(path, child.native);
            stack.push_back(Frame{std::move(child), std::move(children)});   // `frame` is not used after this
        }
    }
}

std::vector<DirEntry> MyLocalScan_c::Shared::list(const QString &path, const QByteArray &native)
{
    std::vector<DirEntry> entries;
    DIR *dir = ::opendir(native.constData());
    if (!dir) {
        mylog().severe(MyLogItem(QStringLiteral("本地文件列表读取出错"),
                                 QStringList{QString::fromLocal8Bit(std::strerror(errno)), path}));
        return entries;
    }
    const int fd = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        const char *name = e->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        EntryKind kind = EntryKind::Other;
        switch (e->d_type) {
        case DT_DIR: kind = EntryKind::Dir; break;
        case DT_REG: kind = EntryKind::File; break;
        case DT_UNKNOWN: {
            struct stat st {};
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                kind = kindOf(st.st_mode);
            break;
        }
        default: break;   // DT_LNK and the rest: links are not followed
        }
        if (kind != EntryKind::Other)
            entries.push_back(DirEntry{QByteArray(name), kind});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
    return entries;
}

bool MyLocalScan_c::Shared::isIgnoredBelow(const QString &path) const
{
    for (const QString &ignore : ignored)
        if (MyLocalScan_c::isSameOrInside(ignore, path))
            return true;
    return false;
}

// As the filter's pattern (each fragment + "$", any case): with plain extensions, the text after
// the name's last "." (less one final line feed, which "$" lets through) in ASCII. A name whose
// extension holds anything else goes to the pattern, whose caseless match also knows letters
// such as the Kelvin sign for "k".
bool MyLocalScan_c::Shared::acceptsExtension(const QString &fileName, const QString &path) const
{
    if (!extensions)
        return plan.filter.isAllow_fileEXT(path);
    QStringView name(fileName);
    if (name.endsWith(u'\n'))
        name.chop(1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QStringView ext = name.sliced(dot + 1);
    QString lower(ext.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < ext.size(); ++i) {
        const char16_t c = ext[i].unicode();
        if (c >= 0x80)
            return plan.filter.isAllow_fileEXT(path);
        lower[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
    return extensions->contains(lower);
}

void MyLocalScan_c::Shared::considerFile(const WalkFolder &folder, const QByteArray &name)
{
    const QString fileName = QFile::decodeName(name);
    const QString path = joinPath(folder.path, fileName);
    if (!acceptsExtension(fileName, path) || plan.seen.contains(path) || (!ignored.isEmpty() && ignored.contains(path)))
        return;
    // UTF-8 is written part by part: the path comes back to its bytes when folder and name do
    // (an ASCII name always does).
    if (!folder.textual || (!isAscii(name) && QFile::encodeName(fileName) != name)) {
        // The name is not in the system's encoding: the text we would keep opens nothing.
        mylog().severe(MyLogItem(QStringLiteral("文件读取错误"),
                                 QStringList{QStringLiteral("file name is not valid UTF-8"), path}));
        return;
    }
    if (plan.filter.limitSize > 0) {
        struct stat st {};
        if (::stat(joinNative(folder.native, name).constData(), &st) != 0 || double(st.st_size) < plan.filter.limitSize)
            return;
    }
    // A file can be met twice only when more than one folder or file is walked.
    if (severalTops)
        plan.seen.insert(path);
    dispatch(path, folder.path);
}

void MyLocalScan_c::Shared::dispatch(const QString &path, const QString &folder)
{
    chunk.append(Accepted{path, folder});
    if (chunk.size() >= chunkSize)
        submitChunk();
}

// Gives the chunk its places in walk order and its songs' ids (none that the library or an
// earlier song of this scan has), then queues it for the readers.
void MyLocalScan_c::Shared::submitChunk()
{
    if (chunk.isEmpty())
        return;
    if (nextSeq - deliveredSeq + chunk.size() > maxInFlight) {
        QMutexLocker lock(&mutex);
        while (nextSeq - deliveredSeq + chunk.size() > maxInFlight && !cancelled)
            changed.wait(&mutex);
    }
    if (cancelled)
        return;
    Chunk next{nextSeq, std::exchange(chunk, {}), {}};
    nextSeq += next.files.size();
    next.sids.reserve(next.files.size());
    for (qsizetype i = 0; i < next.files.size(); ++i) {
        while (nextSid >= sidLimit || plan.takenSids.contains(nextSid))
            nextSid = nextSid >= sidLimit ? sidGenerator.bounded(sidLimit) : nextSid + 1;
        plan.takenSids.insert(nextSid);
        next.sids << nextSid++;
    }
    QMutexLocker lock(&queueMutex);
    queue.push_back(std::move(next));
    if (loops < maxLoops) {
        ++loops;
        startLoop();
    }
}

void MyLocalScan_c::Shared::startLoop()
{
    QThreadPool::globalInstance()->start([this] { readLoop(); });
}

// Reads the queued chunks, each file in order, until none is left or its turn is over.
void MyLocalScan_c::Shared::readLoop()
{
    t_coverFolder = &coverFolder;
    const auto leave = qScopeGuard([] { t_coverFolder = nullptr; });
    for (int taken = 0;; ++taken) {
        Chunk next;
        {
            QMutexLocker lock(&queueMutex);
            if (!queue.empty() && taken == chunksPerTurn) {
                startLoop();   // the same loop, behind whatever else waits for the pool
                return;
            }
            if (queue.empty()) {
                --loops;
                loopEnded.wakeAll();
                return;
            }
            next = std::move(queue.front());
            queue.pop_front();
        }
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        std::vector<std::optional<MyLocalScanFound_c>> found;
        found.reserve(size_t(next.files.size()));
        for (qsizetype i = 0; i < next.files.size(); ++i)
            found.push_back(cancelled ? std::nullopt : read(next.files[i], next.sids[i], now));
        complete(next.first, std::move(found));
    }
}

std::optional<MyLocalScanFound_c> MyLocalScan_c::Shared::read(const Accepted &file, qint64 sid, qint64 now) const
{
    std::optional<SongEntity_c> song;
    try {
        song = reader(QStringList{file.path, plan.cacheBasePath});
        if (!song)
            mylog().severe(MyLogItem(QStringLiteral("文件读取错误"),
                                     QStringList{QStringLiteral("cannot read the file's status"), file.path}));
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        mylog().severe(MyLogItem(QStringLiteral("文件读取错误"), QStringList{info.text, file.path}));
        song = MyLocalScan_c::songFromFileName(file.path);
    }
    if (!song)
        return std::nullopt;
    song->sid = sid;
    song->info.append_time = now;
    QByteArray row = plan.withRows ? MyLocalSongRow_c::utf8(*song) : QByteArray();
    MyLocalScanFound_c found{std::move(*song), file.folder, std::move(row), {}};
    if (onRead)
        onRead(found);
    return found;
}

// --- completion -----------------------------------------------------------------------------

void MyLocalScan_c::Shared::complete(qint64 first, std::vector<std::optional<MyLocalScanFound_c>> found)
{
    QMutexLocker lock(&mutex);
    const qint64 ring = qint64(done.size());
    for (size_t i = 0; i < found.size(); ++i) {
        Done &slot = done[size_t((first + qint64(i)) % ring)];
        slot.song = std::move(found[i]);
        slot.read = true;
    }
    for (Done *slot = &done[size_t(deliveredSeq % ring)]; slot->read; slot = &done[size_t(deliveredSeq % ring)]) {
        if (slot->song) {
            pending.push_back(std::move(*slot->song));
            slot->song.reset();
            ++summary.found;
        } else {
            ++summary.skipped;
        }
        slot->read = false;
        ++deliveredSeq;
    }
    if (!sinceFlush.isValid())
        sinceFlush.start();
    if (qsizetype(pending.size()) >= batchSize || (!pending.empty() && sinceFlush.elapsed() >= batchMs))
        flushLocked();
    changed.wakeAll();
}

void MyLocalScan_c::Shared::flushLocked()
{
    sinceFlush.restart();
    if (!posted && !pending.empty())
        postNextLocked();
}

// Posts the first batch of the songs pending. Under the mutex, with one batch out at a time, the
// batches arrive in order.
void MyLocalScan_c::Shared::postNextLocked()
{
    const auto end = pending.begin() + std::min<qsizetype>(batchSize, qsizetype(pending.size()));
    QList<MyLocalScanFound_c> batch;
    batch.reserve(end - pending.begin());
    std::move(pending.begin(), end, std::back_inserter(batch));
    pending.erase(pending.begin(), end);
    posted = true;
    MyLocalScan_c *target = owner;
    QMetaObject::invokeMethod(
        target, [target, batch = std::move(batch)]() mutable { target->deliver(std::move(batch)); },
        Qt::QueuedConnection);
}

void MyLocalScan_c::Shared::postFinishLocked()
{
    MyLocalScan_c *target = owner;
    const Summary result = summary;
    QMetaObject::invokeMethod(target, [target, result] { target->finish(result); }, Qt::QueuedConnection);
}

// On the owner's thread, once it took a batch: the next one, when it is due, or, after the walk,
// the rest and then the end.
void MyLocalScan_c::Shared::taken()
{
    QMutexLocker lock(&mutex);
    posted = false;
    if (!pending.empty()
        && (walkEnded || qsizetype(pending.size()) >= batchSize || sinceFlush.elapsed() >= batchMs)) {
        sinceFlush.restart();
        postNextLocked();
    } else if (pending.empty() && walkEnded) {
        postFinishLocked();
    }
}
