/*
 * Keeps one stack of opened pages and popups and completes each opener when its entry closes. A
 * page name passes through the route table and its guards in resolve() before it is pushed; a
 * popup skips both. Signals tell the QML frame what to show. Closing goes through closeEntry(),
 * which removes the entry, emits the signals and then lets finish() notify the guards and emit
 * `finished`, which resumes the waiting coroutine. Guards have to be installed with
 * setMiddleware() before their routes are opened. The navigator also holds the selected tab, the
 * reported sizes and the overlay layer.
 */
#include "MyRoute.h"

#include "MyLogger.h"

#include <QCoroSignal>

#include <algorithm>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyRoute_c"));
    return logger;
}

// A guard that redirects to a route which redirects back would loop; past this many steps the
// opening is abandoned.
constexpr int maxRedirects = 8;

// These texts are lookup keys: a guard is found only when setMiddleware() was given exactly the
// same spelling.
const QString userLoginGuard = QStringLiteral("UserInfoMiddleware_c");
const QString musicWarpGuard = QStringLiteral("MuiscWarpMiddleware_c");
const QString searchGuard = QStringLiteral("SearchMiddleware_c");
const QString loginGuard = QStringLiteral("LoginMiddleware_c");

// A field left out keeps its default from MyRoutePage_c, and the fields of a row must follow the
// order of their declaration there. A row that names a new guard also needs that guard installed,
// or resolve() refuses the route. The two "/home" routes share one page type and differ only in
// the tab they select.
QList<MyRoutePage_c> buildRoutes()
{
    using T = MyRouteTransition_e;
    return {
        {.name = QStringLiteral("/unknown"), .page = QStringLiteral("UnknownPage"), .constant = true},
        {.name = QStringLiteral("/hello"), .page = QStringLiteral("HelloPage")},
        {.name = QStringLiteral("/home/user"), .page = QStringLiteral("TabsPage"), .tab = 0},
        {.name = QStringLiteral("/home/music"), .page = QStringLiteral("TabsPage"), .tab = 1},
        {.name = QStringLiteral("/user/login"), .page = QStringLiteral("LoginPage"), .middlewares = {loginGuard}},
        {.name = QStringLiteral("/user/retrieve"), .page = QStringLiteral("UserRetrieve")},
        {.name = QStringLiteral("/user/login/signup/qq"), .page = QStringLiteral("SignUpByQQPage")},
        {.name = QStringLiteral("/user/bindEmail"), .page = QStringLiteral("UserBindEmail")},
        {.name = QStringLiteral("/user/resetPasswd"), .page = QStringLiteral("UserResetPasswd")},
        {.name = QStringLiteral("/user/info"), .page = QStringLiteral("UserInfoPage"), .constant = true,
         .middlewares = {userLoginGuard}},
        {.name = QStringLiteral("/user/reset/name"), .page = QStringLiteral("ResetUserNamePage")},
        {.name = QStringLiteral("/songs"), .page = QStringLiteral("SongsPage")},
        {.name = QStringLiteral("/songs/local"), .page = QStringLiteral("LocalSongsPage")},
        {.name = QStringLiteral("/song/history"), .page = QStringLiteral("HistorySongsPage")},
        {.name = QStringLiteral("/musicWarp"), .page = QStringLiteral("MusicWarp"), .constant = true,
         .middlewares = {musicWarpGuard}, .transition = T::FromBottom, .opaque = false,
         .fullscreenDialog = true, .preventDuplicates = false},
        {.name = QStringLiteral("/musicWarp/fullScreenVideo"), .page = QStringLiteral("FullScreenVideo"),
         .constant = true},
        {.name = QStringLiteral("/search"), .page = QStringLiteral("SearchPage"), .middlewares = {searchGuard}},
        {.name = QStringLiteral("/global/textInput"), .page = QStringLiteral("TextInputPage"),
         .transition = T::CupertinoDialog, .opaque = false, .fullscreenDialog = true, .preventDuplicates = false},
        {.name = QStringLiteral("/global/editImage"), .page = QStringLiteral("EditImagePage")},
        {.name = QStringLiteral("/playlist/addlist"), .page = QStringLiteral("AddListPage")},
        {.name = QStringLiteral("/playlist/editlist"), .page = QStringLiteral("EditListPage")},
        {.name = QStringLiteral("/playlist/addsong"), .page = QStringLiteral("AddSongPage")},
        {.name = QStringLiteral("/playlist/editsong"), .page = QStringLiteral("EditSongPage")},
        {.name = QStringLiteral("/plugins/manager"), .page = QStringLiteral("PluginsManagerPage")},
        // The page makes its own list controller (MusicCloudPage::createController) on each opening.
        {.name = QStringLiteral("/plugins/cloud"), .page = QStringLiteral("MusicCloudPage")},
        {.name = QStringLiteral("/plugins/cloud/editSong"), .page = QStringLiteral("EditMusicCloudSong")},
        {.name = QStringLiteral("/plugins/screenMask"), .page = QStringLiteral("ScreenMaskPage")},
        {.name = QStringLiteral("/lyrics"), .page = QStringLiteral("LyricsPage")},
        {.name = QStringLiteral("/lyric/addlyric"), .page = QStringLiteral("AddLyricPage")},
        {.name = QStringLiteral("/lyric/editlyric"), .page = QStringLiteral("EditLyricPage")},
        {.name = QStringLiteral("/lyric/srcEditList"), .page = QStringLiteral("LyricSrcEditListPage")},
        {.name = QStringLiteral("/setting"), .page = QStringLiteral("SettingPage")},
        {.name = QStringLiteral("/setting/about"), .page = QStringLiteral("AboutPage")},
        {.name = QStringLiteral("/setting/theme"), .page = QStringLiteral("ThemeSettingPage")},
        {.name = QStringLiteral("/setting/theme/editCustom"), .page = QStringLiteral("EditCustomTheme")},
        {.name = QStringLiteral("/setting/systemPermission"), .page = QStringLiteral("PermissionSettingPage"),
         .constant = true},
        {.name = QStringLiteral("/setting/ui"), .page = QStringLiteral("UISettingPage")},
        {.name = QStringLiteral("/setting/ui/windowPadding"), .page = QStringLiteral("WindowPaddingSettingPage"),
         .constant = true},
        {.name = QStringLiteral("/setting/musicplay"), .page = QStringLiteral("MusicPlaySettingPage")},
        {.name = QStringLiteral("/setting/musicplay/eq"), .page = QStringLiteral("MusicEQSettingPage")},
        {.name = QStringLiteral("/setting/lyric"), .page = QStringLiteral("LyricSettingPage")},
        {.name = QStringLiteral("/setting/lyric/barrageStyle"), .page = QStringLiteral("LyricBarrageStylePage"),
         .middlewares = {QStringLiteral("LyricBarrageStyleMiddleware_c")}},
        {.name = QStringLiteral("/setting/lyric/statuBarStyle"), .page = QStringLiteral("LyricStatuBarStylePage")},
        {.name = QStringLiteral("/setting/lyric/desktopStyle"), .page = QStringLiteral("LyricDesktopStylePage")},
        {.name = QStringLiteral("/setting/lyric/scrollStyle"), .page = QStringLiteral("LyricScrollStylePage")},
        {.name = QStringLiteral("/setting/cacheManager"), .page = QStringLiteral("CacheManagerPage")},
        // The page starts with the text "空空如也~" and loads the licences when it is created.
        {.name = QStringLiteral("/setting/openSourceLicense"), .page = QStringLiteral("OpenSourceLicensePage")},
        {.name = QStringLiteral("/setting/hideSetting"), .page = QStringLiteral("HideSettingPage")},
        {.name = QStringLiteral("/setting/hideSetting/serverNetworkSetting"),
         .page = QStringLiteral("ServerNetWorkSettingPage")},
        // The page creates its list controller and starts on the error log.
        {.name = QStringLiteral("/setting/hideSetting/log"), .page = QStringLiteral("LogPage")},
        {.name = QStringLiteral("/setting/hideSetting/libmpvConsole"), .page = QStringLiteral("LibmpvConsole")},
        // Publishing versions needs a signed-in user, like the user page; the service decides on the
        // token whether a publication is allowed. The client download page stays open to everyone.
        {.name = QStringLiteral("/serverManage"), .page = QStringLiteral("ServerManage"),
         .middlewares = {userLoginGuard}},
        {.name = QStringLiteral("/serverManage/app/version"), .page = QStringLiteral("ServerAppVersionPage"),
         .middlewares = {userLoginGuard}},
        {.name = QStringLiteral("/serverManage/app/download"), .page = QStringLiteral("AppDownloadPage")},
        {.name = QStringLiteral("/webdav"), .page = QStringLiteral("WebdavPage")},
        {.name = QStringLiteral("/webdav/addwebdav"), .page = QStringLiteral("AddWebdav")},
        {.name = QStringLiteral("/webdav/editwebdav"), .page = QStringLiteral("EditWebdav")},
        {.name = QStringLiteral("/webdav/folders"), .page = QStringLiteral("WebdavFoldersPage")},
        {.name = QStringLiteral("/DownloadSrc"), .page = QStringLiteral("DownloadSrcPage")},
    };
}

