#pragma once

// The plugins area: this store; the music cloud and its uploads in src/store/plugins/; the plugin
// manager, the Bilibili lists and the music cloud's pages in src/pages/plugins/ (the Bilibili
// client in src/plugin/bili/); the views in qml/components/plugins/ and qml/pages/plugins/.

#include "MyLogger.h"
#include "MyPluginsEntity.h"
#include "MyQmlTask.h"
#include "MyStore.h"
#include "PluginsCloud.h"

#include <QColor>
#include <QMap>

#include <functional>
#include <optional>

// The plugin registry: the installed plugin records, their switches, the screen-mask record and
// the music cloud's download addresses.
//
// Switches: enableBili, enableMusicCloud, enableWebdav and enableScreenMask are true exactly while
// a record of their kind is in the installed map (one record per tag). They alone decide which of
// those entries the pages and sheets show (the search page's "Bili歌曲", the home grid's entries,
// the image picker's "从Bili导入", …). Every change of the installed plugins or of the screen-mask
// record emits pluginsChanged (QML: the properties' notification), which those views follow; the
// manager page also calls GlobalStore::rebuildApp after each install, update and remove.
//
// Stored: one PluginEntityDB row per installed plugin, id = its tag, data = the record's JSON
// (with "isInstalled" true); settings row 1230000 holds the screen-mask record (ScreenMaskConfig_c
// JSON), which stays when the plugin is removed.
//
// Start-up (initDo): the rows of the supported tags 1, 2, 3 are read in one read; each that reads
// as a record is installed without its install hook or notice. The screen mask (tag 4) is not a
// supported tag: no install action offers it and no stored row of it is loaded, but its record,
// hooks and page exist (the mask is drawn over the window while its record says so).
//
// Installing (install): a record outside its version limits (the running client is 800) shows
// "该插件和当前app版本不兼容" and changes nothing; a tag installed already is updated without
// its hook; otherwise the kind's hook runs (Bilibili: the notice "Bilibili支持", whose cancel
// button refuses the install). The row is written without waiting for the write.
class PluginsStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(bool enableBili READ enableBili NOTIFY pluginsChanged)
    Q_PROPERTY(bool enableMusicCloud READ enableMusicCloud NOTIFY pluginsChanged)
    Q_PROPERTY(bool enableWebdav READ enableWebdav NOTIFY pluginsChanged)
    Q_PROPERTY(bool enableScreenMask READ enableScreenMask NOTIFY pluginsChanged)
    // The screen mask as the window draws it and its page shows it.
    Q_PROPERTY(bool hasScreenMaskConfig READ hasScreenMaskConfig NOTIFY pluginsChanged)
    Q_PROPERTY(bool screenMaskEnable READ screenMaskEnable NOTIFY pluginsChanged)
    Q_PROPERTY(QColor screenMaskColor READ screenMaskColor NOTIFY pluginsChanged)
    Q_PROPERTY(double screenMaskOpacity READ screenMaskOpacity NOTIFY pluginsChanged)
    Q_PROPERTY(double screenMaskShownOpacity READ screenMaskShownOpacity NOTIFY pluginsChanged)
    // The music cloud: the root folder, the upload queue and the cloud's service calls.
    Q_PROPERTY(PluginsCloud *cloud READ cloud CONSTANT)

