#pragma once

#include "MyParse_c.h"
#include "MyStore.h"
#include "MyTheme.h"
#include "MyThemeSettings.h"

#include <QColor>
#include <QSizeF>
#include <QTime>
#include <QTimer>

#include <functional>

// How light and night themes are chosen (stored position + 1 at row 1210000).
enum class MyThemeUseModel_e { Light, Night, followSystem, followTime };

// Theme switching, sizes and flags; ThemeStore adds the stored records and persists every choice.
// The themes it switches between, the record MyTheme_c and the eight built-in themes' factories
// (MyTheme_c::build, MyThemeFactories.cpp), live in src/plugin/myBuilder/.
//
// Applying a theme (setIndex) builds the theme of the key afresh (also when it is active), makes
// it `themeData`/`mytheme`, gives the toolkit its palette and font, restyles the toast overlay and
// announces a rebuild (GlobalStore::rebuildApp: a notification; bindings on `mytheme` follow, the
// frame and its pages stay). System bar styles have no counterpart on the desktop.
//
// Exactly one follower runs at a time:
//   Light / Night   none
//   followSystem    the system's colour scheme (MyColorScheme, or the source a test sets): every
//                   report applies the night or light theme again, also when it did not change
//   followTime      a 60 s timer; each tick applies the side of the clock rule unless the user
//                   switched by hand (isCustom, cleared when the clock model or a theme is chosen)
// Clock rule, with L = lightTime, N = nightTime, T = now in minutes since midnight: for L ≤ N light
// when L ≤ T < N; for L > N light when T < N or T ≥ L; night otherwise (so L = N is night all day).
class ThemeStoreBase : public MyStore {
    Q_OBJECT

public:
    explicit ThemeStoreBase(QObject *parent = nullptr);

    MyThemeIndex_e index() const { return m_index; }
    bool isNight() const { return MyThemeIndex_c::isNight(m_index); }
    bool isCustom() const { return m_isCustom; }
    MyTimeOfDay lightTime() const { return m_lightTime; }
    MyTimeOfDay nightTime() const { return m_nightTime; }
    MyThemeUseModel_e useModel() const { return m_useModel; }
    MyThemeIndex_e lightIndex() const { return m_lightIndex; }
    MyThemeIndex_e nightIndex() const { return m_nightIndex; }
    double windowScan() const { return m_windowScan; }
    MyPadding_c windowPadding() const { return m_windowPadding; }
    bool enableNightImageForegroundColor() const { return m_enableNightImageForegroundColor; }
    QColor nightImageForegroundColor() const { return m_nightImageForegroundColor; }
    bool enableListLeadSvgColorFun() const { return m_enableListLeadSvgColorFun; }
    const MyThemeData_c &themeData() const { return m_themeData; }
    MyTheme_c mytheme() const { return m_mytheme; }
    bool followTimerActive() const { return m_followTimer != nullptr; }

    // The window width and height less the margins (NaN without a window size).
    double viewWidth() const;
    double viewHeight() const;
    double viewMinLine() const;
    // Overlay colour of pictures: set only while a night theme is active and dimming is on.
    std::optional<QColor> imageForegroundColor() const;

    virtual void setIndex(MyThemeIndex_e index);
    void useLight(bool doForceUpdate = true);
    void useNight(bool doForceUpdate = true);
    virtual void setUseModel(MyThemeUseModel_e model, bool doForceUpdate = true);
    virtual bool setLightIndex(MyThemeIndex_e index);
    virtual bool setNightIndex(MyThemeIndex_e index);
    // The manual switch: runs `apply` (which applies a theme), then marks the choice as the user's.
    void setCustom(const std::function<void()> &apply);
    // The manual light/night switch (F12, the drawer's 夜间模式).
    Q_INVOKABLE void toggleNight();

    void followingSystem();
    void setFollowingSystem();
    void cancleFollowSystem();
    void followingTime();
    void setFollowingTime();
    void cancleFollowTime();
    void setFollowingTimeToLightTime(MyTimeOfDay time);
    void setFollowingTimeToNightTime(MyTimeOfDay time);
    // Which side the clock rule gives at `time`.
    static bool isNightAt(MyTimeOfDay light, MyTimeOfDay night, QTime time);

    virtual void setWindowScan(double scan, bool doForceUpdate = true);
    virtual void setWindowPadding(MyPadding_c padding, bool doForceUpdate = true);
    virtual void setEnableListLeadSvgColorFun(bool on, bool doForceUpdate = true);
    virtual void setEnableNightImageForegroundColor(bool on, bool doForceUpdate = true);

    // Tests and the window: what "now" is, where the system's scheme comes from, the window size.
    void setClock(std::function<QTime()> clock) { m_clock = std::move(clock); }
    void setSystemDarkSource(std::function<bool()> isDark) { m_systemIsDark = std::move(isDark); }
    void setWindowSize(QSizeF size);
    // One tick of the clock timer (what the timer runs every 60 s).
    void followTimerTick();

public slots:
    // The system reported its colour scheme.
    void systemSchemeChanged();

signals:
    void mythemeChanged();
    void viewSizeChanged();
    // The interface scale or the window's margins changed (the view size changes with them; a
    // change of the window's size alone leaves them as they are).
    void windowFrameChanged();

protected:
    MyThemeIndex_e m_index = MyThemeIndex_e::tesseloLight;
    bool m_isCustom = false;
    MyTimeOfDay m_lightTime{7, 0};
    MyTimeOfDay m_nightTime{18, 0};
    QTimer *m_followTimer = nullptr;
    MyThemeUseModel_e m_useModel = MyThemeUseModel_e::followSystem;
    MyThemeIndex_e m_lightIndex = MyThemeIndex_e::tesseloLight;
    MyThemeIndex_e m_nightIndex = MyThemeIndex_e::tesseloNight;
    double m_windowScan = 1.0;
    MyPadding_c m_windowPadding;
    bool m_enableNightImageForegroundColor = true;
    QColor m_nightImageForegroundColor = QColor(0, 0, 0, 128);
    bool m_enableListLeadSvgColorFun = true;
    MyThemeData_c m_themeData = MyThemeData_c::lightTheme();
    MyTheme_c m_mytheme = MyThemeData_c::lightTheme().mytheme();

private:
    void applyToolkit();
    bool m_followSystem = false;
    std::function<QTime()> m_clock;
    std::function<bool()> m_systemIsDark;
    QSizeF m_windowSize{qQNaN(), qQNaN()};
};