// The map owns the guards through shared pointers. As a function-local static it exists from the
// first call on, even if that call comes during static initialisation.
QHash<QString, std::shared_ptr<MyRouteMiddleware>> &middlewares()
{
    static QHash<QString, std::shared_ptr<MyRouteMiddleware>> m;
    return m;
}

// The arguments as the unknown-route log shows them.
QString argumentsText(const QVariant &arguments)
{
    if (!arguments.isValid() || arguments.isNull())
        return QStringLiteral("null");
    const auto type = arguments.metaType().id();
    // Collections are written as one line of JSON, so a map holding id 5 appears as {"id":5}.
    // Other values use their text, and what has no text form shows its type name.
    if (type == QMetaType::QVariantMap || type == QMetaType::QVariantList || type == QMetaType::QStringList)
        return QString::fromUtf8(QJsonDocument::fromVariant(arguments).toJson(QJsonDocument::Compact));
    if (arguments.canConvert<QString>())
        return arguments.toString();
    return QString::fromLatin1(arguments.typeName());
}

// Every QML file of the program's modules by its type name.
const QHash<QString, QUrl> &qmlFiles()
{
    // The resources are compiled in, so one scan on first use serves the whole run.
    static const QHash<QString, QUrl> files = [] {
        QHash<QString, QUrl> out;
        QDirIterator it(QStringLiteral(":/Tesselo"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The key is the file name without ".qml", which is what a table row gives as `page`.
            // Type names therefore have to be unique across folders, since a later file of the
            // same name replaces the earlier one. The path starts with ":/", so putting "qrc"
            // before it makes a "qrc:/" URL.
            out.insert(QFileInfo(path).completeBaseName(), QUrl(QStringLiteral("qrc") + path));
        }
        return out;
    }();
    return files;
}

} // namespace

