/*
 * Holds the now-playing page's tab, idle hiding, drag offset and held keys in one process-wide
 * object, and works out its sizes and background colours. Swipes and keys end in setCurrentIndex,
 * which updates the tab, tells the view and stores the number in the database. At start-up
 * installGuardHooks connects the route guard and starts reading the stored tab; until that read
 * ends, ensureIndex supplies a default from the layout. Decisions sit in static functions that
 * take plain values, such as swipeRange, dragEnd and keyAction, while thin methods feed them the
 * current state and carry out the result.
 */
#include "MusicWarp.h"
#include "MusicWarpBlur.h"

#include "AudioStore.h"
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MuiscWarpMiddleware.h"
#include "MyAudioPlayer.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "SettingStore.h"
#include "ThemeStore.h"

#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MusicWarp"));
    return logger;
}

// Scales the colour's own alpha instead of replacing it: a colour at 0.5 with opacity 0.5 ends at
// 0.25.
QColor withAlpha(QColor c, double opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

QColor rgba(QRgb rgb, int alpha)
{
    // This QColor constructor ignores the alpha bits and yields an opaque colour, so the alpha has
    // to be set afterwards.
    QColor c(rgb);
    c.setAlpha(alpha);
    return c;
}

QVariantList toVariants(const QList<QColor> &colors)
{
    QVariantList out;
    for (const QColor &c : colors)
        out << QVariant::fromValue(c);
    return out;
}

// The values below are matched to the fields of CoverColors by position, so both orders must stay
// the same. Without a theme store each colour is absent, and the callers use their fixed colours.
MusicWarp::CoverColors themeColors()
{
    if (!MyStoreRegistry::has<ThemeStore>())
        return {};
    const MyCoverPalette_c &p = GlobalStore::theme_s()->iconColors();
    return {p.dominant, p.lightVibrant, p.darkVibrant, p.lightMuted, p.darkMuted};
}

bool themeIsNight() { return MyStoreRegistry::has<ThemeStore>() && GlobalStore::theme_s()->isNight(); }

} // namespace

MusicWarp::MusicWarp(QObject *parent) : QObject(parent)
{
    connect(&m_idle, &MyIdleHide::hiddenChanged, this, &MusicWarp::isHiddenMaxChanged);
}

// Created on first use and never deleted, so the state outlives each page and QML engine.
MusicWarp *MusicWarp::instance()
{
    static MusicWarp *const s = new MusicWarp();
    return s;
}

