// The lyric of a playing song in the program itself, started in this process with its real
// player on a null sink and its MPRIS service on a private session bus: a 30 s tone handed over
// with a GBK side-car ".lrc" beside it. On the now-playing page's lyric tab, at five positions
// set over MPRIS (playerctl) the highlighted line is the side-car's line of that position; a tap on a line
// seeks the song to it; once paused, the window draws no frame for 5 s. Signed in from a stored
// record against the playlist runner (tests/support/fake_playlist_runner, 127.0.0.1), the lyric
// library is opened from the home tab, a home folder holding ".lrc" files is scanned, two files are
// uploaded, and three lines of one of them are timed with Return while the tone plays and saved:
// the runner then holds those times.
#include "AudioStore.h"
#include "GlobalStore.h"
#include "LyricLocalLibrary.h"
#include "LyricLocalList.h"
#include "LyricSrcEditList.h"
#include "LyricStore.h"
#include "LyricsPageCtrl.h"
#include "MyApp.h"
#include "MyAudioPlayer.h"
#include "MyGraphicsApi.h"
#include "MyQmlPlugins.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "MusicWarp.h"
#include "ProgramStart.h"
#include "QuickTestSupport.h"
#include "RunProcess.h"
#include "StopProcess.h"
#include "ThemeStore.h"
#include "UserStore.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString root() { return qEnvironmentVariable("TESSELO_TEST_ROOT"); }
QString tone() { return root() + u"/tone.wav"_s; }

const QStringList lines{u"第一行 冬天"_s, u"第二行 春风"_s, u"第三行 夏雨"_s, u"第四行 秋叶"_s, u"第五行 晴天"_s, u"第六行 再见"_s};

bool run(const QString &program, const QStringList &args, const QByteArray &input = {}, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out)
        *out = p.readAllStandardOutput();
    return ok;
}

QQuickWindow *window(QQmlApplicationEngine &engine) { return qobject_cast<QQuickWindow *>(engine.rootObjects().value(0)); }

// The items named `name` in the visual tree below `item` (pages and loaded items are not
// always QObject children of the window's content).
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            out << child;
        collect(child, name, out);
    }
}

// The scrolling lyric on screen (there is one on the lyric tab).
QQuickItem *shownLyricList(QQuickWindow *w)
{
    QList<QQuickItem *> all;
    collect(w->contentItem(), u"lyricListBase"_s, all);
    for (QQuickItem *item : all)
        if (item->isVisible() && item->width() > 0 && item->height() > 0)
            return item;
    return nullptr;
}

// The last shown item of that name (a page's own over the pages below it).
QQuickItem *shown(QQuickWindow *w, const QString &name)
{
    QList<QQuickItem *> all;
    collect(w->contentItem(), name, all);
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if ((*it)->isVisible() && (*it)->width() > 0)
            return *it;
    return nullptr;
}

// A shown text item below `from` reading `text`.
QQuickItem *shownText(QQuickItem *from, const QString &text)
{
    if (!from)
        return nullptr;
    if (from->isVisible() && from->inherits("QQuickText") && from->property("text").toString() == text)
        return from;
    for (QQuickItem *child : from->childItems())
        if (QQuickItem *found = shownText(child, text))
            return found;
    return nullptr;
}

QQuickItem *row(QQuickItem *list, int index)
{
    QList<QQuickItem *> all;
    if (list)
        collect(list, u"lyricLine%1"_s.arg(index), all);
    return all.value(0);
}

} // namespace

