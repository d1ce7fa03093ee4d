#pragma once

// The setting area's themes: this store and its base (src/store/setting/ThemeStoreBase); the theme
// record and the eight built-in themes with their factories (MyTheme_c::build, MyThemeFactories.cpp)
// in src/plugin/myBuilder/; the theme pages are among the settings pages (src/pages/setting/,
// qml/pages/setting/).

#include "MyCoverPalette.h"
#include "MyLyricStyle.h"
#include "MySettingTypes.h"
#include "MyThemeCustom.h"
#include "ThemeStoreBase.h"

#include <QCoroTask>
#include <QImage>

// The theme store: ThemeStoreBase's switching with its choices kept in settings rows, the lyric
// style records, the background pictures and custom colours of each side, and the now-playing
// background's cover colours and weather kind.
//
// Settings rows (all read in one batched read by initDo; writes are not awaited):
//   1210000 useModel           position + 1 ("1" Light … "4" followTime); missing or unknown:
//                               followSystem, rewritten
//   1210001 lightIndex          stored code (0–5, 7, 8); a night theme's code is ignored like an
//   1210002 nightIndex          unknown one (the setters refuse the wrong side too)
//   1210010 lyricOverlayType    position + 1
//   1210011/12/13               status-bar, desktop and barrage lyric styles (JSON)
//   1210014/15 lightTime/nightTime   minutes since midnight
//   1210016/17 night picture dimming, coloured list icons ("true"/"false")
//   1210018 lyricScrollStyle (JSON)   1210019 windowPadding (JSON)   1210020 windowScan (real)
//   1210021/22 background pictures of the light/night side (JSON; no row while both are none)
//   1210023/24 custom colours of the light/night side (JSON; no row while none)
//
// QML: mytheme (the active record, MyTheme.h), index, isNight, useModel, lightIndex, nightIndex,
// lightTime/nightTime (minutes), isCustom, windowScan, windowPadding, viewWidth/viewHeight,
// imageForegroundColor (colour or null), customTheme ({field: "#aarrggbb"} or null),
// backgroundImg/musicWarpBackgroundImg (URLs, empty for none), the cover colours (colour or null,
// NOTIFY iconColorChanged: the views' "IconColor"), weatherType (MyWeatherType_e position, -1
// none; NOTIFY weatherTypeChanged: "weatherType").
//
// The cover palette: flushMusicWarpBackground takes the playing song's cover through the cover
// loader (file covers until the image view installs a loader for every kind), waits at most 15 s,
// and builds the palette on a worker from a downscaled copy. Each refresh takes a generation; a
// result of an earlier refresh is dropped, so a slow cover of a previous song never wins.
class ThemeStore : public ThemeStoreBase {
    Q_OBJECT
    Q_PROPERTY(MyTheme_c mytheme READ mytheme NOTIFY mythemeChanged)
    Q_PROPERTY(int index READ indexInt NOTIFY mythemeChanged)
    Q_PROPERTY(bool isNight READ isNight NOTIFY mythemeChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY mythemeChanged)
    Q_PROPERTY(int useModel READ useModelInt NOTIFY updated)
    Q_PROPERTY(int lightIndex READ lightIndexInt NOTIFY updated)
    Q_PROPERTY(int nightIndex READ nightIndexInt NOTIFY updated)
    Q_PROPERTY(int lightTime READ lightTimeMinutes NOTIFY updated)
    Q_PROPERTY(int nightTime READ nightTimeMinutes NOTIFY updated)
    Q_PROPERTY(bool isCustom READ isCustom NOTIFY updated)
    Q_PROPERTY(double windowScan READ windowScan NOTIFY windowFrameChanged)
    Q_PROPERTY(MyPadding_c windowPadding READ windowPadding NOTIFY windowFrameChanged)
    Q_PROPERTY(double viewWidth READ viewWidth NOTIFY viewSizeChanged)
    Q_PROPERTY(double viewHeight READ viewHeight NOTIFY viewSizeChanged)
    Q_PROPERTY(bool enableNightImageForegroundColor READ enableNightImageForegroundColor NOTIFY updated)
    Q_PROPERTY(bool enableListLeadSvgColorFun READ enableListLeadSvgColorFun NOTIFY updated)
    Q_PROPERTY(QVariant imageForegroundColor READ imageForegroundColorVariant NOTIFY updated)
    Q_PROPERTY(QVariant customTheme READ customThemeVariant NOTIFY updated)
    Q_PROPERTY(QString backgroundImg READ backgroundImgUrl NOTIFY updated)
    Q_PROPERTY(QString musicWarpBackgroundImg READ musicWarpBackgroundImgUrl NOTIFY updated)
    Q_PROPERTY(QVariant iconDominantColor READ iconDominantColorVariant NOTIFY iconColorChanged)
    Q_PROPERTY(QVariant iconLightVibrantColor READ iconLightVibrantColorVariant NOTIFY iconColorChanged)
    Q_PROPERTY(QVariant iconDarkVibrantColor READ iconDarkVibrantColorVariant NOTIFY iconColorChanged)
    Q_PROPERTY(QVariant iconLightMutedColor READ iconLightMutedColorVariant NOTIFY iconColorChanged)
    Q_PROPERTY(QVariant iconDarkMutedColor READ iconDarkMutedColorVariant NOTIFY iconColorChanged)
    Q_PROPERTY(int weatherType READ weatherTypeInt NOTIFY weatherTypeChanged)

public:
    explicit ThemeStore(QObject *parent = nullptr);

