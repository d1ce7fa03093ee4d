/*
 * Presents the playback settings held by several stores to a QML page as display names, choice
 * sheets and setter calls. The constructor forwards each store's updated signal to changed, so a
 * value written here shows on the page once its store announces it. choices() lists the raw values
 * with their names and choose() takes one of those values back, so the two switches must agree on
 * the value type of every Choice. The tables at the top give names and order for quality, fades
 * and full screen, while the mpv rows ask the MyMpvProperty types.
 */
#include "MusicPlaySettingCtrl.h"

#include "AudioStore.h"
#include "GlobalStore.h"
#include "MyAudioQuality.h"
#include "MyMpvProperty.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "SettingStore.h"
#include "WebdavStore.h"

namespace {

// One sheet row before choices() turns it into a map. The value is a QVariant because the kinds
// differ: bool for the random mode, int for the enums, qint64 for the sample rate and QString for
// the other mpv options.
struct Entry {
    QVariant value;
    QString name;
    QString depict;
};

struct QualityButton {
    MyAudioQuality_e value;
    const char *name;
    const char *depict;
};

// The array order is the order of the buttons on the page. The texts are plain UTF-8 literals, so
// readers must convert them with QString::fromUtf8.
const QualityButton qualityButtons[] = {
    {MyAudioQuality_e::Upper, "尽量高", "在可选音质中选择最高的，触发悔恨之泪"},
    {MyAudioQuality_e::Hifi, "Hi-Res", "选择Hi-Res音质播放，若不存在，则选择最接近的音质"},
    {MyAudioQuality_e::SQ, " SQ ", "选择SQ音质播放，若不存在，则选择最接近的音质"},
    {MyAudioQuality_e::HQ, " HQ ", "选择HQ音质播放，若不存在，则选择最接近的音质"},
    {MyAudioQuality_e::Standard, " 标准 ", "选择标准音质播放，若不存在，则选择最接近的音质"},
    {MyAudioQuality_e::Lower, "尽量低", "在可选音质中选择最低的，节省流量"},
};

// Volume fades in the order of their sheet, with their names.
const QList<std::pair<MyVolumeFadeType_e, QString>> &fadeEntries()
{
    // Built on the first call and then shared by reference. volumeFadeName(), choices() and
    // choose() all read this one list, so a fade type missing here has no name, no row and cannot
    // be picked.
    static const QList<std::pair<MyVolumeFadeType_e, QString>> e{
        {MyVolumeFadeType_e::Never, QStringLiteral("从不")},
        {MyVolumeFadeType_e::Awaly, QStringLiteral("总是")},
        {MyVolumeFadeType_e::OnlyPlayPause, QStringLiteral("仅播放/暂停时")},
        {MyVolumeFadeType_e::OnlySwitchSong, QStringLiteral("仅切换歌曲时")}};
    return e;
}

const QList<std::pair<MyAutoFullScreen_e, QString>> &fullScreenEntries()
{
    static const QList<std::pair<MyAutoFullScreen_e, QString>> e{
        {MyAutoFullScreen_e::Never, QStringLiteral("从不")},
        {MyAutoFullScreen_e::AwalyWhenFullScreen, QStringLiteral("沉浸模式时")},
        {MyAutoFullScreen_e::OnlyHFullScreen, QStringLiteral("横屏沉浸模式时")},
        {MyAutoFullScreen_e::OnlyVFullScreen, QStringLiteral("竖屏沉浸模式时")}};
    return e;
}

// Linear search that returns the first match, or an empty string when the value has no entry.
template <typename E>
QString nameIn(const QList<std::pair<E, QString>> &entries, E value)
{
    for (const auto &[v, name] : entries)
        if (v == value)
            return name;
    return {};
}

AudioStore *audio() { return AudioStore::to(); }
PlaylistStore *playlist() { return GlobalStore::playlist_s(); }

} // namespace

