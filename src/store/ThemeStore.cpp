/*
 * Keeps the theme choices in settings rows and works out the colours and weather kind of the
 * now-playing background. initDo reads the rows in one batch and applies them, partly through the
 * same setters that later changes use. A setter changes the state in memory, through
 * ThemeStoreBase or directly, and starts a row write that it does not wait for. setIndex also
 * starts flushMusicWarpBackground, which picks a weather kind or goes through refreshPalette and
 * refreshPaletteFor to setIconColor. Coroutines that use members after a wait hold a QPointer and
 * stop when the store is gone.
 */
#include "ThemeStore.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyColorScheme.h"
#include "MyGlobalUtil_c.h"
#include "MyLogger.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "SettingStore.h"
#include "SingletionDBManager.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QFile>
#include <QPointer>
#include <QtConcurrent>

namespace {

// The logger is built on the first call, so it does not depend on the order in which static
// objects are set up.
const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("ThemeStore"));
    return logger;
}

// The cover time-out is the settings store's to report.
const MyLogger &settingLog()
{
    static const MyLogger logger(QStringLiteral("SettingStore"));
    return logger;
}

// initDo compares the two switch rows with the exact text "false", so the spelling here and there
// must stay the same.
QString boolText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

// File covers: what the palette can read until the image view installs a loader for every kind.
QCoro::Task<QImage> loadFileCover(MySrcImage_c cover)
{
    // A cover without a URI, or with one that is not a local file, gives a null image.
    // refreshPaletteFor takes that as "keep the present colours".
    const std::optional<QUrl> uri = cover.toUri();
    if (!uri || !uri->isLocalFile())
        co_return QImage();
    // The path is captured by value because the image is read and decoded on a pool thread.
    const QString path = uri->toLocalFile();
    // The future is a named local: g++ 12 destroys a capturing lambda's temporaries twice when
    // they sit inside a co_await within co_return.
    QFuture<QImage> reading = QtConcurrent::run([path] { return QImage(path); });
    QImage image = co_await reading;
    co_return image;
}

// One loader serves the whole process. It is returned by reference so that setCoverLoader can
// replace it in place.
ThemeStore::CoverLoader &coverLoader()
{
    static ThemeStore::CoverLoader loader = loadFileCover;
    return loader;
}

// Turns stored minutes since midnight into hour and minute; missing or unparsable text gives none,
// and the caller keeps its default. 1290 gives minute 30 and hour (1290 - 30) / 60 = 21. The hour
// is not wrapped to one day: 1500 gives hour 25, minute 0.
std::optional<MyTimeOfDay> minutesToTime(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const std::optional<qint64> m = MyParse_c::tryParseInt(*text);
    if (!m)
        return std::nullopt;
    // In C++ the remainder of a negative number is negative, so 60 is added before the second
    // remainder: -30 gives -30, then 30, then 30. The minute thus stays within 0 to 59, and the
    // division for the hour is exact.
    const qint64 minute = ((*m % 60) + 60) % 60;
    return MyTimeOfDay{int((*m - minute) / 60), int(minute)};
}

} // namespace

ThemeStore::ThemeStore(QObject *parent)
    : ThemeStoreBase(parent)
{
}

ThemeStore *ThemeStore::to() { return MyStoreRegistry::find<ThemeStore>(); }

// An empty loader puts the file loader back, so refreshPaletteFor can call the stored one without
// a check. A refresh copies the loader when it starts, so one under way keeps the loader it began
// with.
void ThemeStore::setCoverLoader(CoverLoader loader) { coverLoader() = loader ? std::move(loader) : CoverLoader(loadFileCover); }

// The write is detached: the setter returns with the memory already changed, and the row follows
// later.
void ThemeStore::writeRow(qint64 id, const QString &value)
{
    myDetach(GlobalStore::database_s()->singletion->setValue(id, value), QStringLiteral("ThemeStore write"), mylog());
}

