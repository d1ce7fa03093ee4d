// The local songs end to end: the program's start-up runs in this process with its real player
// on a PulseAudio null sink; a user opens the local songs page from the tab frame, adds a generated
// folder in the sheet "扫描歌曲" (typed on the text input page), scans, opens the folder view and
// taps a song, which is heard.
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "QuickTestSupport.h"
#include "MyDataBase_c.h"
#include "MyGraphicsApi.h"
#include "SettingStore.h"
#include "MyApp.h"
#include "MyAudioPlayer.h"
#include "MyQmlPlugins.h"
#include "MyRoute.h"
#include "MySoundRecorder.h"
#include "PlaylistStore.h"
#include "AudioStore.h"

#include <QApplication>
#include <QDir>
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
QString folder() { return root() + u"/gen/tones"_s; }

bool makeSong(const QString &name, int hz)
{
    QDir().mkpath(folder());
    QProcess p;
    p.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                          u"sine=frequency=%1:sample_rate=44100:duration=20"_s.arg(hz), u"-metadata"_s, u"title="_s + name,
                          folder() + u'/' + name + u".flac"_s});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// The rows of an earlier start: the agreement given, this version seen (the tab frame comes first).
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

void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item->objectName() == name)
        out << item;
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

} // namespace

class TestLocalEndToEnd : public QObject {
    Q_OBJECT

    QQmlApplicationEngine m_engine;
    MyApp *m_app = nullptr;

    QQuickWindow *window() { return qobject_cast<QQuickWindow *>(m_engine.rootObjects().value(0)); }
    // The first visible item named `name` (items slide in: one whose place has settled).
    QQuickItem *item(const QString &name)
    {
        QList<QQuickItem *> all;
        collect(window()->contentItem(), name, all);
        for (QQuickItem *i : std::as_const(all))
            if (i->isVisible() && i->width() > 0)
                return i;
        return nullptr;
    }
    QQuickItem *textItem(QQuickItem *from, const QString &text)
    {
        if (from->isVisible() && from->inherits("QQuickText") && from->property("text").toString() == text)
            return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = textItem(child, text))
                return found;
        return nullptr;
    }
    // Waits until `find` gives an item that stays in place inside the window, then clicks it.
    template <typename F>
    void clickWhenSettled(F find, const QString &what)
    {
        if (!quickClickWhenSettled(window(), find, 200))
            QFAIL(qPrintable(u"not shown: "_s + what));
    }
    // Scrolls the nearest scrolling view around `target` as a user would, until `target` shows.
    void scrollIntoView(QQuickItem *target)
    {
        QQuickItem *flick = target->parentItem();
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        QVERIFY(flick);
        const double inContent = target->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y();
        const double end = flick->property("contentHeight").toDouble() - flick->height();
        flick->setProperty("contentY", std::max(0.0, std::min(end, inContent - flick->height() / 3)));
        QTRY_VERIFY(target->mapToScene(QPointF(0, target->height())).y() < window()->height());
    }
    void clickItem(const QString &name)
    {
        clickWhenSettled([this, name] { return item(name); }, name);
    }
    void clickText(const QString &text)
    {
        clickWhenSettled([this, text] { return textItem(window()->contentItem(), text); }, text);
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs with-pulse.sh and an X display");
        QVERIFY(makeSong(u"low"_s, 440));
        QVERIFY(makeSong(u"high"_s, 880));
    }

    void scanFromTheSheetAndPlay()
    {
        earlierStart();
        m_engine.addImportPath(u"qrc:/"_s);
        m_app = new MyApp(&m_engine, this);
        QSignalSpy done(m_app, &MyApp::afterFirstFrameFinished);
        QCoro::waitFor(m_app->runMain({}));
        QVERIFY(!m_app->showsError());
        QVERIFY(done.wait(30000));
        // Higher than wide: the sheet's buttons stay below its scrolling part.
        window()->resize(600, 780);
        QTest::qWait(300);

        clickItem(u"homeButton"_s);   // the program starts on the music tab
        clickItem(u"srcEntry0"_s);   // the home tab's "本地歌曲" entry
        clickItem(u"localScanButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"localScanOptions"_s), 10000);
        clickItem(u"limitSizeSwitch"_s);   // the generated songs are small
        // "手动输入路径" of the folder list's menu, then the folder typed on the input page.
        QList<QQuickItem *> menus;
        collect(item(u"scanFolderList"_s), u"btnMenu"_s, menus);
        QVERIFY(!menus.isEmpty());
        scrollIntoView(menus.first());
        QTest::mouseClick(window(), Qt::LeftButton, {}, menus.first()->mapToScene(QPointF(menus.first()->width() / 2, menus.first()->height() / 2)).toPoint());
        clickText(u"手动输入路径"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"textInputField"_s), 10000);
        QTest::qWait(400);   // the page takes the keyboard focus 200 ms after it is built
        for (const QChar c : folder())
            QTest::keyClick(window(), c.toLatin1());
        clickItem(u"textInputConfirm"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"textInputField"_s), 10000);
        QTRY_COMPARE(GlobalStore::playlist_s()->localLibrary()->scanPaths(), QStringList{folder()});
        clickItem(u"scanStart"_s);
        PlaylistLocalLibrary *library = GlobalStore::playlist_s()->localLibrary();
        QTRY_COMPARE_WITH_TIMEOUT(library->songCount(), 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!library->isLoadingLocalSongs(), 30000);

        clickItem(u"localTab1"_s);
        clickText(u"tones"_s);
        clickText(u"high"_s);
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::playlist_s()->ssong().name, u"high"_s, 20000);
        QCOMPARE(GlobalStore::playlist_s()->slist().pid, 103);
        MyAudioPlayer_c *player = GlobalStore::audio_s()->player();
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), MyAudioState_e::Play, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(player->currentMs() > 300, 20000);
        MySoundRecorder recorder(root() + u"/heard.raw"_s);
        QTest::qWait(1500);
        const MyHeard heard = recorder.stop();
        QVERIFY2(qAbs(heard.frequency - 880) < 80, qPrintable(QString::number(heard.frequency)));
    }
};

int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    TestLocalEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_local_e2e.moc"
