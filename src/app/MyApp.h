#pragma once

#include <QObject>
#include <QCoroTask>
#include <QStringList>

class QQmlApplicationEngine;
class QQuickWindow;
class MyDesktopTray;
class MyHotKeys;
class MyMprisBinding;
class MySingleInstance;
enum class MyMediaAction_e;

// The start-up decision of which page the user sees first.
struct MyFirstPage {
    enum class HelloView { None, Recommend, NewFuture };
    bool askPrivacy = false;    // first start: the agreement dialog comes first
    int tab = 1;                // tab of the tab frame: 0 home, 1 music
    QString route;              // a route opened over the tab frame, or empty
    HelloView hello = HelloView::None;
    bool operator==(const MyFirstPage &) const = default;
};
// firstStart: no first-start record; lastVersion: the version recorded at the previous start.
MyFirstPage myChooseFirstPage(bool firstStart, int lastVersion, const std::optional<QString> &startPage);

// What the start does about playback once the stores are restored.
enum class MyStartPlayback { None, Resume, Pause };
MyStartPlayback myChooseStartPlayback(bool hasInitIntent, bool autoStartPlay);

// The root of the program: the run sequence, the store registry, the once-only initialisation
// of the root view, the sequence after the first frame and the error screen.
//
//   Starting --runMain--> Frame pending --initMaterialApp--> Ready
//   Starting or Frame pending --(a guarded step fails)--> Error screen
class MyApp : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasInitDone READ hasInitDone NOTIFY hasInitDoneChanged)
    Q_PROPERTY(QString errorText READ errorText CONSTANT)
    Q_PROPERTY(QString errorTrace READ errorTrace CONSTANT)
    Q_PROPERTY(bool errorIsTheUsers READ errorIsTheUsers CONSTANT)

public:
    explicit MyApp(QQmlApplicationEngine *engine, QObject *parent = nullptr);
    ~MyApp() override;

    static MyApp *instance();
    // Registers the QML types the root view names, the stores and the running MyApp among them
    // (each asked for on its first use): done before the stores exist, so the root view's
    // documents load meanwhile. Once per process; runMain calls it before the stores are made.
    static void registerViewTypes();

    // The run sequence; completes when the root view or the error screen has started.
    QCoro::Task<> runMain(QStringList args);
    // Creates and registers every store in the fixed order.
    static QCoro::Task<> initStore();
    // The once-only initialisation; the start runs it before the root view loads (the view starts
    // it too, on its first build: it runs once).
    Q_INVOKABLE void initMaterialApp();
    QCoro::Task<> initMaterialAppTask();
    // Closes the stores in reverse order of registration (the database last drains its writes).
    void closeStores();
    // Sets up the tray icon and its menu (after the first frame; not waited for).
    void initDesktopSystemTray();

    MySingleInstance *singleInstance() const { return m_singleInstance; }
    MyHotKeys *hotKeys() const { return m_hotKeys; }
    MyDesktopTray *tray() const { return m_tray; }

    bool hasInitDone() const { return m_hasInitDone; }
    QString errorText() const { return m_errorText; }
    QString errorTrace() const { return m_errorTrace; }
    // Nothing in the program failed: the error text says what the user can mend (a folder that
    // cannot be written), and the error screen leads with it.
    bool errorIsTheUsers() const { return m_errorIsTheUsers; }
    bool showsError() const { return !m_errorText.isEmpty() || !m_errorTrace.isEmpty(); }
    bool afterFirstFrameDone() const { return m_afterFirstFrameDone; }

signals:
    void hasInitDoneChanged();
    void afterFirstFrameFinished();

private:
    // A second start ends here: 0 when the running instance took its arguments, else 1 with the
    // reason on stderr.
    void endSecondStart(bool handedOver, const QString &reason);
    // A later start's arguments: the window comes to the front and the files go to the play
    // queue (MyShareIntake: held while the program starts).
    void onSecondStart(const QStringList &args);
    // A later start's message was dropped: the user hears of it.
    void onHandOverRefused(const QString &reason);
    // Every desktop route of a media action (keys, MPRIS, tray) ends in the stores here. Play
    // with no song in the player plays the queue's song; with an empty queue it does nothing.
    // Actions asked for before the start-up has settled follow, in order, once it has.
    void onMediaAction(MyMediaAction_e action);
    // MPRIS clients follow the player and the play queue (MyMprisBinding); Quit quits.
    void bindMprisStatus();
    void showErrorScreen(std::exception_ptr error);
    QCoro::Task<> startRootView();
    void showRootView();
    void onFirstFrame();
    QCoro::Task<> afterFirstFrame();
    QCoro::Task<> afterFirstFrameSteps();

    QQmlApplicationEngine *m_engine;
    MySingleInstance *m_singleInstance;
    MyHotKeys *m_hotKeys;
    MyDesktopTray *m_tray;
    MyMprisBinding *m_mprisBinding = nullptr;
    QQuickWindow *m_window = nullptr;
    bool m_hasInitStarted = false;
    bool m_hasInitDone = false;
    bool m_afterFirstFrameStarted = false;
    bool m_afterFirstFrameDone = false;
    QString m_errorText;
    QString m_errorTrace;
    bool m_errorIsTheUsers = false;
    QList<MyMediaAction_e> m_heldActions;   // media actions asked for before the start-up settled
};
