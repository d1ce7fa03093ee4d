#include "AudioStore.h"
#include "GlobalStore.h"
#include "MyApp.h"
#include "MyGraphicsApi.h"
#include "MyLogger.h"
#include "MyQmlPlugins.h"
#include "FakeService.h"
#include "OverlayStore.h"
#include "PlaylistStore.h"
#include "MyRoute.h"
#include "MyDataBase_c.h"
#include "DataBaseStore.h"
#include "SettingStore.h"
#include "MyPopup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using HelloView = MyFirstPage::HelloView;
Q_DECLARE_METATYPE(MyFirstPage)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(MyStartPlayback)

// Each start-up test runs in a process of its own (the stores are process-wide).
class TestStartup : public QObject {
    Q_OBJECT

    static QString docs() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs the start-up sequence as main does, up to the end of the after-first-frame sequence.
    // On a first start the user agrees to the terms in the dialog that comes up.
    static void runStart(QQmlApplicationEngine &engine, MyApp &app, const QStringList &args)
    {
        GlobalStore::appArg = args;
        QSignalSpy done(&app, &MyApp::afterFirstFrameFinished);
        QCoro::waitFor(app.runMain(args));
        QVERIFY(!app.showsError());
        if (GlobalStore::setting_s()->firstStart() || !GlobalStore::setting_s()->hasDo()) {
            QTRY_VERIFY_WITH_TIMEOUT(window(engine)->findChild<QObject *>("firstStartDialog"), 20000);
            QVERIFY(done.isEmpty());   // the start waits for the answer
            MyRoute_c::back(true);
        }
        QVERIFY(done.wait(20000));
    }

    static QQuickWindow *window(QQmlApplicationEngine &engine)
    {
        return engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    }

private slots:
    void firstPage_data()
    {
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<int>("lastVersion");
        QTest::addColumn<std::optional<QString>>("startPage");
        QTest::addColumn<MyFirstPage>("expected");
        const auto page = [](bool ask, int tab, QString route, HelloView hello) {
            return MyFirstPage{ask, tab, route, hello};
        };
        QTest::addRow("first start") << true << 800 << std::optional<QString>("/musicWarp")
                                     << page(true, 0, "/hello", HelloView::Recommend);
        QTest::addRow("same version, no start page") << false << 800 << std::optional<QString>()
                                                     << page(false, 1, "", HelloView::None);
        QTest::addRow("same version, /home/user") << false << 800 << std::optional<QString>("/home/user")
                                                  << page(false, 0, "", HelloView::None);
        QTest::addRow("same version, /musicWarp") << false << 800 << std::optional<QString>("/musicWarp")
                                                  << page(false, 1, "/musicWarp", HelloView::None);
        QTest::addRow("same version, /songs/local") << false << 800 << std::optional<QString>("/songs/local")
                                                    << page(false, 1, "/songs/local", HelloView::None);
        QTest::addRow("same version, /home/music") << false << 800 << std::optional<QString>("/home/music")
                                                   << page(false, 1, "", HelloView::None);
        QTest::addRow("same version, unknown page") << false << 800 << std::optional<QString>("/nowhere")
                                                    << page(false, 1, "", HelloView::None);
        QTest::addRow("new version ignores start page") << false << 700 << std::optional<QString>("/musicWarp")
                                                        << page(false, 1, "/hello", HelloView::NewFuture);
    }
    void firstPage()
    {
        QFETCH(bool, firstStart);
        QFETCH(int, lastVersion);
        QFETCH(std::optional<QString>, startPage);
        QFETCH(MyFirstPage, expected);
        QCOMPARE(myChooseFirstPage(firstStart, lastVersion, startPage), expected);
    }

    void startPlayback_data()
    {
        QTest::addColumn<bool>("hasInitIntent");
        QTest::addColumn<bool>("autoStartPlay");
        QTest::addColumn<MyStartPlayback>("expected");
        QTest::addRow("intent wins over auto play") << true << true << MyStartPlayback::None;
        QTest::addRow("intent, no auto play") << true << false << MyStartPlayback::None;
        QTest::addRow("auto play") << false << true << MyStartPlayback::Resume;
        QTest::addRow("no auto play pauses") << false << false << MyStartPlayback::Pause;
    }
    void startPlayback()
    {
        QFETCH(bool, hasInitIntent);
        QFETCH(bool, autoStartPlay);
        QFETCH(MyStartPlayback, expected);
        QCOMPARE(myChooseStartPlayback(hasInitIntent, autoStartPlay), expected);
    }

