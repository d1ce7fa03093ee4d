/*
 * Turns key presses, taps and frame-step requests from the full-screen video page into calls on
 * the player, the play queue and the settings. A press is first recorded in m_keys, then keyAction
 * picks one action from the keys held, and runKey, or runDefault when runKey is empty, carries it
 * out. The overlay's hiding is left to m_idle, whose change signal is passed on as
 * isHiddenMaxChanged. All of this state sits in one object that is created on first use and not
 * deleted.
 */
#include "FullScreenVideo.h"

#include "AudioStore.h"
#include "GlobalStore.h"
#include "MyAudioPlayer.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "SettingStore.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("FullScreenVideo"));
    return logger;
}

MyAudioPlayer_c *player() { return GlobalStore::audio_s()->player(); }

} // namespace

FullScreenVideo::FullScreenVideo(QObject *parent) : QObject(parent), clock(m_idle.clock)
{
    connect(&m_idle, &MyIdleHide::hiddenChanged, this, &FullScreenVideo::isHiddenMaxChanged);
}

FullScreenVideo *FullScreenVideo::instance()
{
    static FullScreenVideo *const s = new FullScreenVideo();
    return s;
}

FullScreenVideo *FullScreenVideo::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would own the object it gets from create() and delete it with
    // itself, leaving instance() pointing at freed memory.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void FullScreenVideo::reset()
{
    m_idle.reset();
    setIsShowMoreBtn(false);
    m_keys.clear();
}

void FullScreenVideo::setPointerHidden(bool hidden)
{
    // Qt keeps override cursors on a stack, so each push needs exactly one pop. Leaving early when
    // nothing changes keeps them paired; two hides in a row would otherwise need two restores.
    if (m_pointerHidden == hidden)
        return;
    m_pointerHidden = hidden;
    if (hidden)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

void FullScreenVideo::setIsShowMoreBtn(bool on)
{
    if (m_showMore == on)
        return;
    m_showMore = on;
    emit isShowMoreBtnChanged();
}

// The fraction is dropped toward zero: 5 s gives 5000 and 1.2345 s gives 1234.
qint64 FullScreenVideo::seekMs(double seekStepSeconds) { return qint64(std::trunc(seekStepSeconds * 1000)); }

// The whole set of held keys is tested, not just the key pressed last, so the order of the tests
// matters: Right pressed while Space is still down gives PlayPause. With a step of 5, Left alone
// gives SeekBack with -5000.
FullScreenVideo::KeyAction FullScreenVideo::keyAction(const MyHeldKeys &keys, double seekStepSeconds)
{
    if (keys.held(Qt::Key_Space))
        return {Key_e::PlayPause};
    if (keys.held(Qt::Key_Escape))
        return {Key_e::Back};
    if (keys.held(Qt::Key_Left))
        return {Key_e::SeekBack, -seekMs(seekStepSeconds)};
    if (keys.held(Qt::Key_Right))
        return {Key_e::SeekForward, seekMs(seekStepSeconds)};
    if (keys.held(Qt::Key_Up))
        return {Key_e::Prev};
    if (keys.held(Qt::Key_Down))
        return {Key_e::Next};
    if (keys.held(Qt::Key_F11))
        return {Key_e::Immersion};
    if (keys.ctrl() && keys.held(Qt::Key_A))
        return {Key_e::Anime4K};
    if (keys.heldKeypad(Qt::Key_Plus))
        return {Key_e::FrameStep};
    if (keys.heldKeypad(Qt::Key_Minus))
        return {Key_e::FrameBackStep};
    return {};
}

bool FullScreenVideo::keyPressed(int key, int modifiers, bool autoRepeat)
{
    if (!m_keys.press(key, Qt::KeyboardModifiers(modifiers), autoRepeat))
        return false;
    // The step falls back to 5 seconds when no AudioStore is registered.
    const double step = MyStoreRegistry::has<AudioStore>() ? GlobalStore::audio_s()->forwordRewindStep() : 5;
    const KeyAction action = keyAction(m_keys, step);
    // A key without a rule is reported as unused, but m_keys has already been given the press, so
    // its release must be passed on as well.
    if (action.key == Key_e::None)
        return false;
    if (runKey)
        runKey(action);
    else
        runDefault(action);
    return true;
}

void FullScreenVideo::keyReleased(int key, int modifiers, bool autoRepeat)
{
    m_keys.release(key, Qt::KeyboardModifiers(modifiers), autoRepeat);
}

void FullScreenVideo::runDefault(KeyAction action)
{
    switch (action.key) {
    case Key_e::PlayPause: myDetach(player()->playOrPause(), QStringLiteral("playOrPause"), mylog()); return;
    case Key_e::Back: MyRoute_c::back(); return;
    case Key_e::SeekBack:
    // Both directions share one call because the sign is already in seekMs, for example -5000 or
    // 5000.
    case Key_e::SeekForward: myDetach(player()->shiftCurrent(action.seekMs), QStringLiteral("seek"), mylog()); return;
    case Key_e::Prev: GlobalStore::playlist_s()->prev_click(); return;
    case Key_e::Next: GlobalStore::playlist_s()->next_click(true); return;
    case Key_e::Immersion: {
        SettingStore *setting = GlobalStore::setting_s();
        myDetach(setting->setImmersionModel(!setting->immersionModel()), QStringLiteral("immersion"), mylog());
        return;
    }
    case Key_e::Anime4K: {
        AudioStore *audio = GlobalStore::audio_s();
        audio->setEnableMVAnime4K(!audio->enableMVAnime4K());
        return;
    }
    case Key_e::FrameStep: player()->setMKCommand(QStringLiteral("frame-step")); return;
    case Key_e::FrameBackStep: player()->setMKCommand(QStringLiteral("frame-back-step")); return;
    case Key_e::None: return;
    }
}

void FullScreenVideo::tapPlayOrPause() { myDetach(player()->playOrPause(false), QStringLiteral("tap"), mylog()); }

void FullScreenVideo::frameStep(bool back)
{
    // Asking for the overlay after the step restarts its hide timer unless the guard is running.
    // The keypad steps in runDefault send the same commands without that request.
    player()->setMKCommand(back ? QStringLiteral("frame-back-step") : QStringLiteral("frame-step"));
    setIsHideMax(false);
}
