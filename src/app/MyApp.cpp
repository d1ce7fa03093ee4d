#include "MyApp.h"

#include "BiliFolderImport.h"
#include "SongFormCtrl.h"
#include "MyAudioViews.h"
#include "LocalLibraryViews.h"
#include "SongListViews.h"
#include "WebdavViews.h"
#include "MusicCloudViews.h"
#include "LyricEditViews.h"
#include "LyricLibraryViews.h"

#include "AudioStore.h"
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "HelloPage.h"
#include "LyricStore.h"
#include "MyBarrageOverlay.h"
#include "MsgStore.h"
#include "MuiscWarpMiddleware.h"
#include "MusicCloudSelectCtrl.h"
#include "MusicCloudUploadSheet.h"
#include "MusicPage.h"
#include "MusicWarp.h"
#include "MyDesktop.h"
#include "MyDesktopTray.h"
#include "MyHotKeys.h"
#include "MyMprisBinding.h"
#include "MyMprisService.h"
#include "MyProgramFolders.h"
#include "MyShareIntake.h"
#include "MySingleInstance.h"
#include "MyLogger.h"
#include "MyGlobalUtil_c.h"
#include "MyKeychainKeyStore.h"
#include "MyMiddleware.h"
#include "MyNet_c.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MyRouteQml.h"
#include "MySecretBox.h"
#include "MyViewSetup.h"
#include "MyViewStr.h"
#include "MyStackTrace.h"
#include "MyStartWarmUp.h"
#include "MyTask.h"
#include "MyUrl_e.h"
#include "OverlayStore.h"
#include "PlaylistStore.h"
#include "PluginsCloud.h"
#include "PluginsStore.h"
#include "SearchPage.h"
#include "TabsPage.h"
#include "SettingStore.h"
#include "SongBottomSheet.h"
#include "SrcStore.h"
#include "ThemeStore.h"
#include "UserStore.h"
#include "WebdavBottomSheet.h"
#include "WebdavStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QLocale>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

// The WebDAV sheets pick local songs and copy songs into playlists with the song lists' sheets;
// the add-music sheet of a playlist picks WebDAV songs with the WebDAV picker and music-cloud
// songs with the music cloud's (so does the song form's source editor), and imports from Bilibili
// through the import sheets of the playlist pages.
void joinSongSheets()
{
    WebdavBottomSheet::setSelectLocalSongs([] {
        SongSelectOptions_c options;
        options.multiple = true;
        options.enableCheckLoadInfo = false;
        return SongBottomSheet::showSelectLocalSong(std::move(options));
    });
    WebdavBottomSheet::setAppendSongsToList([](QList<SongEntity_c> songs) {
        return SongBottomSheet::showAppendSongToList(std::move(songs));
    });
    SongPickers_c::webdav() = [](std::shared_ptr<MyObj_c<bool>> dedup) -> QCoro::Task<std::optional<QList<SongEntity_c>>> {
        const std::optional<QList<MyDirEntity_c>> chosen = co_await WebdavBottomSheet::showSelectPopup(true, true, dedup.get());
        if (!chosen)
            co_return std::nullopt;
        QList<SongEntity_c> songs;
        for (const MyDirEntity_c &entry : *chosen)
            if (entry.song())
                songs << *entry.song();
        co_return songs;
    };
    SongPickers_c::musicCloud() = [](std::shared_ptr<MyObj_c<bool>> dedup) {
        SongSelectOptions_c options;
        options.multiple = true;
        options.enableCheckDoDedup = true;
        options.enableCheckLoadInfo = false;
        options.reDoDedup = std::move(dedup);
        return PluginBottomSheet::showSelectMusicCloudSong(std::move(options));
    };
    SongFormPickers_c::musicCloud() = [](SongSelectOptions_c options) {
        return PluginBottomSheet::showSelectMusicCloudSong(std::move(options));
    };
    BiliImportRows_c::install();
}