// ---- MyRoute_c

const QList<MyRoutePage_c> &MyRoute_c::routes()
{
    // find() hands out pointers into this list and open entries keep them, so the table must stay
    // unchanged once it is built.
    static const QList<MyRoutePage_c> table = buildRoutes();
    return table;
}

// Compares the exact text and returns the first match, or null. The pointer stays valid because
// the table is static.
const MyRoutePage_c *MyRoute_c::find(const QString &name)
{
    for (const MyRoutePage_c &page : routes())
        if (page.name == name)
            return &page;
    return nullptr;
}

// The parameters are taken by value because the coroutine can outlive its caller's arguments. The
// opening itself happens before the first suspension; only the wait for `finished` is
// asynchronous, and its argument becomes the result.
QCoro::Task<QVariant> MyRoute_c::toNamed(QString name, QVariant arguments)
{
    const QPointer<MyRouteDone> done = MyNavigator_c::instance()->open(name, arguments);
    if (!done)
        co_return QVariant();
    co_return co_await qCoro(done.data(), &MyRouteDone::finished);
}

// Waits the same way as toNamed(), but no route name is involved, so neither guards nor the check
// for the current route apply.
QCoro::Task<QVariant> MyRoute_c::openPopup(QUrl component, QVariantMap properties)
{
    const QPointer<MyRouteDone> done = MyNavigator_c::instance()->openPopup(component, properties);
    if (!done)
        co_return QVariant();
    co_return co_await qCoro(done.data(), &MyRouteDone::finished);
}

void MyRoute_c::back(const QVariant &result) { MyNavigator_c::instance()->close(result); }

QString MyRoute_c::currentRoute() { return MyNavigator_c::instance()->currentRoute(); }

