/*
 * Turns a choice of theme into what the program shows. A theme is applied in setIndex, which
 * replaces the theme data, hands colours and font to Qt and then announces the change. setUseModel
 * stops the follower of the old model, picks a theme and starts the new follower, if the model has
 * one. One follower wakes on a signal, the other on a timer, and both go through useLight or
 * useNight to the theme stored for that side. After a manual switch m_isCustom holds back the
 * timer's ticks. Window size, padding and scale are reported by signals of their own.
 */
#include "ThemeStoreBase.h"

#include "GlobalStore.h"
#include "MyColorScheme.h"
#include "MyPopup.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <cmath>

ThemeStoreBase::ThemeStoreBase(QObject *parent)
    : MyStore(parent)
    , m_clock([] { return QTime::currentTime(); })
    , m_systemIsDark([] { return MyColorScheme::instance()->isDark(); })
{
}

// The padding holds fractions of the window, not pixels: a width of 1000 with left 0.1 and right
// 0.1 gives 1000 * 0.8 = 800.
double ThemeStoreBase::viewWidth() const { return m_windowSize.width() * (1 - m_windowPadding.left - m_windowPadding.right); }
double ThemeStoreBase::viewHeight() const { return m_windowSize.height() * (1 - m_windowPadding.top - m_windowPadding.bottom); }

double ThemeStoreBase::viewMinLine() const
{
    const double w = viewWidth(), h = viewHeight();
    // std::min alone would not do: with only h NaN its comparison is false and it would return w
    // as if that were the smaller side.
    if (std::isnan(w) || std::isnan(h))
        return qQNaN();
    return std::min(w, h);
}

void ThemeStoreBase::setWindowSize(QSizeF size)
{
    // The initial NaN size equals nothing, so the first real size gets through and is announced.
    if (size == m_windowSize)
        return;
    m_windowSize = size;
    emit viewSizeChanged();
}

std::optional<QColor> ThemeStoreBase::imageForegroundColor() const
{
    if (isNight() && m_enableNightImageForegroundColor)
        return m_nightImageForegroundColor;
    return std::nullopt;
}

void ThemeStoreBase::applyToolkit()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    const MyThemeData_c &t = m_themeData;
    QPalette p;
    p.setColor(QPalette::Window, t.scaffoldBackgroundColor);
    p.setColor(QPalette::Base, t.cardColor);
    p.setColor(QPalette::AlternateBase, t.scaffoldBackgroundColor);
    p.setColor(QPalette::Button, t.scaffoldBackgroundColor);
    p.setColor(QPalette::WindowText, m_mytheme->textMainColor);
    p.setColor(QPalette::Text, m_mytheme->textMainColor);
    p.setColor(QPalette::ButtonText, m_mytheme->btnContentColor);
    p.setColor(QPalette::PlaceholderText, m_mytheme->textCrossColor);
    p.setColor(QPalette::Highlight, t.textSelection.selectionColor);
    p.setColor(QPalette::HighlightedText, m_mytheme->textMainColor);
    p.setColor(QPalette::Link, t.primaryColor);
    p.setColor(QPalette::Shadow, t.shadowColor);
    // These two follow the calls without a group, which set a role for all groups and would
    // overwrite the disabled colours.
    p.setColor(QPalette::Disabled, QPalette::Text, t.disabledColor);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, t.disabledColor);
    QGuiApplication::setPalette(p);
    QFont font = QGuiApplication::font();
    // Working on a copy of the current font keeps its size and weight; setFont runs only when the
    // family differs.
    if (font.family() != t.fontFamily) {
        font.setFamilies({t.fontFamily});
        QGuiApplication::setFont(font);
    }
}

void ThemeStoreBase::setIndex(MyThemeIndex_e index)
{
    // The fields are filled before anyone is told, so whoever reacts to mythemeChanged or the
    // rebuild reads the new theme.
    m_index = index;
    m_themeData = MyTheme_c::build(index);
    m_mytheme = m_themeData.mytheme();
    applyToolkit();
    MyPopup::setStyle(m_mytheme->toastStyle == MyToastStyle_e::Dark ? MyPopup::Style::Dark : MyPopup::Style::Light);
    emit mythemeChanged();
    update();
    GlobalStore::rebuildApp();
}

void ThemeStoreBase::useLight(bool) { setIndex(m_lightIndex); }
void ThemeStoreBase::useNight(bool) { setIndex(m_nightIndex); }

void ThemeStoreBase::setUseModel(MyThemeUseModel_e model, bool)
{
    // Tests the old model, so it has to run before m_useModel is overwritten. Choosing the same
    // model again is a valid call that restarts its follower; setLightIndex and setNightIndex rely
    // on it to bring a new theme into use.
    if (m_useModel == MyThemeUseModel_e::followTime)
        cancleFollowTime();
    if (m_useModel == MyThemeUseModel_e::followSystem)
        cancleFollowSystem();
    m_useModel = model;
    switch (model) {
    case MyThemeUseModel_e::Light: useLight(); break;
    case MyThemeUseModel_e::Night: useNight(); break;
    case MyThemeUseModel_e::followSystem:
        followingSystem();
        setFollowingSystem();
        break;
    case MyThemeUseModel_e::followTime:
        followingTime();
        setFollowingTime();
        break;
    }
    update();
}

