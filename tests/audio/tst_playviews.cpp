// The playback views in the application frame on a real X server: the playing-song button with
// its turning cover, rings and loading cover; still when paused, minimised or covered; taps by
// the icon-click setting; the engine's picture for a still picture in the file; seek bars in four
// directions; the sleep-timer sheet with its message; the libmpv console page. The player runs
// over a scripted engine, the settings over a real database. With TESSELO_SHOTS set to a folder
// the views are also saved as screenshots in a light and a night theme.
#include "AudioTestSupport.h"
#include "LyricStore.h"
#include "MsgStore.h"
#include "MyAudioIconCtrl.h"
#include "MyAudioViews.h"
#include "MyClocking.h"
#include "MyPopup.h"
#include "MyRouteQml.h"
#include "MyViewSetup.h"
#include "MyViewStr.h"
#include "OverlayStore.h"
#include "PluginsStore.h"
#include "QuickTestSupport.h"
#include "RouteTestUtil.h"
#include "SettingStore.h"
#include "ThemeStore.h"
#include "UserStore.h"
#include "WindowWait.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TesseloPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ViewPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_TabsPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_MusicWarpPlugin)

Q_DECLARE_METATYPE(MyAudioIconClickEvent_e)

using namespace Qt::StringLiterals;

class TestPlayViews : public QObject {
    Q_OBJECT

    AudioRun m_run;
    SettingStore *m_setting = nullptr;
    ThemeStore *m_theme = nullptr;
    MsgStore *m_msg = nullptr;
    std::unique_ptr<QQuickView> m_view;
    std::shared_ptr<FakeMiddleware> m_warpGuard = std::make_shared<FakeMiddleware>();
    QList<QQuickItem *> m_placed;