// The music cloud's upload sheet opens whenever the cloud asks for it: its message row, an upload
// just queued.
void joinMusicCloudSheets()
{
    PluginsCloud *cloud = PluginsCloud::to();
    if (!cloud)
        return;
    QObject::connect(cloud, &PluginsCloud::uploadListRequested, cloud, [cloud] {
        myDetach(MusicCloudUploadSheet_c::showUploadList(cloud->uploadController()), QStringLiteral("showUploadList"),
                 PluginsCloud::mylog());
    });
}

MyApp *g_app = nullptr;

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyApp"));
    return logger;
}

template <typename T>
T *registerStore()
{
    return MyStoreRegistry::put<T>(new T());
}

// Registered before the store exists, so the root view's documents can load meanwhile; the engine
// asks for the store on its first use, once the stores are up.
template <typename T>
void exposeStore(const char *name)
{
    qmlRegisterSingletonType<T>("Tesselo.Stores", 1, 0, name, [](QQmlEngine *, QJSEngine *) {
        T *store = MyStoreRegistry::find<T>();
        QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
        return store;
    });
}

QString argListText(const QStringList &args)
{
    return u'[' + args.join(QStringLiteral(", ")) + u']';
}

} // namespace

MyFirstPage myChooseFirstPage(bool firstStart, int lastVersion, const std::optional<QString> &startPage)
{
    MyFirstPage page;
    if (firstStart) {
        page.askPrivacy = true;
        page.tab = 0;
        page.route = QStringLiteral("/hello");
        page.hello = MyFirstPage::HelloView::Recommend;
    } else if (lastVersion == TESSELO_VERSION_CODE) {
        const QString name = startPage.value_or(QString());
        if (name == QLatin1String("/home/user"))
            page.tab = 0;
        else if (name == QLatin1String("/musicWarp") || name == QLatin1String("/songs/local"))
            page.route = name;
    } else {
        page.route = QStringLiteral("/hello");
        page.hello = MyFirstPage::HelloView::NewFuture;
    }
    return page;
}

MyStartPlayback myChooseStartPlayback(bool hasInitIntent, bool autoStartPlay)
{
    if (hasInitIntent)
        return MyStartPlayback::None;
    return autoStartPlay ? MyStartPlayback::Resume : MyStartPlayback::Pause;
}

MyApp::MyApp(QQmlApplicationEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_singleInstance(new MySingleInstance(this))
    , m_hotKeys(new MyHotKeys(this))
    , m_tray(new MyDesktopTray(m_hotKeys->actions(), this))
{
    g_app = this;
    connect(m_hotKeys->actions(), &MyHotKeyActions::triggered, this, &MyApp::onMediaAction);
    connect(m_tray, &MyDesktopTray::quitRequested, this, [] { GlobalStore::closeApp(); });
}

MyApp::~MyApp()
{
    MyStartWarmUp::finish();
    if (g_app == this)
        g_app = nullptr;
}

MyApp *MyApp::instance() { return g_app; }

QCoro::Task<> MyApp::runMain(QStringList args)
{
    // Files handed over from now on wait until the start-up has settled.
    MyShareIntake::instance().hold();
    const MySingleInstance::StartResult start = co_await m_singleInstance->start(args);
    if (start.outcome != MySingleInstance::Outcome::Primary) {
        endSecondStart(start.outcome == MySingleInstance::Outcome::HandedOver, start.reason);
        co_return;
    }
    // The caches the first frame needs fill beside the steps below. Handed files sound first: their
    // start needs this thread, which the root view's documents would keep busy (the loader thread
    // hands it steps), so those then load with the root view.
    registerViewTypes();
    MyStartWarmUp::start(m_engine, args.isEmpty() ? QUrl(QStringLiteral("qrc:/Tesselo/Main.qml")) : QUrl());
    AudioStore::startHandedFileEarly();
    connect(m_singleInstance, &MySingleInstance::argumentsReceived, this, &MyApp::onSecondStart);
    connect(m_singleInstance, &MySingleInstance::handOverRefused, this, &MyApp::onHandOverRefused);

    // The interface texts follow the device's locale.
    MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromQLocale(QLocale::system()));
    MyNet_c::to()->setToastHook(&MyPopup::showSWinToast);
    // Steps guarded together: logger, hot keys, stores. A failure shows the error screen.
    try {
        MyProgramFolders::ensureWritable();
        MyLogger::initDo();
        MyLogger::_instance().config(MyLogItem(QStringLiteral("Init App"),
                                               QStringList{QStringLiteral("args: ") + argListText(args)}));
        m_hotKeys->unregisterAll();
        co_await initStore();
    } catch (...) {
        showErrorScreen(std::current_exception());
        co_return;
    }
    co_await startRootView();
}

