// The lyric store over a real database and the fake lyric service: a song's lyric found by its
// binding, its tags and its side-car (generated MP3 and FLAC files, a GBK side-car, empty,
// binary and missing ones), the recommendation and instrumentals, lookups that lose the race to
// a later song, following the playing position and scrolling on a clock the test moves, and the
// scan of local ".lrc" files.
#include "FakeSockets.h"
#include "LyricTestSupport.h"
#include "MyLyric.h"
#include "MyTask.h"
#include "MyUrl_e.h"
#include "NoServiceAddress.h"

#include <QProcess>
#include <QSignalSpy>
#include <QThreadPool>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/unsynchronizedlyricsframe.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString fx() { return ly::root() + u"/lyricfx"_s; }

bool makeAudio(const QString &path, const QString &codec)
{
    QDir().mkpath(QFileInfo(path).path());
    QProcess p;
    p.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"anullsrc=r=8000:cl=mono"_s, u"-t"_s,
                          u"0.3"_s, u"-c:a"_s, codec, u"-f"_s, codec == u"flac"_s ? u"flac"_s : u"mp3"_s, path});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool addUslt(const QString &path, const QString &text)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    if (!file.isValid())
        return false;
    auto *frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
    frame->setText(TagLib::String(text.toStdString(), TagLib::String::UTF8));
    file.ID3v2Tag(true)->addFrame(frame);
    return file.save();
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i) & 0xFF);
    return b;
}

// Appends a Vorbis-comment block with the comments after the file's last metadata block.
bool addFlacComments(const QString &path, const QList<QByteArray> &comments)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    f.close();
    if (!bytes.startsWith("fLaC"))
        return false;
    qsizetype at = 4;
    for (;;) {
        const auto *u = reinterpret_cast<const uchar *>(bytes.constData() + at);
        const qsizetype length = qsizetype(u[1]) << 16 | qsizetype(u[2]) << 8 | u[3];
        if (u[0] & 0x80) {
            bytes[at] = char(u[0] & 0x7F);
            at += 4 + length;
            break;
        }
        at += 4 + length;
    }
    QByteArray block = le32(6) + "tester" + le32(quint32(comments.size()));
    for (const QByteArray &c : comments)
        block += le32(quint32(c.size())) + c;
    const QByteArray header = QByteArray(1, char(0x80 | 4)) + char(block.size() >> 16 & 0xFF) + char(block.size() >> 8 & 0xFF)
                              + char(block.size() & 0xFF);
    bytes.insert(at, header + block);
    return ly::writeFile(path, bytes);
}

