// The local tag reader: tags and covers of MP3 (ID3v2) and FLAC (Vorbis comments, picture
// blocks), legacy encodings in ID3 fields, the file-name fallback and the cover file.
#include "MyLocalSongInfo.h"
#include "MyTagText.h"
#include "SongEntity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

using namespace Qt::StringLiterals;

namespace {

// Makes a small set of audio files once, using the ffmpeg program and TagLib, then loads them
// through MyLocalSongInfo_c and compares the songs it returns with the tags that went in.
// initTestCase fills a temporary folder, and the later tests find its files by name, so they
// depend on its having passed. The reads rows pair a file with its expected fields, while
// legacyText hands raw bytes straight to the decoder and needs no file. The ffmpeg found on the
// path must have the libmp3lame and libvorbis encoders.
bool ffmpeg(const QStringList &args)
{
    QProcess p;
    // -nostdin keeps ffmpeg from waiting for keyboard input, and -y lets it overwrite an existing
    // output instead of asking.
    p.start(u"ffmpeg"_s, QStringList{u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s} + args);
    // waitForFinished is false both after 60 seconds and when the program could not be started, so
    // a missing ffmpeg fails the caller's QVERIFY. The exit code means something only after a
    // normal exit, hence the order.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file, so a caller that
    // relies on the content has to check for it.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The length is passed along because image data contains zero bytes, which would end a plain C
// string early.
TagLib::ByteVector bytes(const QByteArray &b) { return TagLib::ByteVector(b.constData(), uint(b.size())); }

// A text frame declared ISO-8859-1 whose bytes are written exactly as given.
void addRawLatin1Frame(TagLib::ID3v2::Tag *tag, const char *id, const QByteArray &raw)
{
    // Each raw byte becomes a character below U+0100, so the text fits the declared encoding and
    // TagLib has no need to switch to a Unicode one when saving.
    auto *frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::Latin1);
    // A String made from Latin-1 bytes maps each byte to one character, and is written back as
    // the same bytes.
    frame->setText(TagLib::String(raw.toStdString(), TagLib::String::Latin1));
    // The tag owns the frame from here on and deletes it.
    tag->addFrame(frame);
}

} // namespace

