#pragma once

#include "MyQmlTask.h"

#include <QCoroTask>
#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// How a page comes in and goes out.
enum class MyRouteTransition_e {
    Standard,          // the full-page transition of the frame
    FromBottom,        // slides in from the bottom with a circular ease-out
    CupertinoDialog,   // the iOS-style full-screen dialog transition
};

// One row of the route table.
struct MyRoutePage_c {
    QString name;              // "/setting/about"
    QString page;              // the page's QML type, "AboutPage"
    bool constant = false;     // one shared page object rather than a new one per opening
    int tab = -1;              // 0 or 1: the tab frame's tab selected before the page is shown
    QStringList middlewares;   // names of its guards, run in this order
    MyRouteTransition_e transition = MyRouteTransition_e::Standard;
    int transitionMs = 300;
    bool opaque = true;        // false: the page below stays drawn
    bool fullscreenDialog = false;
    bool preventDuplicates = true;
};

// A guard of a route: a redirect step before the page is built and a step after it has closed.
class MyRouteMiddleware {
public:
    virtual ~MyRouteMiddleware() = default;
    // The route to open instead, or nothing to let `route` open.
    virtual std::optional<QString> redirect(const QString &route) = 0;
    virtual void onPageDispose() {}
};

// Completion of one opened page or popup; `finished` carries the result given to back.
class MyRouteDone : public QObject {
    Q_OBJECT
signals:
    void finished(const QVariant &result);
};

// The root navigator: one stack of opened entries above the frame's home page (the tab frame,
// which is no entry). A page entry is a route of the table, shown by the frame's StackView; a popup
// entry (dialog, bottom sheet) is shown by the overlay layer. `back` closes the top entry of either
// kind. This object is the truth; the QML frame follows its signals and replays `entries()` when it
// is built again.
//
// The window's back action (Esc, the mouse's back button: backAction) closes the top entry unless
// that entry intercepts it (a folder list goes up a folder, a sheet that may not be dismissed stays).
//
// The navigator also holds the layout context the frame reports: the window's size, the page
// area's size ("view size": the window less the theme's window padding) and the design scale.
// Before the frame has reported its page area there is no context (hasContext false), and the
// overlay layer registers itself (attachOverlay) so that popups know whether they can show.
//
// Seen by QML as the singleton "MyRoute": toNamed(name, args).then(result => ...), back(result),
// backFrom(id, result), backAction(), setBackIntercept(id, fn), currentRoute, arguments, topId,
// tabsIndex, viewWidth/viewHeight.
class MyNavigator_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY stackChanged)
    Q_PROPERTY(QVariant arguments READ arguments NOTIFY stackChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(int topId READ topId NOTIFY stackChanged)
    Q_PROPERTY(qreal viewWidth READ viewWidth NOTIFY viewSizeChanged)
    Q_PROPERTY(qreal viewHeight READ viewHeight NOTIFY viewSizeChanged)
    Q_PROPERTY(bool hasContext READ hasContext NOTIFY viewSizeChanged)
    Q_PROPERTY(bool hasOverlay READ hasOverlay NOTIFY overlayChanged)
    Q_PROPERTY(int tabsIndex READ tabsIndex WRITE selectTab NOTIFY tabsIndexChanged)
    Q_PROPERTY(QStringList startPageNames READ startPageNames CONSTANT)

public:
    enum class Kind { Page, Popup };
    struct Entry {
        int id = 0;
        Kind kind = Kind::Page;
        QString name;                  // the route (pages)
        QVariant arguments;
        const MyRoutePage_c *page = nullptr;
        QUrl component;                // popups: the QML component shown
        QVariantMap properties;        // popups: its initial properties
        QPointer<MyRouteDone> done;
        // Asked by the back action before the entry closes; true keeps it open.
        std::function<bool()> intercept;
    };

    static MyNavigator_c *instance();

    // Opens `name` by the algorithm of MyRoute_c::toNamed. Returns the completion of the opened
    // entry, or null when nothing was opened.
    QPointer<MyRouteDone> open(const QString &name, const QVariant &arguments);
    QPointer<MyRouteDone> openPopup(const QUrl &component, const QVariantMap &properties);
    // Closes the top entry, completing its opener with `result`; false when only the home page is shown.
    bool close(const QVariant &result);
    // Closes every entry, completing each opener with nothing (tests, and a rebuilt frame that
    // must start over).
    void reset();

    Q_INVOKABLE MyQmlTask toNamed(const QString &name, const QVariant &arguments = {});
    Q_INVOKABLE MyQmlTask openPopupTask(const QUrl &component, const QVariantMap &properties = {});
    Q_INVOKABLE void back(const QVariant &result = {});
    // Closes the entry `id` when it is the top one (a view that failed to load, a popup closing
    // itself); false otherwise.
    Q_INVOKABLE bool backFrom(int id, const QVariant &result = {});
    // Closes the entry `id` wherever it lies (entries above it stay), completing its opener with
    // `result`; false when it is not open.
    Q_INVOKABLE bool closeEntry(int id, const QVariant &result = {});

    // The route of the top page entry; "/" while only the home page is shown.
    QString currentRoute() const;
    QVariant arguments() const;
    int depth() const { return int(m_stack.size()); }
    const QList<Entry> &stack() const { return m_stack; }
    // The open entries, bottom first, as the frame needs them to rebuild its views.
    Q_INVOKABLE QVariantList entries() const;
    // Whether a page entry lies above the popup `id` (its view then stays hidden).
    Q_INVOKABLE bool isCoveredByPage(int id) const;
    // Whether the page `id` (0: the home page) lies below a page that hides it: an opaque page or
    // a full-window one (the now-playing page draws the page below only while it slides).
    Q_INVOKABLE bool isPageCovered(int id) const;
    // The id of the top entry, 0 while only the home page is shown.
    int topId() const { return m_stack.isEmpty() ? 0 : m_stack.constLast().id; }
    bool isOpen(int id) const;

    // The window's back action: asks the top entry's interceptor, then closes the top entry with
    // nothing. True when something handled the action (closed or intercepted); false with only the
    // home page shown.
    Q_INVOKABLE bool backAction();
    // The interceptor of the entry `id`: called by the back action while that entry is on top; true
    // keeps it open. An empty function removes it. From QML: a function returning a boolean.
    void setBackIntercept(int id, std::function<bool()> intercept);
    Q_INVOKABLE void setBackIntercept(int id, const QJSValue &intercept);

    int tabsIndex() const { return m_tabsIndex; }
    // Selects tab 0 or 1 of the tab frame; other values leave it unchanged.
    Q_INVOKABLE void selectTab(int index);

    QStringList startPageNames() const;
    Q_INVOKABLE QString startPageShowName(const QString &route) const;

    // The size of the frame's page area and of the window, reported by the frame.
    QSizeF viewSize() const { return m_viewSize; }
    QSizeF windowSize() const { return m_windowSize; }
    qreal viewWidth() const { return m_viewSize.width(); }
    qreal viewHeight() const { return m_viewSize.height(); }
    // Whether the frame has reported its page area: the layout rules answer for a column before.
    bool hasContext() const { return m_viewSize.isValid(); }
    Q_INVOKABLE void setViewSize(qreal width, qreal height);
    Q_INVOKABLE void setWindowSize(qreal width, qreal height);
    // The theme's window scale of the design units (1 by default).
    Q_INVOKABLE void setWindowScale(qreal scale);
    // n design units in logical pixels: n × min(width ÷ (1080·scale), max(height, 700) ÷ (1920·scale))
    // of the window, the rule MyScreen follows in QML; 1080 × 1920 until the frame reports.
    Q_INVOKABLE qreal unit(qreal n = 1) const;
    // Drops the reported sizes (tests: back to "no context").
    void clearContext();

    // The overlay layer of the frame (popups and overlay entries are drawn there); popups opened
    // while none is attached give nothing at once.
    bool hasOverlay() const { return !m_overlay.isNull(); }
    QObject *overlay() const { return m_overlay; }
    Q_INVOKABLE void attachOverlay(QObject *layer);
    Q_INVOKABLE void detachOverlay(QObject *layer);

signals:
    void pagePushed(const QVariantMap &entry);
    void pagePopped(int id);
    void popupOpened(const QVariantMap &entry);
    void popupClosed(int id);
    void stackChanged();
    void tabsIndexChanged();
    void viewSizeChanged();
    void windowSizeChanged();
    void overlayChanged();

private:
    explicit MyNavigator_c(QObject *parent = nullptr) : QObject(parent) {}
    static QVariantMap describe(const Entry &entry);
    QPointer<MyRouteDone> push(Entry entry);
    const MyRoutePage_c *resolve(QString &name, const QVariant &arguments) const;
    void finish(Entry entry, const QVariant &result);

    QList<Entry> m_stack;
    int m_nextId = 1;
    int m_tabsIndex = 1;
    QSizeF m_viewSize{-1, -1};
    QSizeF m_windowSize{-1, -1};
    qreal m_scale = 1;
    QPointer<QObject> m_overlay;
};

