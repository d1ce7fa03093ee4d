/*
 * Keeps a map of installed plugins by tag in step with one switch per tag, and mirrors both into
 * the database. Records enter through initDo, which reads stored JSON, or through install, and
 * leave through remove; each path updates the map and the switches before it calls changed(), so
 * listeners see the two agree. Edits of the screen mask go through setScreenMaskConfig, which
 * loads the record first when memory has none. Writes are detached: memory changes at once and the
 * row follows. A coroutine may resume after the store is destroyed, hence the QPointer tests after
 * co_await.
 */
#include "PluginsStore.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyEntityJson.h"
#include "MyNet_c.h"
#include "MyPopup.h"
#include "MyTask.h"

#include <QPointer>

// The order is also that of the fallback list in getSupportPluginList, and the size is its
// threshold for taking the service's offer as it is.
const QList<qint64> PluginsStore::supportPluginTags{1, 2, 3};

namespace {

QCoro::Task<bool> popupAlert(QString title, QString text, bool cancellable)
{
    if (!cancellable) {
        // Built as a named value: GCC 12 destroys a braced temporary inside co_await twice.
        MyAlertOpt plain{.contentStr = std::move(text)};
        co_await MyPopup::showGetAlert(title, std::move(plain));
        co_return true;
    }
    // The confirm button keeps the answer yes; only the cancel button says no.
    auto confirmed = std::make_shared<bool>(true);
    // The answer lives on the heap because the cancel handler writes it while this coroutine is
    // suspended; the handler's own copy of the pointer keeps it valid whichever of the two ends
    // first.
    MyAlertOpt opt{.contentStr = std::move(text),
                   .onConfirm = MyHandler_c<MyAlert_c *>::sync([](MyAlert_c *dialog) { dialog->close(); }),
                   .onCancel = MyHandler_c<MyAlert_c *>::sync([confirmed](MyAlert_c *dialog) {
                       *confirmed = false;
                       dialog->close();
                   })};
    co_await MyPopup::showGetAlert(title, std::move(opt));
    co_return *confirmed;
}

QString limitText(qint64 limit) { return limit < 0 ? QStringLiteral("不限") : QString::number(limit); }

} // namespace

PluginsStore::PluginsStore(QObject *parent)
    : MyStore(parent)
    , alert(&popupAlert)
{
}

PluginsStore *PluginsStore::to() { return GlobalStore::plugin_s(); }

const MyLogger &PluginsStore::mylog()
{
    static const MyLogger logger(QStringLiteral("PluginsStore"));
    return logger;
}

// Call this last, once map, switches and mask record are complete: directly connected slots run
// inside the emit and read them at once.
void PluginsStore::changed()
{
    emit pluginsChanged();
    update();
}

// Touches only the switch, so the caller must change m_installed to match. A tag without a switch
// is ignored.
void PluginsStore::setFlag(qint64 tag, bool on)
{
    switch (tag) {
    case 1: m_enableBili = on; break;
    case 2: m_enableMusicCloud = on; break;
    case 3: m_enableWebdav = on; break;
    case 4: m_enableScreenMask = on; break;
    default: break;
    }
}

std::optional<MyPluginItem_c> PluginsStore::installed(qint64 tag) const
{
    const auto it = m_installed.constFind(tag);
    // Hands out a copy, so a later insert or remove cannot invalidate what the caller holds.
    return it == m_installed.cend() ? std::nullopt : std::optional<MyPluginItem_c>(*it);
}

std::optional<MyPluginItem_c> PluginsStore::autoSwitchInit(const ordered_json &map) const
{
    return myPluginFromJson(map, [this](qint64 tag) { return hasInstall(tag); });
}

std::optional<MyPluginItem_c> PluginsStore::autoSwitchInitByJsonStr(const QString &text) const
{
    try {
        const QByteArray utf8 = text.toUtf8();
        const ordered_json obj = myjson::parse(myjson::view(utf8));
        if (!obj.is_object())
            throw MyJsonTypeError(std::string("expected an object, got ") + obj.type_name());
        return autoSwitchInit(obj);
    } catch (const std::exception &e) {
        // Reached for broken JSON, for a non-object and for values of the wrong type. An object
        // whose tag names no kind returns empty from the try block instead, without a log entry.
        mylog().severe(MyLogItem(QStringLiteral("json解析错误"), QStringList{myjson::errorText(e), text}));
    }
    return std::nullopt;
}

QCoro::Task<> PluginsStore::initDo()
{
    baseInitDo(false);
    QPointer<PluginsStore> self(this);
    const QList<std::optional<PluginEntityDB>> rows = co_await GlobalStore::database_s()->plugins->gets(supportPluginTags);
    if (!self)
        co_return;
    bool mask = false;
    for (const std::optional<PluginEntityDB> &row : rows) {
        // A tag without a row, or a row without data, is simply a plugin that is not installed.
        if (!row || !row->info.data)
            continue;
        std::optional<MyPluginItem_c> item = autoSwitchInitByJsonStr(*row->info.data);
        if (!item)
            continue;
        // Set by hand because the record was parsed before its tag entered the map.
        item->isInstalled = true;
        m_installed.insert(item->tag, *item);
        setFlag(item->tag, true);
        mask = mask || item->tag == 4;
    }
    if (mask)
        myDetach(initScreenMaskConfig(), QStringLiteral("initScreenMaskConfig"), mylog());
    baseInitDo(true);
    changed();
}