public:
    explicit PluginsStore(QObject *parent = nullptr);

    static PluginsStore *to();
    static const MyLogger &mylog();

    static constexpr qint64 appVersion = 800;
    static constexpr qint64 rowScreenMask = 1230000;
    static const QList<qint64> supportPluginTags;   // 1, 2, 3

    bool enableBili() const { return m_enableBili; }
    bool enableMusicCloud() const { return m_enableMusicCloud; }
    bool enableWebdav() const { return m_enableWebdav; }
    bool enableScreenMask() const { return m_enableScreenMask; }

    QCoro::Task<> initDo() override;

    Q_INVOKABLE bool hasInstall(qint64 tag) const { return m_installed.contains(tag); }
    // The installed record of a tag.
    std::optional<MyPluginItem_c> installed(qint64 tag) const;
    Q_INVOKABLE static bool isSupport(qint64 tag) { return supportPluginTags.contains(tag); }
    // The kind of the map's "tag" read by its fromJson; nothing for a missing tag, one below 1 or
    // above 4. Throws MyJsonTypeError for a value of the wrong type.
    std::optional<MyPluginItem_c> autoSwitchInit(const ordered_json &map) const;
    // The same from JSON text; a failure is logged ("json解析错误", [error, text]) and gives nothing.
    std::optional<MyPluginItem_c> autoSwitchInitByJsonStr(const QString &text) const;

    // The service's offer for the tags ("/api/plugins/get/pluginList?appVersion=800&tag=…"), in
    // its order; elements that are not plugin records (no object, a tag outside 1 … 4, wrong
    // types) are left out and logged. Nothing when the request fails or gives no data; an empty
    // tag list gives an empty list without a request.
    QCoro::Task<std::optional<QList<MyPluginItem_c>>> getPluginList(QList<qint64> tags);
    // What the manager lists: the service's offer when it holds a record per supported tag, else
    // per supported tag the service's first record of it or the built-in one.
    QCoro::Task<QList<MyPluginItem_c>> getSupportPluginList();
    // Installs or updates (see the class comment); the item as installed.
    QCoro::Task<> install(MyPluginItem_c item);
    // Removes a plugin (tag above 0): its switch off, its map entry and row gone; for the screen
    // mask its record dropped too (its settings row stays).
    QCoro::Task<> remove(MyPluginItem_c item);

    // ---- screen mask
    const std::optional<ScreenMaskConfig_c> &screenMaskConfig() const { return m_screenMask; }
    bool hasScreenMaskConfig() const { return m_screenMask.has_value(); }
    bool screenMaskEnable() const { return m_screenMask && m_screenMask->enable; }
    QColor screenMaskColor() const;
    double screenMaskOpacity() const { return m_screenMask ? m_screenMask->opacity : 0.0; }
    // The opacity the mask and its slider are drawn at: the record's, kept in 0 … 0.7 as the
    // slider keeps it, so a hand-edited row cannot black the window out.
    double screenMaskShownOpacity() const { return std::clamp(screenMaskOpacity(), 0.0, ScreenMaskConfig_c::maxOpacity); }
    // Loads row 1230000 into the store (a missing row: the default record, nothing written).
    QCoro::Task<> initScreenMaskConfig();
    // Applies an edit to the record (loaded first when there is none), notifies and writes the row
    // without waiting.
    QCoro::Task<> setScreenMaskConfig(std::function<void(ScreenMaskConfig_c &)> edit);
    // The page's controls.
    Q_INVOKABLE MyQmlTask toggleScreenMask();
    Q_INVOKABLE MyQmlTask setScreenMaskColor(const QColor &color);
    Q_INVOKABLE MyQmlTask setScreenMaskOpacity(double fraction);

    // ---- music cloud
    // The download address of a stored file ("/api/proxy/cloud/download/geturl?name="); nothing for
    // an empty name (no request) or a failed request (whose text the client shows).
    QCoro::Task<std::optional<QString>> cloud_netGetFileUrl(QString name);

    // The dialogs of install: an alert with a title and text; cancellable ones answer whether the
    // user confirmed (MyPopup by default; tests put theirs in place).
    std::function<QCoro::Task<bool>(QString title, QString text, bool cancellable)> alert;

signals:
    void pluginsChanged();

private:
    QCoro::Task<bool> onInstall(MyPluginItem_c item);
    void setFlag(qint64 tag, bool on);
    void changed();

    bool m_enableBili = false;
    bool m_enableMusicCloud = false;
    bool m_enableWebdav = false;
    bool m_enableScreenMask = false;
    QMap<qint64, MyPluginItem_c> m_installed;
    std::optional<ScreenMaskConfig_c> m_screenMask;

public:
    // The music cloud: the root folder, the upload queue and the cloud's service calls.
    PluginsCloud *cloud() const { return m_cloud; }

private:
    PluginsCloud *m_cloud = new PluginsCloud(this);
};