void ThemeStore::removeRow(qint64 id)
{
    // The id is a parameter and not a capture. Parameters are copied into the coroutine's frame,
    // while captures would sit in the temporary lambda, which is gone once this statement ends.
    myDetach([](qint64 row) -> QCoro::Task<> { co_await GlobalStore::database_s()->singletion->removes(row); }(id),
             QStringLiteral("ThemeStore remove"), mylog());
}

QCoro::Task<> ThemeStore::initDo()
{
    // Setters called further down write their row again with the value just read. Values assigned
    // straight to members do not.
    baseInitDo(false);
    QPointer<ThemeStore> self(this);
    const QList<qint64> ids{rowLightTime, rowNightTime, rowLightIndex, rowNightIndex, rowUseModel, rowLyricOverlayType,
                            rowLyricBarrageStyle, rowLyricStatuBarStyle, rowLyricDesktopStyle, rowLyricScrollStyle,
                            rowNightImageForeground, rowListLeadSvgColor, rowWindowPadding, rowWindowScan,
                            rowLightBackgroundImg, rowNightBackgroundImg, rowLightCustomTheme, rowNightCustomTheme};
    // Started in a statement of its own: g++ 12 destroys argument copies inside co_await twice.
    QCoro::Task<QList<std::optional<QString>>> reading = GlobalStore::database_s()->singletion->getValues(ids);
    const QList<std::optional<QString>> rows = co_await std::move(reading);
    // The system's scheme as it is now, before the use model first reads it.
    co_await MyColorScheme::instance()->refresh();
    // One check covers both waits above, since no member is touched between them.
    if (!self)
        co_return;
    // An id that is not in the list has index -1, for which value() returns none. A new row must
    // therefore be added to ids as well, or it reads as missing at each start.
    const auto row = [&](qint64 id) { return rows.value(ids.indexOf(id)); };

    if (const auto t = minutesToTime(row(rowLightTime)))
        m_lightTime = *t;
    if (const auto t = minutesToTime(row(rowNightTime)))
        m_nightTime = *t;
    // A stored theme of the wrong side is ignored like an unknown code: the setters refuse it too.
    const auto storedIndex = [&](qint64 id, bool night) -> std::optional<MyThemeIndex_e> {
        const auto text = row(id);
        const auto code = text ? MyParse_c::tryParseInt(*text) : std::nullopt;
        const auto index = code ? MyThemeIndex_c::fromCode(*code) : std::nullopt;
        // The order matters: a missing row or an unknown code leaves index empty, and it may be
        // dereferenced only after that test.
        if (!index || MyThemeIndex_c::isNight(*index) != night)
            return std::nullopt;
        return index;
    };
    if (const auto i = storedIndex(rowLightIndex, false))
        m_lightIndex = *i;
    if (const auto i = storedIndex(rowNightIndex, true))
        m_nightIndex = *i;

    // Applied after both times and both themes are loaded, so that whatever the base derives from
    // them sees the stored values and not the defaults.
    const auto modelText = row(rowUseModel);
    const auto modelCode = modelText ? MyParse_c::tryParseInt(*modelText) : std::nullopt;
    const auto model = modelCode ? myEnumFromPosition1<MyThemeUseModel_e, 4>(*modelCode) : std::nullopt;
    setUseModel(model.value_or(MyThemeUseModel_e::followSystem), false);

    // Text that is not a number and a number outside the three kinds both end here quietly, and
    // the member keeps Barrage.
    if (const auto text = row(rowLyricOverlayType))
        if (const auto code = MyParse_c::tryParseInt(*text))
            if (const auto type = myEnumFromPosition1<MyLyricOverlayType_e, 3>(*code))
                setLyricOverlayType(*type);
    if (const auto text = row(rowLyricBarrageStyle))
        setLyricBarrageStyle(MyLyricBarrageStyle_c::fromJsonStr(*text));
    if (const auto text = row(rowLyricStatuBarStyle))
        setLyricStatuBarStyle(MyLyricStatuBarStyle_c::fromJsonStr(*text));
    if (const auto text = row(rowLyricDesktopStyle))
        setLyricDesktopStyle(MyLyricDesktopStyle_c::fromJsonStr(*text));
    // Assigned directly, with the signal sent by hand, because saveLyricScrollStyle would write
    // the row back.
    if (const auto text = row(rowLyricScrollStyle)) {
        m_lyricScrollStyle = MyLyricScrollStyle_c::fromJsonStr(*text);
        emit lyricScrollStyleChanged();
    }

    // The exact text "false" switches these off; a missing row or other text leaves the base's
    // value alone.
    if (row(rowNightImageForeground) == QStringLiteral("false"))
        setEnableNightImageForegroundColor(false, false);
    if (row(rowListLeadSvgColor) == QStringLiteral("false"))
        setEnableListLeadSvgColorFun(false, false);
    if (const auto text = row(rowWindowPadding))
        setWindowPadding(MyPadding_c::fromJsonStr(*text), false);
    if (const auto text = row(rowWindowScan)) {
        bool ok = false;
        const double scan = text->trimmed().toDouble(&ok);
        if (ok && std::isfinite(scan))
            setWindowScan(scan, false);
    }
    // The pictures go straight into the members because the save methods would rebuild the app
    // during the start.
    if (const auto text = row(rowLightBackgroundImg))
        m_lightBackgroundImg = MyThemeBackgroundImg_c::fromJsonStr(*text);
    if (const auto text = row(rowNightBackgroundImg))
        m_nightBackgroundImg = MyThemeBackgroundImg_c::fromJsonStr(*text);
    // Colours that cannot be parsed are skipped and their row stays. The false argument keeps the
    // setter from rebuilding the app.
    if (const auto text = row(rowLightCustomTheme))
        if (auto set = MyThemeCustom_c::fromJsonStr(*text))
            setLightCustomTheme(std::move(set), false);
    if (const auto text = row(rowNightCustomTheme))
        if (auto set = MyThemeCustom_c::fromJsonStr(*text))
            setNightCustomTheme(std::move(set), false);

    // Comes after the last row is applied. The update() then announces the values that were put
    // straight into members, such as the times and the pictures.
    baseInitDo(true);
    update();
}