// The route table and the navigation operations of the whole program.
class MyRoute_c {
public:
    // The table, built once on first use and never changed.
    static const QList<MyRoutePage_c> &routes();
    static const MyRoutePage_c *find(const QString &name);

    // Opens the route with its arguments; completes with the result given to back when the opened
    // page closes, or with nothing. Nothing is opened, and it completes with nothing at once, when
    // `name` is the current route. Guards run first and may redirect; an unknown name is logged and
    // replaced by "/unknown".
    static QCoro::Task<QVariant> toNamed(QString name, QVariant arguments = {});
    // Opens a popup view (dialog, sheet) on the navigator; completes with the result given to back.
    static QCoro::Task<QVariant> openPopup(QUrl component, QVariantMap properties = {});
    // Closes the top page, dialog or sheet, completing its opener with `result`.
    static void back(const QVariant &result = {});
    static QString currentRoute();

    // Installs the guard known by `name` in the table. A route whose guard is missing does not open.
    static void setMiddleware(const QString &name, std::shared_ptr<MyRouteMiddleware> middleware);
    static MyRouteMiddleware *middleware(const QString &name);

    // The QML file of a route's page: "<page>.qml" wherever it lies among the program's QML
    // modules, or the plain page that names the route while no such file exists.
    static QUrl pageUrl(const MyRoutePage_c &page);
    static QUrl placeholderPageUrl();

    static inline const QString unknownRoute = QStringLiteral("/unknown");
};

// The routes that can be chosen as the start page, and their display names.
class MyRouteNames_e {
public:
    static inline const QString home_music = QStringLiteral("/home/music");
    static inline const QString home_user = QStringLiteral("/home/user");
    static inline const QString musicWarp = QStringLiteral("/musicWarp");
    static inline const QString songs_local = QStringLiteral("/songs/local");

    // In the order the choices are offered.
    static QStringList values() { return {home_music, home_user, musicWarp, songs_local}; }
    // "音乐主页" for every text that is not one of the other three, and for no value.
    static QString getShowName(const std::optional<QString> &route);
};