QCoro::Task<> MyApp::initStore()
{
    // The key of the protected values lives in the desktop's Secret Service; it is asked for only
    // when a secret is first read or written. TESSELO_KEYRING=off leaves it out (the tests' own
    // environment does): secrets then last the run.
    if (qEnvironmentVariable("TESSELO_KEYRING") != QLatin1String("off"))
        MySecretBox::to()->setKeyStore(std::make_shared<MyKeychainKeyStore>());
    auto *database = registerStore<DataBaseStore>();
    co_await database->initDataBase();
    co_await AudioStore::initAudioUseLib();
    registerStore<GlobalStore>();
    auto *src = registerStore<SrcStore>();
    co_await src->initDo();
    registerStore<SettingStore>();
    registerStore<ThemeStore>();
    registerStore<AudioStore>();
    registerStore<LyricStore>();
    registerStore<UserStore>();
    registerStore<PlaylistStore>();
    registerStore<WebdavStore>();
    registerStore<OverlayStore>();
    registerStore<MsgStore>();
    registerStore<PluginsStore>();
    joinSongSheets();
    joinMusicCloudSheets();
    // Handed files sound while the window is built; the play queue takes the sound over.
    GlobalStore::audio_s()->playHandedFileEarly();
}

void MyApp::registerViewTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    exposeStore<DataBaseStore>("DataBaseStore");
    exposeStore<GlobalStore>("GlobalStore");
    exposeStore<SrcStore>("SrcStore");
    exposeStore<SettingStore>("SettingStore");
    exposeStore<ThemeStore>("ThemeStore");
    exposeStore<AudioStore>("AudioStore");
    exposeStore<LyricStore>("LyricStore");
    exposeStore<UserStore>("UserStore");
    exposeStore<PlaylistStore>("PlaylistStore");
    exposeStore<WebdavStore>("WebdavStore");
    exposeStore<OverlayStore>("OverlayStore");
    exposeStore<MsgStore>("MsgStore");
    exposeStore<PluginsStore>("PluginsStore");
    myRegisterAudioViewTypes();
    myRegisterLocalLibraryViewTypes();
    myRegisterSongListViewTypes();
    myRegisterWebdavViewTypes();
    myRegisterMusicCloudViewTypes();
    myRegisterLyricEditViewTypes();
    myRegisterLyricLibraryViewTypes();
    qmlRegisterSingletonType<MyApp>("Tesselo.App", 1, 0, "MyApp", [](QQmlEngine *, QJSEngine *) {
        MyApp *app = MyApp::instance();
        QQmlEngine::setObjectOwnership(app, QQmlEngine::CppOwnership);
        return app;
    });
    myRegisterRouteQml();
}