MusicWarp *MusicWarp::create(QQmlEngine *engine, QJSEngine *)
{
    // An engine that already has the provider keeps it. The engine takes ownership of the one
    // added here.
    if (engine && !engine->imageProvider(MusicWarpBlur::providerId))
        engine->addImageProvider(MusicWarpBlur::providerId, new MusicWarpBlur());
    // Without C++ ownership the engine could delete the object when it goes down, while instance()
    // would still hand out the pointer.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void MusicWarp::reset()
{
    m_index.reset();
    m_idle.reset();
    setIsLockTap(false);
    setPageOffset(0);
    m_keys.clear();
}

// ---- tabs

std::optional<int> MusicWarp::parseStoredIndex(const QString &text)
{
    // Blanks around the number are accepted, so " 3 " gives 3; "5", "-1", "2.0" and an empty text
    // give nothing.
    bool ok = false;
    const int index = text.trimmed().toInt(&ok);
    if (!ok || index < 0 || index > 4)
        return std::nullopt;
    return index;
}

void MusicWarp::applyStoredIndex(const std::optional<QString> &text)
{
    const std::optional<int> index = text ? parseStoredIndex(*text) : std::nullopt;
    // Comparing the optionals makes an unset tab differ from a stored 1, so that case is announced
    // too, though currentIndex() already read as 1.
    if (!index || m_index == index)
        return;
    m_index = index;
    emit currentIndexChanged();
    emit scrollPageRequested(*index);
}

QCoro::Task<> MusicWarp::loadStoredIndex()
{
    if (!MyStoreRegistry::has<DataBaseStore>())
        co_return;
    // The ids and the pending read are named locals, so they stay alive in the coroutine while it
    // is suspended.
    const QList<qint64> ids{musicWarpTabRow};
    auto read = GlobalStore::database_s()->singletion->getValues(ids);
    const QList<std::optional<QString>> rows = co_await read;
    // value(0) on an empty result gives an absent text, which applyStoredIndex ignores.
    instance()->applyStoredIndex(rows.value(0));
}

void MusicWarp::ensureIndex(bool column)
{
    if (m_index)
        return;
    // This default is neither stored nor sent to the pager, so a stored tab that arrives later can
    // still replace it.
    m_index = column ? 2 : 1;
    emit currentIndexChanged();
}

void MusicWarp::setCurrentIndex(int index, bool doScrollPage)
{
    // An unset tab counts as changed. The scroll request and the store below run even for the same
    // index, so a pager that has moved away can be brought back. Callers must keep the index
    // within 0 to 4: there is no check here, and parseStoredIndex drops other values at the next
    // start.
    const bool changed = m_index != index;
    m_index = index;
    if (changed)
        emit currentIndexChanged();
    if (doScrollPage)
        emit scrollPageRequested(index);
    if (MyStoreRegistry::has<DataBaseStore>())
        myDetach(GlobalStore::database_s()->singletion->setValue(musicWarpTabRow, QString::number(index)),
                 QStringLiteral("store the now-playing tab"), mylog());
}

void MusicWarp::addCurrentIndex(int maxIndex, int minIndex)
{
    const int index = currentIndex();
    // Wraps at the upper end of the given range: with 2 to 3, tab 3 goes to 2.
    setCurrentIndex(index < maxIndex ? index + 1 : minIndex);
}

void MusicWarp::subCurrentIndex(int maxIndex, int minIndex)
{
    const int index = currentIndex();
    // The mirror of addCurrentIndex: with 2 to 3, tab 2 goes to 3.
    setCurrentIndex(minIndex < index ? index - 1 : maxIndex);
}

void MusicWarp::hideOnly()
{
    if (MyStoreRegistry::has<SettingStore>())
        myDetach(GlobalStore::setting_s()->setImmersionModel(true, false), QStringLiteral("immersion without full screen"), mylog());
}

void MusicWarp::setIsLockTap(bool on)
{
    // Setting the same value again sends no signal, which keeps a two-way binding from looping.
    if (m_lockTap == on)
        return;
    m_lockTap = on;
    emit isLockTapChanged();
}

// ---- swipes

std::optional<MusicWarp::Range> MusicWarp::swipeRange(MusicWarpType_e type, bool column)
{
    switch (type) {
    // The explicit optional is needed since nullopt and a plain Range have no common type in a
    // conditional expression.
    case MusicWarpType_e::Default: return column ? std::nullopt : std::optional<Range>(Range{0, 4});
    case MusicWarpType_e::IndexAndLyric: return column ? std::optional<Range>(Range{1, 2}) : std::nullopt;
    case MusicWarpType_e::IndexAndList: return column ? std::optional<Range>(Range{2, 3}) : std::nullopt;
    case MusicWarpType_e::OnlyIconLyric: return std::nullopt;
    }
    // Reached when QML passes a number that matches no enumerator, as swipeEnd casts a plain int.
    return std::nullopt;
}

void MusicWarp::swipeEnd(int layoutType, bool column, double velocityX)
{
    const std::optional<Range> range = swipeRange(MusicWarpType_e(layoutType), column);
    if (!range)
        return;
    // A drag to the right goes to the previous tab. Speeds between -100 and 100 change nothing. In
    // the range 1 to 2, a velocity of 150 on tab 1 wraps to tab 2.
    if (velocityX >= 100)
        subCurrentIndex(range->max, range->min);
    else if (velocityX <= -100)
        addCurrentIndex(range->max, range->min);
}

void MusicWarp::rowIconSwipeEnd(double velocityX)
{
    // The cover, tab 2, is the middle: right leads to 1 and left to 3. From another tab a drag to
    // the right returns to the cover and one to the left does nothing.
    if (currentIndex() == 2) {
        if (velocityX >= 100)
            setCurrentIndex(1);
        else if (velocityX <= -100)
            setCurrentIndex(3);
    } else if (velocityX >= 100) {
        setCurrentIndex(2);
    }
}

// ---- drag to close

void MusicWarp::setPageOffset(double value)
{
    if (m_offset == value)
        return;
    m_offset = value;
    emit pageOffsetChanged();
}

double MusicWarp::dragUpdate(double value, double deltaPx, double viewHeightPx)
{
    // A view without height yet would mean dividing by zero, so the offset stays as it is.
    // Otherwise 80 px on an 800 px view adds 0.1.
    if (viewHeightPx <= 0)
        return value;
    return std::clamp(value + deltaPx / viewHeightPx, -0.07, 1.0);
}

MusicWarp::DragEnd MusicWarp::dragEnd(double value, double velocityPxPerS)
{
    const double v = velocityPxPerS;
    // Past half the height the page closes at whatever speed. Between 0.1 and 0.5 the speed needed
    // falls as the offset grows: at 0.3 it is 2400 × 0.3 = 720 px/s, so 800 closes, in 150 × (2 -
    // 0.8) = 180 ms. From 1000 px/s on the time stays at 150 ms; a release at rest takes 300.
    if (value > 0.5 || (value > 0.1 && v > 2400 * (0.6 - value)))
        return {true, int(std::trunc(150 * (2 - std::min(v / 1000, 1.0))))};
    return {false, 200};
}

void MusicWarp::dragBy(double deltaPx, double viewHeightPx) { setPageOffset(dragUpdate(m_offset, deltaPx, viewHeightPx)); }

QVariantMap MusicWarp::dragRelease(double velocityPxPerS) const
{
    // Just reports the decision; the offset is left alone, so the caller has to run the animation.
    const DragEnd end = dragEnd(m_offset, velocityPxPerS);
    return {{QStringLiteral("close"), end.close}, {QStringLiteral("durationMs"), end.durationMs}};
}

// ---- keys

MusicWarp::KeyAction MusicWarp::keyAction(const MyHeldKeys &keys, double seekStepSeconds, bool video)
{
    // The tests below run in order of priority and look at the whole held set, not the latest key:
    // while Left is held, pressing Up still seeks back. Ctrl matters for Left and Right alone.
    const qint64 step = qint64(std::trunc(seekStepSeconds * 1000));
    if (keys.held(Qt::Key_Left))
        return keys.ctrl() ? KeyAction{Key_e::PrevTab} : KeyAction{Key_e::SeekBack, -step};
    if (keys.held(Qt::Key_Right))
        return keys.ctrl() ? KeyAction{Key_e::NextTab} : KeyAction{Key_e::SeekForward, step};
    if (keys.held(Qt::Key_Space))
        return {Key_e::PlayPause};
    if (keys.held(Qt::Key_Up))
        return {Key_e::Prev};
    if (keys.held(Qt::Key_Down))
        return {Key_e::Next};
    if (keys.held(Qt::Key_F11))
        return {Key_e::Immersion};
    if (keys.held(Qt::Key_Escape))
        return {Key_e::Back};
    if (keys.held(Qt::Key_F12))
        return {Key_e::SwitchTheme};
    // Enter without a video gives no action, so keyPressed returns false for it.
    if (keys.enter())
        return video ? KeyAction{Key_e::FullScreenVideo} : KeyAction{};
    return {};
}

bool MusicWarp::keyPressed(int key, int modifiers, bool autoRepeat)
{
    // The result tells the caller whether an action ran; false means the key was not used here.
    // The press is recorded before keyAction looks at the held set.
    if (!m_keys.press(key, Qt::KeyboardModifiers(modifiers), autoRepeat))
        return false;
    const bool hasAudio = MyStoreRegistry::has<AudioStore>();
    const double step = hasAudio ? GlobalStore::audio_s()->forwordRewindStep() : 5;
    const bool video = hasAudio && GlobalStore::audio_s()->iconShowType() == MyIconShowType_e::Video;
    const KeyAction action = keyAction(m_keys, step, video);
    if (action.key == Key_e::None)
        return false;
    // A function put in runKey replaces the default actions completely.
    if (runKey)
        runKey(action);
    else
        runDefault(action);
    return true;
}

void MusicWarp::keyReleased(int key, int modifiers, bool autoRepeat)
{
    // Releases must arrive as well as presses, since keyAction would otherwise go on treating the
    // key as held.
    m_keys.release(key, Qt::KeyboardModifiers(modifiers), autoRepeat);
}

void MusicWarp::runDefault(KeyAction action)
{
    switch (action.key) {
    case Key_e::PrevTab: instance()->subCurrentIndex(); return;
    case Key_e::NextTab: instance()->addCurrentIndex(); return;
    case Key_e::SeekBack:
    // Both directions share one call because keyAction has already put the sign into seekMs.
    case Key_e::SeekForward:
        myDetach(GlobalStore::audio_s()->player()->shiftCurrent(action.seekMs), QStringLiteral("seek"), mylog());
        return;
    case Key_e::PlayPause:
        myDetach(GlobalStore::audio_s()->player()->playOrPause(), QStringLiteral("playOrPause"), mylog());
        return;
    case Key_e::Prev: GlobalStore::playlist_s()->prev_click(); return;
    case Key_e::Next: GlobalStore::playlist_s()->next_click(true); return;
    case Key_e::Immersion: GlobalStore::setting_s()->toggleImmersionModel(); return;
    case Key_e::Back: MyRoute_c::back(); return;
    case Key_e::SwitchTheme: GlobalStore::theme_s()->toggleNight(); return;
    case Key_e::FullScreenVideo:
        myDetach(MyRoute_c::toNamed(MuiscWarpMiddleware_c::fullScreenVideoRoute), QStringLiteral("open full-screen video"),
                 mylog());
        return;
    case Key_e::None: return;
    }
}

// ---- sizes

bool MusicWarp::hideAll(ImmersionModelType_e style, bool column)
{
    // The two mixed styles collapse the bar in one direction each: HAllHide_VHide in landscape,
    // HHide_VAllHide in portrait.
    switch (style) {
    case ImmersionModelType_e::AllHide: return true;
    case ImmersionModelType_e::Hide: return false;
    case ImmersionModelType_e::HAllHide_VHide: return !column;
    case ImmersionModelType_e::HHide_VAllHide: return column;
    }
    // Reached when hideAllFor casts a number that matches no style.
    return false;
}

double MusicWarp::ctrlBarHeight(bool immersion, bool hideAll, bool hidden, bool column, double viewHeight)
{
    // The hidden flag counts only while immersion and complete hiding are both on. A shown bar
    // then takes 20 % of a portrait view or 15 % of a landscape one, but at least 230: a height of
    // 2000 gives 400 or 300, and 1000 gives 230 in both.
    if (immersion && hideAll) {
        if (hidden)
            return 70;
        return std::max((column ? 0.2 : 0.15) * viewHeight, 230.0);
    }
    return column ? 300 : 230;
}

QSizeF MusicWarp::videoFrame(double side, double maxWidth)
{
    // The height is the given side and the width follows at 16:9, so 900 gives 1600 × 900. If that
    // passes 90 % of maxWidth, the width is capped and the height derived again: with 1000
    // available the frame is 900 × 506.25.
    double w = side * 16 / 9;
    double h = side;
    if (w > 0.9 * maxWidth) {
        w = 0.9 * maxWidth;
        h = w / 16 * 9;
    }
    return {w, h};
}

double MusicWarp::rowIconSide(double width, double height, double unitPx)
{
    const double m = std::min(width, height);
    if (unitPx <= 0)
        return m;
    // The side plus a share s of itself fills the shorter edge. With m = 1500 and a unit of 1 px,
    // s is 1500 / 500 / 15 = 0.2 and the side 1250, leaving 250. The clamp keeps that share
    // between 2 % and 20 %.
    const double s = std::clamp(m / (500 * unitPx) / 15, 0.02, 0.2);
    return m / (1 + s);
}

// ---- backgrounds

QList<QColor> MusicWarp::radialColors(bool night, bool portrait, const CoverColors &colors)
{
    // Landscape lowers each opacity to 70 % of the portrait one.
    const double a = portrait ? 1 : 0.7;
    const double b = a / 6;
    QList<QColor> out;
    // Colours the cover does not supply are skipped, so the list can come out shorter than four.
    const auto add = [&](const std::optional<QColor> &c, double opacity) {
        if (c)
            out << withAlpha(*c, opacity);
    };
    if (night) {
        add(colors.darkVibrant, b);
        add(colors.dominant, 0.125 * a);
        add(colors.darkMuted, b);
        // The first colour is added again at the end, so the gradient starts and finishes alike.
        add(colors.darkVibrant, b);
    } else {
        add(colors.lightVibrant, b);
        add(colors.dominant, 0.125 * a);
        add(colors.lightMuted, b);
        add(colors.lightVibrant, b);
    }
    // In portrait the fixed pair gets alpha int(42.5) = 42 and int(31.875) = 31. It returns here,
    // before the step that extends a pair.
    if (out.isEmpty())
        return {rgba(night ? 0x6B5A5F : 0xBAE2F4, int(b * 255)), rgba(0x7CC4E5, int(0.125 * a * 255))};
    // Two colours, for instance dominant and muted without a vibrant one, get the first appended
    // so that this list also ends as it began.
    if (out.size() == 2)
        out << out.constFirst();
    return out;
}

QList<QColor> MusicWarp::bandColors(bool night, const CoverColors &colors)
{
    QList<QColor> out;
    const QColor accent(0x66CCFF);
    if (night) {
        // A missing dominant colour is left out, giving two colours instead of three, while a
        // missing vibrant one is replaced by a fixed colour. By day the cover's colours are halved
        // in opacity and the accent stays opaque.
        if (colors.dominant)
            out << *colors.dominant;
        out << accent << colors.darkVibrant.value_or(QColor(0xF54133));
    } else {
        if (colors.dominant)
            out << withAlpha(*colors.dominant, 0.5);
        out << accent << withAlpha(colors.lightVibrant.value_or(QColor(0xFFE177)), 0.5);
    }
    return out;
}

// An invokable has no change signal, so the view must call this again after a theme or cover
// change.
QVariantList MusicWarp::radialGradientColors(bool portrait) { return toVariants(radialColors(themeIsNight(), portrait, themeColors())); }

QString MusicWarp::bandImageUrl()
{
    // The colours travel inside the id because an image provider is handed only the id and a
    // requested size.
    return QStringLiteral("image://") + MusicWarpBlur::providerId + u'/' + MusicWarpBlur::idFor(bandColors(themeIsNight(), themeColors()));
}

int MusicWarp::ensureWeather()
{
    if (!MyStoreRegistry::has<ThemeStore>())
        return -1;
    ThemeStore *theme = GlobalStore::theme_s();
    // The kind is picked once and then kept, so repeated calls give the same weather until the
    // theme store changes it.
    if (!theme->weatherType())
        theme->setWeatherType();
    return theme->weatherTypeInt();
}

// ---- the route guard's hooks

void MusicWarp::installGuardHooks()
{
    MuiscWarpMiddleware_c::Hooks &h = MuiscWarpMiddleware_c::hooks();
    // The tab is settled before the idle state, so listeners to the hiding signal already read the
    // right tab.
    h.setIsHideMax = [](bool column) {
        instance()->ensureIndex(column);
        instance()->setIsHideMax(column);
    };
    h.currentIndex = [] { return instance()->currentIndex(); };
    // Runs on its own while start-up goes on, so the guard may open the page before the stored tab
    // is known.
    myDetach(loadStoredIndex(), QStringLiteral("read the now-playing tab"), mylog());
}

QStringList MusicWarp::tagTexts()
{
    QStringList tags;
    if (!MyStoreRegistry::has<PlaylistStore>() || !MyStoreRegistry::has<AudioStore>())
        return tags;
    const SongEntity_c &song = GlobalStore::playlist_s()->ssong();
    // Without a current song there are no tags. Otherwise they keep a fixed order: source kind,
    // quality, then "MV"; a kind that is neither local nor net adds none.
    if (song.audio.isEmpty())
        return tags;
    const MySrcType_e kind = song.getAudioSrc().info.type;
    if (mySrcTypeIsLocal(kind))
        tags << QStringLiteral("本地");
    else if (mySrcTypeIsNet(kind))
        tags << QStringLiteral("网络");
    const MyAudioQuality_e quality = MyAudioQuality_c::fromCode(GlobalStore::audio_s()->player()->qualityCode());
    if (quality != MyAudioQuality_e::Undefined)
        tags << MyAudioQuality_c::qualityToName(quality).toUpper();
    if (GlobalStore::audio_s()->iconShowType() == MyIconShowType_e::Video)
        tags << QStringLiteral("MV");
    return tags;
}