MusicPlaySettingCtrl::MusicPlaySettingCtrl(QObject *parent)
    : QObject(parent)
{
    // Any update of a store emits the single changed signal, which makes QML read again every
    // property that names it in NOTIFY, whichever setting really moved.
    connect(audio(), &MyStore::updated, this, &MusicPlaySettingCtrl::changed);
    connect(playlist(), &MyStore::updated, this, &MusicPlaySettingCtrl::changed);
    // These two stores are optional, and the test runs only here: one that is registered after
    // this controller was built is not followed by it.
    if (MyStoreRegistry::has<SettingStore>())
        connect(GlobalStore::setting_s(), &MyStore::updated, this, &MusicPlaySettingCtrl::changed);
    if (MyStoreRegistry::has<WebdavStore>())
        connect(GlobalStore::webdav_s(), &MyStore::updated, this, &MusicPlaySettingCtrl::changed);
}

// --- quality and engine ---------------------------------------------------------------------

int MusicPlaySettingCtrl::useAudioQuality() const { return playlist()->useAudioQualityCode(); }

QString MusicPlaySettingCtrl::qualityDepict() const
{
    // A preference without a row in the table, such as Undefined, falls through to the empty
    // string.
    for (const QualityButton &b : qualityButtons)
        if (b.value == playlist()->useAudioQuality())
            return QString::fromUtf8(b.depict);
    return {};
}

QVariantList MusicPlaySettingCtrl::qualityOptions() const
{
    QVariantList out;
    // The value is the integer code, the same form that setUseAudioQuality() takes, so QML can
    // hand it back unchanged. Nothing here depends on a store, which is why the property can be
    // CONSTANT.
    for (const QualityButton &b : qualityButtons)
        out << QVariantMap{{QStringLiteral("value"), MyAudioQuality_c::toCode(b.value)},
                           {QStringLiteral("name"), QString::fromUtf8(b.name)},
                           {QStringLiteral("depict"), QString::fromUtf8(b.depict)}};
    return out;
}

void MusicPlaySettingCtrl::setUseAudioQuality(int code)
{
    // A code that maps to Undefined is dropped, so the page cannot clear the preference.
    const MyAudioQuality_e q = MyAudioQuality_c::fromCode(code);
    if (q != MyAudioQuality_e::Undefined)
        playlist()->setUseAudioQuality(q);
}

int MusicPlaySettingCtrl::useAudioLib() const { return audio()->useAudioLibInt(); }

// Compares the stored choice with the engine AudioStore reports through its static audioUseLib().
// Picking that same engine again makes both sides equal and the hint disappears.
bool MusicPlaySettingCtrl::needsRestart() const { return audio()->useAudioLib() != AudioStore::audioUseLib(); }

QString MusicPlaySettingCtrl::engineDepict() const
{
    return audio()->useAudioLib() == MyAudioBaseLib_e::Libmpv
               ? QStringLiteral("• 支持绝大部分格式，并且支持播放视频MV、独占输出等丰富的功能。\n• 部分设备上使用可能会闪退、花屏。\n")
               : QStringLiteral("• 兼容性较好，但支持的格式和功能少。\n• 在播放网络歌曲时只能等待缓存完成后才能播放\n");
}

void MusicPlaySettingCtrl::setUseAudioLib(int lib)
{
    // The number is checked before the cast, so only the two known enumerators reach the store and
    // other numbers are ignored.
    if (lib == int(MyAudioBaseLib_e::Libmpv) || lib == int(MyAudioBaseLib_e::BasicEngine))
        audio()->setUseAudioLib(MyAudioBaseLib_e(lib));
}

// --- row values -----------------------------------------------------------------------------

QString MusicPlaySettingCtrl::randomModeName() const
{
    return playlist()->isReallyRand() ? QStringLiteral("真随机") : QStringLiteral("伪随机");
}

QString MusicPlaySettingCtrl::volumeFadeName() const { return nameIn(fadeEntries(), audio()->volumeFadeType()); }

QString MusicPlaySettingCtrl::anime4KModeName() const { return MyMpvProperty_Anime4K_e::toName(audio()->mvAnime4KMode()); }

QString MusicPlaySettingCtrl::autoFullScreenName() const { return nameIn(fullScreenEntries(), audio()->autoFullScreen()); }

