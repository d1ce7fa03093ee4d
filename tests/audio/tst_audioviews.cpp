// The rules of the playback views: progress fractions and seeks, the cover icon's turn, wave,
// loading indicator and tap actions, when the engine's picture replaces the cover, the cover
// extraction of a local song, and the engine console's store side.
#include "MyAudioIconCtrl.h"
#include "MyAudioPlayer.h"
#include "MyAudioProgress.h"
#include "MyAudioProgressModel.h"
#include "MyFakeAudioEngine.h"
#include "MyLibmpvConsole.h"
#include "MySrcFileOps_c.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// Drives the playback views' logic through a real player whose engine is faked, and compares the
// static rules with tables of expected values. A test emits the engine's own signals (duration,
// position, playing, buffering) and reads the outcome from the object under test or from what the
// engine recorded. Each test that needs a player builds its own and declares it before the model,
// controller or console pointing at it, so those are destroyed first. Several tests wait in real
// time, and the cover test needs ffmpeg. The metatype declarations let the enums serve as columns
// of the data tables.
Q_DECLARE_METATYPE(MyDirection_e)
Q_DECLARE_METATYPE(MyAudioIconClickEvent_e)
Q_DECLARE_METATYPE(MyAudioIconCtrl_c::Tap)
Q_DECLARE_METATYPE(MyAudioBaseLib_e)
Q_DECLARE_METATYPE(MyAudioState_e)

namespace {

// A fake engine that also records the properties it is given.
class PropertyEngine : public MyFakeAudioEngine {
    Q_OBJECT
public:
    QStringList properties;
    // Nothing is awaited, so the entry is recorded by the time the call returns. The base version
    // is not called, so whatever it does with a property does not happen here.
    QCoro::Task<> setProperty(QString name, QString value) override
    {
        properties << name + u'=' + value;
        co_return;
    }
};

// A player over a fake engine, at `positionMs` of a song of `durationMs`, in `state`.
struct FakePlayer {
    // The tests keep this plain pointer to emit signals and read the records, while the next
    // member hands ownership to the player. Members are initialised in declaration order, so
    // engine must stay above player, and nothing here may delete it.
    PropertyEngine *engine = new PropertyEngine;
    MyAudioPlayer_c player{std::unique_ptr<MyAudioEngine_i>(engine)};
    FakePlayer(qint64 durationMs, qint64 positionMs, bool playing)
    {
        // Answers Never whenever the player asks for the fade type, so no test depends on a volume
        // fade.
        player.env.volumeFadeType = [] { return MyVolumeFadeType_e::Never; };
        // The state is not set directly but follows from these signals: 40000 ms with playing
        // false is a pause that still accepts seeks, while 0 ms with playing false is a stop.
        // Playing goes last, so that duration and position are already in place.
        emit engine->durationChanged(durationMs);
        emit engine->positionChanged(positionMs);
        emit engine->playingChanged(playing);
    }
};

} // namespace

