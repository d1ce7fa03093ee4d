/*
 * Answers the tab frame's view: layout choices worked out from view sizes, key events turned into
 * actions, and the notice button. The current tab is not kept here; reads and writes pass straight
 * to the navigator, whose change signal is relayed. A key press first updates the held keys, is
 * then matched against the table, and ends in runKey or the default action. Page openings and the
 * notice check are detached tasks with a label and this logger, so their callers do not wait for
 * them.
 */
#include "TabsPage.h"

#include "GlobalStore.h"
#include "MyAdaptiveVH.h"
#include "MyGlobalUtil_c.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "SettingStore.h"
#include "ThemeStore.h"

#include <QPointer>
#include <QQmlEngine>

#include <algorithm>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("TabsPage"));
    return logger;
}

} // namespace

TabsPage::TabsPage(QObject *parent) : QObject(parent)
{
    connect(MyNavigator_c::instance(), &MyNavigator_c::tabsIndexChanged, this, &TabsPage::currentIndexChanged);
}

TabsPage *TabsPage::instance()
{
    static TabsPage *const s = new TabsPage();
    // Runs on each access, not just the first, so a settings store registered later is still
    // picked up.
    s->followSettings();
    return s;
}

TabsPage *TabsPage::create(QQmlEngine *, QJSEngine *)
{
    TabsPage *s = instance();
    // QML takes ownership of what a singleton's create() returns unless told otherwise; the engine
    // would then delete an object that instance() keeps handing out.
    QQmlEngine::setObjectOwnership(s, QQmlEngine::CppOwnership);
    return s;
}

void TabsPage::followSettings()
{
    // The settings store may come after the first use (tests build the page kit first).
    if (m_followsSettings || !MyStoreRegistry::has<SettingStore>())
        return;
    // Without the flag each instance() call would add another connection, and one store update
    // would emit noticeChanged several times.
    m_followsSettings = true;
    connect(GlobalStore::setting_s(), &MyStore::updated, this, &TabsPage::noticeChanged);
}

void TabsPage::toTabsPage(int index) { MyNavigator_c::instance()->selectTab(index); }

int TabsPage::currentIndex() { return MyNavigator_c::instance()->tabsIndex(); }

QString TabsPage::homePicture()
{
    static const QString picture = QStringLiteral("home_%1").arg(MyGlobalUtil_c::random().bounded(3) + 1);
    return picture;
}

bool TabsPage::isRowBody(double viewWidth, double viewHeight)
{
    return MyAdaptiveVH_c::choose(viewWidth, viewHeight, false).wide;
}

double TabsPage::railButtonBase(double heightUnits)
{
    // Only the upper end is limited: 800 gives 300, 1000 gives 500 and is cut to 400, and 450
    // gives -50.
    double b = heightUnits - 500;
    if (heightUnits > 1200)
        b -= 150;
    return std::min(b, 400.0);
}

double TabsPage::drawerSlideWidth(double viewWidth, double viewHeight)
{
    // A square view counts as not taller, so 1000 by 1000 slides 500, while 500 by 800 slides 400.
    return viewWidth * (viewHeight > viewWidth ? 0.8 : 0.5);
}

bool TabsPage::dragMovesDrawer(bool open, double startX, double viewWidth)
{
    // For a width of 1000 the edge is 600: a drag from 599 moves a closed drawer, one from 601 an
    // open drawer. Both comparisons are strict, so a start at exactly 600 moves neither.
    const double edge = viewWidth * 0.6;
    return open ? startX > edge : startX < edge;
}

TabsPage::Key_e TabsPage::keyAction(const MyHeldKeys &keys)
{
    // The tests look at the whole held set, not at the key just pressed: with F12 still down,
    // pressing Escape gives SwitchTheme again.
    if (keys.ctrl() && keys.enter())
        return Key_e::OpenMusicWarp;
    if (keys.held(Qt::Key_F12))
        return Key_e::SwitchTheme;
    if (keys.held(Qt::Key_Slash))
        return Key_e::OpenSearch;
    if (keys.held(Qt::Key_Escape))
        return Key_e::ToggleDrawer;
    return Key_e::None;
}

bool TabsPage::keyPressed(int key, int modifiers, bool autoRepeat)
{
    // This must come before keyAction(), which reads m_keys and would otherwise miss the key just
    // pressed.
    if (!m_keys.press(key, Qt::KeyboardModifiers(modifiers), autoRepeat))
        return false;
    const Key_e action = keyAction(m_keys);
    if (action == Key_e::None)
        return false;
    // A runKey that is set replaces the default entirely. The answer is true either way; it says
    // that an action was started, not that the page opened.
    if (runKey)
        runKey(action);
    else
        runDefault(action);
    return true;
}

void TabsPage::keyReleased(int key, int modifiers, bool autoRepeat)
{
    m_keys.release(key, Qt::KeyboardModifiers(modifiers), autoRepeat);
}

void TabsPage::runDefault(Key_e action)
{
    switch (action) {
    case Key_e::OpenMusicWarp:
        myDetach(MyRoute_c::toNamed(QStringLiteral("/musicWarp")), QStringLiteral("open /musicWarp"), mylog());
        return;
    case Key_e::SwitchTheme:
        GlobalStore::theme_s()->toggleNight();
        return;
    case Key_e::OpenSearch:
        myDetach(MyRoute_c::toNamed(QStringLiteral("/search")), QStringLiteral("open /search"), mylog());
        return;
    case Key_e::ToggleDrawer:
        GlobalStore::global_s()->toggleDrawer();
        return;
    case Key_e::None:
        return;
    }
}

bool TabsPage::noticeSelected() const
{
    return MyStoreRegistry::has<SettingStore>() && GlobalStore::setting_s()->hasNewNotice();
}

void TabsPage::noticeTap()
{
    myDetach(
        []() -> QCoro::Task<> {
            // The lambda captures nothing on purpose: the closure dies at the end of this
            // statement while the coroutine may still be suspended, so captures would dangle. What
            // is needed later lives in locals of the coroutine.
            SettingStore *setting = GlobalStore::setting_s();
            QPointer<SettingStore> guard(setting);
            QCoro::Task<std::optional<ProcedureNoticeEntity_c>> checking = setting->checkNotice(true, false);
            co_await std::move(checking);
            // The store may have been destroyed during the wait, and the raw pointer must not be
            // used then.
            if (!guard)
                co_return;
            setting->update();
            co_await setting->showNotice();
        }(),
        QStringLiteral("noticeTap"), mylog());
}