    static ThemeStore *to();

    // Loads a cover for the palette (device pixel ratio 1); a null image when it cannot.
    using CoverLoader = std::function<QCoro::Task<QImage>(MySrcImage_c)>;
    static void setCoverLoader(CoverLoader loader);
    // How long a cover may take before the refresh gives up.
    static inline std::chrono::milliseconds coverTimeout{15000};

    QCoro::Task<> initDo() override;

    int indexInt() const { return int(m_index); }
    int useModelInt() const { return int(m_useModel); }
    int lightIndexInt() const { return int(m_lightIndex); }
    int nightIndexInt() const { return int(m_nightIndex); }
    int lightTimeMinutes() const { return m_lightTime.hour * 60 + m_lightTime.minute; }
    int nightTimeMinutes() const { return m_nightTime.hour * 60 + m_nightTime.minute; }
    QColor backgroundColor() const { return m_mytheme->backgroundColor; }
    QVariant imageForegroundColorVariant() const;
    // The active side's custom colours.
    const std::optional<MyThemeCustom_c> &customTheme() const { return isNight() ? m_nightCustomTheme : m_lightCustomTheme; }
    QVariant customThemeVariant() const;
    std::optional<MySrcImage_c> getBackgroundImg() const;
    std::optional<MySrcImage_c> getMusicWarpBackgroundImg() const;
    QString backgroundImgUrl() const;
    QString musicWarpBackgroundImgUrl() const;

    const MyLyricScrollStyle_c &lyricScrollStyle() const { return m_lyricScrollStyle; }
    MyLyricScrollStyle_c &lyricScrollStyleRef() { return m_lyricScrollStyle; }
    const MyLyricBarrageStyle_c &lyricBarrageStyle() const { return m_lyricBarrageStyle; }
    const MyLyricStatuBarStyle_c &lyricStatuBarStyle() const { return m_lyricStatuBarStyle; }
    const MyLyricDesktopStyle_c &lyricDesktopStyle() const { return m_lyricDesktopStyle; }
    MyLyricOverlayType_e lyricOverlayType() const { return m_lyricOverlayType; }
    MyThemeBackgroundImg_c &lightBackgroundImg() { return m_lightBackgroundImg; }
    MyThemeBackgroundImg_c &nightBackgroundImg() { return m_nightBackgroundImg; }
    const std::optional<MyThemeCustom_c> &lightCustomTheme() const { return m_lightCustomTheme; }
    const std::optional<MyThemeCustom_c> &nightCustomTheme() const { return m_nightCustomTheme; }
    const MyCoverPalette_c &iconColors() const { return m_iconColors; }
    std::optional<MyWeatherType_e> weatherType() const { return m_weatherType; }
    int weatherTypeInt() const { return m_weatherType ? int(*m_weatherType) : -1; }
    QVariant iconDominantColorVariant() const { return colorOrNull(m_iconColors.dominant); }
    QVariant iconLightVibrantColorVariant() const { return colorOrNull(m_iconColors.lightVibrant); }
    QVariant iconDarkVibrantColorVariant() const { return colorOrNull(m_iconColors.darkVibrant); }
    QVariant iconLightMutedColorVariant() const { return colorOrNull(m_iconColors.lightMuted); }
    QVariant iconDarkMutedColorVariant() const { return colorOrNull(m_iconColors.darkMuted); }