class TestLyricEndToEnd : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<MyApp> app;
    QProcess runner;
    QString runnerBase;

    void clickShown(const QString &name)
    {
        QQuickWindow *w = window(*engine);
        if (!quickClickWhenSettled(w, [w, name] { return shown(w, name); }))
            QFAIL(qPrintable(u"not shown: "_s + name));
    }
    // The lyric text the runner holds for a lyric, asked as any client asks it.
    LyricSrcEntity_c runnerText(qint64 lrcid)
    {
        QNetworkAccessManager net;
        QNetworkRequest request(QUrl(runnerBase + u"/api/lyric/get/src?lrcid="_s + QString::number(lrcid)));
        request.setRawHeader("JwtUser", "runner-token");
        std::unique_ptr<QNetworkReply> reply(net.get(request));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 20000))
            return {};
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        return LyricSrcEntity_c::fromJsonStr(answer.value(u"data"_s).toString());
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
            || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs with-pulse.sh, a session bus and an X display");
        QVERIFY(run(u"sox"_s, {u"-n"_s, u"-r"_s, u"44100"_s, u"-c"_s, u"2"_s, tone(), u"synth"_s, u"30"_s, u"sine"_s, u"440"_s}));
        QString lrc = u"[ti:测试]\r\n"_s;
        for (int i = 0; i < lines.size(); ++i)
            lrc += u"[00:%1.00]%2\r\n"_s.arg(2 + 4 * i, 2, 10, QChar(u'0')).arg(lines[i]);
        QByteArray gbk;
        QVERIFY(run(u"iconv"_s, {u"-f"_s, u"UTF-8"_s, u"-t"_s, u"GBK"_s}, lrc.toUtf8(), &gbk));
        QVERIFY(!gbk.isEmpty() && QString::fromUtf8(gbk) != lrc);
        QFile side(root() + u"/tone.lrc"_s);
        QVERIFY(side.open(QIODevice::WriteOnly) && side.write(gbk) == gbk.size());
        side.close();

        // The runner, and the program pointed at it with a stored sign-in of its user 7.
        runner.start(qEnvironmentVariable("TESSELO_BUILD_DIR") + u"/tests/fake_playlist_runner"_s, {});
        QVERIFY(runner.waitForStarted(10000));
        for (int i = 0; i < 200 && runnerBase.isEmpty(); ++i) {
            runner.waitForReadyRead(100);
            while (runner.canReadLine()) {
                const QString line = QString::fromUtf8(runner.readLine()).trimmed();
                if (line.startsWith(u"listening "_s))
                    runnerBase = line.mid(10);
            }
        }
        QVERIFY(runnerBase.startsWith(u"http://127.0.0.1:"_s));
        qputenv("TESSELO_SERVICE_URL", (runnerBase + u'/').toUtf8());
        // A home holding three ".lrc" files.
        QDir().mkpath(QDir::homePath() + u"/lyrics"_s);
        for (const QString &name : {u"本地一"_s, u"本地二"_s, u"本地三"_s}) {
            QFile f(QDir::homePath() + u"/lyrics/"_s + name + u".lrc"_s);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(u"[00:01.00]%1 第一句\n[00:03.00]%1 第二句\n[00:05.00]%1 第三句\n[00:07.00]%1 第四句\n"_s.arg(name).toUtf8());
        }

        agreedBefore();
        {
            auto db = MyDataBase_c::openHere(programDatabaseFile());
            QList<SingletionEntityDB> rows{SingletionEntityDB::fromCreate(uR"({"uid":7,"name":"tester","passwd":"","jwt":"runner-token"})"_s, 1000000)};
            db->singletion.setsSync(rows);
            db->close();
        }
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(u"qrc:/"_s);
        app = std::make_unique<MyApp>(engine.get());
        GlobalStore::appArg = {tone()};
        QSignalSpy done(app.get(), &MyApp::afterFirstFrameFinished);
        QCoro::waitFor(app->runMain({tone()}));
        QVERIFY(!app->showsError());
        QVERIFY(done.wait(30000));
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::lyric_s()->lineCount(), int(lines.size()), 30000);

        myDetach(MyRoute_c::toNamed(u"/musicWarp"_s), u"open the page"_s);
        QTRY_COMPARE_WITH_TIMEOUT(MyRoute_c::currentRoute(), u"/musicWarp"_s, 10000);
        MusicWarp::instance()->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(shownLyricList(window(*engine)), 10000);
    }
    void cleanupTestCase()
    {
        if (app)
            app->closeStores();
        stopProcess(runner);
    }

    // At five positions set from outside over MPRIS (playerctl's "position"), the highlighted line
    // is the side-car's line of that position.
    void highlightFollowsPosition()
    {
        QQuickItem *list = shownLyricList(window(*engine));
        // Out of order, so that no line is reached by playing on.
        for (const int i : {3, 0, 4, 1, 2}) {
            const int at = 3 + 4 * i;
            const RunResult sent = runProcess(u"playerctl"_s, {u"--player=tesselo"_s, u"position"_s, QString::number(at)}, 30000);
            QVERIFY2(sent.code == 0, sent.err.constData());
            QTRY_VERIFY_WITH_TIMEOUT(std::abs(GlobalStore::audio_s()->player()->currentMs() - at * 1000) < 1500, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(list->property("highlightIndex").toInt(), i, 20000);
            QQuickItem *lit = row(list, i);
            QVERIFY(lit);
            QCOMPARE(lit->property("lit").toBool(), true);
            QCOMPARE([&] { QList<QQuickItem *> t; collect(lit, u"lyricText"_s, t); return t.value(0); }()->property("text").toString(), lines[i]);
            // Its neighbours are not highlighted.
            if (QQuickItem *next = row(list, i + 1))
                QVERIFY(!next->property("lit").toBool());
        }
    }

    // A tap on a shown line before the playing one seeks back to it (playing on never goes back).
    void tapSeeks()
    {
        QQuickWindow *w = window(*engine);
        QQuickItem *list = shownLyricList(w);
        QQuickItem *target = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((target = row(list, 0)) && target->isVisible(), 10000);
        // Wait until the scroll to the current line has ended, so the row stands still.
        QTest::qWait(800);
        QVERIFY(GlobalStore::audio_s()->player()->currentMs() > 6000);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        // Within the list's shown area (rows below it are clipped, not hidden).
        QVERIFY(list->mapRectToScene(QRectF(0, 0, list->width(), list->height())).contains(centre));
        QTest::mouseClick(w, Qt::LeftButton, {}, centre.toPoint());
        // Line 1 begins at 2 s: the seek goes 50 ms past it.
        QTRY_VERIFY_WITH_TIMEOUT(GlobalStore::audio_s()->player()->currentMs() >= 2000
                                     && GlobalStore::audio_s()->player()->currentMs() < 4000, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(list->property("highlightIndex").toInt(), 0, 10000);
    }

    void pausedDrawsNothing()
    {
        GlobalStore::audio_s()->player()->playOrPauseClick();
        QTRY_VERIFY_WITH_TIMEOUT(GlobalStore::audio_s()->player()->state() != MyAudioState_e::Play, 20000);
        QTest::qWait(2000);   // the last scroll and eased changes end
        int frames = 0;
        const auto c = connect(window(*engine), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        QTest::qWait(5000);
        disconnect(c);
        QCOMPARE(frames, 0);
    }

    // A scroll to the row past the end (the next row of the last line) puts the last row's
    // bottom where that row's top would go.
    void pastTheEnd()
    {
        QQuickItem *list = shownLyricList(window(*engine));
        const int n = int(lines.size());
        QVERIFY(QMetaObject::invokeMethod(list, "scrollTo", Q_ARG(QVariant, n), Q_ARG(QVariant, 0.45), Q_ARG(QVariant, 0)));
        QQuickItem *last = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((last = row(list, n - 1)) != nullptr, 5000);
        const double bottom = last->mapToItem(list, QPointF(0, last->height())).y();
        QVERIFY2(std::abs(bottom - 0.45 * list->height()) < 1.5, qPrintable(QString::number(bottom)));
    }

    // The now-playing page's cover, lyric and list tabs and the settings page open in the light
    // and the night theme, the song still playing; with TESSELO_SHOTS set, a screenshot of each.
    void pagesInBothThemes()
    {
        GlobalStore::audio_s()->player()->playOrPauseClick();
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::audio_s()->player()->state(), MyAudioState_e::Play, 20000);
        QQuickWindow *w = window(*engine);
        ThemeStore *theme = GlobalStore::theme_s();
        const QString folder = qEnvironmentVariable("TESSELO_SHOTS");
        const auto shoot = [&](const QString &name) {
            for (const auto &[model, side] : {std::pair{MyThemeUseModel_e::Light, "light"}, std::pair{MyThemeUseModel_e::Night, "night"}}) {
                theme->setUseModel(model);
                QTRY_COMPARE_WITH_TIMEOUT(theme->useModelInt(), int(model), 5000);
                QTest::qWait(1200);
                if (!folder.isEmpty()) {
                    QDir().mkpath(folder);
                    QVERIFY(w->grabWindow().save(folder + u"/lyric-"_s + name + u'-' + QLatin1String(side) + u".png"_s));
                }
            }
            theme->setUseModel(MyThemeUseModel_e::Light);
        };
        const QStringList tabs{u"cover"_s, u"lyric"_s, u"list"_s};
        for (int i = 0; i < tabs.size(); ++i) {
            MusicWarp::instance()->setCurrentIndex(i);
            QTRY_COMPARE_WITH_TIMEOUT(MusicWarp::instance()->currentIndex(), i, 10000);
            shoot(tabs[i]);
        }
        MusicWarp::instance()->setCurrentIndex(1);
        myDetach(MyRoute_c::toNamed(u"/setting"_s), u"open the settings"_s);
        QTRY_COMPARE_WITH_TIMEOUT(MyRoute_c::currentRoute(), u"/setting"_s, 10000);
        shoot(u"settings"_s);
        MyRoute_c::back();
        QTRY_COMPARE_WITH_TIMEOUT(MyRoute_c::currentRoute(), u"/musicWarp"_s, 10000);
    }

    void libraryScanUploadAndTiming()
    {
        QQuickWindow *w = window(*engine);
        QTRY_VERIFY_WITH_TIMEOUT(GlobalStore::user_s()->isLogin(), 20000);   // the stored record
        w->resize(1000, 760);   // the user's four lyrics in view
        // "/lyrics" from the home tab.
        MyNavigator_c::instance()->reset();
        QTRY_COMPARE_WITH_TIMEOUT(MyNavigator_c::instance()->depth(), 0, 10000);
        clickShown(u"homeButton"_s);
        clickShown(u"srcEntry2"_s);
        QTRY_COMPARE_WITH_TIMEOUT(MyRoute_c::currentRoute(), u"/lyrics"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(w, u"lyricsPage"_s), 10000);
        auto *page = qobject_cast<LyricsPageCtrl *>(shown(w, u"lyricsPage"_s)->property("pageCtrl").value<QObject *>());
        QVERIFY(page);

        // The local tab; its scan sheet (the home folder chosen before) scans it: three files.
        GlobalStore::lyric_s()->local()->localLyricConfigRef().paths = {QDir::homePath()};
        clickShown(u"lyricsTab1"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shown(w, u"lyricsLocalList"_s), 10000);
        LyricLocalList *local = page->localList();
        // Its first showing loads the files (nothing stored yet: a scan); "重新扫描" acts once that ended.
        QTRY_VERIFY_WITH_TIMEOUT(local->lyricStore()->count() == 3 && !local->busy(), 30000);
        clickShown(u"btnMenu"_s);
        if (!quickClickWhenSettled(w, [w] { return shownText(shown(w, u"myListMenu"_s), u"重新扫描"_s); }))
            QFAIL("no 重新扫描 in the menu");
        QTRY_VERIFY_WITH_TIMEOUT(shown(w, u"lyricScanSheet"_s), 10000);
        clickShown(u"lyricScanStart"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!shown(w, u"lyricScanSheet"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!local->busy(), 30000);
        QCOMPARE(local->lyricStore()->count(), 3);

        // Two ticked and uploaded.
        const int before = int(GlobalStore::lyric_s()->lrcs_my().size());
        clickShown(u"btnEditOpen"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shown(w, u"rowCheck"_s), 10000);
        {
            QList<QQuickItem *> checks;
            collect(shown(w, u"lyricsLocalList"_s), u"rowCheck"_s, checks);
            QVERIFY(checks.size() >= 2);
            QTest::mouseClick(w, Qt::LeftButton, {}, checks[0]->mapToScene(QPointF(checks[0]->width() / 2, checks[0]->height() / 2)).toPoint());
            QTest::mouseClick(w, Qt::LeftButton, {}, checks[1]->mapToScene(QPointF(checks[1]->width() / 2, checks[1]->height() / 2)).toPoint());
        }
        QTRY_COMPARE(local->lyricStore()->checkIndexList().size(), 2);
        clickShown(u"lyricLocalUpload"_s);
        clickShown(u"lyricUploadOk"_s);
        clickShown(u"lyricUploadDone"_s);
        QTRY_COMPARE_WITH_TIMEOUT(int(GlobalStore::lyric_s()->lrcs_my().size()), before + 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!shown(w, u"lyricUploadProgress"_s) && !local->busy(), 10000);
        const LyricEntity_c uploaded = GlobalStore::lyric_s()->lrcs_my().constLast();
        QVERIFY(uploaded.name.startsWith(u"本地"_s));

        // The tone plays from 2 s; the uploaded lyric opens in the timing editor from "我的歌词".
        MyAudioPlayer_c *player = GlobalStore::audio_s()->player();
        player->setCurrentPercentClick(2 / 30.0);
        if (player->state() != MyAudioState_e::Play)
            player->playOrPauseClick();
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), MyAudioState_e::Play, 20000);
        clickShown(u"lyricsTab0"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shown(w, u"lyricsUserList"_s), 10000);
        const QString title = uploaded.name + u" - "_s + uploaded.artist;
        if (!quickClickWhenSettled(w, [&] {
                QList<QQuickItem *> titles;
                collect(shown(w, u"lyricsUserList"_s), u"lyricRowTitle"_s, titles);
                for (QQuickItem *t : std::as_const(titles))
                    if (t->isVisible() && t->property("text").toString() == title)
                        return t;
                return static_cast<QQuickItem *>(nullptr);
            }))
            QFAIL(qPrintable(u"no row "_s + title));
        QTRY_COMPARE_WITH_TIMEOUT(MyRoute_c::currentRoute(), u"/lyric/srcEditList"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(w, u"lineText2"_s), 20000);
        auto *editor = qobject_cast<LyricSrcEditListPage *>(shown(w, u"lyricSrcEditListPage"_s)->property("editCtrl").value<QObject *>());
        QVERIFY(editor);
        QCOMPARE(editor->store()->count(), 4);
        QCOMPARE(editor->playIndex(), 0);

        // Three lines timed with Return, each between the positions read around its press.
        QList<std::pair<qint64, qint64>> around;
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(600);   // the tone goes on between the presses
            const qint64 from = player->currentMs();
            QTest::keyClick(w, Qt::Key_Return);
            around.append({from, player->currentMs()});
        }
        QCOMPARE(editor->playIndex(), 3);
        QList<double> stamped;
        for (int i = 0; i < 3; ++i) {
            const double t = editor->store()->at(i).time;
            QVERIFY2(t * 1000 >= around[i].first - 300 && t * 1000 <= around[i].second + 300,
                     qPrintable(u"line %1 at %2 s, pressed within %3..%4 ms"_s.arg(i).arg(t).arg(around[i].first).arg(around[i].second)));
            if (i > 0)
                QVERIFY(t > stamped.last());
            stamped << t;
        }
        QCOMPARE(editor->store()->at(3).time, 7.0);   // the fourth line keeps its time

        // Saved: the editor closes and the runner holds those times.
        clickShown(u"editSave"_s);
        QTRY_COMPARE_WITH_TIMEOUT(MyRoute_c::currentRoute(), u"/lyrics"_s, 20000);
        const LyricSrcEntity_c held = runnerText(uploaded.lrcid);
        QCOMPARE(held.lrc.size(), 4);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(qFuzzyCompare(held.lrc[i].time, stamped[i]), qPrintable(QString::number(held.lrc[i].time)));
        QCOMPARE(held.lrc[3].time, 7.0);
        QVERIFY(held.lrc[0].content.endsWith(u"第一句"_s));
    }
};

int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    TestLyricEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lyric_e2e.moc"
