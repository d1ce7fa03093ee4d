// WebDAV end to end: the program's start-up runs in this process, signed in against the fake
// service (fake_playlist_runner, a process of its own), beside a real Apache share
// (tests/support/with-webdav.sh) and a PulseAudio null sink. A user adds a connection on the add
// page ("webdav服务器正常可用" after the status check), renames it on its edit page (the service
// keeps its link and credentials; the edit page shows them plain, the password masked), opens it,
// taps a song in "我的 音乐 100%"
// (heard; its title on MPRIS; a seek after the Digest nonce went stale still sounds), uploads two
// local songs (progress shown, then listed) and plays one of them from its local copy; the picker
// ticks a song and lists it among the selected. With TESSELO_SHOT_DIR set it goes on to leave
// screenshots of every page and sheet there, light and night, the browser narrow and wide.
#include "AudioStore.h"
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyApp.h"
#include "MyAudioPlayer.h"
#include "MyDataBase_c.h"
#include "MyGraphicsApi.h"
#include "MyRoute.h"
#include "MySoundRecorder.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "QuickTestSupport.h"
#include "RunProcess.h"
#include "SettingStore.h"
#include "StopProcess.h"
#include "ThemeStore.h"
#include "UserStore.h"
#include "WebdavBottomSheet.h"
#include "WebdavStore.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString root() { return qEnvironmentVariable("TESSELO_TEST_ROOT"); }
QString share() { return qEnvironmentVariable("TESSELO_WEBDAV_ROOT") + u"/digest"_s; }
QString shareFolder() { return share() + u"/我的 音乐 100%"_s; }
QString localFolder() { return root() + u"/local"_s; }
// The connection's name once renamed on its edit page.
QString renamed() { return u"我的 WebDAV 改"_s; }

bool makeSong(const QString &file, int hz, int seconds, const QString &title)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QProcess p;
    p.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                          u"sine=frequency=%1:sample_rate=44100:duration=%2"_s.arg(hz).arg(seconds), u"-metadata"_s,
                          u"title="_s + title, file});
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

// Rows of an earlier start: the agreement given, this version seen, signed in as the runner's
// user, in the light theme, the WebDAV plugin installed.
void earlierStart()
{
    const QString file = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u"/database/sqlite/"_s
                         + QString::fromLatin1(MyDataBase_c::fileName);
    QDir().mkpath(QFileInfo(file).absolutePath());
    auto db = MyDataBase_c::openHere(file);
    QList<SingletionEntityDB> rows{SingletionEntityDB::fromCreate(QString(), SettingStore::firstStartRow),
                                   SingletionEntityDB::fromCreate(u"800"_s, SettingStore::lastVersionRow),
                                   SingletionEntityDB::fromCreate(u"1"_s, 1210000),
                                   SingletionEntityDB::fromCreate(uR"({"uid":7,"name":"tester","passwd":"","jwt":"runner-token"})"_s, 1000000)};
    db->singletion.setsSync(rows);
    QList<PluginEntityDB> plugins{PluginEntityDB::fromCreate(
        uR"({"tag":3,"name":"Webdav支持","info":"","depict":"","version":2,"config":{},"minLimitAppVersion":-1,"maxLimitAppVersion":-1,"isInstalled":true})"_s,
        3)};
    db->plugins.setsSync(plugins);
    db->close();
}

void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item->objectName() == name)
        out << item;
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

SongEntity_c localSong(const QString &file, const QString &name)
{
    SongAudioSrcInfo_c info;
    info.type = MySrcType_e::Local;
    SongEntity_c song{.sid = qint64(qHash(file) & 0xffffff), .name = name, .artist = u"本地"_s};
    song.audio = {SongAudioSrc_c(file, info)};
    return song;
}

} // namespace

class TestWebdavEndToEnd : public QObject {
    Q_OBJECT

    QQmlApplicationEngine m_engine;
    MyApp *m_app = nullptr;
    QProcess m_runner;
    QByteArray m_runnerOut;

