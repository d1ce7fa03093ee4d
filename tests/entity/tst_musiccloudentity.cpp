// The music cloud's records: a folder's file list read from its text (empty, not a list, a bad
// element), file names with and without both digests, lyric ids, the newest file first, the
// songs files become, and the JSON of a file with its nested info text and key order.
#include "EntityTestUtil.h"
#include "MusicCloudEntity.h"
#include "MyEntityJson.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString md5 = u"0123456789abcdef0123456789abcdef"_s;
const QString sha1 = u"0123456789abcdef0123456789abcdef01234567"_s;

MusicCloudFileEntity_c file(const QString &name, qint64 size = 0, qint64 lrcid = -1)
{
    MusicCloudFileEntity_c f;
    f.fileNameId = name;
    f.size = size;
    f.lrcid = lrcid;
    f.info.name = u"歌"_s;
    f.info.artist = u"人"_s;
    f.info.duration = 180000;
    return f;
}

} // namespace

class TestMusicCloudEntity : public QObject {
    Q_OBJECT

private slots:
    // The service's folder object, bookkeeping keys and all.
    void folderFromService()
    {
        const ordered_json obj = ordered_json::parse(
            J("{'id':12,'uid':7,'name':'root','size':100,'files':'[]','dirs':'[]','state':200,'type':1,"
              "'created_time':1,'lasted_time':2}").toStdString());
        const MusicCloudEntity_c d = MusicCloudEntity_c::fromJson(obj);
        QCOMPARE(d.id, 12);
        QCOMPARE(d.name, u"root"_s);
        QCOMPARE(d.size, 100);
        QCOMPARE(d.files, u"[]"_s);
        const MusicCloudEntity_c empty = MusicCloudEntity_c::fromJson(ordered_json::object());
        QCOMPARE(empty.id, -1);
        QCOMPARE(empty.files, QString());
        QVERIFY_THROWS_EXCEPTION(MyJsonTypeError,
                                 MusicCloudEntity_c::fromJson(ordered_json::parse(J("{'id':1,'uid':'x'}").toStdString())));
    }

    // What a folder's `files` text reads as, and what stays for the next read.
    void parseFiles_data()
    {
        QTest::addColumn<QString>("files");
        QTest::addColumn<int>("count");   // -1: none
        QTest::addColumn<bool>("logged");
        QTest::addRow("empty text") << QString() << 0 << false;
        QTest::addRow("empty list") << u"[]"_s << 0 << false;
        QTest::addRow("two files") << J("[{'fileNameId':'a_b','size':3},{'fileNameId':'c'}]") << 2 << false;
        QTest::addRow("an object") << J("{'fileNameId':'a'}") << -1 << false;
        QTest::addRow("not JSON") << u"[{"_s << -1 << true;
        QTest::addRow("a bad element") << J("[{'fileNameId':'a'},{'size':'big'}]") << -1 << true;
        QTest::addRow("an element that is no object") << J("[{'fileNameId':'a'},3]") << -1 << true;
    }
    void parseFiles()
    {
        QFETCH(QString, files);
        QFETCH(int, count);
        QFETCH(bool, logged);
        LogCapture log;
        MusicCloudEntity_c d;
        d.files = files;
        const auto list = d.parseContentFiles();
        QCOMPARE(list ? int(list->size()) : -1, count);
        QCOMPARE(d.hasFileList(), count >= 0);
        QCOMPARE(log.lines(), logged ? QStringList{u"PluginsStore/json 解析错误"_s} : QStringList());
        const auto rows = d.getContentList();
        QCOMPARE(rows ? int(rows->size()) : -1, count);
        if (count < 0) {
            // Nothing was kept: mended text reads on the next call.
            d.files = J("[{'fileNameId':'x'}]");
            QCOMPARE(d.parseContentFiles().value_or(QList<MusicCloudFileEntity_c>()).size(), 1);
        } else {
            // Kept: the text is not read again.
            d.files = u"garbage"_s;
            QCOMPARE(d.parseContentFiles()->size(), count);
            for (const MusicCloudListItem_c &row : *rows)
                QCOMPARE(row.type, MusicCloudListItemType_e::FileItem);
        }
    }

