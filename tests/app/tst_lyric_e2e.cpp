// The lyric of a playing song in the program itself, started in this process with its real
// player on a null sink and its MPRIS service on a private session bus: a 30 s tone handed over
// with a GBK side-car ".lrc" beside it. On the now-playing page's lyric tab, at five positions
// set as the progress bar sets them the highlighted line is the side-car's line of that position; a tap on a line
// seeks the song to it; once paused, the window draws no frame for 5 s.
#include "AudioStore.h"
#include "GlobalStore.h"
#include "LyricStore.h"
#include "MyApp.h"
#include "MyAudioPlayer.h"
#include "MyGraphicsApi.h"
#include "MyQmlPlugins.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "MusicWarp.h"
#include "ProgramStart.h"
#include "ThemeStore.h"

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

        agreedBefore();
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
    }

    // At five positions set as a click on the progress bar sets them, the highlighted line is the
    // side-car's line of that position.
    void highlightFollowsPosition()
    {
        QQuickItem *list = shownLyricList(window(*engine));
        for (int i = 0; i < 5; ++i) {
            const qint64 at = 3 + 4 * i;
            GlobalStore::audio_s()->player()->setCurrentPercentClick(at / 30.0);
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

    void tapSeeks()
    {
        QQuickWindow *w = window(*engine);
        QQuickItem *list = shownLyricList(w);
        QQuickItem *target = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((target = row(list, 5)) && target->isVisible(), 10000);
        // Wait until the scroll to the current line has ended, so the row stands still.
        QTest::qWait(800);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QVERIFY(QRectF(QPointF(0, 0), w->size()).contains(centre));
        QTest::mouseClick(w, Qt::LeftButton, {}, centre.toPoint());
        // Line 6 begins at 22 s: the seek goes 50 ms past it.
        QTRY_VERIFY_WITH_TIMEOUT(GlobalStore::audio_s()->player()->currentMs() >= 22000
                                     && GlobalStore::audio_s()->player()->currentMs() < 24000, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(list->property("highlightIndex").toInt(), 5, 10000);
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