    void setIndex(MyThemeIndex_e index) override;
    void setUseModel(MyThemeUseModel_e model, bool doForceUpdate = true) override;
    bool setLightIndex(MyThemeIndex_e index) override;
    bool setNightIndex(MyThemeIndex_e index) override;
    void setFollowingTimeToLightTimeStored(MyTimeOfDay time);
    void setFollowingTimeToNightTimeStored(MyTimeOfDay time);
    void setWindowScan(double scan, bool doForceUpdate = true) override;
    void setWindowPadding(MyPadding_c padding, bool doForceUpdate = true) override;
    void setEnableListLeadSvgColorFun(bool on, bool doForceUpdate = true) override;
    void setEnableNightImageForegroundColor(bool on, bool doForceUpdate = true) override;
    void setLightCustomTheme(std::optional<MyThemeCustom_c> set, bool doRebuild = true);
    void setNightCustomTheme(std::optional<MyThemeCustom_c> set, bool doRebuild = true);
    void saveLightBackgroundImg();
    void saveNightBackgroundImg();
    void setLyricBarrageStyle(MyLyricBarrageStyle_c style);
    void setLyricStatuBarStyle(MyLyricStatuBarStyle_c style);
    void setLyricDesktopStyle(MyLyricDesktopStyle_c style);
    void saveLyricScrollStyle();
    void setLyricOverlayType(MyLyricOverlayType_e type);

    // The now-playing background of the current song and theme; returns when its work is done.
    QCoro::Task<> flushMusicWarpBackground();
    // The cover colours of a song's cover (none: the song has no cover, the colours stay). This
    // refresh supersedes every earlier one: their results are dropped.
    QCoro::Task<> refreshPaletteFor(std::optional<MySrcImage_c> cover);
    void setWeatherType();
    void setIconColor(const MyCoverPalette_c &palette);
    // The random source of the weather picks (tests fix it).
    void setRandom(QRandomGenerator *random) { m_random = random; }

    Q_INVOKABLE void setIndexInt(int position);
    Q_INVOKABLE void setUseModelInt(int position);
    Q_INVOKABLE bool setLightIndexInt(int position);
    Q_INVOKABLE bool setNightIndexInt(int position);
    Q_INVOKABLE void setWindowScanValue(double scan) { setWindowScan(scan); }
    Q_INVOKABLE void setViewWindowSize(double width, double height) { setWindowSize(QSizeF(width, height)); }

    // Settings rows.
    static constexpr qint64 rowUseModel = 1210000, rowLightIndex = 1210001, rowNightIndex = 1210002,
                            rowLyricOverlayType = 1210010, rowLyricStatuBarStyle = 1210011,
                            rowLyricDesktopStyle = 1210012, rowLyricBarrageStyle = 1210013, rowLightTime = 1210014,
                            rowNightTime = 1210015, rowNightImageForeground = 1210016, rowListLeadSvgColor = 1210017,
                            rowLyricScrollStyle = 1210018, rowWindowPadding = 1210019, rowWindowScan = 1210020,
                            rowLightBackgroundImg = 1210021, rowNightBackgroundImg = 1210022,
                            rowLightCustomTheme = 1210023, rowNightCustomTheme = 1210024;

signals:
    // One notification per lyric style record, after its setter (or save) stored it.
    void lyricScrollStyleChanged();
    void lyricDesktopStyleChanged();
    void lyricStatuBarStyleChanged();
    void lyricBarrageStyleChanged();
    void iconColorChanged();
    void weatherTypeChanged();

private:
    static QVariant colorOrNull(const std::optional<QColor> &c) { return c ? QVariant(*c) : QVariant::fromValue(nullptr); }
    void writeRow(qint64 id, const QString &value);
    void removeRow(qint64 id);
    void saveBackgroundImg(const MyThemeBackgroundImg_c &record, qint64 row);
    QCoro::Task<> refreshPalette();

    MyLyricScrollStyle_c m_lyricScrollStyle;
    MyLyricBarrageStyle_c m_lyricBarrageStyle;
    MyLyricStatuBarStyle_c m_lyricStatuBarStyle;
    MyLyricDesktopStyle_c m_lyricDesktopStyle;
    MyLyricOverlayType_e m_lyricOverlayType = MyLyricOverlayType_e::Barrage;
    MyThemeBackgroundImg_c m_lightBackgroundImg;
    MyThemeBackgroundImg_c m_nightBackgroundImg;
    std::optional<MyThemeCustom_c> m_lightCustomTheme;
    std::optional<MyThemeCustom_c> m_nightCustomTheme;
    MyCoverPalette_c m_iconColors;
    std::optional<MyWeatherType_e> m_weatherType;
    QRandomGenerator *m_random = nullptr;
    quint64 m_paletteGeneration = 0;
};