QCoro::Task<> MyApp::startRootView()
{
    myInstallAudioViews(GlobalStore::audio_s());
    myInstallLocalLibraryViews();
    myInstallViewProviders(*m_engine);
    MyMiddleware::installAll();
    // The pages' parts of the route guards: the search type is restored on each opening of
    // "/search", and the now-playing page hides the music tab's short lyric while it is open.
    SearchPage::installGuardHook();
    MuiscWarpMiddleware_c::hooks().setShowSimpleLyric = [](bool show) { MusicPage::setShowSimpleLyric(show); };
    MusicWarp::installGuardHooks();
    // A song's opened source is handed to the floating lyric (which does not show here).
    connect(GlobalStore::audio_s(), &AudioStore::resetSourceSucc, this, [] { MyBarrageOverlay::sendDesktopAppendInfo(); });

    // The once-only initialisation reads its stores (and asks the desktop for its colour scheme)
    // while the engine's loader thread still reads the root view's documents (MyStartWarmUp, unless files were handed over); the
    // root view then loads with the application frame in it at once. The view's own start of the
    // initialisation on its first build is a no-op.
    co_await initMaterialAppTask();
    if (showsError())
        co_return;
    // The window's own background is transparent; the frame paints it.
    QQuickWindow::setDefaultAlphaBuffer(true);
    // The root view's documents finish loading (compiled, their types resolved) while the driver's
    // warm-up may still run; the window, made next, needs the warm-up's answer.
    const QUrl rootView(QStringLiteral("qrc:/Tesselo/Main.qml"));
    {
        const QQmlComponent documents(m_engine, rootView);
    }
    MyStartWarmUp::waitForGraphics();
    m_engine->load(rootView);
    const auto roots = m_engine->rootObjects();
    m_window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constLast());
    if (!m_window) {
        showErrorScreen(std::make_exception_ptr(MyException(QStringLiteral("the main view did not load"))));
        co_return;
    }
    MyDesktop::setMainWindow(m_window);
    // A window draws no frame while hidden, so the root view is shown at its start geometry;
    // the sequence after the first frame then focuses it. The once-only initialisation is done,
    // so the root view holds the application frame already: its first frame is the program's
    // own, not an empty window drawn and then drawn again.
    connect(m_window, &QQuickWindow::frameSwapped, this, &MyApp::onFirstFrame);
    showRootView();
}

void MyApp::showRootView()
{
    if (m_window)
        myDetach(MyDesktop::initDesktopWindow(), QStringLiteral("initDesktopWindow"), mylog());
}

void MyApp::initMaterialApp()
{
    myDetach(initMaterialAppTask(), QStringLiteral("initMaterialApp"), mylog());
}

QCoro::Task<> MyApp::initMaterialAppTask()
{
    if (m_hasInitStarted)
        co_return;
    m_hasInitStarted = true;
    try {
        co_await GlobalStore::database_s()->MyStore::initDo();
        co_await GlobalStore::theme_s()->initDo();
        m_hotKeys->registerAll();
        bindMprisStatus();
        co_await MyUrl_e::initDo();
        co_await GlobalStore::setting_s()->initDo();
        co_await GlobalStore::plugin_s()->initDo();
        m_hasInitDone = true;
        emit hasInitDoneChanged();
        GlobalStore::rebuildApp();
    } catch (...) {
        m_hasInitDone = false;
        showErrorScreen(std::current_exception());
    }
}

void MyApp::onFirstFrame()
{
    if (!m_hasInitDone || m_afterFirstFrameStarted)
        return;
    m_afterFirstFrameStarted = true;
    disconnect(m_window, &QQuickWindow::frameSwapped, this, &MyApp::onFirstFrame);
    if (qEnvironmentVariableIsSet("TESSELO_BENCH_FIRST_FRAME")) {
        // The start-up benchmark: report when the application frame was first drawn, then quit.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-frame %lld\n", qint64(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        QCoreApplication::exit(0);
        return;
    }
    MyAudioPlayer_c::preloadEngine();
    myDetach(afterFirstFrame(), QStringLiteral("afterFirstFrame"), mylog());
}

QCoro::Task<> MyApp::afterFirstFrame()
{
    // The steps have no guard of their own (each store reports its own failures); one that
    // throws all the same ends them here, and the hand-overs held for the start-up go on.
    try {
        co_await afterFirstFrameSteps();
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        mylog().severe(MyLogItem(QStringLiteral("afterFirstFrame"), QStringList{info.text, info.trace}));
    }
    m_afterFirstFrameDone = true;
    // The start-up has settled: what second starts handed over meanwhile plays now, in order,
    // and then the steps asked for meanwhile.
    MyShareIntake::instance().open();
    for (const MyMediaAction_e action : std::exchange(m_heldActions, {}))
        onMediaAction(action);
    emit afterFirstFrameFinished();
}