void MyRoute_c::setMiddleware(const QString &name, std::shared_ptr<MyRouteMiddleware> middleware)
{
    // A null pointer uninstalls the guard. Routes that name it then stop opening, since resolve()
    // treats a missing guard as a refusal.
    if (middleware)
        middlewares().insert(name, std::move(middleware));
    else
        middlewares().remove(name);
}

// The pointer is borrowed from the map: it lasts until setMiddleware() replaces or removes that
// guard, unless someone else shares ownership. Null when none is installed.
MyRouteMiddleware *MyRoute_c::middleware(const QString &name) { return middlewares().value(name).get(); }

QUrl MyRoute_c::pageUrl(const MyRoutePage_c &page)
{
    // describe() compares this result with the placeholder's URL to tell the frame whether the
    // real page exists.
    return qmlFiles().value(page.page, placeholderPageUrl());
}

QUrl MyRoute_c::placeholderPageUrl()
{
    return QUrl(QStringLiteral("qrc:/Tesselo/Components/global/MyPlaceholderPage.qml"));
}

// ---- MyRouteNames_e

QString MyRouteNames_e::getShowName(const std::optional<QString> &route)
{
    // An empty optional equals none of these names, so it falls through to the last return, as
    // "/home/music" does.
    if (route == home_user)
        return QStringLiteral("功能主页");
    if (route == musicWarp)
        return QStringLiteral("播放页面");
    if (route == songs_local)
        return QStringLiteral("本地歌曲");
    return QStringLiteral("音乐主页");
}

// ---- MyNavigator_c

MyNavigator_c *MyNavigator_c::instance()
{
    // Never deleted: pending openers may still hold its entries when the process ends.
    static MyNavigator_c *const s = new MyNavigator_c();
    return s;
}

// Follows redirects until a page's guards let it open. `name` is changed in place, so on success
// it holds the route that really opens, which may differ from the one asked for. Null means that
// nothing may open.
const MyRoutePage_c *MyNavigator_c::resolve(QString &name, const QVariant &arguments) const
{
    // Step 0 looks at the requested route, and each later step at a redirect's target. With a
    // limit of 8 there are nine passes: eight redirects can be followed, and a ninth ends the
    // loop.
    for (int step = 0; step <= maxRedirects; ++step) {
        const MyRoutePage_c *page = MyRoute_c::find(name);
        if (!page) {
            MyLogger::_instance().warning(MyLogItem(
                QStringLiteral("Unknow Route"),
                QStringList{QStringLiteral("RouteSettings(\"%1\", %2)").arg(name, argumentsText(arguments))}));
            // The entry is then recorded as "/unknown", so a second unknown name opened on top of
            // it counts as the current route and opens nothing. That row must stay in the table,
            // because the result of this lookup is used without a check.
            name = MyRoute_c::unknownRoute;
            page = MyRoute_c::find(name);
        }
        std::optional<QString> redirect;
        for (const QString &guardName : page->middlewares) {
            MyRouteMiddleware *guard = MyRoute_c::middleware(guardName);
            if (!guard) {
                // A guard that was never installed must not let its page open unguarded.
                mylog().severe(MyLogItem(QStringLiteral("route guard missing"), QStringList{guardName, name}));
                return nullptr;
            }
            // The first guard that names another route wins and the later ones are not asked. A
            // guard that answers with the route itself counts as letting it pass, otherwise the
            // loop would run round on the same page.
            redirect = guard->redirect(name);
            if (redirect && *redirect != name)
                break;
            redirect.reset();
        }
        if (!redirect)
            return page;
        mylog().config(MyLogItem(QStringLiteral("redirect"), QStringList{name, *redirect}));
        // The next pass looks up the new route and runs its guards too, so a redirect cannot skip
        // them.
        name = *redirect;
    }
    mylog().severe(MyLogItem(QStringLiteral("too many redirects"), QStringList{name}));
    return nullptr;
}

