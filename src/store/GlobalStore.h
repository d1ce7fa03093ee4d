#pragma once

// Shared by every area: the store registry, the window's life and the folder picker. Its views are
// the kit's (qml/components/global, qml/pages/global).

#include "MyNetTypes.h"
#include "MyStore.h"

#include <QHash>
#include <QStringList>

#include <typeindex>

class DataBaseStore;
class SrcStore;
class SettingStore;
class ThemeStore;
class AudioStore;
class LyricStore;
class UserStore;
class PlaylistStore;
class WebdavStore;
class OverlayStore;
class MsgStore;
class PluginsStore;
class GlobalStore;

// What the title bar's close button does.
enum class ExitAppBtnClickEventType_e { AskForUser, CloseApp, HideApp };
struct ExitAppBtnClickEventType_c {
    static QString toName(ExitAppBtnClickEventType_e v);   // "询问", "退出", "后台播放"
    static QString toStored(ExitAppBtnClickEventType_e v); // "1", "2", "3"
    static std::optional<ExitAppBtnClickEventType_e> fromStored(const QString &text);
};

// The registry of process-wide stores. Each store is registered once, under its type, in the
// start-up order and lives until the process ends; lookups before registration are errors.
class MyStoreRegistry {
public:
    template <typename T>
    static T *put(T *store)
    {
        putStore(std::type_index(typeid(T)), store);
        return store;
    }
    template <typename T>
    static T *find()
    {
        return static_cast<T *>(findStore(std::type_index(typeid(T)), typeid(T).name()));
    }
    template <typename T>
    static bool has()
    {
        return hasStore(std::type_index(typeid(T)));
    }
    // Stores in registration order.
    static QList<MyStore *> all();
    // Forgets every store (tests only; the stores are not deleted).
    static void reset();

private:
    static void putStore(std::type_index type, MyStore *store);
    static MyStore *findStore(std::type_index type, const char *name);
    static bool hasStore(std::type_index type);
};

// The app-wide store: accessors of every store, the start intent, the service availability,
// always-on-top and the close-button behaviour.
class GlobalStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(qint64 serverAvailable READ serverAvailable NOTIFY updated)
    Q_PROPERTY(bool isAlwaysTop READ isAlwaysTop NOTIFY updated)
    Q_PROPERTY(int exitAppBtnClickEventType READ exitAppBtnClickEventTypeInt NOTIFY updated)
    Q_PROPERTY(bool drawerOpen READ drawerOpen NOTIFY drawerOpenChanged)

public:
    explicit GlobalStore(QObject *parent = nullptr);

    static GlobalStore *to() { return MyStoreRegistry::find<GlobalStore>(); }

    // The start intent: the process's command-line arguments (without the program name).
    static QStringList appArg;

    static DataBaseStore *database_s();
    static SrcStore *src_s();
    static SettingStore *setting_s();
    static ThemeStore *theme_s();
    static AudioStore *audio_s();
    static LyricStore *lyric_s();
    static UserStore *user_s();
    static PlaylistStore *playlist_s();
    static WebdavStore *webdav_s();
    static OverlayStore *overlay_s();
    static MsgStore *msg_s();
    static PluginsStore *plugin_s();
    static GlobalStore *global_s();

    qint64 serverAvailable() const { return m_serverAvailable; }
    bool isAlwaysTop() const { return m_isAlwaysTop; }
    ExitAppBtnClickEventType_e exitAppBtnClickEventType() const { return m_exitType; }
    int exitAppBtnClickEventTypeInt() const { return int(m_exitType); }
    bool drawerOpen() const { return m_drawerOpen; }

    QCoro::Task<> initDo() override;

    // Asks the service whether it works: 200 available, 400 cannot work, 401 busy, 402 being
    // updated, 500 no usable answer. prefix: an address to test instead of the configured one.
    QCoro::Task<qint64> getServerAvailable(MyHeaderMap header = {}, std::optional<QString> prefix = std::nullopt);
    void onInit() override;

    // A settings row's value (nothing without a row or value), and a write (a failure is
    // logged): how the libraries below the stores (the service address) reach the settings rows.
    static QCoro::Task<std::optional<QString>> settingValue(qint64 id);
    static QCoro::Task<> setSettingValue(qint64 id, QString value);
    QCoro::Task<> setExitAppBtnClickEventType(ExitAppBtnClickEventType_e value);
    Q_INVOKABLE void setExitAppBtnClickEventTypeInt(int value);
    // The title bar's close button: hides the window, quits, or asks (exitAskRequested), by
    // exitAppBtnClickEventType. Without a system tray a hidden window could never come back, so
    // there the remembered "play in the background" quits.
    Q_INVOKABLE void exitAppBtnClick();
    // Whether closing may hide the window and play on: only while the desktop shows a tray. The
    // ask-on-close dialog offers "后台播放" only then.
    Q_INVOKABLE bool canPlayInBackground() const;
    // The answer to the ask-on-close dialog: quit (true) or play on in the background (false).
    // With `remember` the answer first becomes the close-button behaviour.
    Q_INVOKABLE void answerExitAsk(bool quit, bool remember);
    QCoro::Task<> exitAskAnswered(bool quit, bool remember);
    // value: nothing flips the current state.
    QCoro::Task<> setAlwaysTopWindow(std::optional<bool> value = std::nullopt);
    // The title bar's pin: flips always-on-top, then reports the state (alwaysTopToggled).
    Q_INVOKABLE void toggleAlwaysTopWindow();
    QCoro::Task<bool> flushAlwaysTopWindow();

    // Settings rows of this store.
    static constexpr qint64 rowExitAppBtnClickEventType = 1400000;
    static constexpr qint64 rowAlwaysTop = 1400001;
    // The drawer of the tab frame attaches itself; without one toggleDrawer only notifies.
    Q_INVOKABLE void attachDrawer(bool attached) { m_drawerAttached = attached; }
    Q_INVOKABLE void toggleDrawer();
    Q_INVOKABLE void setDrawerOpen(bool open);

    // Hands the start intent to the play queue: the command line's files (appArg), then what
    // second starts handed over while the program started (MyShareIntake). Completes once it is
    // known whether one of them plays (the rest is not waited for); false when none does,
    // or when there is none: the start then restores the last queue.
    static QCoro::Task<bool> initSongIntent();
    // Announces a change that the whole interface shows (theme, scale, margins, animation level):
    // rebuildRequested. Views follow through their bindings; pages, scroll positions and edits stay.
    static void rebuildApp();
    // Ends the process with exit code 0 once the writes already started are on disk.
    Q_INVOKABLE static void closeApp();
    Q_INVOKABLE static void desktopShowWindow();
    Q_INVOKABLE static void desktopHideWindow();
    // The desktop's folder dialog, opened in `startIn` (empty: where Qt opens it, the folder last
    // visited or else the working folder): the folder chosen, or nothing.
    QCoro::Task<std::optional<QString>> pickDirectory(QString startIn = QString());
    QCoro::Task<> openDirectory(QString path);

signals:
    void drawerOpenChanged();
    void rebuildRequested();
    // The close button asks the user (the ask-on-close dialog answers through answerExitAsk).
    void exitAskRequested();
    // After a tap on the pin: the window's always-on-top state as the window system has it.
    void alwaysTopToggled(bool onTop);

private:
    QCoro::Task<> toggleAlwaysTopWindowTask();

    qint64 m_serverAvailable = 200;
    bool m_isAlwaysTop = false;
    ExitAppBtnClickEventType_e m_exitType = ExitAppBtnClickEventType_e::AskForUser;
    bool m_drawerAttached = false;
    bool m_drawerOpen = false;
};