class TestAudioViews : public QObject {
    Q_OBJECT

private slots:
    void fractions_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<double>("cacheLength");
        QTest::addColumn<double>("play");
        QTest::addColumn<double>("buffer");
        QTest::addColumn<double>("playDrawn");
        // With no duration and no load under way the bar takes fixed values, 0.5 played and 0.77
        // buffered, instead of dividing by zero. During a load the same inputs give an empty bar.
        QTest::addRow("nothing loaded, idle") << qint64(0) << qint64(0) << false << 0.0 << 0.5 << 0.77 << 0.5;
        QTest::addRow("a source loading") << qint64(0) << qint64(0) << true << 0.0 << 0.0 << 0.0 << 0.0;
        // 999 ms holds no whole second and so counts as no duration. Dividing the milliseconds
        // would give 500 / 999 = 0.5005, which the comparison would not accept as 0.5.
        QTest::addRow("under one second") << qint64(999) << qint64(500) << false << 0.0 << 0.5 << 0.77 << 0.5;
        QTest::addRow("2:30 at 1:15") << qint64(150000) << qint64(75000) << false << 1.0 << 0.5 << 1.0 << 0.5;
        // Both times are cut to whole seconds before the division: 75 / 150 is exactly 0.5,
        // whereas 75999 / 150999 would be about 0.503.
        QTest::addRow("whole seconds") << qint64(150999) << qint64(75999) << false << 0.4 << 0.5 << 0.4 << 0.5;
        QTest::addRow("buffer known while loading") << qint64(100000) << qint64(10000) << true << 0.3 << 0.1 << 0.3 << 0.1;
        // The play fraction itself is not limited, 120 / 100 = 1.2; only the drawn one stops at
        // 1.0.
        QTest::addRow("past the duration") << qint64(100000) << qint64(120000) << false << 1.0 << 1.2 << 1.0 << 1.0;
    }
    void fractions()
    {
        QFETCH(qint64, durationMs);
        QFETCH(qint64, positionMs);
        QFETCH(bool, loading);
        QFETCH(double, cacheLength);
        QFETCH(double, play);
        QFETCH(double, buffer);
        QFETCH(double, playDrawn);
        QCOMPARE(MyAudioProgress_c::playFraction(durationMs, positionMs, loading), play);
        QCOMPARE(MyAudioProgress_c::bufferFraction(cacheLength, loading), buffer);
        // Takes the expected fraction from the table, not the computed one, so an error in
        // playFraction cannot show up here as well.
        QCOMPARE(MyAudioProgress_c::drawnFraction(play), playDrawn);
    }

    // Seeks through the views' model against a 100 s song.
    void seeks_data()
    {
        // x and y are fractions of the bar and the direction picks the one that counts. The
        // reversed directions measure from the far end: right to left at x 0.1 is 0.9 of 100 s, or
        // 90000 ms.
        QTest::addColumn<MyDirection_e>("direction");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("drag");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("seek");
        QTest::addRow("tap at 10 %%") << MyDirection_e::LeftToRight << 0.1 << 0.9 << false << true << "seek 10000";
        QTest::addRow("right to left") << MyDirection_e::RightToLeft << 0.1 << 0.5 << false << true << "seek 90000";
        // x and y differ here, so reading the wrong axis would show: 0.25 of the height gives
        // 25000, while x would give 90000.
        QTest::addRow("top to bottom") << MyDirection_e::TopToBottom << 0.9 << 0.25 << false << true << "seek 25000";
        QTest::addRow("bottom to top by the vertical") << MyDirection_e::BottomToTop << 0.9 << 0.25 << false << true
                                                       << "seek 75000";
        QTest::addRow("tap at the end") << MyDirection_e::LeftToRight << 1.0 << 0.0 << false << true << "seek 100000";
        // A drag stops at 95 % of the song, so 1.0 and 1.4 both give 95000. A tap has no such
        // limit and reaches 100000 in the row above.
        QTest::addRow("drag to 100 %%") << MyDirection_e::LeftToRight << 1.0 << 0.0 << true << true << "seek 95000";
        QTest::addRow("drag beyond the bar") << MyDirection_e::LeftToRight << 1.4 << 0.0 << true << true << "seek 95000";
        QTest::addRow("paused seeks") << MyDirection_e::LeftToRight << 0.5 << 0.0 << false << false << "seek 50000";
    }
    void seeks()
    {
        QFETCH(MyDirection_e, direction);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, drag);
        QFETCH(bool, playing);
        QFETCH(QString, seek);
        FakePlayer fake(100000, 40000, playing);
        MyAudioProgressModel model;
        model.setPlayer(&fake.player);
        // Drops whatever setting up the player and model has recorded, because the whole list is
        // compared below.
        fake.engine->calls.clear();
        model.seek(int(direction), x, y, drag);
        // Polls, since the seek may reach the engine only after the event loop has run. Comparing
        // the whole list also rules out a second call.
        QTRY_COMPARE(fake.engine->calls, QStringList{seek});
    }
    void nothingSeeksWhileStopped()
    {
        FakePlayer fake(100000, 0, false);   // not playing at 0 ms: stopped
        QCOMPARE(fake.player.state(), MyAudioState_e::Stop);
        MyAudioProgressModel model;
        model.setPlayer(&fake.player);
        fake.engine->calls.clear();
        model.seek(int(MyDirection_e::LeftToRight), 0.5, 0, false);
        // A missing call cannot be polled for, so this gives a delayed seek time to arrive before
        // the list is checked.
        QTest::qWait(50);
        QCOMPARE(fake.engine->calls, QStringList{});
    }

    // Positions within one whole second change nothing the views show.
    void viewsRedrawOncePerSecond()
    {
        // The model already stands at second 1 when the spy starts. The loop sends 40 positions
        // from 1000 to 2950 ms, and only the step to 2000 alters the whole second, hence one
        // signal and a final value of 2.
        FakePlayer fake(100000, 1000, true);
        MyAudioProgressModel model;
        model.setPlayer(&fake.player);
        QSignalSpy changed(&model, &MyAudioProgressModel::changed);
        for (qint64 ms = 1000; ms < 3000; ms += 50)
            emit fake.engine->positionChanged(ms);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.currentSec(), qint64(2));
    }

    // The cover settles at the nearer upright position, where 0.0 and 1.0 are both upright.
    // Exactly 0.5 belongs to the way back, so only values above it go forward.
    void settle_data()
    {
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("rest");
        QTest::addRow("forward from 0.7") << 0.7 << 1.0;
        QTest::addRow("back from 0.3") << 0.3 << 0.0;
        QTest::addRow("half a turn goes back") << 0.5 << 0.0;
    }
    void settle()
    {
        QFETCH(double, turn);
        QFETCH(double, rest);
        QCOMPARE(MyAudioIconCtrl_c::settleTarget(turn), rest);
    }

    // Leaving Play, a seen cover comes to rest upright within the 2 s settle and ticks no more.
    void comesToRest()
    {
        FakePlayer fake(100000, 1000, true);
        MyAudioIconCtrl_c ctrl(&fake.player);
        QObject view;
        ctrl.setViewSeen(&view, true);
        // Both values must have left zero first, otherwise the zeros compared at the end would
        // prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(ctrl.rotation() > 0 && ctrl.wave() > 0, 5000);
        emit fake.engine->playingChanged(false);
        QVERIFY(ctrl.animating());   // the settle
        // The 3 s on top of the settle time are slack for a slow machine; the wait ends as soon as
        // the animation does.
        QTRY_VERIFY_WITH_TIMEOUT(!ctrl.animating(), MyAudioIconCtrl_c::settleMs + 3000);
        QCOMPARE(ctrl.rotation(), 0.0);
        QCOMPARE(ctrl.wave(), 0.0);
    }

    // A rectangle never turns or waves, whatever the settings say.
    void rectangleNeverTurns_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addRow("switches on") << true;
        QTest::addRow("switches off") << false;
    }
    void rectangleNeverTurns()
    {
        QFETCH(bool, setting);
        QVERIFY(!MyAudioIconCtrl_c::turns(MyAudioIconCtrl_c::Shape::Rectangle, setting));
        QVERIFY(!MyAudioIconCtrl_c::waves(MyAudioIconCtrl_c::Shape::Rectangle, setting));
        // The circle is the counterpart: it follows the setting both ways, which shows that the
        // shape alone holds the rectangle still.
        QCOMPARE(MyAudioIconCtrl_c::turns(MyAudioIconCtrl_c::Shape::Circle, setting), setting);
        QCOMPARE(MyAudioIconCtrl_c::waves(MyAudioIconCtrl_c::Shape::Circle, setting), setting);
    }

    // The animations tick only while playing and seen.
    void animatesOnlyWhilePlayingAndSeen()
    {
        FakePlayer fake(100000, 1000, false);
        MyAudioIconCtrl_c ctrl(&fake.player);
        QObject view;
        ctrl.setViewSeen(&view, true);
        QVERIFY(!ctrl.animating());
        emit fake.engine->playingChanged(true);
        QVERIFY(ctrl.animating());
        // Unlike the end of playing, the loss of the last view has no settle: the animation stops
        // within the call and the rotation is back at 0 at once.
        ctrl.setViewSeen(&view, false);
        QVERIFY(!ctrl.animating());
        QCOMPARE(ctrl.rotation(), 0.0);
        {
            // This view goes out of scope without reporting itself unseen, so the controller has
            // to notice the destruction on its own or it would go on ticking for nobody.
            QObject other;
            ctrl.setViewSeen(&other, true);
            QVERIFY(ctrl.animating());
        }   // a destroyed view is unseen
        QVERIFY(!ctrl.animating());
    }

    // While turning, views hear of the turn a degree at a time (not at every animation tick).
    void turnsInDegreeSteps()
    {
        // The lambda below refers to this list, so it is declared before the controller and
        // outlives the connection.
        QList<double> shown;
        FakePlayer fake(100000, 1000, true);
        MyAudioIconCtrl_c ctrl(&fake.player);
        QObject view;
        ctrl.setViewSeen(&view, true);
        QVERIFY(ctrl.animating());
        connect(&ctrl, &MyAudioIconCtrl_c::rotationChanged, this, [&] { shown << ctrl.rotation(); });
        QTest::qWait(1000);
        // One turn in 15 s is 24 degrees a second.
        QVERIFY2(!shown.isEmpty() && shown.size() <= 26, qPrintable(QString::number(shown.size())));
        // Neighbouring values may not be closer than one step; 1e-9 allows for rounding. The turn
        // cannot wrap back to 0 here, since it takes 15 s and the test runs for about one.
        for (qsizetype i = 1; i < shown.size(); ++i)
            QVERIFY(shown[i] - shown[i - 1] >= MyAudioIconCtrl_c::turnStep - 1e-9);
    }

    // The two lengths lie well to either side of the delay before the indicator comes up. A length
    // close to that delay would make the result hang on timer accuracy.
    void loadingIndicator_data()
    {
        QTest::addColumn<int>("loadMs");
        QTest::addColumn<bool>("shown");
        QTest::addRow("a load of 200 ms shows nothing") << 200 << false;
        QTest::addRow("a load of 1200 ms shows") << 1200 << true;
    }
    void loadingIndicator()
    {
        QFETCH(int, loadMs);
        QFETCH(bool, shown);
        FakePlayer fake(100000, 1000, false);
        MyAudioIconCtrl_c ctrl(&fake.player);
        // Keeps every change rather than the final value, so a short flicker during the 200 ms
        // load would fail the test too.
        QList<bool> seen;
        connect(&ctrl, &MyAudioIconCtrl_c::isLoadingChanged, this, [&] { seen << ctrl.isLoading(); });
        emit fake.engine->bufferingChanged(true);
        QTest::qWait(loadMs);
        emit fake.engine->bufferingChanged(false);
        // The indicator goes 700 ms after the load ended.
        QTest::qWait(MyAudioIconCtrl_c::loadingDelayMs + 300);
        const QList<bool> expected = shown ? QList<bool>{true, false} : QList<bool>{};
        QCOMPARE(seen, expected);
        QVERIFY(!ctrl.isLoading());
    }

    void tapActions_data()
    {
        using Tap = MyAudioIconCtrl_c::Tap;
        QTest::addColumn<MyAudioIconClickEvent_e>("chosen");
        QTest::addColumn<bool>("hasOnTap");
        QTest::addColumn<bool>("longPress");
        QTest::addColumn<Tap>("action");
        // A tap runs onTap if there is one and otherwise the chosen action. A long press ignores
        // onTap and does the other of the two actions, so both stay within reach whatever is
        // chosen.
        const auto warp = MyAudioIconClickEvent_e::ToMusicWarp, pp = MyAudioIconClickEvent_e::PlayOrPause;
        QTest::addRow("tap, page chosen") << warp << false << false << Tap::ToMusicWarp;
        QTest::addRow("tap, play chosen") << pp << false << false << Tap::PlayOrPause;
        QTest::addRow("tap with onTap, page chosen") << warp << true << false << Tap::RunOnTap;
        QTest::addRow("tap with onTap, play chosen") << pp << true << false << Tap::RunOnTap;
        QTest::addRow("long press, page chosen") << warp << false << true << Tap::PlayOrPause;
        QTest::addRow("long press, play chosen") << pp << false << true << Tap::ToMusicWarp;
        QTest::addRow("long press with onTap, page chosen") << warp << true << true << Tap::PlayOrPause;
        QTest::addRow("long press with onTap, play chosen") << pp << true << true << Tap::ToMusicWarp;
    }
    void tapActions()
    {
        QFETCH(MyAudioIconClickEvent_e, chosen);
        QFETCH(bool, hasOnTap);
        QFETCH(bool, longPress);
        QFETCH(MyAudioIconCtrl_c::Tap, action);
        QCOMPARE(MyAudioIconCtrl_c::tapAction(chosen, hasOnTap, longPress), action);
    }

    void videoIcon_data()
    {
        QTest::addColumn<MyAudioBaseLib_e>("engine");
        QTest::addColumn<double>("fps");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<bool>("video");
        const auto mpv = MyAudioBaseLib_e::Libmpv, basic = MyAudioBaseLib_e::BasicEngine;
        const QString none, cover = QStringLiteral("/covers/a.jpg");
        // Four rates times two engines times cover or none make 16 rows. Only two expect a
        // picture, libmpv without a cover at 0.5 and at 1.0: the rate must be above 0 and at most
        // 1, with 1 included.
        for (double fps : {0.0, 0.5, 1.0, 25.0}) {
            const bool still = fps > 0 && fps <= 1;
            QTest::addRow("libmpv %g fps, no cover", fps) << mpv << fps << none << still;
            QTest::addRow("libmpv %g fps, cover", fps) << mpv << fps << cover << false;
            QTest::addRow("second engine %g fps, no cover", fps) << basic << fps << none << false;
            QTest::addRow("second engine %g fps, cover", fps) << basic << fps << cover << false;
        }
    }
    void videoIcon()
    {
        QFETCH(MyAudioBaseLib_e, engine);
        QFETCH(double, fps);
        QFETCH(QString, cover);
        QFETCH(bool, video);
        QCOMPARE(MyAudioIconCtrl_c::canBuildVideoIcon(engine, fps, cover), video);
    }

    // The embedded cover of a local MP3 reaches the image cache under the source's cover id;
    // a source of another kind, or a file without a picture, leaves nothing.
    void tryLoadIconExtractsLocalCovers()
    {
        // Whoever runs the test must set this variable to a writable folder, because the media
        // files and the cache are created under it.
        const QString root = qEnvironmentVariable("TESSELO_TEST_ROOT");
        const QString base = root + QStringLiteral("/cache");
        QProcess ff;
        // Makes a red 32x32 picture, a one-second MP3 carrying it as attached picture, and an MP3
        // without one. The && links stop at the first failure, so the one exit code below covers
        // all three steps. -y replaces files left by an earlier run.
        ff.start(QStringLiteral("sh"), {"-c", "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=red:s=32x32:d=1 -frames:v 1 "
                                              + root + "/c.png && ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                              "sine=duration=1 -i " + root + "/c.png -map 0:a -map 1:v -c:a libmp3lame "
                                              "-c:v png -id3v2_version 3 -disposition:v attached_pic " + root + "/c.mp3 && "
                                              "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=1 " + root + "/plain.mp3"});
        QVERIFY(ff.waitForFinished(60000));
        QCOMPARE(ff.exitCode(), 0);
        // Finds the cache file by the steps id from source text, then path from id and base
        // folder. The source's type plays no part in it, so two sources with equal text share one
        // file.
        const auto cachedCover = [&base](const SongAudioSrc_c &src) {
            return QFileInfo(MySrcFileOps_c::cGetTempFilePath(MySrcFileOps_c::getAudioIconLocalCacheId(src).src, base));
        };
        SongAudioSrc_c local(root + QStringLiteral("/c.mp3"));
        local.info.type = MySrcType_e::Local;
        QCoro::waitFor(MyAudioIconCtrl_c::tryLoadIcon(local, base));
        QVERIFY(cachedCover(local).isFile());
        QVERIFY(cachedCover(local).size() > 0);

        SongAudioSrc_c link(root + QStringLiteral("/c.mp3"));
        link.info.type = MySrcType_e::UrlLink;
        // With the text unchanged, the check would find the cover stored for the local song just
        // before and fail.
        link.src += QStringLiteral("?x");   // another key: would be another file
        QCoro::waitFor(MyAudioIconCtrl_c::tryLoadIcon(link, base));
        QVERIFY(!cachedCover(link).exists());

        SongAudioSrc_c plain(root + QStringLiteral("/plain.mp3"));
        plain.info.type = MySrcType_e::LocalCache;
        QCoro::waitFor(MyAudioIconCtrl_c::tryLoadIcon(plain, base));
        QVERIFY(!cachedCover(plain).exists());
    }

    // The engine console: empty inputs change nothing; a property is set and the inputs cleared;
    // a reopened page starts empty; a closed page's hook is gone and its log bounded.
    void consoleSends()
    {
        FakePlayer fake(100000, 0, false);
        MyLibmpvConsole_c console(&fake.player);
        // Opening installs the player's onPlayerLog hook; the test then calls that hook itself, in
        // place of the player.
        console.open();
        fake.player.onPlayerLog(QStringLiteral("[info] first"));
        console.send();
        QCOMPARE(console.logText(), QStringLiteral("[info] first\n"));
        QCOMPARE(fake.engine->properties, QStringList{});

        console.setKey(QStringLiteral("volume"));
        console.setValue(QStringLiteral("50"));
        // Must exist before send(), which may emit the signal before it returns.
        QSignalSpy sent(&console, &MyLibmpvConsole_c::sent);
        console.send();
        // The count is tested first because wait() only sees signals still to come: after an
        // immediate one it would run into its 5 s limit and fail.
        QVERIFY(sent.count() == 1 || sent.wait(5000));
        QCOMPARE(fake.engine->properties, QStringList{QStringLiteral("volume=50")});
        QCOMPARE(console.logText(), QStringLiteral("[info] first\n") + MyLibmpvConsole_c::separator);
        QCOMPARE(console.key(), QString());
        QCOMPARE(console.value(), QString());

        console.clear();
        fake.player.onPlayerLog(QStringLiteral("[info] again"));
        QCOMPARE(console.logText(), QStringLiteral("[info] again\n"));

        console.close();
        QVERIFY(!fake.player.onPlayerLog);
        // Works on the same player while the first console still exists, so the empty log shows
        // that neither player nor earlier page passes old lines on.
        MyLibmpvConsole_c reopened(&fake.player);
        reopened.open();
        QCOMPARE(reopened.logText(), QString());
        QVERIFY(fake.player.onPlayerLog);
    }
    void consoleLogIsBounded()
    {
        FakePlayer fake(100000, 0, false);
        MyLibmpvConsole_c console(&fake.player);
        console.open();
        // With the digit and line break added for each call an entry is 7 + 93 + 1 + 1 = 102
        // characters. The 4000 entries come to 408000, which has to stay above maxLogBytes for the
        // limit to be reached.
        const QString line = QStringLiteral("[info] ") + QString(93, u'x');   // 101 characters with "\n"
        for (int i = 0; i < 4000; ++i)
            fake.player.onPlayerLog(line + QString::number(i % 10));
        QVERIFY(console.logText().size() <= MyLibmpvConsole_c::maxLogBytes);
        // Trimming may drop no more than it needs: whole lines of 102 characters leave the log
        // less than two lines short of the limit.
        QVERIFY(console.logText().size() > MyLibmpvConsole_c::maxLogBytes - 200);
        QVERIFY(console.logText().startsWith(QStringLiteral("[info] ")));   // whole lines
        // The last call has i = 3999 and so the digit 9; the oldest lines go and the newest stay.
        QVERIFY(console.logText().endsWith(line + QStringLiteral("9\n")));
    }
};

// The timers and awaited tasks need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestAudioViews)
#include "tst_audioviews.moc"