QCoro::Task<std::optional<QList<MyPluginItem_c>>> PluginsStore::getPluginList(QList<qint64> tags)
{
    if (tags.isEmpty())
        co_return QList<MyPluginItem_c>();
    QString path = QStringLiteral("/api/plugins/get/pluginList?appVersion=") + QString::number(appVersion);
    // Tags 1 and 3 give "?appVersion=800&tag=1&tag=3": the key is repeated for each tag.
    for (qint64 tag : tags)
        path += QStringLiteral("&tag=") + QString::number(tag);
    MyErrTipStr_c texts;
    texts.addAll({{4010, QStringLiteral("未输入歌单ID")}, {4011, QStringLiteral("插件信息获取失败")}});
    MyNetGetOpt opt{.errTipObj = std::move(texts)};
    QPointer<PluginsStore> self(this);
    const MyNetResp resp = co_await MyNet_c::to()->myGet(std::move(path), true, std::move(opt));
    // autoSwitchInit below reads m_installed through hasInstall, so a store destroyed during the
    // request must end here.
    if (!self)
        co_return std::nullopt;
    const MyResponse_c env = MyResponse_c::fromResp(resp);
    if (!env.isSuccess({.checkDataNotEmpty = true}))
        co_return std::nullopt;
    // Iterating a JSON object would walk its member values as if they were list elements, so other
    // shapes are refused first.
    if (!env.data.is_array()) {
        mylog().severe(MyLogItem(QStringLiteral("json解析错误"), QStringList{QStringLiteral("the plugin list is not a list"),
                                                                            dumpJson(env.data)}));
        co_return std::nullopt;
    }
    QList<MyPluginItem_c> out;
    for (const ordered_json &element : env.data) {
        // The try sits inside the loop so that one bad element costs only itself and the rest of
        // the offer survives.
        try {
            if (!element.is_object())
                throw MyJsonTypeError(std::string("expected an object, got ") + element.type_name());
            if (std::optional<MyPluginItem_c> item = autoSwitchInit(element))
                out << *item;
        } catch (const std::exception &e) {
            mylog().severe(MyLogItem(QStringLiteral("json解析错误"), QStringList{myjson::errorText(e), dumpJson(element)}));
        }
    }
    co_return out;
}

QCoro::Task<QList<MyPluginItem_c>> PluginsStore::getSupportPluginList()
{
    const QList<MyPluginItem_c> offered = (co_await getPluginList(supportPluginTags)).value_or(QList<MyPluginItem_c>());
    if (offered.size() >= supportPluginTags.size())
        co_return offered;
    QList<MyPluginItem_c> out;
    for (qint64 tag : supportPluginTags) {
        const auto it = std::find_if(offered.cbegin(), offered.cend(), [tag](const MyPluginItem_c &i) { return i.tag == tag; });
        // If the service offers only tags 1 and 3, two records are fewer than three, so the result
        // is its 1, the built-in 2 and its 3. The built-in record is dereferenced unchecked: each
        // supported tag must have one.
        out << (it != offered.cend() ? *it : *myPluginBaseInit(tag, hasInstall(tag)));
    }
    co_return out;
}

QCoro::Task<bool> PluginsStore::onInstall(MyPluginItem_c item)
{
    QPointer<PluginsStore> self(this);
    bool result = true;
    switch (item.tag) {
    case 1: {
        // A local copy keeps the function object alive in this coroutine's frame while the dialog
        // is open, even if the member is replaced or the store destroyed.
        const std::function<QCoro::Task<bool>(QString, QString, bool)> ask = alert;
        result = co_await ask(QStringLiteral("Bilibili支持"),
                              QStringLiteral("• 该插件仅供学习使用，您应当在下载后的24小时内移除它。\n"
                                             "• 用于接入b站视频作为音源，如果您喜欢这些视频请前往b站为up主们送上3连吧！\n"),
                              true);
        if (self && result)
            m_enableBili = true;
        break;
    }
    case 2: m_enableMusicCloud = true; break;
    case 3: m_enableWebdav = true; break;
    case 4:
        m_enableScreenMask = true;
        myDetach(initScreenMaskConfig(), QStringLiteral("initScreenMaskConfig"), mylog());
        break;
    default: break;
    }
    co_return result;
}

