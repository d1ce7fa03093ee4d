// Playlists: header JSON both ways, songs read from the service form, adding with fresh ids and
// dedup, removal, the availability counter and the small enumerations.
#include "EntityTestUtil.h"
#include "PlaylistEntity.h"

#include <QDateTime>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {


// The other info fields keep their defaults, so two calls with the same path give equal sources.
// The matching by audio in the tests below depends on that.
SongAudioSrc_c local(const QString &path) { return SongAudioSrc_c(path, SongAudioSrcInfo_c{.type = MySrcType_e::Local}); }

// Each song starts with the same sid 5. When sidsUnique holds after an add, the ids must therefore
// have been assigned by the playlist and not taken over from the argument.
SongEntity_c song(const QString &name, const QStringList &paths)
{
    SongEntity_c s{.sid = 5, .name = name};
    for (const QString &p : paths)
        s.audio << local(p);
    return s;
}

QStringList names(const QList<SongEntity_c> &songs)
{
    QStringList out;
    for (const auto &s : songs)
        out << s.name;
    return out;
}

// Accepts ids from 0 to 99,999,999 and fails on the first one that is outside that range or occurs
// twice.
bool sidsUnique(const QList<SongEntity_c> &songs)
{
    QSet<qint64> seen;
    for (const auto &s : songs) {
        if (s.sid < 0 || s.sid >= 100000000 || seen.contains(s.sid))
            return false;
        seen.insert(s.sid);
    }
    return true;
}

} // namespace

class TestPlaylistEntity : public QObject {
    Q_OBJECT

private slots:
    void headerRoundTrip()
    {
        LogCapture log;
        const QByteArray header = fixture(u"playlist_header.json"_s);
        QVERIFY(!header.isEmpty());
        const PlaylistEntity_c p = PlaylistEntity_c::fromJsonStr(QString::fromUtf8(header));
        // Compared as bytes, so key order, nulls and number spelling in the header have to survive
        // the reading as well.
        QCOMPARE(p.toJsonStr_noSong().toUtf8(), header);
        QCOMPARE(p.icon.info.type, MySrcType_e::UrlLink);
        QVERIFY(!p.lasted_time);

        // The service form: the songs come along; the header written from it is the same header.
        const PlaylistEntity_c full = PlaylistEntity_c::fromJsonStr(QString::fromUtf8(fixture(u"playlist_songs.json"_s)));
        QCOMPARE(full.song.size(), 4);
        QCOMPARE(full.song_num, qint64(4));
        QVERIFY(full.songAvailable);
        QCOMPARE(SongEntity_c::listToJsonStr(full.song).toUtf8(), fixture(u"songs.json"_s));
        // The song list and its availability leave no trace in the header, while the count 4 does.
        // That is why the two texts can be identical.
        QCOMPARE(full.toJsonStr_noSong().toUtf8(), header);
        // A header read back never claims loaded songs.
        const PlaylistEntity_c back = PlaylistEntity_c::fromJsonStr(full.toJsonStr_noSong());
        QVERIFY(!back.songAvailable);
        QVERIFY(back.song.isEmpty());
        QCOMPARE(back.song_num, qint64(4));
        QCOMPARE(log.lines(), QStringList());
    }