// Returns null when the route is already current, a guard is missing or the redirects run too
// long. Otherwise the tab is chosen first and the page is pushed after it.
QPointer<MyRouteDone> MyNavigator_c::open(const QString &name, const QVariant &arguments)
{
    // Checked before resolve(), so asking again for the current route runs no guard. Popups do not
    // count here: with a dialog above "/setting", opening "/setting" still does nothing.
    if (name == currentRoute())
        return nullptr;
    QString target = name;
    const MyRoutePage_c *page = resolve(target, arguments);
    // A redirect onto the page already on top opens nothing either.
    if (!page || target == currentRoute())
        return nullptr;
    // Rows without a tab carry -1. The tab is selected before the push so that the frame already
    // has it when pagePushed arrives.
    if (page->tab >= 0)
        selectTab(page->tab);

    Entry entry;
    entry.kind = Kind::Page;
    entry.name = target;
    entry.arguments = arguments;
    entry.page = page;
    return push(std::move(entry));
}

// The entry gets no `page`, and finish() relies on that to leave guards out for popups.
QPointer<MyRouteDone> MyNavigator_c::openPopup(const QUrl &component, const QVariantMap &properties)
{
    Entry entry;
    entry.kind = Kind::Popup;
    entry.component = component;
    entry.properties = properties;
    return push(std::move(entry));
}

// Gives the entry its id and completion object, then announces it. The specific signal comes
// before stackChanged, and both come after the append, so handlers already find the entry in the
// stack.
QPointer<MyRouteDone> MyNavigator_c::push(Entry entry)
{
    // Ids start at 1 and are not handed out again, so an id kept after its entry closed cannot
    // match a later one. 0 stays free for the home page.
    entry.id = m_nextId++;
    entry.done = new MyRouteDone();
    const QPointer<MyRouteDone> done = entry.done;
    // The stack receives a copy and the signals below describe the local one, so a handler that
    // changes the stack cannot pull the entry away from under this function.
    m_stack.append(entry);
    if (entry.kind == Kind::Page)
        emit pagePushed(describe(entry));
    else
        emit popupOpened(describe(entry));
    emit stackChanged();
    return done;
}

// Goes by the id of the top entry, so the removal and its signals live in closeEntry() alone.
bool MyNavigator_c::close(const QVariant &result)
{
    return !m_stack.isEmpty() && closeEntry(m_stack.constLast().id, result);
}

// Runs when the entry is already off the stack. The guards hear of the closing first and the
// opener resumes later, so code after an awaited toNamed() finds their onPageDispose() done.
void MyNavigator_c::finish(Entry entry, const QVariant &result)
{
    if (entry.page) {
        // Only the guards of the page that opened are told. When "/user/info" was redirected to
        // "/user/login", closing the login page notifies the login route's guard and not the one
        // that redirected. A guard removed meanwhile is skipped.
        for (const QString &guardName : entry.page->middlewares)
            if (MyRouteMiddleware *guard = MyRoute_c::middleware(guardName))
                guard->onPageDispose();
    }
    if (entry.done) {
        emit entry.done->finished(result);
        // An awaiting opener resumes through a call queued to `done` (QCoro's signal awaiter); its
        // deletion is queued behind that call, since a pass that deletes deferred objects first
        // (as QTest::qWait and nested event loops make) would drop the call with the object.
        QMetaObject::invokeMethod(entry.done, &QObject::deleteLater, Qt::QueuedConnection);
    }
}

void MyNavigator_c::reset()
{
    // Closes from the top down until close() finds the stack empty. Back interceptors are not
    // asked, and an entry that a handler opens during the loop is closed as well.
    while (close(QVariant())) {
    }
}

MyQmlTask MyNavigator_c::toNamed(const QString &name, const QVariant &arguments)
{
    // The coroutine converts to a MyQmlTask, through which QML receives the result or the failure.
    return MyRoute_c::toNamed(name, arguments);
}

MyQmlTask MyNavigator_c::openPopupTask(const QUrl &component, const QVariantMap &properties)
{
    return MyRoute_c::openPopup(component, properties);
}

void MyNavigator_c::back(const QVariant &result) { close(result); }

bool MyNavigator_c::backFrom(int id, const QVariant &result)
{
    // A view that asks late, when another entry already lies above it, must not close that other
    // entry, so the id has to match the top.
    if (m_stack.isEmpty() || m_stack.constLast().id != id)
        return false;
    return close(result);
}