QCoro::Task<> PluginsStore::install(MyPluginItem_c item)
{
    QPointer<PluginsStore> self(this);
    // The lower limit is inclusive, and so is the upper one unless it is below 1, which means no
    // upper limit. At 800, limits 700 and 0 fit, 800 and 800 fit, 700 and 799 do not.
    const bool fits = item.minLimitAppVersion <= appVersion
                      && (item.maxLimitAppVersion < 1 || item.maxLimitAppVersion >= appVersion);
    if (!fits) {
        const std::function<QCoro::Task<bool>(QString, QString, bool)> ask = alert;
        co_await ask(QStringLiteral("该插件和当前app版本不兼容"),
                     QStringLiteral("* 当前App版本：") + QString::number(appVersion) + QStringLiteral("\n* 可用该插件的App版本：")
                         + limitText(item.minLimitAppVersion) + QStringLiteral(" - ") + limitText(item.maxLimitAppVersion)
                         + u'\n',
                     false);
        co_return;
    }
    // onInstall may wait for the user, so both the store's survival and the answer are tested
    // before anything is recorded.
    const bool ok = hasInstall(item.tag) ? true : co_await onInstall(item);
    if (!self || !ok)
        co_return;
    // Must precede both the insert and toJsonStr, as the map and the row each take the item as it
    // stands then.
    item.isInstalled = true;
    m_installed.insert(item.tag, item);
    setFlag(item.tag, true);
    myDetach(GlobalStore::database_s()->plugins->sets(PluginEntityDB::fromCreate(item.toJsonStr(), item.tag)),
             QStringLiteral("store the plugin"), mylog());
    changed();
}

QCoro::Task<> PluginsStore::remove(MyPluginItem_c item)
{
    if (item.tag <= 0)
        co_return;
    setFlag(item.tag, false);
    // Dropping the record makes a later load start from the settings row again.
    if (item.tag == 4)
        m_screenMask.reset();
    m_installed.remove(item.tag);
    item.isInstalled = false;
    myDetach(GlobalStore::database_s()->plugins->removes(item.tag), QStringLiteral("remove the plugin"), mylog());
    changed();
}

// ---- screen mask

QColor PluginsStore::screenMaskColor() const
{
    return QColor::fromRgba(m_screenMask ? m_screenMask->color : ScreenMaskConfig_c::black);
}

QCoro::Task<> PluginsStore::initScreenMaskConfig()
{
    QPointer<PluginsStore> self(this);
    const QList<std::optional<QString>> values = co_await GlobalStore::database_s()->singletion->getValues(rowScreenMask);
    if (!self)
        co_return;
    // value(0) yields an empty optional for an empty list, so no result and no row take the same
    // path to the defaults.
    const std::optional<QString> stored = values.value(0);
    if (!stored || stored->isEmpty()) {
        m_screenMask = ScreenMaskConfig_c();
    } else {
        m_screenMask = ScreenMaskConfig_c::fromJsonStr(*stored, [&stored](const QString &error) {
            mylog().severe(MyLogItem(QStringLiteral("json解析错误"), QStringList{error, *stored}));
        });
    }
    changed();
}

QCoro::Task<> PluginsStore::setScreenMaskConfig(std::function<void(ScreenMaskConfig_c &)> edit)
{
    QPointer<PluginsStore> self(this);
    if (!m_screenMask) {
        co_await initScreenMaskConfig();
        if (!self)
            co_return;
    }
    // Tested again after the load, because dereferencing an empty optional would be undefined
    // behaviour.
    if (!m_screenMask)
        co_return;
    edit(*m_screenMask);
    changed();
    // The JSON is built here, before the write is detached, so the write carries the record as
    // this edit left it.
    myDetach(GlobalStore::database_s()->singletion->setValue(rowScreenMask, m_screenMask->toJsonStr()),
             QStringLiteral("store the screen mask"), mylog());
}

MyQmlTask PluginsStore::toggleScreenMask()
{
    // The flip reads the record when the edit runs, after any load, so it inverts the stored value
    // and not a default.
    return setScreenMaskConfig([](ScreenMaskConfig_c &c) { c.enable = !c.enable; });
}

MyQmlTask PluginsStore::setScreenMaskColor(const QColor &color)
{
    // Converted to a plain value now: the edit may run after a load, when the referenced colour
    // could be gone.
    const MyArgb argb = color.rgba();
    return setScreenMaskConfig([argb](ScreenMaskConfig_c &c) { c.color = argb; });
}

MyQmlTask PluginsStore::setScreenMaskOpacity(double fraction)
{
    return setScreenMaskConfig([fraction](ScreenMaskConfig_c &c) { c.setOpacity(fraction); });
}

// ---- music cloud

QCoro::Task<std::optional<QString>> PluginsStore::cloud_netGetFileUrl(QString name)
{
    if (name.isEmpty())
        co_return std::nullopt;
    MyErrTipStr_c texts;
    texts.addAll({{4010, QStringLiteral("缺少文件信息")}, {4011, QStringLiteral("读取文件失败")}, {5000, QStringLiteral("服务器异常")}});
    MyNetGetOpt opt{.errTipObj = std::move(texts), .queryParameters = MyQuery{{QStringLiteral("name"), name}}};
    const MyNetResp resp = co_await MyNet_c::to()->myGet(QStringLiteral("/api/proxy/cloud/download/geturl"), true, std::move(opt));
    const MyResponse_c env = MyResponse_c::fromResp(resp);
    // The type test comes first because get would throw on anything but a string. No member is
    // used after the request, so no QPointer is needed here.
    if (!env.isSuccess({.checkDataNotEmpty = true}) || !env.data.is_string())
        co_return std::nullopt;
    co_return fromStd(env.data.get<std::string>());
}