    // The rows show how `song`, `song_num` and `songAvailable` depend on each other: an array read
    // to its end overrides the stored count, while a missing or broken one leaves the count as it
    // stood in the text.
    void songArray_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("songs");
        QTest::addColumn<qint64>("songNum");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QStringList>("logs");
        const QStringList bad{u"PlaylistStore/json['song'] 解析错误"_s};
        // An empty array means "loaded, with no songs": the stored 5 is replaced by 0 and the list
        // counts as available. With no song key at all, as in the next row, 5 stays and nothing is
        // available.
        QTest::addRow("empty array") << J("{'pid':1,'song_num':5,'song':[]}") << QStringList() << qint64(0) << true << QStringList();
        QTest::addRow("no song key") << J("{'pid':1,'song_num':5}") << QStringList() << qint64(5) << false << QStringList();
        // Songs ahead of the bad item are kept, but the list is not complete. The count stays 9
        // instead of becoming 1, and the array does not switch the availability on.
        QTest::addRow("valid then number") << J("{'pid':1,'song_num':9,'song':[{'name':'a'},5]}") << QStringList{u"a"_s} << qint64(9) << false << bad;
        // Here the flag comes from the text itself, and the failed array does not take it back.
        QTest::addRow("song with a bad field") << J("{'pid':1,'song_num':9,'songAvailable':true,'song':[{'name':'a'},{'sid':'x'}]}")
                                               << QStringList{u"a"_s} << qint64(9) << true << bad;
        QTest::addRow("not an array") << J("{'pid':1,'song':{'name':'a'}}") << QStringList() << qint64(0) << false << bad;
    }
    void songArray()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, songs);
        QFETCH(qint64, songNum);
        QFETCH(bool, available);
        QFETCH(QStringList, logs);
        LogCapture log;
        const PlaylistEntity_c p = PlaylistEntity_c::fromJsonStr(json);
        // A bad song list does not reject the playlist; header fields such as pid are still read.
        // Bad header fields are another matter, see malformed_data.
        QCOMPARE(p.pid, qint64(1));
        QCOMPARE(names(p.song), songs);
        QCOMPARE(p.song_num, songNum);
        QCOMPARE(p.songAvailable, available);
        QCOMPARE(log.lines(), logs);
    }

    void malformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("not JSON") << u"{pid"_s;
        QTest::addRow("a list") << u"[1]"_s;
        QTest::addRow("pid as text") << J("{'pid':'1'}");
        QTest::addRow("songAvailable as number") << J("{'pid':1,'songAvailable':1}");
        QTest::addRow("created_time as real") << J("{'pid':1,'created_time':1.5}");
    }
    void malformed()
    {
        QFETCH(QString, text);
        LogCapture log;
        const PlaylistEntity_c p = PlaylistEntity_c::fromJsonStr(text);
        QCOMPARE(p, PlaylistEntity_c());
        // Names the value outright, because the comparison above would also pass if the default
        // pid were changed.
        QCOMPARE(p.pid, qint64(-1));
        QCOMPARE(log.lines(), QStringList{u"PlaylistStore/Json 解析失败"_s});
    }

    void addSong()
    {
        PlaylistEntity_c p;
        // Taken ahead of the first add, so that append_time can be checked against it as a lower
        // bound.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        // The second argument switches deduplication on. The later call without it accepts the
        // same sources again.
        QVERIFY(p.addSong(song(u"ab"_s, {u"/a"_s, u"/b"_s}), true));
        // The same sources in another order are other media.
        QVERIFY(p.addSong(song(u"ba"_s, {u"/b"_s, u"/a"_s}), true));
        QVERIFY(!p.addSong(song(u"ab again"_s, {u"/a"_s, u"/b"_s}), true));
        QVERIFY(p.addSong(song(u"ab twice"_s, {u"/a"_s, u"/b"_s})));
        QCOMPARE(names(p.song), (QStringList{u"ab"_s, u"ba"_s, u"ab twice"_s}));
        QCOMPARE(p.song_num, qint64(3));
        QVERIFY(p.songAvailable);
        QVERIFY(sidsUnique(p.song));
        // value_or(0) turns a missing time into one that fails the comparison.
        QVERIFY(p.song[0].info.append_time.value_or(0) >= before);

        // Songs without sources all match each other: with dedup only the first enters.
        PlaylistEntity_c q;
        QVERIFY(q.addSong(song(u"x"_s, {}), true));
        QVERIFY(!q.addSong(song(u"y"_s, {}), true));

        QVERIFY(p.prevSong(song(u"first"_s, {u"/a"_s})));
        QCOMPARE(p.song.first().name, u"first"_s);
        QCOMPARE(p.song_num, qint64(4));
    }

    void batchAdds()
    {
        const SongEntity_c a = song(u"a"_s, {u"/a"_s});
        const SongEntity_c b = song(u"b"_s, {u"/b"_s});
        const SongEntity_c c = song(u"c"_s, {u"/c"_s});
        QList<SongEntity_c> target{song(u"old"_s, {u"/old"_s})};
        // While appending, the target is searched as it grows: the second `a` meets the first one,
        // and "old2" meets "old" through the path /old. That leaves 2 of the 4 songs.
        QCOMPARE(PlaylistEntity_c::cAddSongs(target, {a, b, a, song(u"old2"_s, {u"/old"_s})}, true), 2);
        QCOMPARE(names(target), (QStringList{u"old"_s, u"a"_s, u"b"_s}));
        // Prepending looks only at what the target held before: both copies of c go in, in order.
        QCOMPARE(PlaylistEntity_c::cPrevSongs(target, {c, song(u"c2"_s, {u"/c"_s}), a}, true), 2);
        // Only `a` was dropped, since it was in the target before the call. The batch keeps its
        // own order and is not reversed at the front.
        QCOMPARE(names(target), (QStringList{u"c"_s, u"c2"_s, u"old"_s, u"a"_s, u"b"_s}));
        QVERIFY(sidsUnique(target));

        // Only the song list is set and the count is left at its default. The 4 expected below is
        // thus the size of the list, one old song and three new ones, not the old count plus 3.
        PlaylistEntity_c p{.song = {a}};
        QCOMPARE(p.prevSongs({b, c, song(u"d"_s, {u"/d"_s})}, false), 3);
        QCOMPARE(names(p.song), (QStringList{u"b"_s, u"c"_s, u"d"_s, u"a"_s}));
        QCOMPARE(p.song_num, qint64(4));
        QVERIFY(p.songAvailable);
    }

    // Removing a song keeps the count in step with the songs.
    void removeFirstSongByAudio()
    {
        PlaylistEntity_c p;
        // "one" and "two" share the path /x, so that the removal has two candidates and has to
        // stop after the first.
        p.setSongs(QList<SongEntity_c>{song(u"one"_s, {u"/x"_s}), song(u"other"_s, {u"/y"_s}), song(u"two"_s, {u"/x"_s})});
        QCOMPARE(p.song_num, qint64(3));
        QVERIFY(p.removeFirstSongByAudio({local(u"/x"_s)}));
        QCOMPARE(names(p.song), (QStringList{u"other"_s, u"two"_s}));
        QCOMPARE(p.song_num, qint64(2));
        QVERIFY(!p.removeFirstSongByAudio({local(u"/z"_s)}));
        QCOMPARE(p.song_num, qint64(2));
        QVERIFY(p.hasSongAudio({local(u"/x"_s)}));
        QVERIFY(!p.hasSongAudio({}));
        // Two empty lists count as the same audio, the reason addSong with dedup accepts just one
        // song without sources. The songs left here both have a source, so the search above finds
        // nothing.
        QVERIFY(PlaylistEntity_c::contrastSongAudio({}, {}));

        // nullopt stands for "not loaded" and clears the availability, unlike an empty list, which
        // counts as loaded.
        p.setSongs(std::nullopt);
        QVERIFY(!p.songAvailable);
        QCOMPARE(p.song_num, qint64(0));
    }

    void headerHashAndCopy()
    {
        PlaylistEntity_c p{.pid = 200, .name = u"mine"_s};
        p.setSongs(QList<SongEntity_c>{song(u"a"_s, {u"/a"_s})});
        const size_t h = p.hashCode_noSong();
        PlaylistEntity_c q = p.copyWith();
        QCOMPARE(q, p);
        // Changing a song in the copy must affect neither the original nor the header hash,
        // because the hash leaves the songs out. A header field such as isstar does change it.
        q.song[0].name = u"changed"_s;
        QCOMPARE(q.hashCode_noSong(), h);
        QCOMPARE(p.song[0].name, u"a"_s);
        q.isstar = true;
        QVERIFY(q.hashCode_noSong() != h);
        // The arguments replace the songs, the flag and the count; the fields not passed, such as
        // the name, come from the original.
        const PlaylistEntity_c r = p.copyWith(QList<SongEntity_c>(), false, 0);
        QVERIFY(r.song.isEmpty() && !r.songAvailable && r.song_num == 0 && r.name == p.name);
    }

    // Rows are named successes/failures, not successes out of a total. In these rows a source
    // stays available when failures lead by 2 (0/2, 2/4) and not when they lead by 3 (0/3, 1/4).
    void availability_data()
    {
        QTest::addColumn<qint64>("succ");
        QTest::addColumn<qint64>("fail");
        QTest::addColumn<bool>("available");
        QTest::addRow("0/2") << qint64(0) << qint64(2) << true;
        QTest::addRow("0/3") << qint64(0) << qint64(3) << false;
        QTest::addRow("1/4") << qint64(1) << qint64(4) << false;
        QTest::addRow("2/4") << qint64(2) << qint64(4) << true;
    }
    void availability()
    {
        QFETCH(qint64, succ);
        QFETCH(qint64, fail);
        QFETCH(bool, available);
        SongSrcAvailableValue_c v{.succNum = succ, .faildNum = fail};
        // The call both returns the result and stores it in isAvailable, so the next line has to
        // come after it.
        QCOMPARE(v.flushIsAvailable(), available);
        QCOMPARE(v.isAvailable, available);
    }

    void enumerations()
    {
        // 0 and 4 are the neighbours of the valid range 1 to 3 and give no value instead of a
        // default.
        QVERIFY(!PlayListContentType_c::toEnum(0));
        QVERIFY(!PlayListContentType_c::toEnum(4));
        QCOMPARE(PlayListContentType_c::toEnum(1), PlayListContentType_e::Mine);
        QCOMPARE(PlayListContentType_c::toEnum(3), PlayListContentType_e::Local);
        QCOMPARE(SonglistAutoScrollType_c::toName(SonglistAutoScrollType_e::Songsid), u"最后播放歌曲"_s);
        QCOMPARE(SonglistAutoScrollType_c::toDepict(SonglistAutoScrollType_e::None), QString());
    }
};

QTEST_GUILESS_MAIN(TestPlaylistEntity)
#include "tst_playlistentity.moc"