class TestLocalSongInfo : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_base;   // the cache base folder
    // The PNG bytes put into the tagged files, and also what the cached cover is compared with.
    QByteArray m_cover;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // The order of the steps matters: plain.wav is the source of every encoded file, and each copy
    // is taken at the moment its source holds just the tags the copy should have.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_base = m_dir.filePath(u"cache"_s);
        QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=1"_s, path(u"plain.wav"_s)}));
        QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=32x32:duration=1"_s, u"-frames:v"_s, u"1"_s,
                        path(u"cover.png"_s)}));
        m_cover = readAll(path(u"cover.png"_s));
        QVERIFY(!m_cover.isEmpty());

        // MP3 with ID3v2.3 text frames and two pictures, the first one empty.
        QVERIFY(ffmpeg({u"-i"_s, path(u"plain.wav"_s), u"-codec:a"_s, u"libmp3lame"_s, path(u"tagged.mp3"_s)}));
        {
            TagLib::MPEG::File f(QFile::encodeName(path(u"tagged.mp3"_s)).constData());
            TagLib::ID3v2::Tag *tag = f.ID3v2Tag(true);
            tag->setTitle(TagLib::String("晴天", TagLib::String::UTF8));
            tag->setArtist(TagLib::String("周杰伦", TagLib::String::UTF8));
            tag->setAlbum(TagLib::String("叶惠美", TagLib::String::UTF8));
            // Placed before the real picture, so a reader that stops at the first picture frame
            // would find no image data and fail the cover check.
            auto *empty = new TagLib::ID3v2::AttachedPictureFrame;
            tag->addFrame(empty);
            auto *picture = new TagLib::ID3v2::AttachedPictureFrame;
            picture->setMimeType("image/png");
            picture->setPicture(bytes(m_cover));
            tag->addFrame(picture);
            // ID3v2.3 has no UTF-8 text encoding, so TagLib stores these Chinese texts as UTF-16.
            QVERIFY(f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3));
        }
        // MP3 whose ISO-8859-1 frames hold GBK, Latin-1 and UTF-8 bytes, as old taggers wrote them.
        QVERIFY(QFile::copy(path(u"tagged.mp3"_s), path(u"legacy.mp3"_s)));
        {
            TagLib::MPEG::File f(QFile::encodeName(path(u"legacy.mp3"_s)).constData());
            // Drops the tags and pictures that came with the copy. Otherwise the cover of
            // tagged.mp3 would still be there, and the row for this file expects none.
            f.strip();
            TagLib::ID3v2::Tag *tag = f.ID3v2Tag(true);
            addRawLatin1Frame(tag, "TIT2", QByteArray("\xc7\xe7\xcc\xec"));                     // 晴天 in GBK
            // The literal is split after \xfc because a hex escape takes in every hex digit that
            // follows, and the "e" would become part of it.
            addRawLatin1Frame(tag, "TPE1", QByteArray("M\xf6tley Cr\xfc" "e"));                 // Latin-1
            addRawLatin1Frame(tag, "TALB", QString(u"七里香"_s).toUtf8());                       // UTF-8
            QVERIFY(f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3));
        }
        // FLAC with lower-case field names (as ffmpeg writes them), a repeated title and a picture.
        QVERIFY(ffmpeg({u"-i"_s, path(u"plain.wav"_s), u"-metadata"_s, u"title=first"_s, u"-metadata"_s,
                        u"artist=A/B"_s, u"-metadata"_s, u"album=Live"_s, path(u"tagged.flac"_s)}));
        // Makes sure ffmpeg really wrote the field name in lower case. The search is
        // case-sensitive, so "TITLE=first" would stop the run here rather than leave that case
        // untested.
        QVERIFY(readAll(path(u"tagged.flac"_s)).contains("title=first"));
        // Copied before the second title and the picture are added, so this file keeps "first" and
        // has no cover.
        QVERIFY(QFile::copy(path(u"tagged.flac"_s), path(u"lower.flac"_s)));
        {
            TagLib::FLAC::File f(QFile::encodeName(path(u"tagged.flac"_s)).constData());
            // The false keeps the existing title instead of replacing it, leaving two values in
            // the order first, second.
            f.xiphComment(true)->addField("TITLE", "second", false);
            auto *picture = new TagLib::FLAC::Picture;
            picture->setMimeType("image/png");
            picture->setData(bytes(m_cover));
            f.addPicture(picture);
            QVERIFY(f.save());
        }
        // The content is that of tagged.flac, so a different result for this file can only come
        // from its name.
        QVERIFY(QFile::copy(path(u"tagged.flac"_s), path(u"upper.FLAC"_s)));
        // WAV with an ID3v2 chunk (read by the WAV reader, not scanned for MP3 frames) and Ogg
        // Vorbis with its own comments.
        QVERIFY(QFile::copy(path(u"plain.wav"_s), path(u"tagged.wav"_s)));
        {
            TagLib::RIFF::WAV::File f(QFile::encodeName(path(u"tagged.wav"_s)).constData());
            f.ID3v2Tag()->setTitle(TagLib::String("稻香", TagLib::String::UTF8));
            f.ID3v2Tag()->setArtist(TagLib::String("周杰伦", TagLib::String::UTF8));
            QVERIFY(f.save());
        }
        QVERIFY(ffmpeg({u"-i"_s, path(u"plain.wav"_s), u"-c:a"_s, u"libvorbis"_s, u"-metadata"_s, u"title=夜曲"_s,
                        u"-metadata"_s, u"artist=Jay"_s, u"-metadata"_s, u"album=十一月的萧邦"_s, path(u"tagged.ogg"_s)}));
    }

    void reads_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<bool>("hasCover");
        QTest::addRow("mp3 id3v2") << u"tagged.mp3"_s << u"晴天"_s << u"周杰伦"_s << u"叶惠美"_s << true;
        QTest::addRow("mp3 legacy bytes") << u"legacy.mp3"_s << u"晴天"_s << u"Mötley Crüe"_s << u"七里香"_s << false;
        QTest::addRow("flac lower-case fields") << u"lower.flac"_s << u"first"_s << u"A/B"_s << u"Live"_s << false;
        QTest::addRow("flac later title wins") << u"tagged.flac"_s << u"second"_s << u"A/B"_s << u"Live"_s << true;
        // Upper-case extension: read for an ID3 tag, which it has not.
        QTest::addRow("FLAC in capitals") << u"upper.FLAC"_s << u"upper"_s << QString() << QString() << false;
        // With no title to read, the name is expected to be the file name without its extension,
        // while artist and album stay empty.
        QTest::addRow("no tags") << u"plain.wav"_s << u"plain"_s << QString() << QString() << false;
        QTest::addRow("wav id3 chunk") << u"tagged.wav"_s << u"稻香"_s << u"周杰伦"_s << QString() << false;
        QTest::addRow("ogg vorbis comments") << u"tagged.ogg"_s << u"夜曲"_s << u"Jay"_s << u"十一月的萧邦"_s << false;
    }
    void reads()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(QString, album);
        QFETCH(bool, hasCover);
        const QString p = path(file);
        // The list holds the audio file first and the cache base folder second.
        const std::optional<SongEntity_c> song = MyLocalSongInfo_c::loadLocalSongInfo({p, m_base}, true);
        QVERIFY(song);
        QCOMPARE(song->sid, 1000000);
        QCOMPARE(song->type, 101);
        QCOMPARE(song->name, title);
        QCOMPARE(song->artist, artist);
        QCOMPARE(song->info.name, title);
        QCOMPARE(song->info.artist, artist);
        QCOMPARE(song->info.album, album);
        QCOMPARE(song->info.created_time, 0);
        // This is the time of the last metadata change, which on Unix also moves on a rename or a
        // permission change, not the time the content was last written.
        QCOMPARE(song->info.lasted_time, QFileInfo(p).metadataChangeTime().toMSecsSinceEpoch());
        QCOMPARE(song->audio.size(), 1);
        QCOMPARE(song->audio[0].info.type, MySrcType_e::Local);
        QCOMPARE(song->audio[0].src, QFileInfo(p).absoluteFilePath());
        QCOMPARE(song->audio[0].info.size, QFileInfo(p).size());
        QCOMPARE(song->audio[0].info.hash_md5, std::nullopt);
        if (!hasCover) {
            QCOMPARE(song->icon.src, QString());
            return;
        }
        QCOMPARE(song->icon.info.type, MySrcType_e::LocalCacheId);
        // The cover's file name in the cache is the key derived from the audio source, so the icon
        // can be checked without knowing the name beforehand.
        QCOMPARE(song->icon.src, SongEntity_c::audioSrcToKey(song->audio[0]));
        QCOMPARE(readAll(m_base + u"/lorimel//image/"_s + u'/' + song->icon.src), m_cover);
    }

    // Covers a path that does not exist and one that exists but is a folder.
    void missingFileGivesNothing()
    {
        QVERIFY(!MyLocalSongInfo_c::loadLocalSongInfo({path(u"gone.mp3"_s), m_base}));
        QVERIFY(!MyLocalSongInfo_c::loadLocalSongInfo({m_dir.path(), m_base}));
    }

    // A file that is no audio at all still gives a song named after it.
    void brokenFileKeepsItsName()
    {
        // All bytes are 0xff, which matches the MPEG frame sync of eleven set bits at every
        // position, yet the bitrate index 1111 that follows is not a valid one.
        QFile f(path(u"broken.mp3"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\xff'));
        f.close();
        const auto song = MyLocalSongInfo_c::loadLocalSongInfo({f.fileName(), m_base});
        QVERIFY(song);
        QCOMPARE(song->name, u"broken"_s);
    }

    void legacyText_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("text");
        QTest::addRow("ascii") << QByteArray("Yesterday") << u"Yesterday"_s;
        // 0xc7 would open a two-byte UTF-8 sequence, but 0xe7 is no continuation byte, so these
        // bytes cannot be UTF-8. As GBK they are the pairs c7e7 and ccec.
        QTest::addRow("gbk short") << QByteArray("\xc7\xe7\xcc\xec") << u"晴天"_s;
        QTest::addRow("gbk name") << QByteArray("\xd6\xdc\xbd\xdc\xc2\xd7") << u"周杰伦"_s;
        QTest::addRow("utf-8") << QString(u"稻香"_s).toUtf8() << u"稻香"_s;
        // f6 74 and fc 65 also have the form of GBK pairs, so a check of byte ranges alone would
        // not keep this text Latin-1.
        QTest::addRow("latin-1") << QByteArray("M\xf6tley Cr\xfc" "e") << u"Mötley Crüe"_s;
        // 0xff is neither valid in UTF-8 nor a GBK lead byte, so each byte is expected as the
        // Latin-1 character U+00FF.
        QTest::addRow("no encoding fits") << QByteArray("\xff\xff") << u"ÿÿ"_s;
    }
    void legacyText()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, text);
        QCOMPARE(MyTagText_c::decodeLegacy(raw), text);
    }

    // Many files read at once on workers give each its own tags.
    void concurrentReads()
    {
        // All sixteen reads are started before the first is waited for, and they share two source
        // files and one cache folder.
        QList<QFuture<std::optional<SongEntity_c>>> futures;
        for (int i = 0; i < 16; ++i)
            futures << QtConcurrent::run(&MyLocalSongInfo_c::loadLocalSongInfo,
                                         QStringList{path(i % 2 ? u"legacy.mp3"_s : u"tagged.flac"_s), m_base}, true);
        for (int i = 0; i < futures.size(); ++i) {
            futures[i].waitForFinished();
            // Futures stay in starting order, so the parity of i tells the file again: odd is
            // legacy.mp3, even is tagged.flac.
            QCOMPARE(futures[i].result()->name, i % 2 ? u"晴天"_s : u"second"_s);
        }
    }
};

QTEST_GUILESS_MAIN(TestLocalSongInfo)
#include "tst_localsonginfo.moc"