    QQuickWindow *window() { return qobject_cast<QQuickWindow *>(m_engine.rootObjects().value(0)); }
    bool inWindow(QQuickItem *i)
    {
        const QPointF at = i->mapToScene(QPointF(i->width() / 2, i->height() / 2));
        return i->isVisible() && i->width() > 0 && at.x() >= 0 && at.y() >= 0 && at.x() < window()->width()
               && at.y() < window()->height();
    }
    // The last visible item named `name` inside the window (the topmost page or sheet comes last).
    QQuickItem *item(const QString &name)
    {
        QList<QQuickItem *> all;
        collect(window()->contentItem(), name, all);
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (inWindow(*it))
                return *it;
        return nullptr;
    }
    QQuickItem *textItem(QQuickItem *from, const QString &text)
    {
        QQuickItem *found = nullptr;
        if (from->isVisible() && from->inherits("QQuickText") && from->property("text").toString() == text && inWindow(from))
            found = from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *deeper = textItem(child, text))
                found = deeper;
        return found;
    }
    template <typename F>
    void clickWhenSettled(F find, const QString &what)
    {
        QVERIFY2(quickClickWhenSettled(window(), find, 600), qPrintable(u"not shown: "_s + what));
    }
    void clickItem(const QString &name) { clickWhenSettled([this, name] { return item(name); }, name); }
    void clickText(const QString &text)
    {
        clickWhenSettled([this, text] { return textItem(window()->contentItem(), text); }, text);
    }
    // A text inside the item named `scope` (a sheet over a page that shows the same names).
    void clickTextIn(const QString &scope, const QString &text)
    {
        clickWhenSettled([this, scope, text] {
            QQuickItem *in = item(scope);
            return in ? textItem(in, text) : nullptr;
        }, text);
    }
    void typeInto(const QString &name, const QString &text)
    {
        clickItem(name);
        QTest::qWait(200);
        typeKeys(text);
    }
    // Key events that carry their text, as an input method gives Chinese text.
    void typeKeys(const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window(), &release);
        }
    }
    bool shows(const QString &text) { return textItem(window()->contentItem(), text) != nullptr; }
    // The text field inside the input named `name`.
    QQuickItem *fieldOf(const QString &name)
    {
        QQuickItem *input = item(name);
        if (!input)
            return nullptr;
        QList<QQuickItem *> fields;
        collect(input, u"inputField"_s, fields);
        collect(input, u"inputArea"_s, fields);
        for (QQuickItem *f : fields)
            if (f->isVisible())
                return f;
        return nullptr;
    }
    QString fieldText(const QString &name)
    {
        QQuickItem *f = fieldOf(name);
        return f ? f->property("text").toString() : u"<no field %1>"_s.arg(name);
    }
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("TESSELO_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(700);   // pages and sheets slide in
        QDir().mkpath(dir);
        window()->grabWindow().save(dir + u'/' + name + u".png"_s);
    }
    void back()
    {
        MyRoute_c::back();
        QTest::qWait(500);
    }
    int accessLines(const QString &part)
    {
        QFile log(qEnvironmentVariable("TESSELO_WEBDAV_ACCESS_LOG"));
        if (!log.open(QIODevice::ReadOnly))
            return -1;
        return int(log.readAll().count(QUrl::toPercentEncoding(part, "/")));
    }
    MyAudioPlayer_c *player() { return GlobalStore::audio_s()->player(); }
    // Records the null sink while the player moves 1.5 s on: what it played in that time is
    // heard at `hz`, whatever the machine's pace.
    void hear(int hz, const QString &what)
    {
        QTRY_COMPARE_WITH_TIMEOUT(player()->state(), MyAudioState_e::Play, 30000);
        const qint64 from = player()->currentMs();
        QTRY_VERIFY_WITH_TIMEOUT(player()->currentMs() > from + 300, 30000);
        MySoundRecorder recorder(root() + u"/heard.raw"_s);
        const qint64 start = player()->currentMs();
        QTRY_VERIFY_WITH_TIMEOUT(player()->currentMs() > start + 1500, 30000);
        QTest::qWait(200);   // the sink's latency
        const MyHeard heard = recorder.stop();
        QVERIFY2(heard.seconds > 0.5 && qAbs(heard.frequency - hz) < hz / 8,
                 qPrintable(what + u": "_s + QString::number(heard.seconds) + u" s at "_s + QString::number(heard.frequency)));
    }

    // The pages and sheets of the browser, for the screenshots of one theme.
    void shootSheets(const QString &theme)
    {
        // The row menu and the details of the song's entry.
        clickItem(u"webdavRowMenu"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shows(u"重命名"_s), 10000);
        shot(u"webdav-row-menu-"_s + theme);
        clickText(u"详情"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"webdavDetails"_s), 10000);
        shot(u"webdav-details-"_s + theme);
        back();
        back();
        // The search sheet.
        QTRY_VERIFY_WITH_TIMEOUT(item(u"btnMenu"_s), 10000);
        clickItem(u"btnMenu"_s);
        clickText(u"搜索"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"webdavSearch"_s), 10000);
        shot(u"webdav-search-"_s + theme);
        back();
        // The picker: connections, files, the selected songs.
        QPointer<WebdavBottomSheet> sheets = WebdavBottomSheet::instance();
        bool picked = false;
        myDetach([](bool *done) -> QCoro::Task<> {
            co_await WebdavBottomSheet::showSelectPopup(true, true, nullptr);
            *done = true;
        }(&picked), u"picker"_s, WebdavStore::mylog());
        QTRY_VERIFY_WITH_TIMEOUT(item(u"webdavSelectConnections"_s), 10000);
        shot(u"webdav-pick-connection-"_s + theme);
        clickTextIn(u"webdavSelectConnections"_s, renamed());
        QTRY_VERIFY_WITH_TIMEOUT(item(u"webdavPickList"_s) && textItem(item(u"webdavPickList"_s), u"我的 音乐 100%"_s), 20000);
        clickTextIn(u"webdavPickList"_s, u"我的 音乐 100%"_s);
        QTRY_VERIFY_WITH_TIMEOUT(textItem(item(u"webdavPickList"_s), u"歌 曲.mp3"_s), 20000);
        clickTextIn(u"webdavPickList"_s, u"歌 曲.mp3"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shows(u"已选（1）"_s), 10000);
        shot(u"webdav-pick-files-"_s + theme);
        // "已选（1）" opens the selected songs: the one ticked, not the empty placeholder.
        clickItem(u"webdavSelectedCount"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"webdavPickedList"_s) && textItem(item(u"webdavPickedList"_s), u"歌 曲.mp3"_s), 20000);
        QVERIFY(!textItem(item(u"webdavPickedList"_s), u"空空如也~"_s));
        shot(u"webdav-pick-selected-"_s + theme);
        back();
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"webdavPickedList"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"webdavPickList"_s), 10000);   // the picker stays open under it
        clickItem(u"webdavPickCancel"_s);
        QTest::qWait(500);
        back();
        QTRY_VERIFY_WITH_TIMEOUT(picked, 10000);
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DISPLAY")
            || qEnvironmentVariableIsEmpty("TESSELO_WEBDAV_HTTP") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs with-pulse.sh, with-webdav.sh, a session bus and an X display");
        QVERIFY(makeSong(shareFolder() + u"/歌 曲.mp3"_s, 660, 40, u"歌 曲"_s));
        QVERIFY(makeSong(localFolder() + u"/上传 一.flac"_s, 440, 20, u"上传 一"_s));
        QVERIFY(makeSong(localFolder() + u"/上传 二.flac"_s, 880, 20, u"上传 二"_s));

        connect(&m_runner, &QProcess::readyReadStandardOutput, this, [this] { m_runnerOut += m_runner.readAllStandardOutput(); });
        m_runner.start(qEnvironmentVariable("TESSELO_BUILD_DIR") + u"/tests/fake_playlist_runner"_s, {});
        QVERIFY(m_runner.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_runnerOut.contains("listening "), 30000);
        const auto value = [this](const char *key) {
            const qsizetype at = m_runnerOut.indexOf(key);
            return QString::fromUtf8(m_runnerOut.mid(at + qsizetype(strlen(key))).split('\n').value(0)).trimmed();
        };
        qputenv("TESSELO_SERVICE_URL", (value("listening ") + u'/').toUtf8());
        qputenv("TESSELO_WEBDAV_KEY_FILE", value("webdav key ").toUtf8());
        earlierStart();
    }
    void cleanupTestCase()
    {
        stopProcess(m_runner);
    }

    void addPlayUpload()
    {
        m_engine.addImportPath(u"qrc:/"_s);
        m_app = new MyApp(&m_engine, this);
        QSignalSpy done(m_app, &MyApp::afterFirstFrameFinished);
        QCoro::waitFor(m_app->runMain({}));
        QVERIFY(!m_app->showsError());
        QVERIFY(done.wait(30000));
        // The local songs the upload sheet picks: the two files, in place of the local-song picker
        // of the song lists (its library would need a scan of them first).
        WebdavBottomSheet::setSelectLocalSongs([]() -> QCoro::Task<std::optional<QList<SongEntity_c>>> {
            co_return QList<SongEntity_c>{localSong(localFolder() + u"/上传 一.flac"_s, u"上传 一"_s),
                                          localSong(localFolder() + u"/上传 二.flac"_s, u"上传 二"_s)};
        });
        window()->resize(1280, 800);
        QTRY_VERIFY_WITH_TIMEOUT(GlobalStore::user_s()->isLogin(), 20000);

        // The connection page, empty; the add page.
        myDetach(MyRoute_c::toNamed(u"/webdav"_s), u"/webdav"_s, WebdavStore::mylog());
        QTRY_VERIFY_WITH_TIMEOUT(item(u"webdavAddEmpty"_s), 20000);
        shot(u"webdav-list-empty-light"_s);
        clickItem(u"webdavAddEmpty"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"webdavNameInput"_s), 10000);
        typeInto(u"webdavNameInput"_s, u"我的 WebDAV"_s);
        typeInto(u"webdavDepictInput"_s, u"测试用的共享"_s);
        typeInto(u"webdavLinkInput"_s, qEnvironmentVariable("TESSELO_WEBDAV_HTTP") + u"/digest"_s);
        typeInto(u"webdavUserInput"_s, qEnvironmentVariable("TESSELO_WEBDAV_USER"));
        typeInto(u"webdavPasswdInput"_s, qEnvironmentVariable("TESSELO_WEBDAV_PASSWORD"));
        clickItem(u"webdavCheckStatus"_s);
        QTRY_COMPARE_WITH_TIMEOUT(item(u"webdavStatusLine"_s)->property("text").toString(), u"webdav服务器正常可用"_s, 20000);
        shot(u"webdav-add-light"_s);
        clickItem(u"webdavSubmit"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shows(u"我的 WebDAV"_s) && !item(u"webdavNameInput"_s), 20000);
        QCOMPARE(GlobalStore::webdav_s()->list_my().size(), 1);
        shot(u"webdav-list-light"_s);

        // Renamed on its edit page, nothing else touched: the service keeps the link and the
        // credentials (read back from it, deciphered), and the connection still opens and plays.
        const qint64 id = GlobalStore::webdav_s()->list_my().value(0).id;
        clickItem(u"webdavEdit"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"webdavNameInput"_s), 10000);
        clickItem(u"webdavNameInput"_s);
        QTest::qWait(200);
        QTest::keyClick(window(), Qt::Key_End);
        typeKeys(u" 改"_s);
        QTRY_COMPARE_WITH_TIMEOUT(fieldText(u"webdavNameInput"_s), renamed(), 10000);
        clickItem(u"webdavSubmit"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shows(renamed()) && !item(u"webdavNameInput"_s), 20000);
        WebdavStore *webdav = GlobalStore::webdav_s();
        webdav->clearCache();
        const std::optional<WebdavEntity_c> kept = QCoro::waitFor(webdav->load_webdavItem(id));
        QVERIFY(kept);
        QCOMPARE(kept->name, renamed());
        QCOMPARE(kept->depict, u"测试用的共享"_s);
        QCOMPARE(kept->link, qEnvironmentVariable("TESSELO_WEBDAV_HTTP") + u"/digest"_s);
        QCOMPARE(kept->username, qEnvironmentVariable("TESSELO_WEBDAV_USER"));
        QVERIFY2(kept->passwd == qEnvironmentVariable("TESSELO_WEBDAV_PASSWORD"), "the password on the service changed");
        // Opened again: the plain link and user name, the password masked, the check passes.
        clickItem(u"webdavEdit"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"webdavNameInput"_s), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(fieldText(u"webdavLinkInput"_s), kept->link, 10000);
        QCOMPARE(fieldText(u"webdavUserInput"_s), kept->username);
        QVERIFY(fieldText(u"webdavPasswdInput"_s) == kept->passwd);
        QCOMPARE(fieldOf(u"webdavPasswdInput"_s)->property("echoMode").toInt(), 2);   // TextInput.Password
        QVERIFY(!fieldOf(u"webdavPasswdInput"_s)->property("displayText").toString().contains(kept->passwd));
        clickItem(u"webdavCheckStatus"_s);
        QTRY_COMPARE_WITH_TIMEOUT(item(u"webdavStatusLine"_s)->property("text").toString(), u"webdav服务器正常可用"_s, 20000);
        shot(u"webdav-edit-light"_s);
        back();

        // Its folders; a song of "我的 音乐 100%" heard, its title on MPRIS.
        clickText(renamed());
        QTRY_VERIFY_WITH_TIMEOUT(shows(u"我的 音乐 100%"_s), 30000);
        clickText(u"我的 音乐 100%"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shows(u"歌 曲.mp3"_s), 30000);
        clickText(u"歌 曲.mp3"_s);
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::playlist_s()->ssong().name, u"歌 曲"_s, 30000);
        QCOMPARE(GlobalStore::playlist_s()->slist().pid, 104);
        hear(660, u"the share's song"_s);
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(runProcess(u"playerctl"_s, {u"--player=tesselo"_s, u"metadata"_s, u"title"_s}).out).trimmed(),
                                  u"歌 曲"_s, 20000);
        shot(u"webdav-folders-wide-light"_s);

        // Apache's nonces live 5 s: a seek after that still sounds.
        QTRY_VERIFY_WITH_TIMEOUT(player()->currentMs() > 6500, 30000);
        QCoro::waitFor(player()->setCurrent(1000));
        QTRY_VERIFY_WITH_TIMEOUT(player()->currentMs() < 6000, 10000);
        hear(660, u"after the seek"_s);

        // Two local songs uploaded into the folder shown: progress, then listed.
        clickItem(u"webdavUpload"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"webdavUploadSheet"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"webdavUploadPercent"_s) || item(u"webdavUploadDone"_s), 30000);
        shot(u"webdav-upload-light"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"webdavUploadDone"_s), 60000);
        QVERIFY(item(u"webdavUploadStatus"_s)->property("text").toString().contains(u"已全部完成上传"_s));
        shot(u"webdav-upload-done-light"_s);
        clickItem(u"webdavUploadDone"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shows(u"上传 一.flac"_s) && shows(u"上传 二.flac"_s), 30000);
        QVERIFY(QFileInfo::exists(shareFolder() + u"/.lorimel/info.json"_s));

        // The uploaded song plays from its local copy: nothing of it is fetched from the share.
        const int fetched = accessLines(u"GET /digest/我的 音乐 100%/上传 二.flac"_s);
        clickText(u"上传 二.flac"_s);
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::playlist_s()->ssong().name, u"上传 二"_s, 30000);
        hear(880, u"the uploaded song"_s);
        QCOMPARE(accessLines(u"GET /digest/我的 音乐 100%/上传 二.flac"_s), fetched);

        shootSheets(u"light"_s);
        if (qEnvironmentVariableIsEmpty("TESSELO_SHOT_DIR"))
            return;   // the rest takes the screenshots of the night theme and the narrow window

        // Narrow, then the night theme.
        window()->resize(600, 900);
        QTest::qWait(500);
        shot(u"webdav-folders-narrow-light"_s);
        GlobalStore::theme_s()->setUseModel(MyThemeUseModel_e::Night);
        QTest::qWait(500);
        shot(u"webdav-folders-narrow-night"_s);
        window()->resize(1280, 800);
        QTest::qWait(500);
        shot(u"webdav-folders-wide-night"_s);
        shootSheets(u"night"_s);
        clickItem(u"webdavUpload"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"webdavUploadDone"_s), 60000);
        shot(u"webdav-upload-done-night"_s);
        clickItem(u"webdavUploadDone"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"webdavUploadSheet"_s), 10000);
        back();
        QTRY_VERIFY_WITH_TIMEOUT(item(u"webdavEdit"_s), 10000);
        shot(u"webdav-list-night"_s);
        clickItem(u"webdavEdit"_s);
        QTRY_COMPARE_WITH_TIMEOUT(fieldText(u"webdavLinkInput"_s), qEnvironmentVariable("TESSELO_WEBDAV_HTTP") + u"/digest"_s, 10000);
        clickItem(u"webdavCheckStatus"_s);
        QTRY_COMPARE_WITH_TIMEOUT(item(u"webdavStatusLine"_s)->property("text").toString(), u"webdav服务器正常可用"_s, 20000);
        shot(u"webdav-edit-night"_s);
        back();
        myDetach(MyRoute_c::toNamed(u"/webdav/addwebdav"_s), u"/webdav/addwebdav"_s, WebdavStore::mylog());
        QTRY_VERIFY_WITH_TIMEOUT(item(u"webdavNameInput"_s), 10000);
        shot(u"webdav-add-night"_s);
        back();
    }
};

int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    TestWebdavEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_webdav_e2e.moc"