    MyNavigator_c *nav() { return MyNavigator_c::instance(); }
    RecordingEngine *engine() { return m_run.engine; }
    MyAudioPlayer_c *player() { return m_run.audio->player(); }
    MyAudioIconCtrl_c *iconCtrl() { return m_run.audio->findChild<MyAudioIconCtrl_c *>(); }
    QQuickItem *root() { return m_view->rootObject(); }

    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name)
                out << child;
            collect(child, name, out);
        }
    }
    // The visible item of that name (the last one made when none is visible).
    QQuickItem *find(const QString &name, QQuickItem *in = nullptr)
    {
        QList<QQuickItem *> all;
        collect(in ? in : m_view->contentItem(), name, all);
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if ((*it)->isVisible())
                return *it;
        return all.isEmpty() ? nullptr : all.constLast();
    }
    QPoint at(QQuickItem *item, double fx = 0.5, double fy = 0.5)
    {
        return item->mapToScene(QPointF(item->width() * fx, item->height() * fy)).toPoint();
    }
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(m_view.get(), button, {}, at(item));
    }
    void typeText(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(m_view.get(), *c);
    }
    QVariant eval(const QString &js) { return quickEval(root(), js); }
    // A view of the components over the frame (same engine: the stores' singletons serve one).
    QQuickItem *place(const QByteArray &qml)
    {
        QQmlComponent component(m_view->engine());
        component.setData("import QtQuick\nimport Tesselo.Stores\nimport Tesselo.Components\n" + qml, QUrl(u"qrc:/place.qml"_s));
        auto *item = qobject_cast<QQuickItem *>(component.create(qmlContext(root())));
        if (!item) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        item->setParentItem(m_view->contentItem());
        item->setZ(100);
        m_placed << item;
        return item;
    }
    // Waits until the open sheet has slid in.
    void waitSheet()
    {
        QTRY_VERIFY(find(u"sheetBox"_s));
        QTRY_COMPARE(find(u"sheetBox"_s)->property("shownFraction").toDouble(), 1.0);
    }
    void setPlaying(bool playing)
    {
        emit engine()->positionChanged(1000);
        emit engine()->playingChanged(playing);
        QTRY_COMPARE(player()->state(), playing ? MyAudioState_e::Play : MyAudioState_e::Pause);
    }
    void setSong(const QString &name, const QString &artist, const QString &iconPath = {})
    {
        SongEntity_c song;
        song.sid = qint64(qHash(name + iconPath) & 0xffff);
        song.name = name;
        song.artist = artist;
        if (!iconPath.isEmpty()) {
            song.icon = MySrc_c<MySrcInfo_c>(iconPath);
            song.icon.info.type = MySrcType_e::Local;
        }
        m_run.playlist->setCurrent(PlaylistEntity_c(), song);
        emit m_run.playlist->ssongChanged();
    }
    void settle() { quickSettle(m_view.get()); }
    int framesOver(int ms) { return quickFramesOver(m_view.get(), ms); }
    void shot(const QString &name, QQuickItem *item = nullptr)
    {
        const QString folder = qEnvironmentVariable("TESSELO_SHOTS");
        if (folder.isEmpty())
            return;
        for (const auto &[index, side] : {std::pair{MyThemeIndex_e::tesseloLight, "light"}, std::pair{MyThemeIndex_e::tesseloNight, "night"}}) {
            m_theme->setIndex(index);
            QTest::qWait(600);
            QImage image = m_view->grabWindow();
            if (item) {
                const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).adjusted(-30, -30, 30, 30);
                image = image.copy(r.toAlignedRect().intersected(image.rect()));
            }
            image.save(folder + u'/' + name + u'-' + QLatin1String(side) + u".png"_s);
        }
        m_theme->setIndex(MyThemeIndex_e::tesseloLight);
    }
    template <typename T>
    static T *expose(T *store, const char *name, bool registerIt = true)
    {
        if (registerIt)
            MyStoreRegistry::put(store);
        store->baseInitDo(true);
        QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, name, store);
        return store;
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (xcb): frames are counted in a real window");
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(u"zh_CN"_s));
        m_run.open();
        emit engine()->durationChanged(150000);
        expose(m_run.audio.get(), "AudioStore", false);
        expose(static_cast<PlaylistStore *>(m_run.playlist.get()), "PlaylistStore", false);
        m_setting = expose(new SettingStore(), "SettingStore");
        m_theme = expose(new ThemeStore(), "ThemeStore");
        expose(new OverlayStore(), "OverlayStore");
        expose(new LyricStore(), "LyricStore");
        m_msg = expose(new MsgStore(), "MsgStore");
        // What the tab frame around the button reads.
        expose(new GlobalStore(), "GlobalStore");
        expose(new UserStore(), "UserStore");
        expose(new PluginsStore(), "PluginsStore");
        myRegisterRouteQml();
        myInstallAudioViews(m_run.audio.get());
        MyRoute_c::setMiddleware(u"MuiscWarpMiddleware_c"_s, m_warpGuard);

        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(u"qrc:/"_s);
        myInstallViewProviders(*m_view->engine());
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(540, 960);
        m_view->setSource(QUrl(u"qrc:/Tesselo/AppFrame.qml"_s));
        QVERIFY(m_view->status() == QQuickView::Ready);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get(), myWindowWaitMs));
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get(), myWindowWaitMs));
        QTRY_VERIFY(nav()->hasOverlay());
        QCoro::waitFor(m_msg->initDo());
        QTRY_VERIFY(find(u"playingSongButton"_s));
    }
    void init()
    {
        QTest::failOnWarning(QRegularExpression(u"^(qrc|file):"_s));
        setSong(QString(), QString());
        emit engine()->durationChanged(150000);
        setPlaying(false);
        engine()->calls.clear();
    }
    void cleanup()
    {
        qDeleteAll(m_placed);
        m_placed.clear();
        if (MyClocking_c::to())
            MyClocking_c::to()->finish();
        nav()->reset();
        QTRY_VERIFY(!find(u"routeStack"_s)->property("busy").toBool());
        MyPopup::closeEasy();
        for (int i = 0; i < 20 && MyPopup::instance()->snackBars()->current(); ++i)
            MyPopup::instance()->snackBars()->current()->close();
        if (m_view->windowStates() & Qt::WindowMinimized) {
            m_view->setWindowStates(Qt::WindowNoState);
            m_view->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_view.get(), myWindowWaitMs));
            m_view->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(m_view.get(), myWindowWaitMs));
        }
        MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::Libmpv;
    }
    void cleanupTestCase()
    {
        m_view.reset();
        m_run.close();
    }

    // The cover turns while playing and comes to rest upright when paused; paused, nothing is
    // drawn; a minimised window draws nothing while the song plays on.
    void coverTurnsOnlyWhilePlayingAndShown()
    {
        QQuickItem *button = find(u"playingSongButton"_s);
        QQuickItem *content = find(u"iconContent"_s, button);
        QVERIFY(content);
        settle();
        QCOMPARE(framesOver(3000), 0);   // shown and paused

        setPlaying(true);
        QTRY_VERIFY(content->rotation() > 10);
        QVERIFY(framesOver(1000) > 10);
        shot(u"playing-song-button-playing"_s, button);

        setPlaying(false);
        QTRY_VERIFY_WITH_TIMEOUT(!iconCtrl()->animating(), MyAudioIconCtrl_c::settleMs + 3000);
        QCOMPARE(content->rotation(), 0.0);
        settle();
        QCOMPARE(framesOver(3000), 0);
        shot(u"playing-song-button-paused"_s, button);

        setPlaying(true);
        QTRY_VERIFY(iconCtrl()->animating());
        m_view->setWindowStates(Qt::WindowMinimized);
        QTRY_COMPARE(m_view->visibility(), QWindow::Minimized);
        QTRY_VERIFY(!iconCtrl()->animating());
        QTest::qWait(300);
        QCOMPARE(framesOver(3000), 0);
        QCOMPARE(player()->state(), MyAudioState_e::Play);
        m_view->setWindowStates(Qt::WindowNoState);
        m_view->show();
        QTRY_VERIFY(iconCtrl()->animating());   // and turns again when the window comes back
    }

    // A page over the tab frame (the now-playing page draws it below only while sliding in) stops
    // the frame's cover; the cover of the page on top is its own.
    void coveredCoverStops()
    {
        setPlaying(true);
        QQuickItem *button = find(u"playingSongButton"_s);
        QQuickItem *icon = find(u"playingIcon"_s, button);
        QTRY_VERIFY(iconCtrl()->animating());
        QVERIFY(icon->property("seen").toBool());
        auto input = startRoute(u"/global/textInput"_s);   // full-window, no cover of its own
        QTRY_VERIFY(!icon->property("seen").toBool());
        QTRY_VERIFY(!iconCtrl()->animating());
        MyRoute_c::back();
        QTRY_VERIFY(input->done);
        QTRY_VERIFY(icon->property("seen").toBool());
        QTRY_VERIFY(iconCtrl()->animating());
    }

    // Loading longer than 700 ms covers the icon: a ripple on a round cover, four dots on a square.
    void loadingCover()
    {
        QQuickItem *square = place("AudioIcon { x: 20; y: 20; size: 200; shape: AudioIcon.Rectangle; borderRadius: 20 }");
        QVERIFY(square);
        QQuickItem *button = find(u"playingSongButton"_s);
        emit engine()->bufferingChanged(true);
        QTRY_VERIFY_WITH_TIMEOUT(find(u"loadingRipple"_s, button), 5000);
        QVERIFY(find(u"loadingDots"_s, square));
        QVERIFY(!find(u"loadingRipple"_s, square));
        shot(u"playing-song-button-loading"_s, button);
        emit engine()->bufferingChanged(false);
        QTRY_VERIFY_WITH_TIMEOUT(!find(u"loadingRipple"_s, button), 5000);
    }

    // A tap and a long press by the icon-click setting; a tap handler given replaces the tap only.
    void tapsFollowTheSetting_data()
    {
        QTest::addColumn<MyAudioIconClickEvent_e>("chosen");
        QTest::addColumn<bool>("withTap");
        QTest::addColumn<bool>("longPress");
        QTest::addColumn<QString>("effect");
        const auto warp = MyAudioIconClickEvent_e::ToMusicWarp, pp = MyAudioIconClickEvent_e::PlayOrPause;
        QTest::addRow("tap opens the now-playing page") << warp << false << false << "page";
        QTest::addRow("long press plays") << warp << false << true << "play";
        QTest::addRow("tap plays") << pp << false << false << "play";
        QTest::addRow("long press opens the page") << pp << false << true << "page";
        QTest::addRow("tap handler") << pp << true << false << "handler";
        QTest::addRow("long press beside a tap handler") << pp << true << true << "page";
    }
    void tapsFollowTheSetting()
    {
        QFETCH(MyAudioIconClickEvent_e, chosen);
        QFETCH(bool, withTap);
        QFETCH(bool, longPress);
        QFETCH(QString, effect);
        m_setting->setAudioClickEvent(chosen);
        QQuickItem *icon = withTap ? place("AudioIcon { x: 20; y: 20; size: 200; property int taps: 0; tap: () => taps++ }")
                                   : find(u"playingIcon"_s);
        QVERIFY(icon);
        if (longPress) {
            QTest::mousePress(m_view.get(), Qt::LeftButton, {}, at(icon));
            QTest::qWait(1200);
            QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, at(icon));
        } else {
            click(icon);
        }
        if (effect == u"page")
            QTRY_COMPARE(MyRoute_c::currentRoute(), u"/musicWarp"_s);
        else if (effect == u"play")
            QTRY_VERIFY(engine()->calls.contains(u"play"_s));
        else
            QTRY_COMPARE(icon->property("taps").toInt(), 1);
        if (effect != u"page")
            QCOMPARE(MyRoute_c::currentRoute(), u"/"_s);
        if (effect != u"play")
            QVERIFY(!engine()->calls.contains(u"play"_s));
        m_setting->setAudioClickEvent(MyAudioIconClickEvent_e::ToMusicWarp);
    }

    // The engine's picture stands in for a missing cover when the file carries a still picture
    // (libmpv only); otherwise the cover, or the "djmusic" picture.
    void coverOrEnginePicture_data()
    {
        QTest::addColumn<bool>("libmpv");
        QTest::addColumn<QString>("fps");
        QTest::addColumn<bool>("cover");
        QTest::addColumn<QString>("shown");
        QTest::addRow("still picture, no cover") << true << "1.000" << false << "iconVideo";
        QTest::addRow("still picture, cover") << true << "1.000" << true << "iconImage";
        QTest::addRow("a video, no cover") << true << "25.000" << false << "iconNoCover";
        QTest::addRow("second engine") << false << "1.000" << false << "iconNoCover";
    }
    void coverOrEnginePicture()
    {
        QFETCH(bool, libmpv);
        QFETCH(QString, fps);
        QFETCH(bool, cover);
        QFETCH(QString, shown);
        const QString png = qEnvironmentVariable("TESSELO_TEST_ROOT") + u"/cover.png"_s;
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(png));
        MyAudioPlayer_c::audioUseLib = libmpv ? MyAudioBaseLib_e::Libmpv : MyAudioBaseLib_e::BasicEngine;
        setSong(u"夜曲"_s, u"某人"_s, cover ? png : QString());
        emit engine()->logMessage(u"cplayer"_s, u"info"_s, u" (+) Video --vid=1 (*) (png 64x64 "_s + fps + u"fps)"_s);
        QQuickItem *icon = find(u"playingIcon"_s);
        QTRY_VERIFY(find(shown, icon));
        // (The covers of the songs before fade out; the fallback picture lies in the image view.)
        for (const QString &other : {u"iconVideo"_s, u"iconImage"_s, u"iconNoCover"_s})
            if (other != shown && !(shown == u"iconNoCover" && other == u"iconImage"))
                QTRY_VERIFY2(!find(other, icon) || !find(other, icon)->isVisible(), qPrintable(other));
        if (shown == u"iconVideo") {
            // The engine's picture is cut round by itself: in the corners of the icon's box what
            // lies beneath shows (here red), not a square of the page's colour. (Paused: no wave
            // ring behind it.)
            setPlaying(false);
            QQuickItem *placed = place("Rectangle { width: 260; height: 260; color: \"#ff0000\"\n"
                                       "  AudioIcon { objectName: \"placedIcon\"; anchors.centerIn: parent; size: 400 } }");
            QVERIFY(placed);
            QQuickItem *placedIcon = find(u"placedIcon"_s, placed);
            QVERIFY(placedIcon);
            QTRY_VERIFY(find(u"iconVideo"_s, placedIcon));
            const qreal k = m_view->effectiveDevicePixelRatio();
            const auto pixel = [&](double fx, double fy) {
                return QColor(m_view->grabWindow().pixel((QPointF(at(placedIcon, fx, fy)) * k).toPoint()));
            };
            QTRY_VERIFY2(pixel(0.06, 0.06).red() > 230 && pixel(0.06, 0.06).green() < 30, qPrintable(pixel(0.06, 0.06).name()));
            QVERIFY2(pixel(0.94, 0.94).red() > 230 && pixel(0.94, 0.94).green() < 30, qPrintable(pixel(0.94, 0.94).name()));
            QVERIFY2(pixel(0.5, 0.5).green() > 100, qPrintable(pixel(0.5, 0.5).name()));   // the picture's place
        }
        emit engine()->logMessage(u"cplayer"_s, u"info"_s, u" (+) Video --vid=1 (*) (png 64x64 0.000fps)"_s);
    }

    // A tap seeks to its point along the bar's own direction; a drag to the end stops 5 s short.
    void seekBars_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("fx");
        QTest::addColumn<double>("fy");
        QTest::addColumn<QString>("seek");
        QTest::addRow("left to right at 10 %%") << 1 << 0.1 << 0.5 << "seek 10000";
        QTest::addRow("right to left") << 2 << 0.1 << 0.5 << "seek 90000";
        QTest::addRow("top to bottom") << 3 << 0.5 << 0.25 << "seek 25000";
        QTest::addRow("bottom to top by the vertical") << 4 << 0.5 << 0.25 << "seek 75000";
    }
    void seekBars()
    {
        QFETCH(int, direction);
        QFETCH(double, fx);
        QFETCH(double, fy);
        QFETCH(QString, seek);
        emit engine()->durationChanged(100000);
        setPlaying(true);
        const bool vertical = direction >= 3;
        QQuickItem *bar = place(QStringLiteral("AudioProgressBase { x: 40; y: 40; direction: %1; width: %2; height: %3 }")
                                    .arg(direction).arg(vertical ? 60 : 400).arg(vertical ? 400 : 60).toUtf8());
        QVERIFY(bar);
        engine()->calls.clear();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, at(bar, fx, fy));
        QTRY_COMPARE(engine()->calls, QStringList{seek});
    }
    void dragStopsBeforeTheEnd()
    {
        emit engine()->durationChanged(100000);
        setPlaying(true);
        QQuickItem *bar = place("AudioProgressBase { x: 40; y: 40; width: 400; height: 60 }");
        QVERIFY(bar);
        engine()->calls.clear();
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, at(bar, 0.5));
        for (double f = 0.6; f <= 1.0001; f += 0.1) {
            QTest::mouseMove(m_view.get(), at(bar, f));
            QTest::qWait(60);
        }
        QTest::mouseMove(m_view.get(), at(bar, 1.2));   // past the bar's end
        QTest::qWait(300);
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, at(bar, 1.2));
        QTRY_COMPARE(engine()->calls.value(engine()->calls.size() - 1), u"seek 95000"_s);
        QCOMPARE(engine()->calls.first(), u"seek 50000"_s);
    }

    // What the progress and song views show: whole-second times, the bars' fractions (past the
    // duration: full), the rings, and the song texts with their defaults.
    void progressAndSongTexts()
    {
        QQuickItem *row = place("Column { width: 500; AudioProgress {} AudioInfo {} }");
        QVERIFY(row);
        emit engine()->durationChanged(150000);
        emit engine()->positionChanged(75400);
        QTRY_COMPARE(find(u"progressCurrent"_s, row)->property("text").toString(), u"01:15"_s);
        QCOMPARE(find(u"progressDuration"_s, row)->property("text").toString(), u"02:30"_s);
        QCOMPARE(find(u"playBar"_s, row)->property("length").toDouble(), 0.5);
        QQuickItem *rings = find(u"playingRings"_s);
        QTRY_COMPARE(rings->property("playPercent").toDouble(), 50.0);
        emit engine()->positionChanged(180000);   // past the reported duration
        QTRY_COMPARE(find(u"playBar"_s, row)->property("length").toDouble(), 1.0);
        QTRY_COMPARE(rings->property("playPercent").toDouble(), 100.0);

        QCOMPARE(find(u"songName"_s, row)->property("text").toString(), u"音乐"_s);
        QCOMPARE(find(u"songArtist"_s, row)->property("text").toString(), u"群星"_s);
        setSong(u"夜曲"_s, u"某人"_s);
        QTRY_COMPARE(find(u"songName"_s, row)->property("text").toString(), u"夜曲"_s);
        QCOMPARE(find(u"songArtist"_s, row)->property("text").toString(), u"某人"_s);
    }

    // The sheet (the drawer's row opens it): a quick choice starts the timer
    // with its message and closes the sheet; the message's tap opens it again, showing the
    // running timer, whose cancel keeps the sheet open; the picker's 45 minutes are stored and
    // offered as the last length next time; a zero length is refused.
    void sleepTimerSheet()
    {
        m_run.store(MyClocking_c::kIdLastLength, u"x"_s);   // unreadable: no last-length button
        eval(u"MyClocking.open()"_s);
        waitSheet();
        QVERIFY(find(u"clockingHalfHour"_s));
        QVERIFY(!find(u"clockingLastLength"_s)->isVisible());
        QVERIFY(!find(u"clockingRemaining"_s)->isVisible());
        shot(u"sleep-timer-sheet"_s);
        click(find(u"clockingHalfHour"_s));
        QTRY_VERIFY(MyClocking_c::to());
        QCOMPARE(MyClocking_c::to()->lengthMs(), qint64(1800000));
        QTRY_COMPARE(nav()->depth(), 0);
        QCOMPARE(m_msg->count(), 1);
        QCOMPARE(m_msg->firstSvg(), u"setClocking"_s);
        QCOMPARE(m_msg->messages()->index(0, 0).data(MsgListModel::LabelRole).toString(), u"30分钟 后停止播放"_s);
        QTRY_VERIFY(MyPopup::instance()->snackBars()->current());
        QCOMPARE(MyPopup::instance()->snackBars()->current()->content(), u"30分钟 后停止播放"_s);
        QCOMPARE(m_run.stored(MyClocking_c::kIdLastLength), std::optional<QString>(u"x"_s));
        MyClocking_c::to()->tick();   // a minute later the message counts down
        QCOMPARE(m_msg->messages()->index(0, 0).data(MsgListModel::LabelRole).toString(), u"29:00 后停止播放"_s);

        // The message opens the sheet again.
        m_msg->tap(m_msg->messages()->index(0, 0).data(MsgListModel::IdRole).toInt());
        waitSheet();
        QTRY_VERIFY(find(u"clockingRemaining"_s) && find(u"clockingRemaining"_s)->isVisible());
        QCOMPARE(find(u"clockingRemaining"_s)->property("text").toString(), u"已有定时器: 29分钟"_s);
        shot(u"sleep-timer-sheet-running"_s);
        click(find(u"clockingCancelTimer"_s));
        QTRY_VERIFY(!MyClocking_c::to());
        QCOMPARE(m_msg->count(), 0);
        QVERIFY(find(u"clockingConfirm"_s)->isVisible());   // the sheet stays
        QVERIFY(!engine()->calls.contains(u"pause"_s));

        // A zero length is refused with the toast; 45 minutes are stored.
        click(find(u"clockingConfirm"_s));
        QTRY_COMPARE(MyPopup::instance()->text(), u"请选择定时时长"_s);
        QVERIFY(!MyClocking_c::to());
        QVERIFY(find(u"clockingConfirm"_s)->isVisible());
        QQuickItem *picker = find(u"clockingPicker"_s);
        QObject *minutes = picker->findChild<QObject *>(u"minutes"_s);
        QVERIFY(minutes);
        minutes->setProperty("currentIndex", 45);
        click(find(u"clockingConfirm"_s));
        QTRY_VERIFY(MyClocking_c::to());
        QCOMPARE(MyClocking_c::to()->lengthMs(), qint64(45 * 60000));
        QTRY_COMPARE(nav()->depth(), 0);
        QTRY_COMPARE(m_run.stored(MyClocking_c::kIdLastLength), std::optional<QString>(u"2700"_s));

        eval(u"MyClocking.open()"_s);
        waitSheet();
        QTRY_VERIFY(find(u"clockingLastLength"_s) && find(u"clockingLastLength"_s)->isVisible());
        QCOMPARE(find(u"clockingLastLength"_s)->property("text").toString(), u"45分钟"_s);
    }

    // The console page: a log line shows, "volume"/"50" is sent and the inputs empty; a reopened
    // page starts empty and the closed page's hook is gone.
    void consolePage()
    {
        auto page = startRoute(u"/setting/hideSetting/libmpvConsole"_s);
        QTRY_VERIFY(find(u"consoleLogText"_s));
        QTRY_VERIFY(!find(u"routeStack"_s)->property("busy").toBool());
        QVERIFY(player()->onPlayerLog);
        emit engine()->logMessage(u"cplayer"_s, u"info"_s, u"Playing: song.flac"_s);
        QTRY_COMPARE(find(u"consoleLogText"_s)->property("text").toString(), u"[info] Playing: song.flac\n"_s);

        click(find(u"consoleSend"_s));   // both inputs empty: nothing
        QTest::qWait(100);
        QCOMPARE(find(u"consoleLogText"_s)->property("text").toString(), u"[info] Playing: song.flac\n"_s);

        click(find(u"inputField"_s, find(u"consoleKey"_s)));
        typeText("volume");
        click(find(u"inputField"_s, find(u"consoleValue"_s)));
        typeText("50");
        QObject *store = find(u"libmpvConsolePage"_s)->findChild<QObject *>(u"consoleStore"_s);
        QVERIFY(store);
        QCOMPARE(store->property("key").toString(), u"volume"_s);
        QCOMPARE(store->property("value").toString(), u"50"_s);
        shot(u"libmpv-console"_s);
        QTest::keyClick(m_view.get(), Qt::Key_Return);   // Enter sends too
        QTRY_COMPARE(engine()->properties.value(u"volume"_s), u"50"_s);
        QTRY_COMPARE(find(u"inputField"_s, find(u"consoleKey"_s))->property("text").toString(), QString());
        QCOMPARE(find(u"inputField"_s, find(u"consoleValue"_s))->property("text").toString(), QString());
        QVERIFY(find(u"consoleLogText"_s)->property("text").toString().endsWith(u"----------------------\n\n"_s));

        MyRoute_c::back();
        QTRY_VERIFY(page->done);
        QTRY_VERIFY(!player()->onPlayerLog);
        auto again = startRoute(u"/setting/hideSetting/libmpvConsole"_s);
        QTRY_VERIFY(find(u"consoleLogText"_s) && find(u"consoleLogText"_s)->isVisible());
        QCOMPARE(find(u"consoleLogText"_s)->property("text").toString(), QString());
    }
};

QTEST_MAIN(TestPlayViews)
#include "tst_playviews.moc"