// ---- reading

QVariant ThemeStore::imageForegroundColorVariant() const { return colorOrNull(imageForegroundColor()); }

QVariant ThemeStore::customThemeVariant() const
{
    const auto &set = customTheme();
    // A null pointer variant arrives in QML as null, while an empty QVariant would arrive as
    // undefined.
    return set ? QVariant(set->toVariant()) : QVariant::fromValue(nullptr);
}

std::optional<MySrcImage_c> ThemeStore::getBackgroundImg() const
{
    // The side is chosen at the time of the call, so the answer changes with the active theme.
    return isNight() ? m_nightBackgroundImg.img : m_lightBackgroundImg.img;
}

std::optional<MySrcImage_c> ThemeStore::getMusicWarpBackgroundImg() const
{
    return isNight() ? m_nightBackgroundImg.musicWarpImg : m_lightBackgroundImg.musicWarpImg;
}

QString ThemeStore::backgroundImgUrl() const
{
    const auto img = getBackgroundImg();
    const auto uri = img ? img->toUri() : std::nullopt;
    // The text is empty both when the side has no picture and when its picture has no URI.
    return uri ? uri->toString() : QString();
}

QString ThemeStore::musicWarpBackgroundImgUrl() const
{
    const auto img = getMusicWarpBackgroundImg();
    const auto uri = img ? img->toUri() : std::nullopt;
    return uri ? uri->toString() : QString();
}

// ---- changing

void ThemeStore::setIndex(MyThemeIndex_e index)
{
    // The base goes first: setWeatherType picks by isNight(), which must already speak for the new
    // theme.
    ThemeStoreBase::setIndex(index);
    myDetach(flushMusicWarpBackground(), QStringLiteral("flushMusicWarpBackground"), mylog());
}