    // The start-up loads the root view's documents while the stores are still being made: they
    // load with only the early registrations (a type registered later, with its store, would make
    // the early load fail and the root view with it).
    void rootViewLoadsBeforeTheStores()
    {
        QVERIFY(!MyStoreRegistry::has<GlobalStore>());
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        MyApp::registerViewTypes();
        QQmlComponent documents(&engine, QUrl(QStringLiteral("qrc:/Tesselo/Main.qml")));
        QVERIFY2(documents.isReady(), qPrintable(documents.errorString()));
    }

    // A start whose arguments name no playable file starts as one without arguments would: the
    // previous run is restored (here there is none) and the start's playback step runs.
    void normalStartWithIntent()
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        MyApp app(&engine);
        // The start checks the service's availability.
        FakeService service;
        service.on("GET", "/api/global/available", FakeReply::envelope(2000, 402));
        qputenv("TESSELO_SERVICE_URL", service.url("/").toUtf8());
        const QStringList args{"/no/such/file.mp3", "周杰伦 - 晴天.flac"};
        runStart(engine, app, args);
        QCOMPARE(service.requestsTo("/api/global/available").size(), 1);
        QCOMPARE(GlobalStore::global_s()->serverAvailable(), 402);

        QVERIFY(app.hasInitDone());
        // A first start: the welcome page opens over the tab frame on its home tab.
        QVERIFY(GlobalStore::setting_s()->firstStart());
        QCOMPARE(MyRoute_c::currentRoute(), QString("/hello"));
        QCOMPARE(MyNavigator_c::instance()->tabsIndex(), 0);
        QVERIFY(!GlobalStore::playlist_s()->hasInitIntent());
        QVERIFY(GlobalStore::audio_s()->has_initCurrent);
        // Every store restored its state (the overlay store has nothing to restore).
        for (MyStore *store : MyStoreRegistry::all())
            QVERIFY2(store->hasDo() || qobject_cast<OverlayStore *>(store), store->metaObject()->className());

        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        QCOMPARE(window->title(), QString("Tesselo"));
        QVERIFY(window->isVisible());
        QCOMPARE(window->size(), QSize(960, 540));