    void audioSourceOfName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hashed");
        QTest::addRow("md5_sha1") << md5 + u'_' + sha1 << true;
        QTest::addRow("no _") << md5 + sha1 << false;
        QTest::addRow("two _") << md5 + u'_' + sha1 + u"_x"_s << false;
    }
    void audioSourceOfName()
    {
        QFETCH(QString, name);
        QFETCH(bool, hashed);
        const SongAudioSrc_c src = file(name, 4096).getAudioSrc();
        QCOMPARE(src.src, name);
        QCOMPARE(src.info.type, MySrcType_e::MyId);
        QCOMPARE(src.info.size, 4096);
        QCOMPARE(src.info.duration, 180000);
        QCOMPARE(src.info.hash_md5, hashed ? std::optional(md5) : std::nullopt);
        QCOMPARE(src.info.hash_sha1, hashed ? std::optional(sha1) : std::nullopt);
        MusicCloudFileEntity_c noDuration = file(name);
        noDuration.info.duration.reset();
        QCOMPARE(noDuration.getAudioSrc().info.duration, -1);
    }

    void songOfFile_data()
    {
        QTest::addColumn<qint64>("lrcid");
        QTest::addColumn<QString>("binding");
        QTest::addRow("0") << qint64(0) << QString();
        QTest::addRow("-1") << qint64(-1) << QString();
        QTest::addRow("5") << qint64(5) << u"5"_s;
    }
    void songOfFile()
    {
        QFETCH(qint64, lrcid);
        QFETCH(QString, binding);
        MusicCloudFileEntity_c f = file(md5 + u'_' + sha1, 10, lrcid);
        f.icon = MySrc_c<MySrcInfo_c>(u"http://127.0.0.1/c.png"_s, MySrcInfo_c{MySrcType_e::MyCos});
        const SongEntity_c song = f.toSong();
        QCOMPARE(song.sid, 1000000);
        QCOMPARE(song.type, 200);
        QCOMPARE(song.name, u"歌"_s);
        QCOMPARE(song.artist, u"人"_s);
        QCOMPARE(song.info, f.info);
        QCOMPARE(song.icon, f.icon);
        QCOMPARE(song.audio, QList<SongAudioSrc_c>{f.getAudioSrc()});
        QCOMPARE(song.lyric.src, binding);
        QCOMPARE(song.lyric.info.type, binding.isEmpty() ? MySrcType_e::Undefined : MySrcType_e::MyId);
        // A row gives the song of its file, a folder row none.
        QCOMPARE(MusicCloudListItem_c::ofFile(f).toSong(), std::optional(song));
        QCOMPARE(MusicCloudListItem_c::ofDir(MusicCloudEntity_c()).toSong(), std::nullopt);
        QCOMPARE((MusicCloudListItem_c{MusicCloudListItemType_e::FileItem, std::nullopt, std::nullopt}).toSong(), std::nullopt);
    }

    void prevFile()
    {
        MusicCloudEntity_c d;
        d.size = 100;
        d.files = J("[{'fileNameId':'old','size':100}]");
        d.prevFile(file(u"new"_s, 30));
        QCOMPARE(d.size, 130);
        QCOMPARE(d.fileList()->size(), 2);
        QCOMPARE(d.fileList()->first().fileNameId, u"new"_s);
        // A folder whose list was never read gets one.
        MusicCloudEntity_c fresh;
        QVERIFY(fresh.prevFile(file(u"a"_s, 5)));
        QCOMPARE(fresh.size, 5);
        QCOMPARE(fresh.parseContentFiles()->size(), 1);
        // An unreadable list is left as it was.
        MusicCloudEntity_c broken;
        broken.files = u"{x"_s;
        QVERIFY(!broken.prevFile(file(u"a"_s, 5)));
        QCOMPARE(broken.size, 0);
        QVERIFY(!broken.hasFileList());
    }

    // A file's object: keys in order, the song info as a text inside it, and back again.
    void fileJson()
    {
        MusicCloudFileEntity_c f = file(md5 + u'_' + sha1, 42, 12);
        f.icon = MySrc_c<MySrcInfo_c>(u"http://127.0.0.1/c.png"_s, MySrcInfo_c{MySrcType_e::MyCos});
        const ordered_json j = f.toJson();
        QStringList keys;
        for (auto it = j.begin(); it != j.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{u"fileNameId"_s, u"size"_s, u"icon"_s, u"info"_s, u"lrcid"_s}));
        QVERIFY(j["info"].is_string());
        QCOMPARE(SongInfoEntity_c::fromJsonStr(QString::fromStdString(j["info"].get<std::string>())), f.info);
        QCOMPARE(MusicCloudFileEntity_c::fromJson(j), f);

        // The folder writes its list of such objects and reads it back.
        MusicCloudEntity_c d;
        d.setFileList({f, file(u"b"_s)});
        const QString text = d.saveContentFiles();
        QCOMPARE(d.files, text);
        MusicCloudEntity_c again;
        again.files = text;
        QCOMPARE(again.parseContentFiles(), d.fileList());
        QCOMPARE(d.saveContentDirs(), u"[]"_s);

        // Missing keys take their defaults; an empty info is an empty record, not an error.
        LogCapture log;
        const MusicCloudFileEntity_c bare = MusicCloudFileEntity_c::fromJson(ordered_json::object());
        QCOMPARE(bare, MusicCloudFileEntity_c());
        QCOMPARE(bare.icon.info.type, MySrcType_e::Undefined);
        QCOMPARE(log.lines(), QStringList());
        // An unreadable info text gives an empty info (the song reader logs it).
        const MusicCloudFileEntity_c broken =
            MusicCloudFileEntity_c::fromJson(ordered_json::parse(J("{'fileNameId':'a','info':'{x'}").toStdString()));
        QCOMPARE(broken.info, SongInfoEntity_c());
        QCOMPARE(broken.fileNameId, u"a"_s);
    }
};

QTEST_GUILESS_MAIN(TestMusicCloudEntity)
#include "tst_musiccloudentity.moc"