void ThemeStore::setUseModel(MyThemeUseModel_e model, bool doForceUpdate)
{
    ThemeStoreBase::setUseModel(model, doForceUpdate);
    writeRow(rowUseModel, QString::number(int(model) + 1));
}

bool ThemeStore::setLightIndex(MyThemeIndex_e index)
{
    // A theme the base refuses leaves the stored row as it was.
    if (!ThemeStoreBase::setLightIndex(index))
        return false;
    // The row holds the theme's code from toCode, which is not the position that setLightIndexInt
    // takes; initDo reads it back with fromCode.
    writeRow(rowLightIndex, QString::number(MyThemeIndex_c::toCode(index)));
    return true;
}

bool ThemeStore::setNightIndex(MyThemeIndex_e index)
{
    if (!ThemeStoreBase::setNightIndex(index))
        return false;
    writeRow(rowNightIndex, QString::number(MyThemeIndex_c::toCode(index)));
    return true;
}

void ThemeStore::setFollowingTimeToLightTimeStored(MyTimeOfDay time)
{
    // The member must be set first, because the stored text is computed from it: 7:30 becomes 7 *
    // 60 + 30 = 450.
    setFollowingTimeToLightTime(time);
    writeRow(rowLightTime, QString::number(lightTimeMinutes()));
}

void ThemeStore::setFollowingTimeToNightTimeStored(MyTimeOfDay time)
{
    setFollowingTimeToNightTime(time);
    writeRow(rowNightTime, QString::number(nightTimeMinutes()));
}

void ThemeStore::setWindowScan(double scan, bool doForceUpdate)
{
    // Seventeen significant digits are enough for a double to come back unchanged: 1.1 is stored
    // as 1.1000000000000001 and reads as the same number.
    writeRow(rowWindowScan, QString::number(scan, 'g', 17));
    ThemeStoreBase::setWindowScan(scan, doForceUpdate);
}

void ThemeStore::setWindowPadding(MyPadding_c padding, bool doForceUpdate)
{
    writeRow(rowWindowPadding, padding.toString());
    ThemeStoreBase::setWindowPadding(padding, doForceUpdate);
}

void ThemeStore::setEnableListLeadSvgColorFun(bool on, bool doForceUpdate)
{
    writeRow(rowListLeadSvgColor, boolText(on));
    ThemeStoreBase::setEnableListLeadSvgColorFun(on, doForceUpdate);
}

void ThemeStore::setEnableNightImageForegroundColor(bool on, bool doForceUpdate)
{
    writeRow(rowNightImageForeground, boolText(on));
    ThemeStoreBase::setEnableNightImageForegroundColor(on, doForceUpdate);
}

// No value clears the side's colours and removes its row. initDo passes false for doRebuild.
void ThemeStore::setLightCustomTheme(std::optional<MyThemeCustom_c> set, bool doRebuild)
{
    m_lightCustomTheme = std::move(set);
    update();
    if (doRebuild)
        GlobalStore::rebuildApp();
    // The argument has been moved from by now, so the row is written from the member.
    if (m_lightCustomTheme)
        writeRow(rowLightCustomTheme, m_lightCustomTheme->toString());
    else
        removeRow(rowLightCustomTheme);
}

void ThemeStore::setNightCustomTheme(std::optional<MyThemeCustom_c> set, bool doRebuild)
{
    m_nightCustomTheme = std::move(set);
    update();
    if (doRebuild)
        GlobalStore::rebuildApp();
    if (m_nightCustomTheme)
        writeRow(rowNightCustomTheme, m_nightCustomTheme->toString());
    else
        removeRow(rowNightCustomTheme);
}

// The record is the member itself, which the caller has already changed through
// lightBackgroundImg() or nightBackgroundImg(). This method announces and stores that change.
void ThemeStore::saveBackgroundImg(const MyThemeBackgroundImg_c &record, qint64 row)
{
    update();
    GlobalStore::rebuildApp();
    if (record.isEmpty())
        removeRow(row);
    else
        writeRow(row, record.toString());
}

