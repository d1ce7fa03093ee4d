/*
 * Turns presses of media keys grabbed on the X root window into calls of m_actions->trigger.
 * grab() opens a display connection, finds the keys that yield each symbol and takes all of a
 * symbol's keys or none; from then on a socket notifier runs drainEvents() whenever the connection
 * has data. m_grabs ties the two together: grab() records what is held, drainEvents() looks
 * presses up in it, ungrab() releases by it. grab() starts with ungrab(), so calling it again
 * begins from a fresh connection.
 */
#include "MyX11MediaKeys.h"

#include <QSocketNotifier>

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

// Xlib reports a refused grab (BadAccess: another program holds the key) asynchronously, through
// the error handler; grab() installs this one only around its own requests and XSync.
int g_lastXError = 0;
int recordXError(Display *, XErrorEvent *event)
{
    g_lastXError = event->error_code;
    return 0;
}

// Variants of "no further modifier" that the lock keys produce.
constexpr unsigned int kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

Display *dpy(void *display) { return static_cast<Display *>(display); }

// A grab matches the modifier state exactly, so one key needs four requests. For Shift these are
// Shift, Shift+Lock, Shift+Mod2 and Shift+Lock+Mod2. Releasing must repeat the same combinations.
void grabVariants(Display *display, int keycode, unsigned int modifiers, bool take)
{
    const Window root = DefaultRootWindow(display);
    for (unsigned int lock : kLockVariants) {
        if (take)
            XGrabKey(display, keycode, modifiers | lock, root, False, GrabModeAsync, GrabModeAsync);
        else
            XUngrabKey(display, keycode, modifiers | lock, root);
    }
}

} // namespace

MyX11MediaKeys::MyX11MediaKeys(MyHotKeyActions *actions, QObject *parent)
    : QObject(parent)
    , m_actions(actions)
    , m_symbols{
          {XF86XK_AudioPlay, "XF86AudioPlay", MyMediaAction_e::PlayOrPause},
          {XF86XK_AudioPause, "XF86AudioPause", MyMediaAction_e::Pause},
          {XF86XK_AudioStop, "XF86AudioStop", MyMediaAction_e::Stop},
          {XF86XK_AudioPrev, "XF86AudioPrev", MyMediaAction_e::Previous},
          {XF86XK_AudioNext, "XF86AudioNext", MyMediaAction_e::Next},
      }
{
}

MyX11MediaKeys::~MyX11MediaKeys() { ungrab(); }

QStringList MyX11MediaKeys::grab(QStringList *problems)
{
    ungrab();
    QStringList held;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        *problems << QStringLiteral("no X11 display (DISPLAY is not set)");
        return held;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        *problems << QStringLiteral("cannot open the X11 display %1").arg(qEnvironmentVariable("DISPLAY"));
        return held;
    }
    // Stored before the first request, so that ungrab() closes the connection even if no symbol
    // can be taken.
    m_display = display;
    // Auto-repeat then sends presses without releases in between, so a held key acts once.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);

    XErrorHandler previous = XSetErrorHandler(recordXError);
    for (const Symbol &symbol : m_symbols) {
        // Level 0 is the plain key, level 1 the shifted one, both in the first layout group. If
        // keycode 172 gives Play plain and Pause shifted, Play records {172, 0} and Pause {172,
        // ShiftMask}.
        std::vector<Grab> grabs;
        for (int keycode = minKeycode; keycode <= maxKeycode; ++keycode)
            for (unsigned int level : {0u, 1u})
                if (XkbKeycodeToKeysym(display, KeyCode(keycode), 0, int(level)) == KeySym(symbol.keysym))
                    grabs.push_back({keycode, level ? unsigned(ShiftMask) : 0u, symbol.action});
        if (grabs.empty()) {
            *problems << QStringLiteral("%1 is not on the keyboard map").arg(QLatin1String(symbol.name));
            continue;
        }
        // Cleared for each symbol, or the failure of an earlier one would be charged to this one.
        g_lastXError = 0;
        for (const Grab &g : grabs)
            grabVariants(display, g.keycode, g.modifiers, true);
        // Waits until the server has handled the requests; only then has any error reached
        // recordXError.
        XSync(display, False);
        if (g_lastXError != 0) {
            // Copied first, since the releases below could overwrite it. One refused variant gives
            // up the whole symbol, including the grabs that succeeded.
            const int error = g_lastXError;
            for (const Grab &g : grabs)
                grabVariants(display, g.keycode, g.modifiers, false);
            XSync(display, False);
            *problems << QStringLiteral("%1 is held by another program (X error %2)")
                             .arg(QLatin1String(symbol.name)).arg(error);
            continue;
        }
        m_grabs.insert(m_grabs.end(), grabs.begin(), grabs.end());
        held << QLatin1String(symbol.name);
    }
    // The error handler is shared by the whole process, so the previous one goes back as soon as
    // the grabs are settled.
    XSetErrorHandler(previous);

    m_notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MyX11MediaKeys::drainEvents);
    drainEvents();   // XSync may have queued events already
    return held;
}

void MyX11MediaKeys::ungrab()
{
    if (!m_display)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    Display *display = dpy(m_display);
    for (const Grab &g : m_grabs)
        grabVariants(display, g.keycode, g.modifiers, false);
    m_grabs.clear();
    // A key still down now sends no release to the next connection; its leftover entry would
    // swallow that key's next press.
    m_down.clear();
    XCloseDisplay(display);   // also releases anything still held
    m_display = nullptr;
}

void MyX11MediaKeys::drainEvents()
{
    Display *display = dpy(m_display);
    while (display && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress && event.type != KeyRelease)
            continue;
        const int keycode = int(event.xkey.keycode);
        if (event.type == KeyRelease) {
            m_down.erase(keycode);
            continue;
        }
        if (!m_down.insert(keycode).second)
            continue;   // auto-repeat of a held key
        // Drops the lock bits so the state compares with Grab::modifiers: Shift+Mod2 becomes
        // Shift, Mod2 alone becomes 0.
        const unsigned int shift = event.xkey.state & ShiftMask;
        for (const Grab &g : m_grabs) {
            if (g.keycode == keycode && g.modifiers == shift) {
                m_actions->trigger(g.action);
                // ungrab() has cleared m_grabs and closed the display, so neither the loop's
                // reference nor `display` may be used again.
                if (m_display != display)
                    return;   // the action released the keys
                break;
            }
        }
    }
}