        const QByteArray info = readFile(MyLogger::infoLogFile());
        QVERIFY(info.contains(R"(\"prefix\":\"Init App\",\"msg\":[\"args: [/no/such/file.mp3, 周杰伦 - 晴天.flac]\"])"));
        app.closeStores();
    }

    void startWithoutIntent()
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        MyApp app(&engine);
        // The window first shows with the tab frame already in it: a hidden window draws nothing,
        // so its first frame is the program's own and never an empty window.
        std::optional<bool> frameWhenShown;
        connect(&engine, &QQmlApplicationEngine::objectCreated, &engine, [&frameWhenShown](QObject *root) {
            auto *window = qobject_cast<QQuickWindow *>(root);
            if (!window)
                return;
            connect(window, &QWindow::visibleChanged, window, [window, &frameWhenShown](bool visible) {
                if (visible && !frameWhenShown)
                    frameWhenShown = window->findChild<QObject *>(QStringLiteral("tabsPage")) != nullptr;
            });
        });
        runStart(engine, app, {});
        QVERIFY(frameWhenShown.has_value());
        QVERIFY(*frameWhenShown);
        QVERIFY(!GlobalStore::playlist_s()->hasInitIntent());
        QVERIFY(GlobalStore::audio_s()->has_initCurrent);   // restored from the previous run (none)

        // A setting written just before the program closes is on disk afterwards.
        const QString file = GlobalStore::database_s()->folder() + MyDataBase_c::fileName;
        GlobalStore::setting_s()->setAutoStartPlay(true);   // not waited for
        app.closeStores();
        const auto db = MyDataBase_c::openHere(file);
        const auto rows = db->singletion.getsSync({SettingStore::autoStartPlayRow, SettingStore::lastVersionRow});
        QCOMPARE(rows[0]->info.data, std::optional<QString>("true"));
        QCOMPARE(rows[1]->info.data, std::optional<QString>("800"));
    }

    // A database that cannot be opened at all (a folder stands where the file belongs; nothing
    // in it is taken for a file to keep aside): the error screen shows the error and its stack
    // instead of the root view, and shows its window.
    void errorScreenOnFailingStore()
    {
        const QString folder = docs() + "/database/sqlite/";
        QVERIFY(QDir().mkpath(folder + MyDataBase_c::fileName));

        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        MyApp app(&engine);
        QCoro::waitFor(app.runMain({}));
        QVERIFY(app.showsError());
        QVERIFY2(app.errorText().contains("cannot open the database"), qPrintable(app.errorText()));
        QVERIFY(app.errorTrace().contains("MyDataBase_c::openConnection"));
        QVERIFY(!app.hasInitDone());
        QCOMPARE(QDir(folder).entryList({"*.damaged-*", "*.unusable-*", "*.newer-*"}), QStringList());

        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constLast());
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        auto *text = window->findChild<QObject *>("errorText");
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), app.errorText());
        QVERIFY(!window->findChild<QObject *>("errorTrace")->property("text").toString().isEmpty());
        // A failure of the program's own: it says so and names whom to tell.
        QCOMPARE(window->findChild<QObject *>("errorHeading")->property("text").toString(), QStringLiteral("我们遇到了严重错误，请反馈开发者解决。"));
        QVERIFY(window->findChild<QQuickItem *>("errorContact")->isVisible());
        QVERIFY(readFile(MyLogger::errLogFile()).contains("start-up failed"));
    }

    // A program folder that cannot be written (here a file stands where the log folder belongs)
    // is named on the error screen in words, without a stack.
    void unwritableFolderInWords()
    {
        QVERIFY(QDir().mkpath(docs()));
        QFile blocker(docs() + "/lorimel");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        MyApp app(&engine);
        QCoro::waitFor(app.runMain({}));
        QVERIFY(app.showsError());
        QVERIFY2(app.errorText().contains(docs() + "/lorimel/log"), qPrintable(app.errorText()));
        QVERIFY2(app.errorText().contains("无法写入"), qPrintable(app.errorText()));
        QVERIFY2(app.errorText().contains("is a file, not a folder"), qPrintable(app.errorText()));
        QCOMPARE(app.errorTrace(), QString());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constLast());
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        // The screen leads with the folder and what to do; it names no failure and no developer.
        QCOMPARE(window->findChild<QObject *>("errorHeading")->property("text").toString(), app.errorText());
        QVERIFY(!window->findChild<QQuickItem *>("errorContact")->isVisible());
        QVERIFY(!window->findChild<QQuickItem *>("errorText")->isVisible());
    }

    // A damaged database is kept aside and the program starts on a fresh one; once the window
    // shows, the user is told where the old file went.
    void damagedDatabaseIsKeptAside()
    {
        const QString folder = docs() + "/database/sqlite/";
        QVERIFY(QDir().mkpath(folder));
        QFile garbage(folder + MyDataBase_c::fileName);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, '\x5a'));
        garbage.close();

        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        MyApp app(&engine);
        QStringList toasts;
        connect(MyPopup::instance(), &MyPopup::changed, this, [&toasts] {
            if (MyPopup::instance()->kind() == MyPopup::Kind::Toast)
                toasts << MyPopup::instance()->text();
        });
        runStart(engine, app, {});
        const QStringList aside = QDir(folder).entryList({QString(MyDataBase_c::fileName) + ".damaged-*"});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(folder + aside.first()), QByteArray(8192, '\x5a'));
        QVERIFY(GlobalStore::setting_s()->firstStart());   // the fresh database knows no start
        QVERIFY2(toasts.join('\n').contains(folder + aside.first()), qPrintable(toasts.join('\n')));
        app.closeStores();
    }
};

int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