QCoro::Task<> MyApp::afterFirstFrameSteps()
{
    initDesktopSystemTray();
    co_await MyDesktop::initDesktopWindow();

    SettingStore *setting = GlobalStore::setting_s();
    if (setting->immersionModel())
        co_await setting->setImmersionModel(true);
    myDetach(MyBarrageOverlay::init(), QStringLiteral("MyBarrageOverlay.init"), mylog());
    {
        // Side by side: the message list and the music tab's playlist group.
        QCoro::Task<> contentType = MusicPage::initPlaylistContentType();
        co_await GlobalStore::msg_s()->initDo();
        co_await std::move(contentType);
    }

    const MyFirstPage page = myChooseFirstPage(setting->firstStart(), setting->lastStartAppVersion(),
                                               setting->startPageName());
    if (page.askPrivacy)
        co_await setting->firstStartApp_todo();
    TabsPage::toTabsPage(page.tab);
    // A new version's first start shows what is new; a first start shows the welcome page on the
    // tab last chosen (Recommend in a new process).
    if (page.hello == MyFirstPage::HelloView::NewFuture)
        HelloPage::setShowType(HelloPageShowType_e::NewFuture);
    // The first page opens without waiting: its result comes only when the user closes it.
    if (!page.route.isEmpty())
        myDetach(MyRoute_c::toNamed(page.route), QStringLiteral("open the first page"), mylog());
    // Once, now that the window shows: a database the program could not use was kept aside.
    if (const QString aside = GlobalStore::database_s()->setAsideToast(); !aside.isEmpty())
        MyPopup::showSWinToast(aside);

    co_await MyGlobalUtil_c::initDeviceInfo();
    co_await GlobalStore::user_s()->initDo();
    co_await GlobalStore::webdav_s()->initDo();
    co_await GlobalStore::audio_s()->initDo();
    co_await GlobalStore::playlist_s()->initDo();
    co_await GlobalStore::lyric_s()->initDo();
    co_await GlobalStore::global_s()->initDo();

    AudioStore *audio = GlobalStore::audio_s();
    const MyStartPlayback playback = myChooseStartPlayback(GlobalStore::playlist_s()->hasInitIntent(),
                                                           setting->autoStartPlay());
    if (playback == MyStartPlayback::None) {
        audio->has_initCurrent = true;
    } else {
        if (AudioStore::audioUseLib() == MyAudioBaseLib_e::Libmpv)
            co_await QCoro::sleepFor(std::chrono::milliseconds(300));
        co_await audio->initCurrent();
        if (playback == MyStartPlayback::Resume) {
            MyPopup::showSWinToast(QStringLiteral("开始自动播放"));
            co_await audio->player()->resume();
        } else {
            co_await audio->player()->pause(false);
        }
    }
    // Last, what is new: a newer version and an unread notice. Not waited for: its requests are
    // silent and may take their time-outs, and the sheet or snack bars come whenever they answer.
    if (MyUrl_e::isServiceSet())
        myDetach(setting->announceAtStart(), QStringLiteral("announceAtStart"), mylog());
}

void MyApp::showErrorScreen(std::exception_ptr error)
{
    const MyErrorInfo info = myErrorInfo(error);
    m_errorText = info.text;
    m_errorTrace = info.trace;
    try {
        std::rethrow_exception(error);
    } catch (const MyFolderError &folder) {
        // Nothing in the program failed: the words say what to mend, a stack would only confuse.
        m_errorText = folder.words();
        m_errorTrace.clear();
        m_errorIsTheUsers = true;
    } catch (...) {
    }
    // Nothing can play what later starts hand over from now on: they hear so, and end with the
    // reason. What was held for the start-up is lost with it, and logged.
    m_singleInstance->refuseHandOvers(QStringLiteral("the program shows its error screen: ") + m_errorText.section(u'\n', 0, 1));
    for (const QStringList &paths : MyShareIntake::instance().takeHeld())
        MyLogger::_instance().severe(MyLogItem(QStringLiteral("handed files not played: start-up failed"), paths));
    MyLogger::_instance().severe(MyLogItem(QStringLiteral("start-up failed"), QStringList{m_errorText, m_errorTrace}));
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
        m_window = nullptr;
        MyDesktop::setMainWindow(nullptr);
    }
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    qmlRegisterSingletonInstance("Tesselo.App", 1, 0, "MyApp", this);
    m_engine->load(QUrl(QStringLiteral("qrc:/Tesselo/MyErrorMain.qml")));
    const auto roots = m_engine->rootObjects();
    if (auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constLast())) {
        MyDesktop::setMainWindow(window);
        // The error screen keeps the system's title bar: its close button is the way out.
        myDetach(MyDesktop::initDesktopWindow(false), QStringLiteral("initDesktopWindow"), mylog());
    }
}

