// The checks of files handed to the program: does a file decode as audio (FFmpeg), what its
// status and the local-file filter say of it, and which addresses name local files.
#include "MyAudioProbe.h"
#include "MyHandedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Test columns carry their values as meta-types, so a type used in addColumn and QFETCH must be
// known to that system. The macro has to stand at global scope, outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(MyHandedSkip_e)

namespace {

bool ffmpeg(const QStringList &args)
{
    // The arguments go to the program as a list without a shell, so spaces and colons in file
    // names need no quoting. With -nostdin it can't wait for a key, and -y replaces an existing
    // output instead of asking.
    QProcess p;
    p.start(u"ffmpeg"_s, QStringList{u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s} + args);
    // False also when the program can't be started or runs longer than 60 seconds. The exit code
    // means something only after a normal exit, so the exit status is tested first.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure. Empty input gives 0 == 0, so it succeeds and leaves an
    // empty file, which the empty.mp3 case relies on.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Bytes that look like nothing: a fixed seed, so a failure can be repeated.
QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = seed;
    for (char &c : bytes) {
        // Unsigned arithmetic wraps at 32 bits, which this generator needs. Seed 1 gives 1664525 +
        // 1013904223 = 1015568748, and its top byte, 60, is the first byte written. The top byte
        // is used because the low bits of such a generator repeat after short periods.
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return bytes;
}

} // namespace

// Qt Test runs initTestCase once, before the other slots, so the data functions and tests can
// count on its files. Each test runs once per row of the _data function that shares its name. All
// files live in one temporary folder, which is removed with the object, and a failed initTestCase
// keeps the tests from running.
class TestHandedCheck : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString tone = u"sine=frequency=440:duration=2"_s;
        // FFmpeg picks container and codec from the extension, so one tone yields five formats. A
        // build without one of these encoders fails here, with the file's name in the message.
        for (const QString &name : {u"tone.wav"_s, u"tone.flac"_s, u"tone.mp3"_s, u"tone.ogg"_s, u"tone.m4a"_s})
            QVERIFY2(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, tone, path(name)}), qPrintable(name));
        QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=64x64:duration=1"_s, u"-frames:v"_s, u"1"_s,
                        path(u"picture.png"_s)}));
        // The size is far above the 10240 bytes that check() demands, so noise.mp3 gets past the
        // size rule there and is turned down for its contents.
        QVERIFY(writeFile(path(u"noise.mp3"_s), noise(600000, 1)));
        QVERIFY(writeFile(path(u"noise.flac"_s), noise(600000, 2)));
        QVERIFY(writeFile(path(u"noise.wav"_s), noise(600000, 3)));
        QByteArray text;
        while (text.size() < 600000)
            text += "这不是音乐，只是一段文字。 This is no music, only text.\n";
        QVERIFY(writeFile(path(u"notes.flac"_s), text));
        QVERIFY(writeFile(path(u"empty.mp3"_s), {}));
        // A real song with the wrong extension still decodes: the contents count, not the name.
        QVERIFY(QFile::copy(path(u"tone.flac"_s), path(u"named.mp3"_s)));
    }

    void probe_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("audio");
        QTest::addRow("wav") << u"tone.wav"_s << true;
        QTest::addRow("flac") << u"tone.flac"_s << true;
        QTest::addRow("mp3") << u"tone.mp3"_s << true;
        QTest::addRow("ogg vorbis") << u"tone.ogg"_s << true;
        QTest::addRow("m4a") << u"tone.m4a"_s << true;
        QTest::addRow("flac named .mp3") << u"named.mp3"_s << true;
        QTest::addRow("random bytes .mp3") << u"noise.mp3"_s << false;
        QTest::addRow("random bytes .flac") << u"noise.flac"_s << false;
        QTest::addRow("random bytes .wav") << u"noise.wav"_s << false;
        QTest::addRow("text named .flac") << u"notes.flac"_s << false;
        QTest::addRow("empty") << u"empty.mp3"_s << false;
        QTest::addRow("a picture") << u"picture.png"_s << false;
        QTest::addRow("missing") << u"gone.mp3"_s << false;
    }
    void probe()
    {
        QFETCH(QString, file);
        QFETCH(bool, audio);
        const std::optional<QString> why = MyAudioProbe_c::probe(path(file));
        // The probe returns a reason on failure and nothing on success, so the two flags must
        // differ: a song gives false != true, noise gives true != false.
        QVERIFY2(why.has_value() != audio, qPrintable(why.value_or(u"decodes"_s)));
        if (why)
            QVERIFY(!why->isEmpty());
    }

    // The whole check of one argument: the first reason that applies, in this order.
    void check_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<std::optional<MyHandedSkip_e>>("skip");
        QTest::addColumn<QString>("why");
        // An empty text is contained in every string, so rows with QString() leave the wording of
        // the reason unchecked.
        QTest::addRow("a song") << path(u"tone.wav"_s) << std::optional<MyHandedSkip_e>() << QString();
        QTest::addRow("its file address") << QUrl::fromLocalFile(path(u"tone.wav"_s)).toString()
                                          << std::optional<MyHandedSkip_e>() << QString();
        // Named from the folder the program was started in; FFmpeg and libmpv would take the
        // part before the colon for a protocol.
        QTest::addRow("relative, a colon after one letter") << u"x:colon.wav"_s << std::optional<MyHandedSkip_e>() << QString();
        QTest::addRow("relative, a colon after a word") << u"Live: 2019.wav"_s << std::optional<MyHandedSkip_e>() << QString();
        QTest::addRow("missing") << path(u"gone.mp3"_s) << std::optional(MyHandedSkip_e::NotFound) << u"not found"_s;
        QTest::addRow("folder") << m_dir.path() << std::optional(MyHandedSkip_e::Folder) << u"a folder"_s;
        // Only the names are built here; check() makes the links and copies before it uses them.
        QTest::addRow("link loop") << path(u"loop-a.mp3"_s) << std::optional(MyHandedSkip_e::LinkLoop) << u"links that loop"_s;
        QTest::addRow("dangling link") << path(u"dangling.mp3"_s) << std::optional(MyHandedSkip_e::NotFound)
                                       << u"a link to nothing"_s;
        // This is a copy of tone.wav, so size and contents would pass and only the name can be the
        // reason.
        QTest::addRow("no extension") << path(u"tone"_s) << std::optional(MyHandedSkip_e::Extension) << u"no audio extension"_s;
        QTest::addRow("under the size") << path(u"small.wav"_s) << std::optional(MyHandedSkip_e::TooSmall) << u"under"_s;
        QTest::addRow("empty") << path(u"empty.mp3"_s) << std::optional(MyHandedSkip_e::TooSmall) << u"an empty file"_s;
        QTest::addRow("not audio") << path(u"noise.mp3"_s) << std::optional(MyHandedSkip_e::NotAudio) << QString();
        QTest::addRow("web address") << u"https://127.0.0.1:9/a.mp3"_s << std::optional(MyHandedSkip_e::NotLocal)
                                     << u"not a local file"_s;
    }
    void check()
    {
        QFETCH(QString, arg);
        QFETCH(std::optional<MyHandedSkip_e>, skip);
        QFETCH(QString, why);
        // This setup runs again for every row. From the second row on, link and copy fail because
        // the names exist, and they leave the files as they are, so their results are not tested.
        QFile::link(path(u"loop-b.mp3"_s), path(u"loop-a.mp3"_s));
        QFile::link(path(u"loop-a.mp3"_s), path(u"loop-b.mp3"_s));
        QFile::link(path(u"nowhere.mp3"_s), path(u"dangling.mp3"_s));
        QFile::copy(path(u"tone.wav"_s), path(u"tone"_s));
        QFile::copy(path(u"tone.wav"_s), path(u"x:colon.wav"_s));
        QFile::copy(path(u"tone.wav"_s), path(u"Live: 2019.wav"_s));
        // The relative rows resolve against this folder. The change holds for the whole process
        // and stays in force after the test.
        QDir::setCurrent(m_dir.path());
        if (!QFile::exists(path(u"small.wav"_s)))
            QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=0.05"_s, path(u"small.wav"_s)}));
        // The filter of the local library: audio extensions, 10 KB at least.
        const MyLocalFileConfig_c config({}, {}, MyLocalFileFindType_e::BySoft, 10240);
        // Guards the test's own files: 0.05 seconds of 16-bit mono at 44100 Hz is about 4.4 KB,
        // two seconds about 176 KB. If either fell on the wrong side of the limit, the rows would
        // test another rule than they name.
        QVERIFY(QFileInfo(path(u"small.wav"_s)).size() < 10240 && QFileInfo(path(u"tone.wav"_s)).size() >= 10240);
        const MyHandedFile_c file = MyHandedFiles_c::check(arg, config, path(u"cache"_s));
        QCOMPARE(file.arg, arg);
        QCOMPARE(file.skip, skip);
        QVERIFY2(file.why.contains(why), qPrintable(file.why));
        // A song is present exactly when there is no reason to skip.
        QCOMPARE(file.song.has_value(), !skip.has_value());
        if (file.song) {
            // The song plays from the file's absolute path.
            const bool relative = !arg.startsWith(u'/') && !arg.contains(u"://"_s);
            // Both names with a colon count as relative, since neither holds "://". The other
            // accepted rows, plain path and file address, both mean tone.wav; a new accepted row
            // for another absolute file needs a change here.
            const QString named = relative ? path(arg) : path(u"tone.wav"_s);
            QCOMPARE(file.song->audio.value(0).src, named);
            QCOMPARE(file.path, named);
        }
    }

    void localPath_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<std::optional<QString>>("path");
        QTest::addRow("plain path") << u"/音乐/a b.mp3"_s << std::optional<QString>(u"/音乐/a b.mp3"_s);
        // Relative names are taken from the current folder as they are read.
        QTest::addRow("relative name") << u"a.mp3"_s << std::optional<QString>(QDir::current().absoluteFilePath(u"a.mp3"_s));
        // The expected path is worked out when the rows are built, right before they run, so it
        // fits whatever current folder check() left behind.
        QTest::addRow("colon in a name") << u"a:b.mp3"_s << std::optional<QString>(QDir::current().absoluteFilePath(u"a:b.mp3"_s));
        // Percent codes are decoded as UTF-8: %E9%9F%B3 is 音, %E4%B9%90 is 乐 and %20 a space. The
        // test creates no such file, so the answer must come from the text alone.
        QTest::addRow("file address") << u"file:///%E9%9F%B3%E4%B9%90/a%20b.mp3"_s
                                      << std::optional<QString>(u"/音乐/a b.mp3"_s);
        QTest::addRow("file address, raw text") << u"file:///音乐/a b.mp3"_s << std::optional<QString>(u"/音乐/a b.mp3"_s);
        // An empty optional stands for an address that names no local file.
        QTest::addRow("web address") << u"http://127.0.0.1/a.mp3"_s << std::optional<QString>();
        QTest::addRow("smb address") << u"smb://host/share/a.mp3"_s << std::optional<QString>();
    }
    void localPath()
    {
        QFETCH(QString, arg);
        QFETCH(std::optional<QString>, path);
        QCOMPARE(MyHandedFiles_c::localPath(arg), path);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHandedCheck)
#include "tst_handedcheck.moc"
