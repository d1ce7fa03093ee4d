#pragma once

#include "AudioStore.h"
#include "MyRoute.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <functional>

// Guard of "/musicWarp", the now-playing page. It never redirects.
//
// Opening: tells the page whether the layout is one column (which hides its maximise control),
// hides the music page's one-line lyric, hides the in-window message list 300 ms later, and
// starts the cover-area watcher unless one runs. Closing: shows the message list 100 ms later,
// stops the watcher and shows the one-line lyric again.
//
// The watcher: a change of AudioStore's cover-area kind starts a 400 ms wait (changes during the
// wait start nothing); after the wait it applies the automatic full-screen rule to the kind the
// cover area shows then. A quick Video→Photo flip therefore ends on Photo and opens nothing.
//
// Closing cancels a hide still pending, and opening cancels a show still pending, so the list ends
// hidden exactly while the page is open, however quickly it is opened and closed.
class MuiscWarpMiddleware_c : public QObject, public MyRouteMiddleware {
    Q_OBJECT

public:
    static inline const QString name = QStringLiteral("MuiscWarpMiddleware_c");
    static inline const QString fullScreenVideoRoute = QStringLiteral("/musicWarp/fullScreenVideo");
    static constexpr int hideMsgDelayMs = 300;
    static constexpr int showMsgDelayMs = 100;
    static constexpr int watchWaitMs = 400;

    // What the guard reads and sets outside the navigator. The now-playing page, the music page
    // and the audio store install their parts as they come; the defaults do nothing or read the
    // stores that exist.
    struct Hooks {
        std::function<void(bool)> setIsHideMax;         // MusicWarp::setIsHideMax(column layout)
        std::function<void(bool)> setShowSimpleLyric;   // MusicPage::showSimpleLyric
        std::function<int()> currentIndex;              // MusicWarp's current tab
        std::function<int()> autoFullScreen;            // AudioStore's setting as AutoFullScreen
        std::function<bool()> immersion;                // SettingStore's immersion mode
        std::function<MyIconShowType_e()> iconShowType; // AudioStore's cover-area kind
    };
    static Hooks &hooks();
    static Hooks defaultHooks();

    // MyAutoFullScreen_e by its stored code (the store's enumeration counts from 0).
    enum AutoFullScreen { Never = 1, AwalyWhenFullScreen = 2, OnlyHFullScreen = 3, OnlyVFullScreen = 4 };
    static AutoFullScreen toAutoFullScreen(MyAutoFullScreen_e setting);
    // Whether a change to `type` opens the full-screen video page (when that page is not on top).
    static bool shouldOpenFullScreenVideo(MyIconShowType_e type, bool landscape, int tabIndex,
                                          int autoFullScreen, bool immersion);

    explicit MuiscWarpMiddleware_c(QObject *parent = nullptr);
    ~MuiscWarpMiddleware_c() override;

    std::optional<QString> redirect(const QString &route) override;
    void onPageDispose() override;

    // Reads the cover-area kind and starts the wait when it changed; the audio store's
    // notifications call it while the watcher runs.
    void checkIconShowType();
    bool isWatching() const { return m_watching; }

private:
    void startWatcher();
    void stopWatcher();
    void act();

    QTimer m_hideMsg;
    QTimer m_showMsg;
    QTimer m_wait;
    bool m_watching = false;
    MyIconShowType_e m_lastType = MyIconShowType_e::Photo;
    QMetaObject::Connection m_source;
};