// Takes out one entry and leaves those above it in place. The order is removal, signals,
// completion: handlers and the resumed opener see a stack without the entry. Closing the same id
// twice is harmless, since the second call finds nothing and returns false.
bool MyNavigator_c::closeEntry(int id, const QVariant &result)
{
    const auto it = std::find_if(m_stack.begin(), m_stack.end(), [id](const Entry &e) { return e.id == id; });
    if (it == m_stack.end())
        return false;
    // Copied before the erase, which invalidates the iterator; the signals and finish() still need
    // its id, kind and completion object.
    Entry entry = *it;
    m_stack.erase(it);
    if (entry.kind == Kind::Page)
        emit pagePopped(entry.id);
    else
        emit popupClosed(entry.id);
    emit stackChanged();
    finish(std::move(entry), result);
    return true;
}

QString MyNavigator_c::currentRoute() const
{
    // Searches from the top and passes over popups, so a dialog leaves the current route as it
    // was.
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it)
        if (it->kind == Kind::Page)
            return it->name;
    return QStringLiteral("/");
}

QVariant MyNavigator_c::arguments() const
{
    // Follows the same rule as currentRoute(), so both describe the same page entry. A popup's own
    // values are in its `properties` instead.
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it)
        if (it->kind == Kind::Page)
            return it->arguments;
    return QVariant();
}

// Turns an entry into the map that QML reads. The push signals and entries() share it, so a
// rebuilt frame gets the same keys as it did on the first showing.
QVariantMap MyNavigator_c::describe(const Entry &entry)
{
    QVariantMap out{{QStringLiteral("id"), entry.id}, {QStringLiteral("arguments"), entry.arguments}};
    if (entry.kind == Kind::Popup) {
        out.insert(QStringLiteral("kind"), QStringLiteral("popup"));
        out.insert(QStringLiteral("component"), entry.component);
        out.insert(QStringLiteral("properties"), entry.properties);
        return out;
    }
    // A page entry has its `page` set, because open() pushes only what resolve() returned.
    const MyRoutePage_c &page = *entry.page;
    const QUrl url = MyRoute_c::pageUrl(page);
    out.insert(QStringLiteral("kind"), QStringLiteral("page"));
    out.insert(QStringLiteral("name"), entry.name);
    out.insert(QStringLiteral("page"), page.page);
    out.insert(QStringLiteral("url"), url);
    out.insert(QStringLiteral("placeholder"), url == MyRoute_c::placeholderPageUrl());
    out.insert(QStringLiteral("constant"), page.constant);
    out.insert(QStringLiteral("transition"), int(page.transition));
    out.insert(QStringLiteral("transitionMs"), page.transitionMs);
    out.insert(QStringLiteral("opaque"), page.opaque);
    out.insert(QStringLiteral("fullscreenDialog"), page.fullscreenDialog);
    return out;
}

QVariantList MyNavigator_c::entries() const
{
    QVariantList out;
    // Kept bottom first, so a frame that replays the list stacks its views in the right order.
    for (const Entry &entry : m_stack)
        out << describe(entry);
    return out;
}

bool MyNavigator_c::isOpen(int id) const
{
    return std::any_of(m_stack.cbegin(), m_stack.cend(), [id](const Entry &e) { return e.id == id; });
}

bool MyNavigator_c::backAction()
{
    if (m_stack.isEmpty())
        return false;
    // Copied: the interceptor may open or close entries.
    const std::function<bool()> intercept = m_stack.constLast().intercept;
    // Without an interceptor, or when it answers false, the action goes on to close. With pages 1
    // and 2 open and no interceptor, the first action closes 2, the second closes 1, and a third
    // returns false so that the window can handle it.
    if (intercept && intercept())
        return true;
    return close(QVariant());
}

void MyNavigator_c::setBackIntercept(int id, std::function<bool()> intercept)
{
    // Each id occurs once in the stack, so the function is moved at most once. An id that is no
    // longer open is ignored.
    for (Entry &entry : m_stack)
        if (entry.id == id)
            entry.intercept = std::move(intercept);
}

void MyNavigator_c::setBackIntercept(int id, const QJSValue &intercept)
{
    // Anything that is not a function, such as null or undefined, removes the interceptor.
    if (!intercept.isCallable()) {
        setBackIntercept(id, std::function<bool()>());
        return;
    }
    // The lambda keeps its own reference to the JavaScript function for as long as the entry holds
    // it. A function that returns nothing gives undefined, which reads as false and lets the entry
    // close.
    setBackIntercept(id, [fn = intercept]() mutable {
        const QJSValue handled = fn.call();
        if (handled.isError())
            mylog().warning(MyLogItem(QStringLiteral("back interceptor failed"), QStringList{handled.toString()}));
        return handled.toBool();
    });
}