void MyApp::endSecondStart(bool handedOver, const QString &reason)
{
    if (!handedOver)
        std::fprintf(stderr, "Tesselo: the running instance did not take the arguments: %s\n",
                     reason.toLocal8Bit().constData());
    // Queued: the event loop may not run yet when the hand-over ends.
    const int code = handedOver ? 0 : 1;
    QMetaObject::invokeMethod(qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

void MyApp::onSecondStart(const QStringList &args)
{
    mylog().info(MyLogItem(QStringLiteral("second start"), QStringList{QStringLiteral("args: ") + argListText(args)}));
    MyDesktop::showWindow();
    MyShareIntake::instance().receive(args);
}

void MyApp::onHandOverRefused(const QString &reason)
{
    MyPopup::showSWinToast(QStringLiteral("未能接收另一次启动交来的文件：") + reason);
}

void MyApp::onMediaAction(MyMediaAction_e action)
{
    if (!MyStoreRegistry::has<PlaylistStore>())
        return;   // the routes come up after the stores; this only guards a stray early call
    // Every action waits for the queue the start-up restores or makes of handed files (only a
    // start that shows the window runs those steps): a step needs that queue, a Play before it
    // would find nothing to play, and the restored song's pause at start would undo one after it.
    if (m_window && !m_afterFirstFrameDone) {
        m_heldActions << action;
        return;
    }
    MyAudioPlayer_c *player = GlobalStore::audio_s()->player();
    PlaylistStore *queue = GlobalStore::playlist_s();
    const QString what = MyHotKeyActions::name(action);
    if (m_mprisBinding)
        m_mprisBinding->userAction(action);
    if ((action == MyMediaAction_e::Play || action == MyMediaAction_e::PlayOrPause) && !player->audioSrc) {
        // Nothing is in the player: resuming it would report playing in silence.
        const PlaylistEntity_c &list = queue->slist();
        if (!list.songAvailable || list.song.isEmpty()) {
            mylog().info(MyLogItem(what, QStringList{QStringLiteral("the queue is empty: nothing to play")}));
            return;
        }
        const int index = queue->getSsongIndex();
        myDetach(queue->play_ssong(list, list.song.value(index < 0 ? 0 : index), false), what, mylog());
        return;
    }
    switch (action) {
    case MyMediaAction_e::PlayOrPause: myDetach(player->playOrPause(), what, mylog()); return;
    case MyMediaAction_e::Pause: myDetach(player->pause(), what, mylog()); return;
    case MyMediaAction_e::Play: myDetach(player->resume(), what, mylog()); return;
    case MyMediaAction_e::Stop: myDetach(player->stop(), what, mylog()); return;
    case MyMediaAction_e::Previous: GlobalStore::playlist_s()->prev_click(); return;
    case MyMediaAction_e::Next: GlobalStore::playlist_s()->next_click(true); return;
    }
}

void MyApp::bindMprisStatus()
{
    MyMprisService *mpris = m_hotKeys->mpris();
    if (!m_mprisBinding) {
        m_mprisBinding = new MyMprisBinding(GlobalStore::audio_s()->player(), GlobalStore::playlist_s(), mpris, this);
        m_mprisBinding->cacheBase = [] { return GlobalStore::src_s()->getCacheBasePath(); };
    }
    // Quit as the close button's quit does: the stores close and every write reaches the disk.
    connect(mpris, &MyMprisService::quitRequested, this, [] { GlobalStore::closeApp(); });
}

void MyApp::initDesktopSystemTray()
{
    m_tray->initDesktopSystemTray();
}

void MyApp::closeStores()
{
    const QList<MyStore *> stores = MyStoreRegistry::all();
    for (auto it = stores.crbegin(); it != stores.crend(); ++it)
        (*it)->onClose();
}
