// Bilibili end to end, as a user meets it: the program's start-up runs in this process with its
// real player on a PulseAudio null sink and its MPRIS service on a private session bus, against
// the two runners a person would start (build/tests/fake_bili_runner, fake_playlist_runner).
//
// The plugin manager lists the built-in plugins while the service is down; with it up, "Bilibili
//支持" is installed (its notice confirmed) and its row then offers " 移除 ". The search page's
// "Bili歌曲" finds the videos; a tap on the three-part one plays P1 (its tone is heard) and opens
// "选择分P" with P1 marked; a tap on P2 plays P2, heard, and named by MPRIS, with the video's cover
// (P2 has no first frame). The covers come from the fake and show in the playing song's icon. The
// mark of the video list follows the current song: to the one-part video once tapped (it plays and,
// its one part read, opens no chooser), off every row while a local file plays, back on a second
// tap (its part known: no read). The list's menu entry "添加到歌单" with nothing checked opens
// edit mode and says so. The screen mask's page turns the mask on. With the service's runner stopped, a new playlist for the service becomes, once
// "替换创建本地歌单？" is confirmed, a local one (its id in row 1100016, its record); into it go a
// custom Bili song found by its BV and part 2 and a video's parts imported by its id, which the
// database file holds as sqlite3 reads it (values, part numbers, created times in ms); the custom
// song, tapped, is heard. Then a search result's "addSix" and two parts checked in "选择分P" (the
// menu's "添加到歌单") go through the pick sheet "(n)添加到..." into that playlist, whose song row
// holds them as the imports make them; two videos checked in the list (its menu's "添加到歌单"),
// both held already, are skipped. With TESSELO_SHOTS set, screenshots of each step are left there, light and night.
#include "GlobalStore.h"
#include "QuickTestSupport.h"
#include "MyApp.h"
#include "MyAudioPlayer.h"
#include "MyDataBase_c.h"
#include "MyGraphicsApi.h"
#include "MyPopup.h"
#include "MyQmlPlugins.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "MySoundRecorder.h"
#include "AudioStore.h"
#include "BiliImport.h"
#include "PlaylistLocalLists.h"
#include "PlaylistRoutes.h"
#include "PlaylistStore.h"
#include "PluginsStore.h"
#include "SettingStore.h"
#include "SongsPage.h"
#include "StopProcess.h"
#include "ThemeStore.h"

#include <QApplication>
#include <algorithm>
#include <QDateTime>
#include <QDir>
#include <QFont>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QString root() { return qEnvironmentVariable("TESSELO_TEST_ROOT"); }
QString runner(const QString &name) { return qEnvironmentVariable("TESSELO_BUILD_DIR") + u"/tests/"_s + name; }

QString databaseFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u"/database/sqlite/"_s
           + QString::fromLatin1(MyDataBase_c::fileName);
}

// The "data" column of a row as sqlite3 reads the file ("" when it has none).
QString sqliteData(const QString &table, qint64 id)
{
    QProcess p;
    p.start(u"sqlite3"_s, {u"-readonly"_s, databaseFile(), u"SELECT data FROM \"%1\" WHERE id = %2"_s.arg(table).arg(id)});
    (void)QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void earlierStart()
{
    const QString file = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u"/database/sqlite/"_s
                         + QString::fromLatin1(MyDataBase_c::fileName);
    QDir().mkpath(QFileInfo(file).absolutePath());
    auto db = MyDataBase_c::openHere(file);
    QList<SingletionEntityDB> rows{SingletionEntityDB::fromCreate(QString(), SettingStore::firstStartRow),
                                   SingletionEntityDB::fromCreate(u"800"_s, SettingStore::lastVersionRow)};
    db->singletion.setsSync(rows);
    db->close();
}

// Reads a runner's output until `last` (a line starting with it) and gives the lines.
QStringList readUntil(QProcess &p, const QString &last)
{
    QStringList lines;
    for (int i = 0; i < 1800; ++i) {   // the fake makes its media first: slow under load
        while (p.canReadLine()) {
            const QString line = QString::fromUtf8(p.readLine()).trimmed();
            lines << line;
            if (line.startsWith(last))
                return lines;
        }
        p.waitForReadyRead(100);
    }
    return lines;
}

} // namespace

class TestBiliEndToEnd : public QObject {
    Q_OBJECT

    QQmlApplicationEngine m_engine;
    MyApp *m_app = nullptr;
    QProcess m_bili;
    QProcess m_service;
    quint16 m_servicePort = 0;
    QStringList m_biliLog;   // the fake's request lines so far