void MyNavigator_c::setViewSize(qreal width, qreal height)
{
    const QSizeF size(width, height);
    // An unchanged size stays silent, so repeated reports from the frame do not make the bindings
    // on viewWidth and viewHeight run again.
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    emit viewSizeChanged();
}

void MyNavigator_c::setWindowSize(qreal width, qreal height)
{
    const QSizeF size(width, height);
    if (size == m_windowSize)
        return;
    m_windowSize = size;
    emit windowSizeChanged();
}

void MyNavigator_c::setWindowScale(qreal scale)
{
    // unit() divides by the scale, so zero and negative values are ignored and the last good scale
    // stays.
    if (scale > 0)
        m_scale = scale;
}

// The smaller ratio wins, so a design of 1080 by 1920 fits both ways. At scale 1 a window of 540
// by 960 gives 0.5 for both, so unit(100) is 50. At 540 by 480 the height counts as 700, 700 /
// 1920 is about 0.365, and unit(100) is about 36.5. A scale of 2 halves each result.
qreal MyNavigator_c::unit(qreal n) const
{
    // Before the first report the width is -1, so the design size stands in and one unit is one
    // pixel at scale 1.
    const qreal width = m_windowSize.width() > 0 ? m_windowSize.width() : 1080;
    const qreal height = m_windowSize.height() > 0 ? m_windowSize.height() : 1920;
    return n * std::min(width / (1080 * m_scale), std::max<qreal>(height, 700) / (1920 * m_scale));
}

void MyNavigator_c::clearContext()
{
    // A negative size is what QSizeF calls invalid, and hasContext() tests for that. A reported
    // size of 0 by 0 would still count as a context.
    m_viewSize = QSizeF(-1, -1);
    m_windowSize = QSizeF(-1, -1);
    m_scale = 1;
    emit viewSizeChanged();
    emit windowSizeChanged();
}

void MyNavigator_c::attachOverlay(QObject *layer)
{
    if (m_overlay == layer)
        return;
    // Held without ownership: when the layer is destroyed the pointer clears itself and
    // hasOverlay() turns false.
    m_overlay = layer;
    emit overlayChanged();
}

void MyNavigator_c::detachOverlay(QObject *layer)
{
    // Only the registered layer can detach itself. When a rebuilt frame attaches its new layer
    // before the old one goes, the late call from the old one changes nothing.
    if (m_overlay != layer)
        return;
    m_overlay = nullptr;
    emit overlayChanged();
}

// The stack runs bottom first, so once the id is met, a later page entry lies above it. With page
// 1, popup 2 and page 3 open, popup 2 is covered; without page 3 it is not. An id that is not open
// gives false.
bool MyNavigator_c::isCoveredByPage(int id) const
{
    bool found = false;
    for (const Entry &entry : m_stack) {
        if (entry.id == id)
            found = true;
        else if (found && entry.kind == Kind::Page)
            return true;
    }
    return false;
}

bool MyNavigator_c::isPageCovered(int id) const
{
    // The home page has no entry and lies below the whole stack, so for id 0 the search counts as
    // already begun.
    bool found = id == 0;
    for (const Entry &entry : m_stack) {
        // Popups never hide a page here. The "/musicWarp" row is not opaque but is a full-screen
        // dialog, so it does cover the pages below it.
        if (entry.id == id)
            found = true;
        else if (found && entry.kind == Kind::Page && entry.page && (entry.page->opaque || entry.page->fullscreenDialog))
            return true;
    }
    return false;
}

void MyNavigator_c::selectTab(int index)
{
    // Selecting the current tab again emits nothing, which also ends the loop a two-way binding
    // from QML could start.
    if ((index != 0 && index != 1) || index == m_tabsIndex)
        return;
    m_tabsIndex = index;
    emit tabsIndexChanged();
}

QStringList MyNavigator_c::startPageNames() const { return MyRouteNames_e::values(); }

QString MyNavigator_c::startPageShowName(const QString &route) const
{
    // An empty text is passed on as no value, which getShowName() answers with its default name.
    return MyRouteNames_e::getShowName(route.isEmpty() ? std::nullopt : std::optional(route));
}