QString MusicPlaySettingCtrl::hwdecName() const { return MyMpvProperty_hwdec_e::ToName(audio()->hwdec()); }
QString MusicPlaySettingCtrl::hwdecCodecsName() const { return MyMpvProperty_hwdecCodecs_e::ToName(audio()->hwdecCodecs()); }
QString MusicPlaySettingCtrl::audioSamplerateName() const { return MyMpvProperty_audioSamplerate_e::ToName(audio()->audioSamplerate()); }
QString MusicPlaySettingCtrl::gaplessAudioName() const { return MyMpvProperty_gaplessAudio_e::ToName(audio()->gaplessAudio()); }

// --- choice sheets --------------------------------------------------------------------------

QVariantMap MusicPlaySettingCtrl::choices(Choice kind) const
{
    QString title;
    QString depict;
    QList<Entry> entries;
    QVariant current;
    QVariant defaultValue;
    // There is no default branch, so a new Choice needs a case here and in choose(); without one
    // the sheet would have an empty title and no items.
    switch (kind) {
    case Choice::RandomMode:
        title = QStringLiteral("随机播放模式");
        entries = {{true, QStringLiteral("真随机"), QStringLiteral("切换歌曲时随机定位")},
                   {false, QStringLiteral("伪随机"), QStringLiteral("将播放列表随机排序后进行顺序播放")}};
        current = playlist()->isReallyRand();
        defaultValue = true;
        break;
    case Choice::VolumeFade:
        title = QStringLiteral("音量淡入淡出");
        // Enum values travel as int, which QML can hold and choose() can compare with the same
        // table.
        for (const auto &[v, name] : fadeEntries())
            entries.append({int(v), name, {}});
        current = int(audio()->volumeFadeType());
        defaultValue = int(MyVolumeFadeType_e::Awaly);
        break;
    case Choice::Anime4KMode:
        title = QStringLiteral("[Anime4K] 实时画质提升模式");
        depict = QStringLiteral("分为 [高/低] 两类，效果有高低之分，对性能消耗当然也有高低之分。\n"
                                "同一类中不同模式各有优劣，您可以尝试不同模式，选择您喜欢的效果使用\n");
        // mid(1) leaves out the first of the values, so the sheet does not offer that mode.
        for (const QString &mode : MyMpvProperty_Anime4K_e::values().mid(1))
            entries.append({mode, MyMpvProperty_Anime4K_e::toName(mode), {}});
        current = audio()->mvAnime4KMode();
        defaultValue = QStringLiteral("low4");
        break;
    case Choice::AutoFullScreen:
        title = QStringLiteral("自动进入全屏视频MV");
        depict = QStringLiteral("当播放视频时，指定在什么情况下允许自动进入全屏播放");
        for (const auto &[v, name] : fullScreenEntries())
            entries.append({int(v), name, {}});
        current = int(audio()->autoFullScreen());
        defaultValue = int(MyAutoFullScreen_e::OnlyHFullScreen);
        break;
    case Choice::Hwdec:
        title = QStringLiteral("解码-硬件加速");
        depict = QStringLiteral("硬件加速可以有更好的性能表现，但可能出现不兼容的情况。当尝试硬件加速失败时将回退使用软件解码。");
        for (const QString &v : MyMpvProperty_hwdec_e::values())
            entries.append({v, MyMpvProperty_hwdec_e::ToName(v), MyMpvProperty_hwdec_e::toDepict(v)});
        current = audio()->hwdec();
        defaultValue = QStringLiteral("auto-safe");
        break;
    case Choice::HwdecCodecs:
        title = QStringLiteral("解码-启用硬件加速的格式");
        for (const QString &v : MyMpvProperty_hwdecCodecs_e::values())
            entries.append({v, MyMpvProperty_hwdecCodecs_e::ToName(v), {}});
        current = audio()->hwdecCodecs();
        defaultValue = MyMpvProperty_hwdecCodecs_e::defaultValue;
        break;
    case Choice::AudioSamplerate:
        title = QStringLiteral("选择输出采样率");
        depict = QStringLiteral("声卡对此有限制。如果选择的采样频率与当前媒体的采样频率不同，则将插入音频滤波器层以补偿差异。");
        for (const qint64 v : MyMpvProperty_audioSamplerate_e::values())
            entries.append({v, MyMpvProperty_audioSamplerate_e::ToName(v), {}});
        current = audio()->audioSamplerate();
        // Typed as qint64 like the entries, matching the toLongLong() in choose().
        defaultValue = qint64(0);
        break;
    case Choice::GaplessAudio:
        title = QStringLiteral("无缝切换播放");
        for (const QString &v : MyMpvProperty_gaplessAudio_e::values())
            entries.append({v, MyMpvProperty_gaplessAudio_e::ToName(v), {}});
        current = audio()->gaplessAudio();
        defaultValue = QStringLiteral("weak");
        break;
    }
    QVariantList items;
    // Both marks come from comparing values, and the default mark changes only the name. With the
    // random mode set to false, the first row is "真随机（默认）" with isCurrent false, and the second is
    // "伪随机" with isCurrent true.
    for (const Entry &e : std::as_const(entries))
        items << QVariantMap{{QStringLiteral("value"), e.value},
                             {QStringLiteral("name"), e.value == defaultValue ? e.name + defaultMark : e.name},
                             {QStringLiteral("depict"), e.depict},
                             {QStringLiteral("isCurrent"), e.value == current}};
    return {{QStringLiteral("title"), title}, {QStringLiteral("depict"), depict}, {QStringLiteral("items"), items}};
}