    // The fake's request lines that contain every one of `words`, read up to now.
    qsizetype biliRequests(const QStringList &words)
    {
        while (m_bili.canReadLine())
            m_biliLog << QString::fromUtf8(m_bili.readLine()).trimmed();
        return std::count_if(m_biliLog.cbegin(), m_biliLog.cend(), [&words](const QString &line) {
            return std::all_of(words.cbegin(), words.cend(), [&line](const QString &w) { return line.contains(w); });
        });
    }
    // Whether the row of the video list titled `title` is marked (drawn in the primary colour).
    bool rowMarked(const QString &title)
    {
        QQuickItem *list = item(u"biliVideoList"_s);
        QQuickItem *text = list ? textItem(list, title) : nullptr;
        return text && text->property("color").value<QColor>() == GlobalStore::theme_s()->mytheme().primaryColor();
    }
    // The playing song's cover as the icon shows it: loaded from `path` of the fake's media host.
    bool iconShows(const QString &path)
    {
        QQuickItem *icon = item(u"iconImage"_s);
        return icon && icon->property("status").toInt() == 1 /* Image.Ready */
               && GlobalStore::playlist_s()->ssong().icon.src.endsWith(path);
    }

    QQuickWindow *window() { return qobject_cast<QQuickWindow *>(m_engine.rootObjects().value(0)); }
    QQuickItem *item(const QString &name) { return quickShownItem(window()->contentItem(), name); }
    QQuickItem *textItem(QQuickItem *from, const QString &text) { return quickTextItem(from, text); }
    template <typename F>
    void clickWhenSettled(F find, const QString &what)
    {
        if (!quickClickWhenSettled(window(), find, 400))
            QFAIL(qPrintable(u"not shown: "_s + what));
    }
    void clickItem(const QString &name) { clickWhenSettled([this, name] { return item(name); }, name); }
    void clickText(const QString &text) { clickWhenSettled([this, text] { return textItem(window()->contentItem(), text); }, text); }
    bool shows(const QString &text) { return textItem(window()->contentItem(), text) != nullptr; }
    // The button `name` in the row of `list` that shows `text`: the first one an ancestor of the text holds.
    QQuickItem *rowButton(QQuickItem *list, const QString &text, const QString &name)
    {
        for (QQuickItem *at = list ? textItem(list, text) : nullptr; at && at != list; at = at->parentItem())
            if (QQuickItem *button = quickShownItem(at, name))
                return button;
        return nullptr;
    }
    void settle(int ms = 800) { QTest::qWait(ms); }

