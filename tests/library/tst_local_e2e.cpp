// The local songs end to end: the program's start-up runs in this process with its real player
// on a PulseAudio null sink; a user opens the local songs page from the tab frame, adds a generated
// folder in the sheet "扫描歌曲" (typed on the text input page), scans, opens the folder view and
// taps a song, which is heard. Folders added in the sheet are stored although the program is
// ended by SIGTERM while the sheet is still open.
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "QuickTestSupport.h"
#include "MyDataBase_c.h"
#include "MyGraphicsApi.h"
#include "SettingStore.h"
#include "MyApp.h"
#include "MyAudioPlayer.h"
#include "MyQmlPlugins.h"
#include "MyLocalFileConfig.h"
#include "MyQuitSignals.h"
#include "MyRoute.h"
#include "MySoundRecorder.h"
#include "ProgramDatabase.h"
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
#include <QTimer>

#include <csignal>
#include <unistd.h>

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
    // Scrolls the nearest scrolling view around `target` as a user would, until `target` shows (a
    // list as tall as its rows, inside the sheet's scrolling column, does not scroll itself; a
    // target in a view with nothing to scroll shows as it is).
    void scrollIntoView(QQuickItem *target)
    {
        QQuickItem *flick = target->parentItem();
        while (flick && !(flick->inherits("QQuickFlickable")
                          && flick->property("contentHeight").toDouble() > flick->height() + 1))
            flick = flick->parentItem();
        if (!flick) {
            QTRY_VERIFY(target->mapToScene(QPointF(0, target->height())).y() < window()->height());
            return;
        }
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

    // Higher than wide (the default here), the sheet's buttons stay below its scrolling part;
    // wider than high, its folder list stands beside its options and scrolls by itself.
    void startProgram(QSize size = QSize(600, 780))
    {
        earlierStart();
        m_engine.addImportPath(u"qrc:/"_s);
        m_app = new MyApp(&m_engine, this);
        QSignalSpy done(m_app, &MyApp::afterFirstFrameFinished);
        QCoro::waitFor(m_app->runMain({}));
        QVERIFY(!m_app->showsError());
        QVERIFY(done.wait(30000));
        window()->resize(size);
        QTRY_COMPARE(window()->size(), size);
        QTest::qWait(300);
    }
    // The local songs page from the home tab, then its sheet "扫描歌曲".
    void openScanSheet()
    {
        clickItem(u"homeButton"_s);   // the program starts on the music tab
        clickItem(u"srcEntry0"_s);   // the home tab's "本地歌曲" entry
        clickItem(u"localScanButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"localScanOptions"_s), 10000);
    }
    // "手动输入路径" of the folder list's menu, then the folder typed on the input page.
    void addTypedFolder(const QString &path)
    {
        QList<QQuickItem *> menus;
        collect(item(u"scanFolderList"_s), u"btnMenu"_s, menus);
        QVERIFY(!menus.isEmpty());
        scrollIntoView(menus.first());
        QTest::mouseClick(window(), Qt::LeftButton, {}, menus.first()->mapToScene(QPointF(menus.first()->width() / 2, menus.first()->height() / 2)).toPoint());
        clickText(u"手动输入路径"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"textInputField"_s), 10000);
        QTest::qWait(400);   // the page takes the keyboard focus 200 ms after it is built
        for (const QChar c : path)
            QTest::keyClick(window(), c.toLatin1());
        clickItem(u"textInputConfirm"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"textInputField"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(GlobalStore::playlist_s()->localLibrary()->scanPaths().contains(path), 10000);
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
        startProgram();
        if (QTest::currentTestFailed())
            return;
        openScanSheet();
        clickItem(u"limitSizeSwitch"_s);   // the generated songs are small
        addTypedFolder(folder());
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

    // The folders of the sheet are the listener's from the moment they show in it: SIGTERM (a
    // session's logout) while the sheet is still open ends the program as its quit does, and the
    // next start finds them in the scan configuration's row, the one removed again not among them.
    void foldersStayWhenQuitWithTheSheetOpen()
    {
        startProgram(QSize(1100, 760));
        if (QTest::currentTestFailed())
            return;
        const QStringList added{root() + u"/gen/a"_s, root() + u"/gen/b"_s, root() + u"/gen/c"_s};
        for (const QString &path : added)
            QVERIFY(QDir().mkpath(path));
        openScanSheet();
        for (const QString &path : added) {
            addTypedFolder(path);
            if (QTest::currentTestFailed())
                return;
        }
        // The last added stands at the top; its "subtract" button removes it.
        const auto topRemove = [this]() -> QQuickItem * {
            QList<QQuickItem *> buttons;
            collect(item(u"scanFolderList"_s), u"pathRemove"_s, buttons);
            QQuickItem *top = nullptr;
            for (QQuickItem *b : std::as_const(buttons))
                if (b->isVisible() && (!top || b->mapToScene(QPointF()).y() < top->mapToScene(QPointF()).y()))
                    top = b;
            return top;
        };
        QTRY_VERIFY_WITH_TIMEOUT(topRemove(), 10000);
        scrollIntoView(topRemove());
        clickWhenSettled(topRemove, u"the top row's subtract button"_s);
        const QStringList kept{added[1], added[0]};
        QTRY_COMPARE_WITH_TIMEOUT(GlobalStore::playlist_s()->localLibrary()->scanPaths(), kept, 10000);
        QVERIFY(item(u"localScanOptions"_s));   // still open

        // As main() runs the program: the signal ends its event loop, then the stores close.
        // (Installed here, over the test framework's own handler of the signal.)
        MyQuitSignals::install();
        MyQuitSignals::listen(qApp, [] { GlobalStore::closeApp(); });
        bool timedOut = false;
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [&timedOut] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        guard.start(60000);
        QVERIFY(::kill(::getpid(), SIGTERM) == 0);
        const int code = QApplication::exec();
        QVERIFY2(!timedOut, "SIGTERM did not end the event loop");
        QCOMPARE(code, 0);
        m_app->closeStores();

        const std::optional<QString> row = storedRow(PlaylistLocalLibrary::kIdLocalSongsConfig);
        QVERIFY2(row, "no scan configuration stored");
        QCOMPARE(MyLocalFileConfig_c::fromJsonStr(*row).paths, kept);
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