bool ThemeStoreBase::setLightIndex(MyThemeIndex_e index)
{
    // A night theme is refused before anything changes. An accepted one shows at once only if the
    // current model picks the light side.
    if (MyThemeIndex_c::isNight(index))
        return false;
    m_lightIndex = index;
    setUseModel(m_useModel);
    return true;
}

bool ThemeStoreBase::setNightIndex(MyThemeIndex_e index)
{
    if (!MyThemeIndex_c::isNight(index))
        return false;
    m_nightIndex = index;
    setUseModel(m_useModel);
    return true;
}

void ThemeStoreBase::setCustom(const std::function<void()> &apply)
{
    // The flag is set last because `apply` may itself choose the clock model, and setFollowingTime
    // clears the flag.
    apply();
    m_isCustom = true;
}

void ThemeStoreBase::toggleNight()
{
    setCustom([this] {
        if (isNight())
            useLight();
        else
            useNight();
    });
}

void ThemeStoreBase::followingSystem()
{
    if (m_systemIsDark())
        useNight();
    else
        useLight();
}

void ThemeStoreBase::setFollowingSystem()
{
    m_followSystem = true;
    MyColorScheme *scheme = MyColorScheme::instance();
    // UniqueConnection keeps repeated calls from stacking connections, which would apply the theme
    // several times for one report.
    connect(scheme, &MyColorScheme::changed, this, &ThemeStoreBase::systemSchemeChanged, Qt::UniqueConnection);
    scheme->listen();
}

void ThemeStoreBase::cancleFollowSystem()
{
    m_followSystem = false;
    disconnect(MyColorScheme::instance(), &MyColorScheme::changed, this, &ThemeStoreBase::systemSchemeChanged);
}

void ThemeStoreBase::systemSchemeChanged()
{
    if (m_followSystem)
        followingSystem();
}

bool ThemeStoreBase::isNightAt(MyTimeOfDay light, MyTimeOfDay night, QTime time)
{
    // With light 7:00 (420) and night 18:00 (1080), 12:00 (720) is light. With light 22:00 (1320)
    // and night 6:00 (360) the light side spans midnight, so 23:00 (1380) is light by t >= l.
    const int l = light.hour * 60 + light.minute;
    const int n = night.hour * 60 + night.minute;
    const int t = time.hour() * 60 + time.minute();
    const bool lightSide = l <= n ? (l <= t && t < n) : (t < n || t >= l);
    return !lightSide;
}

void ThemeStoreBase::followingTime()
{
    const bool night = isNightAt(m_lightTime, m_nightTime, m_clock());
    const MyThemeIndex_e want = night ? m_nightIndex : m_lightIndex;
    // Without this test each tick would build the same theme again and announce a rebuild every
    // minute.
    if (want == m_index)
        return;
    if (night)
        useNight();
    else
        useLight();
}

void ThemeStoreBase::setFollowingTime()
{
    m_isCustom = false;
    // Drops a timer that is still running, so that a second call does not leave two of them
    // ticking.
    cancleFollowTime();
    m_followTimer = new QTimer(this);
    m_followTimer->setInterval(60 * 1000);
    connect(m_followTimer, &QTimer::timeout, this, &ThemeStoreBase::followTimerTick);
    m_followTimer->start();
}

void ThemeStoreBase::followTimerTick()
{
    if (!m_isCustom)
        followingTime();
}

void ThemeStoreBase::cancleFollowTime()
{
    if (m_followTimer) {
        m_followTimer->stop();
        // deleteLater keeps the object alive until control is back in the event loop, as the call
        // may be reached from this timer's own timeout. The null pointer is what followTimerActive
        // reports.
        m_followTimer->deleteLater();
        m_followTimer = nullptr;
    }
}

void ThemeStoreBase::setFollowingTimeToLightTime(MyTimeOfDay time)
{
    m_lightTime = time;
    // Under the clock model the new boundary counts at once, not at the next tick; under the
    // others it is only stored.
    if (m_useModel == MyThemeUseModel_e::followTime)
        followingTime();
    update();
}

void ThemeStoreBase::setFollowingTimeToNightTime(MyTimeOfDay time)
{
    m_nightTime = time;
    if (m_useModel == MyThemeUseModel_e::followTime)
        followingTime();
    update();
}

void ThemeStoreBase::setWindowScan(double scan, bool doForceUpdate)
{
    m_windowScan = scan;
    update();
    emit windowFrameChanged();
    emit viewSizeChanged();
    if (doForceUpdate)
        GlobalStore::rebuildApp();
}

void ThemeStoreBase::setWindowPadding(MyPadding_c padding, bool doForceUpdate)
{
    m_windowPadding = padding;
    update();
    emit windowFrameChanged();
    emit viewSizeChanged();
    if (doForceUpdate)
        GlobalStore::rebuildApp();
}

void ThemeStoreBase::setEnableListLeadSvgColorFun(bool on, bool doForceUpdate)
{
    m_enableListLeadSvgColorFun = on;
    update();
    if (doForceUpdate)
        GlobalStore::rebuildApp();
}

void ThemeStoreBase::setEnableNightImageForegroundColor(bool on, bool doForceUpdate)
{
    m_enableNightImageForegroundColor = on;
    update();
    // By day imageForegroundColor is empty whatever the flag says, so only a night theme needs the
    // rebuild.
    if (doForceUpdate && isNight())
        GlobalStore::rebuildApp();
}