    void shot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("TESSELO_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        ThemeStore *theme = GlobalStore::theme_s();
        for (const auto &[model, side] : {std::pair{MyThemeUseModel_e::Light, "light"}, std::pair{MyThemeUseModel_e::Night, "night"}}) {
            theme->setUseModel(model);
            settle(1200);
            window()->grabWindow().save(folder + u'/' + name + u'-' + QLatin1String(side) + u".png"_s);
        }
        theme->setUseModel(MyThemeUseModel_e::Light);
        settle();
    }
    double heardFrequency()
    {
        MySoundRecorder recorder(root() + u"/heard.raw"_s);
        QTest::qWait(1500);
        return recorder.stop().frequency;
    }
    // The songs page's "添加歌曲" sheet, scrolled to the row of that title (the window is low for
    // its rows), and the row tapped.
    void addMusicRow(const QString &title)
    {
        clickItem(u"songsAddMusic"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"addMusicRows"_s), 10000);
        settle();
        QQuickItem *rows = item(u"addMusicRows"_s);
        QQuickItem *flick = rows->parentItem()->parentItem();
        QVERIFY(flick && flick->inherits("QQuickFlickable"));
        QQuickItem *row = textItem(rows, title);
        QVERIFY(row);
        const qreal y = row->mapToItem(rows, QPointF()).y();
        const qreal most = std::max(0.0, flick->property("contentHeight").toReal() - flick->height());
        flick->setProperty("contentY", std::clamp(y - flick->height() / 2, 0.0, most));
        clickText(title);
    }
    // Waits until `name` plays past its start and checks the tone heard on the sink.
    void hearPlaying(const QString &name, double hz, double within)
    {
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::playlist_s()->ssong().name, name, 20000);
        MyAudioPlayer_c *player = GlobalStore::audio_s()->player();
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), MyAudioState_e::Play, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(player->currentMs() > 300, 20000);
        const double heard = heardFrequency();
        QVERIFY2(qAbs(heard - hz) < within, qPrintable(QString::number(heard)));
    }
    QString mprisTitle()
    {
        QProcess p;
        p.start(u"playerctl"_s, {u"--player=tesselo"_s, u"metadata"_s, u"title"_s});
        // The player answers on this thread: the events go on while playerctl asks.
        (void)QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    void startService()
    {
        m_service.setProcessChannelMode(QProcess::SeparateChannels);
        m_service.start(runner(u"fake_playlist_runner"_s), m_servicePort ? QStringList{QString::number(m_servicePort)} : QStringList());
        QVERIFY(m_service.waitForStarted());
        const QStringList lines = readUntil(m_service, u"listening"_s);
        QVERIFY(!lines.isEmpty() && lines.constLast().startsWith(u"listening http://127.0.0.1:"_s));
        m_servicePort = quint16(lines.constLast().section(u':', -1).toUShort());
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DISPLAY")
            || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs with-pulse.sh, an X display and a session bus");
        // The fake Bilibili: its three addresses come first, then "listening".
        m_bili.start(runner(u"fake_bili_runner"_s), {root() + u"/bili-media"_s});
        QVERIFY(m_bili.waitForStarted());
        const QStringList lines = readUntil(m_bili, u"listening"_s);
        QCOMPARE(lines.size(), 4);
        for (const QString &line : lines.mid(0, 3)) {
            QVERIFY(line.startsWith(u"TESSELO_BILI_"_s));
            qputenv(line.section(u'=', 0, 0).toUtf8().constData(), line.section(u'=', 1).toUtf8());
        }
        // The service's port is learnt from a first run; the program starts with it down.
        startService();
        stopProcess(m_service);
        qputenv("TESSELO_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(m_servicePort).toUtf8());

        earlierStart();
        m_engine.addImportPath(u"qrc:/"_s);
        m_app = new MyApp(&m_engine, this);
        QSignalSpy done(m_app, &MyApp::afterFirstFrameFinished);
        QCoro::waitFor(m_app->runMain({}));
        QVERIFY(!m_app->showsError());
        QVERIFY(done.wait(30000));
        window()->resize(1100, 760);
        settle();
    }

    void installFromTheManager()
    {
        clickItem(u"homeButton"_s);
        clickText(u"插件"_s);
        // The service is down: the three built-in plugins, each to install.
        QTRY_VERIFY_WITH_TIMEOUT(item(u"pluginAction2"_s), 20000);
        QVERIFY(shows(u"Bilibili支持"_s) && shows(u"音乐云盘支持"_s) && shows(u"Webdav支持"_s));
        QCOMPARE(item(u"pluginAction0"_s)->property("text").toString(), u" 安装 "_s);
        shot(u"manager-offline"_s);
        // A plugin's name reads larger than the description under it.
        QQuickItem *name = item(u"pluginName"_s), *info = item(u"pluginInfo"_s);
        QVERIFY(name && info);
        const int namePx = name->property("font").value<QFont>().pixelSize(), infoPx = info->property("font").value<QFont>().pixelSize();
        QVERIFY2(namePx > infoPx, qPrintable(u"name %1 px, description %2 px"_s.arg(namePx).arg(infoPx)));
        MyRoute_c::back();
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"pluginList"_s), 10000);

        startService();
        clickText(u"插件"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"pluginAction0"_s), 20000);
        clickItem(u"pluginAction0"_s);
        // The notice; confirmed, the plugin is installed and its description shows.
        QTRY_VERIFY_WITH_TIMEOUT(shows(u"• 该插件仅供学习使用，您应当在下载后的24小时内移除它。\n"
                                       u"• 用于接入b站视频作为音源，如果您喜欢这些视频请前往b站为up主们送上3连吧！\n"_s),
                                 10000);
        shot(u"notice"_s);
        clickText(u"确定"_s);
        QTRY_VERIFY_WITH_TIMEOUT(GlobalStore::plugin_s()->enableBili(), 10000);
        settle(1500);
        MyRoute_c::back();   // the description sheet
        QTRY_COMPARE_WITH_TIMEOUT(item(u"pluginAction0"_s)->property("text").toString(), u" 移除 "_s, 10000);
        shot(u"manager-installed"_s);
        MyRoute_c::back();
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"pluginList"_s), 10000);
    }

    void searchAndHearEachPart()
    {
        QVERIFY(GlobalStore::plugin_s()->enableBili());
        myDetach(MyRoute_c::toNamed(u"/search"_s), u"open the search"_s);
        clickItem(u"searchType4"_s);   // "Bili歌曲"
        QTRY_VERIFY_WITH_TIMEOUT(item(u"searchInput"_s), 10000);
        settle(700);
        for (const QChar c : u"Bili"_s)
            QTest::keyClick(window(), c.toLatin1());
        clickItem(u"searchButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shows(u"三段的歌曲合集"_s), 20000);
        settle();
        shot(u"results"_s);

        clickText(u"三段的歌曲合集"_s);
        hearPlaying(u"三段的歌曲合集"_s, 440, 40);
        if (QTest::currentTestFailed())
            return;
        // The result's cover ("//host/…" in the answer) is loaded from the fake as the main site's.
        QTRY_VERIFY_WITH_TIMEOUT(iconShows(u"/media/cover.png"_s), 20000);
        QVERIFY(biliRequests({u"media GET /media/cover.png"_s, u"ua=browser"_s}) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(rowMarked(u"三段的歌曲合集"_s), 10000);

        // "选择分P" with its three parts, P1 marked.
        QTRY_VERIFY_WITH_TIMEOUT(item(u"biliPartChooser"_s), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(shows(u"第三段 高音"_s), 10000);
        QQuickItem *first = textItem(item(u"biliPartChooser"_s), u"第一段 低音"_s);
        QVERIFY(first);
        QTRY_COMPARE_WITH_TIMEOUT(first->property("color").value<QColor>(), GlobalStore::theme_s()->mytheme().primaryColor(), 5000);
        shot(u"chooser"_s);

        clickText(u"第二段 中音"_s);
        hearPlaying(u"第二段 中音"_s, 660, 60);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(mprisTitle(), u"第二段 中音"_s, 10000);
        // P2 has no first frame of its own: its song shows the video's cover.
        QTRY_VERIFY_WITH_TIMEOUT(iconShows(u"/media/cover.png"_s), 20000);
        MyRoute_c::back();   // the chooser
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"biliPartChooser"_s), 10000);
    }

    void markFollowsTheCurrentSong()
    {
        PlaylistStore *queue = GlobalStore::playlist_s();
        const QStringList readOnePart{u"api GET /x/web-interface/view"_s, u"bvid=BV1sJ411a7Xy"_s};
        QVERIFY(rowMarked(u"三段的歌曲合集"_s));
        QVERIFY(!rowMarked(u"一段的歌曲"_s));
        shot(u"playing"_s);   // the playing video's row marked, its cover in the icon

        // A result of one part plays at once; its part read, no chooser opens. The mark moves.
        clickText(u"一段的歌曲"_s);
        QTRY_COMPARE_WITH_TIMEOUT(queue->ssong().name, u"一段的歌曲"_s, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(rowMarked(u"一段的歌曲"_s), 10000);
        QVERIFY(!rowMarked(u"三段的歌曲合集"_s));
        QTRY_COMPARE_WITH_TIMEOUT(biliRequests(readOnePart), 1, 20000);
        quickSettle(window());
        QVERIFY(!item(u"biliPartChooser"_s));

        // A song of another source: no row is marked.
        SongAudioSrc_c file(root() + u"/bili-media/BV1dB4y1k7Zq-p1.m4a"_s);
        file.info.type = MySrcType_e::Local;
        SongEntity_c local{.sid = 0, .name = u"本地的歌曲"_s, .artist = u"本地"_s, .type = 101, .audio = {file}};
        myDetach(queue->play_ssong(queue->slist(), local, false), u"play a local file"_s);
        QTRY_COMPARE_WITH_TIMEOUT(queue->ssong().audio.value(0).info.type, MySrcType_e::Local, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!rowMarked(u"一段的歌曲"_s), 10000);
        QVERIFY(!rowMarked(u"三段的歌曲合集"_s) && !rowMarked(u"两段的歌曲"_s));

        // Its one part known now, the video plays again without reading it, and opens no chooser.
        clickText(u"一段的歌曲"_s);
        hearPlaying(u"一段的歌曲"_s, 550, 50);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(rowMarked(u"一段的歌曲"_s), 10000);
        quickSettle(window());
        QVERIFY(!item(u"biliPartChooser"_s));
        QCOMPARE(biliRequests(readOnePart), 1);
    }

    void addToPlaylistWithNothingChecked()
    {
        QVERIFY(item(u"biliVideoList"_s));
        clickItem(u"btnMenu"_s);
        clickText(u"添加到歌单"_s);
        QTRY_COMPARE_WITH_TIMEOUT(MyPopup::instance()->text(), u"请选择要添加的歌曲"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!shows(u"更多"_s), 10000);
        QObject *store = item(u"biliVideoList"_s)->property("store").value<QObject *>();
        QVERIFY(store && store->property("isEditing").toBool());
        MyRoute_c::back();   // the search page
        settle();
    }

    void screenMask()
    {
        myDetach(MyRoute_c::toNamed(u"/plugins/screenMask"_s), u"open the screen mask"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"screenMaskList"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shows(u"默认"_s), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(MyPopup::instance()->kind(), MyPopup::Kind::None, 15000);   // the last step's toast gone
        shot(u"mask-page"_s);
        clickText(u"显示屏幕遮罩"_s);
        QTRY_VERIFY_WITH_TIMEOUT(GlobalStore::plugin_s()->screenMaskEnable(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"screenMask"_s), 10000);
        shot(u"mask-on"_s);
        // A row written past the slider's end (0.9) is drawn as dark as the slider allows, no darker.
        QCoro::waitFor(GlobalStore::plugin_s()->setScreenMaskConfig([](ScreenMaskConfig_c &c) { c.opacity = 0.9; }));
        QCOMPARE(GlobalStore::plugin_s()->screenMaskOpacity(), 0.9);
        QTRY_COMPARE_WITH_TIMEOUT(item(u"screenMask"_s)->property("opacity").toDouble(), ScreenMaskConfig_c::maxOpacity, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(item(u"maskOpacityBar"_s)->property("length").toDouble(), ScreenMaskConfig_c::maxOpacity, 10000);
        clickText(u"显示屏幕遮罩"_s);   // taps reach the page through the mask
        QTRY_VERIFY_WITH_TIMEOUT(!GlobalStore::plugin_s()->screenMaskEnable(), 10000);
        MyRoute_c::back();
    }

    void formsAndImportsIntoLocalFallback()
    {
        if (QStandardPaths::findExecutable(u"sqlite3"_s).isEmpty())
            QSKIP("needs sqlite3");
        QVERIFY(GlobalStore::plugin_s()->enableBili());
        stopProcess(m_service);
        myDetach(MyRoute_c::toNamed(u"/playlist/addlist"_s, 1), u"new playlist"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"playlistFormSave"_s) && item(u"addListPage"_s), 10000);
        QVERIFY(item(u"playlistAccessBlock"_s));   // a playlist for the service
        QObject *form = item(u"addListPage"_s)->property("form").value<QObject *>();
        qobject_cast<MyTextHolder *>(form->property("nameHolder").value<QObject *>())->setText(u"离线时新建"_s);
        clickItem(u"playlistFormSave"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shows(u"替换创建本地歌单？"_s), 30000);
        shot(u"fallback-dialog"_s);
        clickText(u"确定"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"addListPage"_s), 20000);
        const QList<PlaylistEntity_c> lists = QCoro::waitFor(GlobalStore::playlist_s()->localDB_getList());
        const auto made = std::find_if(lists.cbegin(), lists.cend(), [](const PlaylistEntity_c &l) { return l.name == u"离线时新建"_s; });
        QVERIFY(made != lists.cend());
        const PlaylistEntity_c list = *made;
        QCOMPARE(list.type, 101);
        QCOMPARE(list.access, 200);
        const QString ids = sqliteData(u"SingletionDB"_s, PlaylistLocalLists::kIdLocalPlaylistPids);
        std::fprintf(stderr, "SingletionDB %lld: %s\n", PlaylistLocalLists::kIdLocalPlaylistPids, qPrintable(ids));
        QVERIFY2(ids.startsWith(u'[') && ids.contains(QString::number(list.pid)), qPrintable(ids));
        const QString record = sqliteData(u"PlaylistEntityDB"_s, list.pid);
        std::fprintf(stderr, "PlaylistEntityDB %lld: %s\n", list.pid, qPrintable(record));
        QVERIFY2(record.contains(u"离线时新建"_s) && record.contains(u"101"_s), qPrintable(record));

        myDetach(PlaylistRoutes::openSongs(std::make_shared<PlaylistEntity_c>(list)), u"open the playlist"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"songsAddMusic"_s), 20000);
        settle();
        // "添加一首自定义歌曲": a Bili source looked up by its BV with part 2.
        addMusicRow(u"添加一首自定义歌曲"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"songSrcKind_0"_s), 10000);
        clickItem(u"songSrcKind_0"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"songSrcLookup"_s) && item(u"addSongPage"_s), 10000);
        QObject *songForm = item(u"addSongPage"_s)->property("form").value<QObject *>();
        const auto holder = [songForm](const char *name) { return qobject_cast<MyTextHolder *>(songForm->property(name).value<QObject *>()); };
        holder("srcHolder")->setText(u"bv1tH4y1a7Q3"_s);
        holder("pindexHolder")->setText(u"2"_s);
        clickItem(u"songSrcLookup"_s);
        QTRY_COMPARE_WITH_TIMEOUT(holder("nameHolder")->text(), u"第二段 中音"_s, 20000);
        QCOMPARE(holder("artistHolder")->text(), u"测试UP主"_s);
        QCOMPARE(holder("srcHolder")->text(), u"BV1tH4y1a7Q3"_s);
        shot(u"song-form-looked-up"_s);
        clickItem(u"songSrcChoosePart"_s);   // the part picker over the three parts, then closed
        QTRY_VERIFY_WITH_TIMEOUT(item(u"biliPartPickConfirm"_s) && shows(u"第三段 高音"_s), 20000);
        settle();
        shot(u"part-picker"_s);
        MyRoute_c::back();
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"biliPartPickConfirm"_s), 10000);
        QCOMPARE(holder("pindexHolder")->text(), u"2"_s);
        clickItem(u"songFormSave"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"addSongPage"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shows(u"第二段 中音"_s), 10000);

        // "导入Bili视频合集": the parts of a video by its id.
        addMusicRow(u"导入Bili视频合集"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"biliVideosLookup"_s) && item(u"biliVideosImportSheet"_s), 10000);
        auto *importer = qobject_cast<BiliVideosImportCtrl *>(item(u"biliVideosImportSheet"_s)->property("importer").value<QObject *>());
        QVERIFY(importer);
        importer->input()->setText(u"BV1dB4y1k7Zq"_s);
        clickItem(u"biliVideosLookup"_s);
        QTRY_COMPARE_WITH_TIMEOUT(importer->entries()->count(), 2, 20000);
        settle();
        shot(u"import-videos-found"_s);
        clickItem(u"biliVideosImport"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"biliVideosImportSheet"_s), 10000);

        // The file holds the three songs, newest first.
        std::optional<QList<SongEntity_c>> songs;
        QTRY_VERIFY_WITH_TIMEOUT((songs = SongEntity_c::listFromJsonStr(sqliteData(u"SongEntityDB"_s, list.pid))) && songs->size() == 3,
                                 20000);
        std::fprintf(stderr, "SongEntityDB %lld: %s\n", list.pid, qPrintable(sqliteData(u"SongEntityDB"_s, list.pid)));
        const struct {
            QString name, bvid, part;
            qint64 created;
        } expected[] = {{u"上"_s, u"BV1dB4y1k7Zq"_s, u"1"_s, 1680000000000},
                        {u"下"_s, u"BV1dB4y1k7Zq"_s, u"2"_s, 1680000000000},
                        {u"第二段 中音"_s, u"BV1tH4y1a7Q3"_s, u"2"_s, 0}};   // 0: made now
        for (const auto &e : expected) {
            const auto it = std::find_if(songs->cbegin(), songs->cend(), [&](const SongEntity_c &song) {
                return song.audio.value(0).src == e.bvid && song.audio.value(0).info.addInfos.value(0) == e.part;
            });
            QVERIFY2(it != songs->cend(), qPrintable(e.bvid + u'#' + e.part));
            QCOMPARE(it->name, e.name);
            QCOMPARE(it->audio.value(0).info.type, MySrcType_e::Bili);
            if (e.created)   // the video's time, in ms
                QCOMPARE(it->info.created_time.value_or(0), e.created);
            else   // the custom song's save time, in ms
                QVERIFY(qAbs(it->info.created_time.value_or(0) - QDateTime::currentMSecsSinceEpoch()) < 600000);
            QVERIFY(it->info.append_time.value_or(0) > 1000000000000);
            QCOMPARE(it->artist, u"测试UP主"_s);
        }
        QCOMPARE(songs->first().audio.value(0).src, u"BV1dB4y1k7Zq"_s);
        QCOMPARE(songs->last().name, u"第二段 中音"_s);

        // The custom song, tapped in the list (the playing bar still names the part heard before),
        // plays its part 2 (660 Hz).
        myDetach(GlobalStore::audio_s()->player()->stop(), u"stop"_s);
        QTRY_VERIFY_WITH_TIMEOUT(GlobalStore::audio_s()->player()->state() != MyAudioState_e::Play, 10000);
        auto *page = qobject_cast<SongsPage *>(item(u"songsPage"_s)->property("pageCtrl").value<QObject *>());
        QVERIFY(page);
        myDetach(page->controller()->scrollToIndex(2, false), u"scroll to the custom song"_s);   // the grid's third cell: below the window
        clickWhenSettled([this] { return textItem(item(u"songsPage"_s), u"第二段 中音"_s); }, u"the custom song's row"_s);
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::playlist_s()->ssong().sid, songs->last().sid, 20000);
        hearPlaying(u"第二段 中音"_s, 660, 60);
        if (QTest::currentTestFailed())
            return;
        shot(u"local-playlist-playing"_s);
        MyRoute_c::back();
        settle();
    }

    void addVideoAndPartsToLocalPlaylist()
    {
        if (QStandardPaths::findExecutable(u"sqlite3"_s).isEmpty())
            QSKIP("needs sqlite3");
        const QList<PlaylistEntity_c> lists = GlobalStore::playlist_s()->lists_local();
        const auto made = std::find_if(lists.cbegin(), lists.cend(), [](const PlaylistEntity_c &l) { return l.name == u"离线时新建"_s; });
        QVERIFY2(made != lists.cend(), "the local playlist of the step before");
        const qint64 pid = made->pid;

        myDetach(MyRoute_c::toNamed(u"/search"_s), u"open the search"_s);
        clickItem(u"searchType4"_s);   // "Bili歌曲"
        QTRY_VERIFY_WITH_TIMEOUT(item(u"searchInput"_s), 10000);
        item(u"searchInput"_s)->property("holder").value<QObject *>()->setProperty("text", u"Bili"_s);
        clickItem(u"searchButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shows(u"一段的歌曲"_s) && shows(u"三段的歌曲合集"_s), 20000);
        settle();

        // The row's "addSix": the pick sheet "(1)添加到...", the local playlist chosen.
        clickWhenSettled([this] { return rowButton(item(u"biliVideoList"_s), u"一段的歌曲"_s, u"biliAddToList"_s); }, u"the row's add button"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"selectPlaylistSheet"_s) && shows(u"(1)添加到..."_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(textItem(item(u"selectPlaylistSheet"_s), u"离线时新建"_s), 10000);
        shot(u"pick-video"_s);
        clickWhenSettled([this] { return textItem(item(u"selectPlaylistSheet"_s), u"离线时新建"_s); }, u"the local playlist"_s);
        QTRY_COMPARE_WITH_TIMEOUT(MyPopup::instance()->text(), u"[去重]成功添加1首"_s, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"selectPlaylistSheet"_s), 10000);

        // "选择分P": P1 and P3 checked, the menu's "添加到歌单", the same playlist.
        clickText(u"三段的歌曲合集"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"biliPartChooser"_s), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(textItem(item(u"biliPartChooser"_s), u"第三段 高音"_s), 10000);
        settle();
        clickWhenSettled([this] { return quickShownItem(item(u"biliPartChooser"_s), u"btnMenu"_s); }, u"the chooser's menu"_s);
        clickText(u"添加到歌单"_s);   // nothing checked: edit mode on
        QTRY_COMPARE_WITH_TIMEOUT(MyPopup::instance()->text(), u"请选择要添加的歌曲"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!shows(u"更多"_s), 10000);
        for (const QString &part : {u"第一段 低音"_s, u"第三段 高音"_s})
            clickWhenSettled([this, part] { return textItem(item(u"biliPartChooser"_s), part); }, part);
        QObject *parts = item(u"biliPartChooser"_s)->property("controller").value<QObject *>()->property("store").value<QObject *>();
        QTRY_COMPARE_WITH_TIMEOUT(parts->property("checkedCount").toInt(), 2, 10000);
        clickWhenSettled([this] { return quickShownItem(item(u"biliPartChooser"_s), u"btnMenu"_s); }, u"the chooser's menu"_s);
        clickText(u"添加到歌单"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"selectPlaylistSheet"_s) && shows(u"(2)添加到..."_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(textItem(item(u"selectPlaylistSheet"_s), u"离线时新建"_s), 10000);
        shot(u"pick-parts"_s);
        clickWhenSettled([this] { return textItem(item(u"selectPlaylistSheet"_s), u"离线时新建"_s); }, u"the local playlist"_s);
        QTRY_COMPARE_WITH_TIMEOUT(MyPopup::instance()->text(), u"[去重]成功添加2首"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(parts->property("checkedCount").toInt(), 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"selectPlaylistSheet"_s), 10000);
        QVERIFY(shows(u"更多"_s));   // the menu stays under the pick sheet, as the songs pages' menus do
        MyRoute_c::back();
        QTRY_VERIFY_WITH_TIMEOUT(!shows(u"更多"_s), 10000);
        MyRoute_c::back();   // the chooser
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"biliPartChooser"_s), 10000);

        // The video list's menu: two videos checked, both already held (the one just added, and
        // the first part of the other imported before), so the copy skips both.
        clickItem(u"btnMenu"_s);
        clickText(u"添加到歌单"_s);
        QTRY_COMPARE_WITH_TIMEOUT(MyPopup::instance()->text(), u"请选择要添加的歌曲"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!shows(u"更多"_s), 10000);
        for (const QString &video : {u"一段的歌曲"_s, u"两段的歌曲"_s})
            clickWhenSettled([this, video] { return textItem(item(u"biliVideoList"_s), video); }, video);
        QObject *videos = item(u"biliVideoList"_s)->property("store").value<QObject *>();
        QTRY_COMPARE_WITH_TIMEOUT(videos->property("checkedCount").toInt(), 2, 10000);
        clickItem(u"btnMenu"_s);
        clickText(u"添加到歌单"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"selectPlaylistSheet"_s) && shows(u"(2)添加到..."_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(textItem(item(u"selectPlaylistSheet"_s), u"离线时新建"_s), 10000);
        clickWhenSettled([this] { return textItem(item(u"selectPlaylistSheet"_s), u"离线时新建"_s); }, u"the local playlist"_s);
        QTRY_COMPARE_WITH_TIMEOUT(MyPopup::instance()->text(), u"[去重]成功添加0首"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(videos->property("checkedCount").toInt(), 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"selectPlaylistSheet"_s), 10000);
        MyRoute_c::back();   // the menu
        QTRY_VERIFY_WITH_TIMEOUT(!shows(u"更多"_s), 10000);

        // The song row holds them as the imports make them, before the three songs of the step
        // before.
        std::optional<QList<SongEntity_c>> songs;
        QTRY_VERIFY_WITH_TIMEOUT((songs = SongEntity_c::listFromJsonStr(sqliteData(u"SongEntityDB"_s, pid))) && songs->size() == 6, 20000);
        std::fprintf(stderr, "SongEntityDB %lld: %s\n", pid, qPrintable(sqliteData(u"SongEntityDB"_s, pid)));
        const struct {
            QString name, artist, bvid, part, cover;
            qint64 duration, created;
        } expected[] = {{u"一段的歌曲"_s, u"另一位UP主"_s, u"BV1sJ411a7Xy"_s, u"1"_s, u"/media/cover.png"_s, 30000, 1690000000000},
                        {u"第一段 低音"_s, u"测试UP主"_s, u"BV1tH4y1a7Q3"_s, u"1"_s, u"/media/first-frame.png"_s, 30000, 1700000000000},
                        {u"第三段 高音"_s, u"测试UP主"_s, u"BV1tH4y1a7Q3"_s, u"3"_s, u"/media/cover.png"_s, 30000, 1700000000000}};
        for (const auto &e : expected) {
            const auto it = std::find_if(songs->cbegin(), songs->cend(), [&](const SongEntity_c &song) {
                return song.audio.value(0).src == e.bvid && song.audio.value(0).info.addInfos.value(0) == e.part;
            });
            QVERIFY2(it != songs->cend(), qPrintable(e.bvid + u'#' + e.part));
            QVERIFY2(it - songs->cbegin() < 3, qPrintable(e.name));   // new songs come first
            QCOMPARE(it->name, e.name);
            QCOMPARE(it->artist, e.artist);
            QCOMPARE(it->audio.value(0).info.type, MySrcType_e::Bili);
            QCOMPARE(it->audio.value(0).info.duration, e.duration);
            QVERIFY2(it->icon.src.endsWith(e.cover), qPrintable(it->icon.src));
            QCOMPARE(it->info.created_time.value_or(0), e.created);
            QVERIFY(it->info.append_time.value_or(0) > 1000000000000);
        }
        MyRoute_c::back();   // the search page
        settle();
    }

    void cleanupTestCase()
    {
        stopProcess(m_service);
        stopProcess(m_bili);
    }
};

int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    TestBiliEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_bili_e2e.moc"