void ThemeStore::saveLightBackgroundImg() { saveBackgroundImg(m_lightBackgroundImg, rowLightBackgroundImg); }
void ThemeStore::saveNightBackgroundImg() { saveBackgroundImg(m_nightBackgroundImg, rowNightBackgroundImg); }

void ThemeStore::setLyricBarrageStyle(MyLyricBarrageStyle_c style)
{
    // The row text is taken from the member, since the argument is moved from here. The next two
    // setters work the same way.
    m_lyricBarrageStyle = std::move(style);
    update();
    emit lyricBarrageStyleChanged();
    writeRow(rowLyricBarrageStyle, m_lyricBarrageStyle.toString());
}

void ThemeStore::setLyricStatuBarStyle(MyLyricStatuBarStyle_c style)
{
    m_lyricStatuBarStyle = std::move(style);
    update();
    emit lyricStatuBarStyleChanged();
    writeRow(rowLyricStatuBarStyle, m_lyricStatuBarStyle.toString());
}

void ThemeStore::setLyricDesktopStyle(MyLyricDesktopStyle_c style)
{
    m_lyricDesktopStyle = std::move(style);
    update();
    emit lyricDesktopStyleChanged();
    writeRow(rowLyricDesktopStyle, m_lyricDesktopStyle.toString());
}

// Changes made through lyricScrollStyleRef() are neither announced nor stored until this is
// called.
void ThemeStore::saveLyricScrollStyle()
{
    update();
    emit lyricScrollStyleChanged();
    writeRow(rowLyricScrollStyle, m_lyricScrollStyle.toString());
}

void ThemeStore::setLyricOverlayType(MyLyricOverlayType_e type)
{
    m_lyricOverlayType = type;
    // The overlay type has no signal of its own; update() is its notice.
    update();
    writeRow(rowLyricOverlayType, QString::number(int(type) + 1));
}

void ThemeStore::setIndexInt(int position)
{
    if (const auto index = MyThemeIndex_c::fromPosition(position))
        setIndex(*index);
}

void ThemeStore::setUseModelInt(int position)
{
    // The cast itself checks nothing, so the range is tested first. The bound must match the count
    // of 4 that initDo uses for this type.
    if (position >= 0 && position < 4)
        setUseModel(MyThemeUseModel_e(position));
}

bool ThemeStore::setLightIndexInt(int position)
{
    const auto index = MyThemeIndex_c::fromPosition(position);
    // False means either an unknown position or a theme refused for this side. The && keeps an
    // empty index from being dereferenced.
    return index && setLightIndex(*index);
}

bool ThemeStore::setNightIndexInt(int position)
{
    const auto index = MyThemeIndex_c::fromPosition(position);
    return index && setNightIndex(*index);
}

// ---- the now-playing background

QCoro::Task<> ThemeStore::flushMusicWarpBackground()
{
    // Without a settings store there is no background type to act on.
    if (!MyStoreRegistry::has<SettingStore>())
        co_return;
    switch (GlobalStore::setting_s()->musicWarpBackgroundType()) {
    case MusicWarpBackgroundType_e::None: co_return;
    case MusicWarpBackgroundType_e::WeatherAuto: setWeatherType(); co_return;
    case MusicWarpBackgroundType_e::GradientVague:
    case MusicWarpBackgroundType_e::GradientColor: co_await refreshPalette(); co_return;
    }
}

void ThemeStore::setWeatherType()
{
    QRandomGenerator &random = m_random ? *m_random : MyGlobalUtil_c::random();
    m_weatherType = isNight() ? MusicWarpBackgroundType_c::getNightWeather(random) : MusicWarpBackgroundType_c::getLightWeather(random);
    // Each call makes a new pick, and the signal is sent even when the pick equals the last one.
    emit weatherTypeChanged();
}

void ThemeStore::setIconColor(const MyCoverPalette_c &palette)
{
    m_iconColors = palette;
    emit iconColorChanged();
}