void MusicPlaySettingCtrl::choose(Choice kind, const QVariant &value)
{
    switch (kind) {
    case Choice::RandomMode:
        playlist()->setIsReallyRand(value.toBool());
        return;
    case Choice::VolumeFade:
        // The number is looked up in the table rather than cast, so one that matches no entry
        // changes nothing.
        for (const auto &[v, name] : fadeEntries())
            if (int(v) == value.toInt())
                audio()->setVolumeFade(v);
        return;
    case Choice::Anime4KMode:
        // This setter returns a task. It is handed to myDetach with a label and the store's log,
        // so choose() itself does not await the result.
        myDetach(audio()->setMVAnime4KMode(value.toString()), QStringLiteral("setMVAnime4KMode"), AudioStore::mylog());
        return;
    case Choice::AutoFullScreen:
        for (const auto &[v, name] : fullScreenEntries())
            if (int(v) == value.toInt())
                audio()->setAutoFullScreen(v);
        return;
    case Choice::Hwdec:
        // The text goes to the store as received, so a sheet item must carry the raw option value
        // and not its display name.
        audio()->setMpvProperty_hwdec(value.toString());
        return;
    case Choice::HwdecCodecs:
        audio()->setMpvProperty_hwdecCodecs(value.toString());
        return;
    case Choice::AudioSamplerate:
        audio()->setMpvProperty_audioSamplerate(value.toLongLong());
        return;
    case Choice::GaplessAudio:
        audio()->setMpvProperty_gaplessAudio(value.toString());
        return;
    }
}

// --- switches -------------------------------------------------------------------------------

void MusicPlaySettingCtrl::toggleDoAutoNextWhenPlayFaild() { playlist()->setDoAutoNextWhenPlayFaild(); }

void MusicPlaySettingCtrl::toggleLoadFilelistWhenFirstPlay()
{
    // Without a registered WebdavStore the toggle does nothing.
    if (MyStoreRegistry::has<WebdavStore>())
        GlobalStore::webdav_s()->setLoadFilelistWhenFirstPlay();
}

QCoro::Task<> MusicPlaySettingCtrl::setLoudnessEnhancer(bool on) { return audio()->loudnessEnhancer_setEnable(on); }

// Same task as setLoudnessEnhancer(), converted to MyQmlTask so that QML can call it.
MyQmlTask MusicPlaySettingCtrl::setLoudnessEnhancerTask(bool on) { return setLoudnessEnhancer(on); }

bool MusicPlaySettingCtrl::requestAudioExclusive(bool on)
{
    // Returns before any store call, so a cancelled confirmation has nothing to undo. Within this
    // class only confirmAudioExclusive() writes true.
    if (on)
        return true;
    audio()->setEnableAudioExclusive(false);
    return false;
}

void MusicPlaySettingCtrl::confirmAudioExclusive() { audio()->setEnableAudioExclusive(true); }