QByteArray gbk(const QString &text)
{
    QProcess p;
    p.start(u"iconv"_s, {u"-f"_s, u"UTF-8"_s, u"-t"_s, u"GBK"_s});
    p.write(text.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

SongEntity_c song(const QString &name, const SongAudioSrc_c &audio, const SongLyricSrc_c &binding = {}, qint64 sid = 1)
{
    SongEntity_c s{.sid = sid, .name = name, .artist = u"歌手"_s, .type = 101, .audio = {audio}};
    s.lyric = binding;
    return s;
}

QString expand(QString text) { return text.replace(u"{d}"_s, fx()); }

} // namespace

class TestLyricStore : public QObject {
    Q_OBJECT

    LyricRun run;

private slots:
    void initTestCase()
    {
        PlaylistRun::wipe();
        QVERIFY(makeAudio(fx() + u"/tag.mp3"_s, u"libmp3lame"_s));
        QVERIFY(addUslt(fx() + u"/tag.mp3"_s, u"[00:01.00]mp3 line"_s));
        QVERIFY(ly::writeFile(fx() + u"/tag.lrc"_s, "[00:02.00]side"));
        for (const char *name : {"plain", "empty", "binary", "nolrc"})
            QVERIFY(makeAudio(fx() + u'/' + QLatin1String(name) + u".mp3"_s, u"libmp3lame"_s));
        const QByteArray sideCar = gbk(u"[ti:歌]\r\n[00:01.50]侧边歌词\r\n"_s);
        QVERIFY(!sideCar.isEmpty() && !QString::fromUtf8(sideCar).contains(u"侧边"_s));
        QVERIFY(ly::writeFile(fx() + u"/plain.lrc"_s, sideCar));
        QVERIFY(ly::writeFile(fx() + u"/empty.lrc"_s, QByteArray()));
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary += char((i * 7919) % 251 + 5);
        QVERIFY(ly::writeFile(fx() + u"/binary.lrc"_s, binary + "\xFF\xFF"));
        QVERIFY(makeAudio(fx() + u"/two.flac"_s, u"flac"_s));
        QVERIFY(addFlacComments(fx() + u"/two.flac"_s, {"TITLE=second block", "LYRICS=[00:03.00]flac line"}));
        QVERIFY(makeAudio(fx() + u"/lower.flac"_s, u"flac"_s));
        QVERIFY(addFlacComments(fx() + u"/lower.flac"_s, {"lyrics=[00:03.00]lower"}));
        QVERIFY(QFile::copy(fx() + u"/two.flac"_s, fx() + u"/upper.FLAC"_s));
        QVERIFY(ly::writeFile(fx() + u"/bound.lrc"_s, "[00:04.00]bound"));
        QVERIFY(ly::writeFile(fx() + u"/bound-empty.lrc"_s, QByteArray()));
        QVERIFY(QFile::copy(fx() + u"/tag.mp3"_s, fx() + u"/cache/abc"_s) || (QDir().mkpath(fx() + u"/cache"_s)
                                                                            && QFile::copy(fx() + u"/tag.mp3"_s, fx() + u"/cache/abc"_s)));
        // A file without an extension in a folder with a dot: "my.lrc" is no side-car of it.
        QVERIFY(makeAudio(fx() + u"/my.music/noext"_s, u"libmp3lame"_s));
        QVERIFY(ly::writeFile(fx() + u"/my.lrc"_s, "[00:01.00]not this one"));
    }
    void init()
    {
        run.open();
        // Ids 1 and 2 of the service.
        run.lyrics->addLyric(7, u"service lyric"_s, u"a"_s, ly::lines({{7, u"service line"_s}}));
        run.lyrics->addLyric(7, u"picked lyric"_s, u"a"_s, ly::lines({{8, u"picked line"_s}}));
    }
    void cleanup() { run.close(); }

    // What a song change makes current, by binding, the kinds of the played and the song's
    // source, and what exists. A lyric of the previous song (with an offset) is current before.
    void songChange_data()
    {
        QTest::addColumn<QString>("binding");   // text form ("" none)
        QTest::addColumn<QString>("played");
        QTest::addColumn<int>("playedKind");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<int>("audioKind");
        QTest::addColumn<bool>("davSeam");
        QTest::addColumn<qint64>("picked");     // songLrcMap entry for the song (-1 none)
        QTest::addColumn<QString>("lines");     // "none": no current lyric
        QTest::addColumn<qint64>("type");
        QTest::addColumn<QString>("bound");     // the current binding's text form, "none"
        const int local = int(MySrcType_e::Local), link = int(MySrcType_e::UrlLink);
        const QString boundOffset = u"{\"type\":\"local\",\"offset\":1.5}{d}/bound.lrc"_s;
        QTest::addRow("local binding keeps itself and its offset")
            << boundOffset << u"{d}/tag.mp3"_s << local << u"{d}/tag.mp3"_s << local << false << qint64(-1) << u"4:bound"_s
            << qint64(101) << boundOffset;
        QTest::addRow("local binding to an empty file")
            << u"{\"type\":\"local\",\"offset\":null}{d}/bound-empty.lrc"_s << u"{d}/tag.mp3"_s << local << u"{d}/tag.mp3"_s
            << local << false << qint64(-1) << QString() << qint64(101) << u"{\"type\":\"local\",\"offset\":null}{d}/bound-empty.lrc"_s;
        QTest::addRow("local binding to a missing file falls to the tags")
            << u"{\"type\":\"local\",\"offset\":2.0}{d}/gone.lrc"_s << u"{d}/tag.mp3"_s << local << u"{d}/tag.mp3"_s << local
            << false << qint64(-1) << u"1:mp3 line"_s << qint64(400) << u"none"_s;
        QTest::addRow("USLT before the side-car") << QString() << u"{d}/tag.mp3"_s << local << u"{d}/tag.mp3"_s << local << false
                                                << qint64(-1) << u"1:mp3 line"_s << qint64(400) << u"none"_s;
        QTest::addRow("GBK side-car with CRLF") << QString() << u"{d}/plain.mp3"_s << local << u"{d}/plain.mp3"_s << local
                                              << false << qint64(-1) << u"1.5:侧边歌词"_s << qint64(400) << u"none"_s;
        QTest::addRow("empty side-car") << QString() << u"{d}/empty.mp3"_s << local << u"{d}/empty.mp3"_s << local << false
                                      << qint64(-1) << QString() << qint64(400) << u"none"_s;
        QTest::addRow("binary side-car") << QString() << u"{d}/binary.mp3"_s << local << u"{d}/binary.mp3"_s << local << false
                                       << qint64(-1) << u"none"_s << qint64(-1) << u"none"_s;
        QTest::addRow("no side-car") << QString() << u"{d}/nolrc.mp3"_s << local << u"{d}/nolrc.mp3"_s << local << false
                                   << qint64(-1) << u"none"_s << qint64(-1) << u"none"_s;
        QTest::addRow("LYRICS= in the second comment block") << QString() << u"{d}/two.flac"_s << local << u"{d}/two.flac"_s
                                                            << local << false << qint64(-1) << u"3:flac line"_s
                                                            << qint64(400) << u"none"_s;
        QTest::addRow("lyrics= is not LYRICS=") << QString() << u"{d}/lower.flac"_s << local << u"{d}/lower.flac"_s << local
                                              << false << qint64(-1) << u"none"_s << qint64(-1) << u"none"_s;
        QTest::addRow(".FLAC is read for ID3") << QString() << u"{d}/upper.FLAC"_s << local << u"{d}/upper.FLAC"_s << local
                                             << false << qint64(-1) << u"none"_s << qint64(-1) << u"none"_s;
        QTest::addRow("no extension: no side-car") << QString() << u"{d}/my.music/noext"_s << local << u"{d}/my.music/noext"_s
                                                 << local << false << qint64(-1) << u"none"_s << qint64(-1) << u"none"_s;
        QTest::addRow("cached copy of a link") << QString() << u"{d}/cache/abc"_s << int(MySrcType_e::LocalCache)
                                             << u"http://127.0.0.1:9/x.mp3"_s << link << false << qint64(-1)
                                             << u"1:mp3 line"_s << qint64(400) << u"none"_s;
        QTest::addRow("plain link") << QString() << u"http://127.0.0.1:9/x.mp3"_s << link << u"http://127.0.0.1:9/x.mp3"_s
                                  << link << false << qint64(-1) << u"none"_s << qint64(-1) << u"none"_s;
        QTest::addRow("bilibili") << QString() << u"BV1xx411c7mD"_s << int(MySrcType_e::Bili) << u"BV1xx411c7mD"_s
                                << int(MySrcType_e::Bili) << false << qint64(-1) << u"none"_s << qint64(-1) << u"none"_s;
        const QString dav = u"{\"type\":\"myid\",\"path\":\"/music/song.mp3\"}7"_s;
        const int webdav = int(MySrcType_e::Webdav);
        QTest::addRow("webdav side-car") << QString() << dav << webdav << dav << webdav << true << qint64(-1) << u"6:dav"_s
                                       << qint64(400) << u"none"_s;
        QTest::addRow("webdav without its reader") << QString() << dav << webdav << dav << webdav << false << qint64(-1)
                                                 << u"none"_s << qint64(-1) << u"none"_s;
        QTest::addRow("service binding") << u"{\"type\":\"myid\",\"offset\":0.5}1"_s << u"{d}/tag.mp3"_s << local
                                       << u"{d}/tag.mp3"_s << local << false << qint64(-1) << u"7:service line"_s
                                       << qint64(200) << u"{\"type\":\"myid\",\"offset\":0.5}1"_s;
        QTest::addRow("picked in this run wins over the stored id")
            << u"{\"type\":\"myid\",\"offset\":0.5}1"_s << u"{d}/tag.mp3"_s << local << u"{d}/tag.mp3"_s << local << false
            << qint64(2) << u"8:picked line"_s << qint64(200) << u"{\"type\":\"myid\",\"offset\":null}2"_s;
        QTest::addRow("picked does not override a local binding")
            << boundOffset << u"{d}/tag.mp3"_s << local << u"{d}/tag.mp3"_s << local << false << qint64(2) << u"4:bound"_s
            << qint64(101) << boundOffset;
    }
    void songChange()
    {
        QFETCH(QString, binding);
        QFETCH(QString, played);
        QFETCH(int, playedKind);
        QFETCH(QString, audio);
        QFETCH(int, audioKind);
        QFETCH(bool, davSeam);
        QFETCH(qint64, picked);
        QFETCH(QString, lines);
        QFETCH(qint64, type);
        QFETCH(QString, bound);
        if (davSeam)
            LyricStore::webdavRead = [](WebdavSrc_c src) -> QCoro::Task<std::optional<QByteArray>> {
                co_return src.info.path == u"/music/song.lrc"_s && src.src == u"7"_s ? std::optional<QByteArray>("[00:06.00]dav")
                                                                                         : std::nullopt;
            };
        if (picked >= 0)
            LyricStore::songLrcMap().insert(1, picked);
        // The previous song's lyric, bound with an offset.
        run.store->set_slrc_bySrc(MyLyric_c::parseLrcStr(u"[00:01.00]previous"_s),
                                  {.lrcid = 99, .lyricSrc = ly::binding(u"99"_s, MySrcType_e::MyId, 9)});
        const SongEntity_c s = song(u"无名"_s, ly::source(expand(audio), MySrcType_e(audioKind)),
                                    SongLyricSrc_c::fromString(expand(binding)));
        dbWait(run.store->lookupSongLyric(s, s.audio.first(), ly::source(expand(played), MySrcType_e(playedKind)), [] { return true; }));
        const auto &slrc = run.store->slrc();
        QCOMPARE(slrc ? ly::dump(slrc->src) : u"none"_s, lines);
        if (slrc)
            QCOMPARE(slrc->type, type);
        QCOMPARE(run.store->lyricSrc() ? run.store->lyricSrc()->toString() : u"none"_s, expand(bound));
    }

    // A side-car is read only when it is a regular file of at most 1 MiB, as on a share: a pipe of
    // that name is never opened (its reader would wait for a writer, and the quit for the reader),
    // a larger file is not read; either gives no lyric and one log entry naming it.
    void sideCarsBeyondReading_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("lines");   // the first line of the lyric, "none"
        QTest::addColumn<int>("logged");      // entries naming the side-car
        QTest::addRow("pipe") << u"pipe"_s << u"none"_s << 1;
        QTest::addRow("1 MiB + 1 byte") << u"over"_s << u"none"_s << 1;
        QTest::addRow("1 MiB") << u"at"_s << u"1:within"_s << 0;
    }
    void sideCarsBeyondReading()
    {
        QFETCH(QString, kind);
        QFETCH(QString, lines);
        QFETCH(int, logged);
        const QString audio = fx() + u"/beyond-"_s + kind + u".mp3"_s;
        const QString lrc = fx() + u"/beyond-"_s + kind + u".lrc"_s;
        QVERIFY(QFile::exists(audio) || makeAudio(audio, u"libmp3lame"_s));
        QFile::remove(lrc);
        if (kind == u"pipe"_s) {
            QCOMPARE(::mkfifo(QFile::encodeName(lrc).constData(), 0600), 0);
        } else {
            const QByteArray head = "[00:01.00]within\n[00:02.00]";
            const qsizetype size = (1 << 20) + (kind == u"over"_s ? 1 : 0);
            QVERIFY(ly::writeFile(lrc, head + QByteArray(size - head.size(), 'z')));
            QCOMPARE(QFileInfo(lrc).size(), size);
        }
        LogCapture log;
        const SongEntity_c s = song(u"无名"_s, ly::source(audio, MySrcType_e::Local));
        bool done = false;
        auto lookup = [&]() -> QCoro::Task<> {
            co_await run.store->lookupSongLyric(s, s.audio.first(), s.audio.first(), [] { return true; });
            done = true;
        };
        myDetach(lookup(), u"lookup"_s);
        if (!QTest::qWaitFor([&] { return done; }, 20000)) {
            // Let the reader waiting in the pipe's open go, so that the test can end.
            const int writer = ::open(QFile::encodeName(lrc).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            QVERIFY(QTest::qWaitFor([&] { return done; }, 20000));
            QFAIL("the lookup did not end: the side-car's reading waits");
        }
        // Nothing left on the workers for the quit to wait for.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        const auto &slrc = run.store->slrc();
        QCOMPARE(slrc && !slrc->src.lrc.isEmpty() ? ly::dump(slrc->src).section(u'|', 0, 0) : u"none"_s, lines);
        int naming = 0;
        for (const QString &line : log.lines())
            naming += line.contains(lrc) ? 1 : 0;
        QCOMPARE(naming, logged);
    }

    // A binding made current: a Local one shows its file (and keeps itself), an id its service
    // text, fetched once per run unless reloaded; none clears the lyric.
    void bindings()
    {
        const SongLyricSrc_c file = ly::binding(fx() + u"/bound.lrc"_s, MySrcType_e::Local, 2.5);
        QVERIFY(dbWait(run.store->set_slrc(file)));
        QCOMPARE(ly::dump(run.store->slrc()->src), u"4:bound"_s);
        QCOMPARE(run.store->slrc()->type, 101);
        QCOMPARE(*run.store->lyricSrc(), file);
        QCOMPARE(run.store->songOffset(), 2.5);
        QVERIFY(dbWait(run.store->reloadCurrent()));
        QCOMPARE(ly::dump(run.store->slrc()->src), u"4:bound"_s);

        const SongLyricSrc_c id = ly::binding(u"1"_s, MySrcType_e::MyId);
        QVERIFY(dbWait(run.store->set_slrc(id)));
        QCOMPARE(run.store->lrcid(), 1);
        QCOMPARE(ly::dump(run.store->slrc()->src), u"7:service line"_s);
        run.lyrics->lyrics[1].src = FakeLyricService::textOf({{7, u"changed"_s}});
        QVERIFY(dbWait(run.store->set_slrc(id)));
        QCOMPARE(ly::dump(run.store->slrc()->src), u"7:service line"_s);   // from lrcSrcMap
        QCOMPARE(run.lyrics->count(u"/api/lyric/get/src"_s), 1);
        QVERIFY(dbWait(run.store->reloadCurrent()));
        QCOMPARE(ly::dump(run.store->slrc()->src), u"7:changed"_s);
        QCOMPARE(ly::dump(run.store->lrcSrcMap().value(1)), u"7:changed"_s);

        // A text of tags made current keeps no binding; a local text builds its own.
        run.store->set_slrc_bySrc(MyLyric_c::parseLrcStr(u"[00:01]x"_s), {.type = LyricEntity_c::typeFound});
        QVERIFY(!run.store->lyricSrc());
        run.store->set_slrc_bySrc(MyLyric_c::parseLrcStr(u"[00:01]x"_s),
                                  {.src_info = LyricSrcInfo_c{MySrcType_e::Local, u"/m/x.lrc"_s}, .type = LyricEntity_c::typeLocalFile});
        QCOMPARE(run.store->lyricSrc()->toString(), u"{\"type\":\"local\",\"offset\":null}/m/x.lrc"_s);

        QVERIFY(!dbWait(run.store->set_slrc(std::nullopt)));
        QVERIFY(!run.store->hasLyric());
        QVERIFY(!run.store->lyricSrc());
        QVERIFY(!dbWait(run.store->set_slrc(ly::binding(fx() + u"/gone.lrc"_s, MySrcType_e::Local))));
    }

    // A song without a lyric of its own gets the service's recommendation unless its name marks
    // an instrumental or automatic matching is off.
    void recommendation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("autoMatch");
        QTest::addColumn<bool>("asked");
        QTest::addRow("a song") << u"service lyric (live)"_s << true << true;
        QTest::addRow("switched off") << u"service lyric"_s << false << false;
        QTest::addRow("纯音乐") << u"service lyric 纯音乐"_s << true << false;
        QTest::addRow("伴奏") << u"service lyric（伴奏）"_s << true << false;
        QTest::addRow("Instrumental") << u"service lyric Instrumental"_s << true << false;
        QTest::addRow("instrumental") << u"service lyric - instrumental"_s << true << false;
        QTest::addRow("INSTRUMENTAL is not matched") << u"service lyric INSTRUMENTAL"_s << true << true;
    }
    void recommendation()
    {
        QFETCH(QString, name);
        QFETCH(bool, autoMatch);
        QFETCH(bool, asked);
        run.store->setEnableAutoGetLyric(autoMatch);
        const SongEntity_c s = song(name, ly::source(fx() + u"/nolrc.mp3"_s, MySrcType_e::Local));
        dbWait(run.store->lookupSongLyric(s, s.audio.first(), s.audio.first(), [] { return true; }));
        QCOMPARE(run.lyrics->count(u"/api/lyric/get/recommend"_s), asked ? 1 : 0);
        QCOMPARE(run.store->hasLyric(), asked);
        if (asked) {
            QCOMPARE(ly::dump(run.store->slrc()->src), u"7:service line"_s);
            // A recommended text is shown without a lyric id of its own.
            QCOMPARE(run.store->lrcid(), -1);
            QCOMPARE(run.store->lyricSrc()->toString(), u"{\"type\":\"myid\",\"offset\":null}"_s);
            const QUrlQuery form = run.lyrics->service()->requestsTo(u"/api/lyric/get/recommend"_s).first().form();
            QCOMPARE(form.queryItemValue(u"info"_s, QUrl::FullyDecoded), name + u" 歌手"_s);
        }
        QCOMPARE(run.stored(LyricStore::kIdEnableAutoGetLyric), std::optional<QString>(autoMatch ? u"true"_s : u"false"_s));
    }

    // With no service address set, a song change asks nobody: for a song without a lyric of its
    // own and for one bound to a service lyric never fetched, no request leaves (any connection
    // would reach the counting proxy), nothing is logged as an error, nothing is shown, and the
    // song has no lyric.
    void noServiceAddressAsksNothing_data()
    {
        QTest::addColumn<QString>("binding");
        QTest::addRow("no lyric of its own") << QString();
        QTest::addRow("bound to a service lyric never fetched") << u"4242"_s;
    }
    void noServiceAddressAsksNothing()
    {
        QFETCH(QString, binding);
        const NoServiceAddress none;
        QVERIFY(!MyUrl_e::isServiceSet());
        run.store->setEnableAutoGetLyric(true);
        run.base.toasts.clear();
        const SongEntity_c s = song(u"service lyric (live)"_s, ly::source(fx() + u"/nolrc.mp3"_s, MySrcType_e::Local),
                                    binding.isEmpty() ? SongLyricSrc_c() : ly::binding(binding, MySrcType_e::MyId));
        LogCapture log(MyLogLevel::Severe);
        CountingProxy proxy;
        dbWait(run.store->lookupSongLyric(s, s.audio.first(), s.audio.first(), [] { return true; }));
        run.settle(300);
        QCOMPARE(proxy.connections(), 0);
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join(u'\n')));
        QVERIFY2(run.toasts().isEmpty(), qPrintable(run.toasts().join(u'\n')));
        QVERIFY(!run.store->hasLyric());
    }

    // 100 song changes in quick succession while the service answers slowly: only the last
    // song's lyric ever becomes current.
    void fastChangesLastWins()
    {
        for (int i = 0; i < 100; ++i)
            run.lyrics->addLyric(8, u"<%1>"_s.arg(i), u"a"_s, ly::lines({{1, u"line of %1"_s.arg(i)}}));
        run.lyrics->setDelay(u"/api/lyric/get/recommend"_s, std::chrono::milliseconds(150));
        int current = -1;
        QStringList shown;
        QObject::connect(run.store.get(), &MyStore::updated, run.store.get(), [&] {
            if (run.store->slrc() && !run.store->slrc()->src.lrc.isEmpty())
                shown << run.store->slrc()->src.lrc.first().content;
        });
        for (int i = 0; i < 100; ++i) {
            current = i;
            const SongEntity_c s = song(u"<%1>"_s.arg(i), ly::source(fx() + u"/nolrc.mp3"_s, MySrcType_e::Local), {}, i);
            myDetach(run.store->lookupSongLyric(s, s.audio.first(), s.audio.first(), [&current, i] { return current == i; }),
                     u"lookup"_s);
        }
        QTRY_VERIFY_WITH_TIMEOUT(run.store->hasLyric(), 60000);
        run.settle(500);
        QCOMPARE(ly::dump(run.store->slrc()->src), u"1:line of 99"_s);
        QCOMPARE(QSet<QString>(shown.cbegin(), shown.cend()), QSet<QString>{u"line of 99"_s});
    }

    // ---- following ----------------------------------------------------------------------------

    void findItemByTime_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("offset");
        QTest::addColumn<int>("index");
        QTest::addRow("before the first") << 0.5 << 0.0 << -1;
        QTest::addRow("at the first") << 1.0 << 0.0 << 0;
        QTest::addRow("just before the second") << 4.99 << 0.0 << 0;
        QTest::addRow("at the second") << 5.0 << 0.0 << 1;
        QTest::addRow("past the last") << 20.0 << 0.0 << 2;
        QTest::addRow("earlier by 0.5") << 4.5 << 0.5 << 1;
        QTest::addRow("later by 0.5") << 5.4 << -0.5 << 0;
        QTest::addRow("later by 0.5, reached") << 5.5 << -0.5 << 1;
        QTest::addRow("exactly 0") << 0.5 << -0.5 << -1;
    }
    void findItemByTime()
    {
        QFETCH(double, position);
        QFETCH(double, offset);
        QFETCH(int, index);
        const LyricSrcEntity_c text = MyLyric_c::parseLrcStr(u"[00:01.00]a\n[00:05.00]b\n[00:09.00]c"_s);
        QCOMPARE(LyricStore::findItemByTime(text.lrc, position, offset), index);
        run.store->set_slrc_bySrc(text);
        run.store->setOffSetTime(offset);
        run.store->set_slrcIndex_byTime(position);
        QCOMPARE(run.store->slrcIndex(), index);
    }

    // Every tick gives the walk from the first line, whatever order the lines come in (a text of
    // the service is not sorted) and wherever translations stand.
    void tickIsTheWalk()
    {
        QRandomGenerator rng(20240611);
        for (int round = 0; round < 200; ++round) {
            LyricSrcEntity_c text;
            const int n = 1 + int(rng.bounded(12));
            for (int i = 0; i < n; ++i)
                text.lrc << LyricSrcItemEntity_c{rng.bounded(4) == 0 ? -1.0 : rng.bounded(20) / 2.0, u"l"_s};
            run.store->set_slrc_bySrc(text);
            for (double p = 0; p <= 12; p += 0.25) {
                run.store->set_slrcIndex_byTime(p);
                if (run.store->slrcIndex() != LyricStore::findItemByTime(text.lrc, p, 0)) {
                    QStringList times;
                    for (const LyricSrcItemEntity_c &l : text.lrc)
                        times << QString::number(l.time);
                    QFAIL(qPrintable(u"round %1 at %2 s: %3, the walk gives %4 (times %5)"_s.arg(round).arg(p).arg(run.store->slrcIndex())
                                         .arg(LyricStore::findItemByTime(text.lrc, p, 0)).arg(times.join(u' '))));
                }
            }
        }
    }

    // A line as the views lay it out: itself up to maxShownChars characters, else its first
    // maxShownChars (never half a surrogate pair) and "…"; the lyric and the model's content keep
    // the line whole.
    void shownLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        const qsizetype most = LyricLinesModel::maxShownChars;
        QTest::addRow("short") << u"故事的小黄花"_s << u"故事的小黄花"_s;
        QTest::addRow("at the bound") << QString(most, u'z') << QString(most, u'z');
        QTest::addRow("one past") << QString(most, u'z') + u'y' << QString(most, u'z') + u'…';
        QTest::addRow("2,000,000") << QString(2'000'000, u'z') << QString(most, u'z') + u'…';
        QTest::addRow("a pair across the cut") << QString(most - 1, u'z') + u"😀"_s << QString(most - 1, u'z') + u'…';
    }
    void shownLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        LyricSrcEntity_c text;
        text.lrc << LyricSrcItemEntity_c{1.0, line} << LyricSrcItemEntity_c{5.0, u"next"_s};
        run.store->set_slrc_bySrc(text);
        run.store->set_slrcIndex_byTime(2);
        QCOMPARE(run.store->currentLine(), shown);
        const LyricLinesModel *model = run.store->linesModel();
        QCOMPARE(model->data(model->index(0), LyricLinesModel::ShownRole).toString(), shown);
        QCOMPARE(model->data(model->index(0), LyricLinesModel::ContentRole).toString(), line);
        QCOMPARE(run.store->slrc()->src.lrc[0].content, line);
    }

    void translations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("translated");
        QTest::addRow("1 1 2 3") << u"[00:01]a\n[00:01]b\n[00:02]c\n[00:03]d"_s << false;
        QTest::addRow("1 2 2 3") << u"[00:01]a\n[00:02]b\n[00:02]c\n[00:03]d"_s << true;
        QTest::addRow("1 -1 2 -1") << u"[00:01]a\nA\n[00:02]b\nB"_s << true;
        QTest::addRow("one line") << u"[00:01]a"_s << false;
    }
    void translations()
    {
        QFETCH(QString, text);
        QFETCH(bool, translated);
        QCOMPARE(LyricStore::flush_slrcHasTranslate(MyLyric_c::parseLrcStr(text)), translated);
    }

    // With a view attached: a jump of 2 lines walks there in two 150 ms steps, the highlight
    // passing through; a jump of 1 or 4 scrolls once in 300 ms; a user's scroll stops scrolling
    // for 5 s, a tap (resume) scrolls at once; the last line with no translations aims past the
    // end; a walk overtaken by another scroll ends on its own line; a change of the view's size
    // puts the line back at once.
    void scrolling()
    {
        QString text;
        for (int i = 0; i < 10; ++i)
            text += u"[00:%1.00]line %2\n"_s.arg(i * 2 + 1, 2, 10, QChar(u'0')).arg(i);
        run.store->set_slrc_bySrc(MyLyric_c::parseLrcStr(text));
        LyricScrollController *sc = run.store->lyricScrollController();
        sc->setAttached(true);
        sc->setViewHeight(1000);
        QList<QList<QVariant>> asked;
        QObject::connect(sc, &LyricScrollController::scrollRequested, sc,
                         [&](int index, double alignment, int ms) { asked << QList<QVariant>{index, alignment, ms}; });
        QList<int> shown;
        QObject::connect(run.store.get(), &LyricStore::slrcShowIndexChanged, run.store.get(),
                         [&] { shown << run.store->slrcShowIndex(); });
        run.clock.advance(1000);   // the scroll to line 0 of the new lyric
        asked.clear();

        run.store->set_slrcIndex_byTime(7);   // line 3
        QCOMPARE(asked, (QList<QList<QVariant>>{{4, 0.45, 300}}));   // shift 1: the next row's top
        asked.clear();
        shown.clear();
        run.store->set_slrcIndex_byTime(11);   // line 5: two steps
        QCOMPARE(asked, (QList<QList<QVariant>>{{5, 0.45, 150}}));
        run.clock.advance(150);
        QCOMPARE(asked, (QList<QList<QVariant>>{{5, 0.45, 150}, {6, 0.45, 150}}));
        QCOMPARE(shown, (QList<int>{5, 4, 5}));
        run.clock.advance(150);
        asked.clear();
        run.store->set_slrcIndex_byTime(19);   // line 9, four away: one scroll, past the end
        QCOMPARE(asked, (QList<QList<QVariant>>{{10, 0.45, 300}}));
        run.clock.advance(300);
        // A walk overtaken by another scroll (a seek back, then the view scrolled again) still
        // ends with its own line highlighted, not the one it was passing.
        run.store->set_slrcIndex_byTime(15);   // line 7: a walk through 8
        QCOMPARE(run.store->slrcShowIndex(), 8);
        run.store->scrollAgain();
        run.clock.advance(300);
        QCOMPARE(run.store->slrcShowIndex(), 7);
        QCOMPARE(run.store->slrcIndex(), 7);
        run.store->set_slrcIndex_byTime(19);
        run.clock.advance(300);

        asked.clear();
        sc->pauseAutoScroll();
        run.store->set_slrcIndex_byTime(1);
        QCOMPARE(run.store->slrcShowIndex(), 0);
        QVERIFY(asked.isEmpty());
        run.clock.advance(4900);
        run.store->set_slrcIndex_byTime(3);
        QVERIFY(asked.isEmpty());
        run.clock.advance(100);
        QVERIFY(sc->autoScroll());
        run.store->set_slrcIndex_byTime(5);
        QCOMPARE(asked.size(), 1);
        run.clock.advance(300);
        asked.clear();
        sc->pauseAutoScroll();
        run.clock.advance(100);
        run.store->scrollToCurrent();
        QCOMPARE(asked, (QList<QList<QVariant>>{{3, 0.45, 300}}));

        // A small view aligns lower; a lyric with translations aligns their pair at 0.7.
        sc->setViewHeight(500);
        run.clock.advance(300);
        asked.clear();
        run.store->set_slrc_bySrc(MyLyric_c::parseLrcStr(u"[00:01]a\nA\n[00:03]b\nB\n[00:05]c\nC"_s));
        QCOMPARE(asked, (QList<QList<QVariant>>{{0, 0.6, 300}}));
        run.clock.advance(300);
        asked.clear();
        run.store->set_slrcIndex_byTime(3.5);
        QCOMPARE(asked, (QList<QList<QVariant>>{{3, 0.7, 300}}));

        // A change of the view's size puts the line back at once where its scroll put it. A walk
        // under way ends there, its own line highlighted. While the listener browses, nothing
        // moves.
        run.clock.advance(300);
        asked.clear();
        sc->viewResized();
        QCOMPARE(asked, (QList<QList<QVariant>>{{3, 0.7, 0}}));
        sc->setViewHeight(1000);
        asked.clear();
        sc->viewResized();
        QCOMPARE(asked, (QList<QList<QVariant>>{{3, 0.45, 0}}));
        run.store->set_slrc_bySrc(MyLyric_c::parseLrcStr(text));
        run.clock.advance(300);
        run.store->set_slrcIndex_byTime(3);   // line 1
        run.clock.advance(300);
        asked.clear();
        run.store->set_slrcIndex_byTime(7);   // line 3: a walk through 2
        QCOMPARE(run.store->slrcShowIndex(), 2);
        sc->viewResized();
        QCOMPARE(run.store->slrcShowIndex(), 3);
        run.clock.advance(300);
        QCOMPARE(asked, (QList<QList<QVariant>>{{3, 0.45, 150}, {4, 0.45, 0}}));
        QCOMPARE(run.store->slrcShowIndex(), 3);
        asked.clear();
        sc->pauseAutoScroll();
        sc->viewResized();
        run.clock.advance(300);
        QVERIFY(asked.isEmpty());
    }

    void offset()
    {
        QSignalSpy changed(run.store.get(), &MyStore::updated);
        run.store->setOffSetTime(1000.0);
        QCOMPARE(run.store->offSetTime(), 700.0);
        QTRY_COMPARE(run.stored(LyricStore::kIdOffSetTime), std::optional<QString>(u"700.0"_s));
        run.store->setOffSetTime(std::nullopt);
        QCOMPARE(run.store->offSetTime(), 0.0);
        QTRY_COMPARE(run.stored(LyricStore::kIdOffSetTime), std::optional<QString>(u"0.0"_s));
        run.store->setOffSetTime(0.1 + 0.2);
        QTRY_COMPARE(run.stored(LyricStore::kIdOffSetTime), std::optional<QString>(u"0.3"_s));
        QVERIFY(changed.size() >= 3);
    }

    // ---- the scan of local files --------------------------------------------------------------

    void scan()
    {
        const QString home = ly::root() + u"/scanhome"_s;
        QDir(home).removeRecursively();
        for (const char *file : {"A.LRC", "a.lrc.bak", ".hidden/x.lrc", "$x/y.lrc", "sub/z.lrc", "deep/.dot/w.lrc", "b.txt"})
            QVERIFY(ly::writeFile(home + u'/' + QLatin1String(file), "[00:01.00]x"));
        QVERIFY(QFile::link(home, home + u"/sub/loop"_s));
        QVERIFY(ly::writeFile(home + u"/locked/hidden.lrc"_s, "x"));
        QFile::setPermissions(home + u"/locked"_s, QFileDevice::Permissions());
        run.local().filesDirectory = [home] { return QStringList{home + u"/sub"_s, home}; };

        QList<int> sizes;
        const auto callback = [&sizes](const QList<LyricEntity_c> *list) { sizes << (list ? int(list->size()) : -1); };
        QVERIFY(dbWait(run.local().load_localLyric(true, callback, false)));
        QFile::setPermissions(home + u"/locked"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QStringList paths, names;
        QList<qint64> ids;
        for (const LyricEntity_c &r : run.local().localLyrics()) {
            paths << r.src_info.src_position.value_or(QString()).mid(home.size());
            names << r.name;
            ids << r.lrcid;
            QCOMPARE(r.type, 101);
            QVERIFY(r.lasted_time.value_or(0) > 0);
        }
        // Sorted by name (the default); found in walk order: the root inside the other first.
        QStringList expected{u"/A.LRC"_s, u"/deep/.dot/w.lrc"_s, u"/sub/z.lrc"_s};
        if (::geteuid() != 0)   // the owner of a folder without permissions cannot read it either
            QVERIFY(!paths.contains(u"/locked/hidden.lrc"_s));
        else
            expected.insert(1, u"/locked/hidden.lrc"_s);
        QCOMPARE(paths, expected);
        QCOMPARE(names.first(), u"A"_s);
        QVERIFY(ids.contains(1000000) && ids.contains(1000000 + ids.size() - 1));
        QCOMPARE(sizes.first(), -1);
        QCOMPARE(sizes.last(), expected.size());

        // A later load of this run keeps the list; a new store takes it from the rows, once
        // they are written (off the GUI thread).
        QVERIFY(dbWait(run.local().load_localLyric(false, {}, false)));
        QCOMPARE(run.local().localLyrics().size(), expected.size());
        QTRY_VERIFY_WITH_TIMEOUT(!run.local().savingRows(), 10000);
        LyricStore fresh;
        QVERIFY(dbWait(fresh.local()->load_localLyric(false, {}, true)));
        QCOMPARE(fresh.local()->localLyrics().size(), expected.size());

        // A second load started while one runs waits for it and does nothing.
        QCoro::Task<bool> first = run.local().load_localLyric(true, {}, false);
        QCoro::Task<bool> second = run.local().load_localLyric(true, {}, false);
        QVERIFY(dbWait(std::move(first)));
        QVERIFY(!dbWait(std::move(second)));
        QCOMPARE(run.local().localLyrics().size(), expected.size());
    }

    void scanOrder_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("names");
        QTest::addRow("name asc") << int(MyLocalFileSortType_e::Name) << int(MySortOrder_e::Asc) << u"a b c"_s;
        QTest::addRow("name desc") << int(MyLocalFileSortType_e::Name) << int(MySortOrder_e::Desc) << u"c b a"_s;
        QTest::addRow("size keeps the order") << int(MyLocalFileSortType_e::Size) << int(MySortOrder_e::Asc) << u"b c a"_s;
        QTest::addRow("file name keeps the order") << int(MyLocalFileSortType_e::FileName) << int(MySortOrder_e::Desc) << u"b c a"_s;
        QTest::addRow("random: a shuffle of the same") << int(MyLocalFileSortType_e::Rand) << int(MySortOrder_e::Asc) << QString();
    }
    void scanOrder()
    {
        QFETCH(int, type);
        QFETCH(int, order);
        QFETCH(QString, names);
        const QString home = ly::root() + u"/orderhome"_s;
        for (const char *file : {"b.lrc", "c.lrc", "d/a.lrc"})
            QVERIFY(ly::writeFile(home + u'/' + QLatin1String(file), "x"));
        run.local().localLyricConfigRef().type = MyLocalFileSortType_e::Size;   // found order: b, c, d/a
        run.local().filesDirectory = [home] { return QStringList{home}; };
        QVERIFY(dbWait(run.local().load_localLyric(true, {}, false)));
        dbWait(run.local().setLocalLyricSort(MyLocalFileSortType_e(type), MySortOrder_e(order)));
        QStringList got;
        for (const LyricEntity_c &r : run.local().localLyrics())
            got << r.name;
        if (names.isEmpty()) {
            got.sort();
            QCOMPARE(got.join(u' '), u"a b c"_s);
        } else {
            QCOMPARE(got.join(u' '), names);
        }
        const MyLocalFileConfig_c stored = MyLocalFileConfig_c::fromJsonStr(run.stored(LyricStore::kIdLocalLyricConfig).value_or(QString()));
        QCOMPARE(int(stored.type), type);
    }
};

QTEST_GUILESS_MAIN(TestLyricStore)
#include "tst_lyricstore.moc"