QCoro::Task<> ThemeStore::refreshPalette()
{
    if (!MyStoreRegistry::has<PlaylistStore>())
        co_return;
    const SongEntity_c &song = GlobalStore::playlist_s()->ssong();
    std::optional<MySrcImage_c> cover;
    // A song without a cover still goes on to refreshPaletteFor with none. That call raises the
    // generation, which drops the result of an earlier song still loading.
    if (!song.icon.src.isEmpty())
        cover = MySrcImage_c::fromMySrc(song.icon);
    // Started in a statement of its own: g++ 12 destroys a temporary argument inside co_await
    // twice, and the cover shares its strings with the playing song.
    QCoro::Task<> refresh = refreshPaletteFor(std::move(cover));
    co_await std::move(refresh);
}

QCoro::Task<> ThemeStore::refreshPaletteFor(std::optional<MySrcImage_c> coverOfSong)
{
    // Taken before the test for a missing cover, so that a song without one also supersedes
    // earlier refreshes.
    const quint64 generation = ++m_paletteGeneration;
    QPointer<ThemeStore> self(this);
    if (!coverOfSong)
        co_return;
    const MySrcImage_c cover = *coverOfSong;

    // The cover, or nothing after the time-out: whichever comes first fires the gate. A cover that
    // comes later finds the gate stopped (or gone) and is dropped. The gate has no parent: it may
    // outlive this store, for at most the time-out.
    auto state = std::make_shared<std::optional<QImage>>();
    // Both outcomes end in the same timeout signal, so the coroutine has one place to resume and
    // to delete the timer.
    auto *gate = new QTimer();
    gate->setSingleShot(true);
    gate->start(coverTimeout);
    myDetach([](CoverLoader loader, MySrcImage_c c, std::shared_ptr<std::optional<QImage>> out, QPointer<QTimer> g) -> QCoro::Task<> {
        QCoro::Task<QImage> loading = loader(std::move(c));   // no argument inside co_await (g++ 12)
        QImage image = co_await std::move(loading);
        // The timer is inactive once the time-out has fired, and the pointer is null once the
        // timer is deleted. In both cases the image must not be stored.
        if (g && g->isActive()) {
            *out = std::move(image);
            // Restarting the running timer with zero replaces the long wait, and the signal then
            // comes from the event loop.
            g->start(0);
        }
    }(coverLoader(), cover, state, QPointer<QTimer>(gate)), QStringLiteral("cover for the palette"), mylog());
    co_await qCoro(gate, &QTimer::timeout);
    gate->stop();
    gate->deleteLater();
    if (!self)
        co_return;
    // An empty state means the time ran out. A null image in it means the loader answered without
    // a picture, which ends below without a log entry.
    if (!state->has_value()) {
        settingLog().severe(MyLogItem(QStringLiteral("图片颜色分析-图片加载超时"), QStringList{cover.toString()}));
        co_return;
    }
    const QImage image = **state;
    if (image.isNull())
        co_return;
    // This format has a fixed byte order and four bytes per pixel, so rows carry no padding: 100
    // by 50 pixels give exactly 20000 bytes.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    // QByteArray copies the pixels here, so the worker does not depend on the local image.
    QVariantMap message{{QStringLiteral("data"), QByteArray(reinterpret_cast<const char *>(rgba.constBits()), rgba.sizeInBytes())},
                        {QStringLiteral("width"), rgba.width()},
                        {QStringLiteral("height"), rgba.height()}};
    QFuture<std::optional<MyCoverPalette_c>> building =
        QtConcurrent::run([message] { return MyCoverPalette_c::fromMessage(message); });
    const std::optional<MyCoverPalette_c> palette = co_await building;
    // The generation is compared after the last wait. A superseded refresh may thus finish its
    // work, but its colours are not set; without a palette the old colours also stay.
    if (!self || generation != m_paletteGeneration || !palette)
        co_return;
    setIconColor(*palette);
}
