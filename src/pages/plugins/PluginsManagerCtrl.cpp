/*
 * Lists the plugins on offer and installs, updates or removes the one whose button is tapped. The
 * list store's initialisation starts load(), which keeps the records in m_items and hands matching
 * row maps to the list. Both sides are addressed by the same index, so their order must agree. A
 * row's action is not stored but worked out from the plugin store on each request, for the button
 * text as well as for the tap. Changes in the plugin store reach the view through the revision
 * counter.
 */
#include "PluginsManagerCtrl.h"

#include "GlobalStore.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "PluginsStore.h"

#include <QPointer>

namespace {

// Leaves the closing to the handler: the dialog goes away only after onConfirm has finished, so it
// stays up while a removal runs.
QCoro::Task<> askAlert(QString question, std::function<QCoro::Task<>()> onConfirm)
{
    MyAlertOpt opt;
    opt.onConfirmAsync = MyHandler_c<MyAlert_c *>([onConfirm](MyAlert_c *dialog) -> QCoro::Task<> {
        QPointer<MyAlert_c> guard(dialog);
        co_await onConfirm();
        // The dialog may have been destroyed while onConfirm was suspended; the guard is null then
        // and there is nothing left to close.
        if (guard)
            guard->close(true);
    });
    co_await MyPopup::showGetAlert(question, std::move(opt));
}

void depictSheet(QString title, QString markdown)
{
    MySheetOpt opt;
    opt.contentProperties = {{QStringLiteral("markdown"), markdown}, {QStringLiteral("shrink"), false}};
    myDetach(MyPopup::showBottomSheet(QUrl(QStringLiteral("qrc:/Tesselo/Components/global/MyMarkdown.qml")), title,
                                      std::move(opt)),
             QStringLiteral("plugin description"), PluginsStore::mylog());
}

} // namespace

PluginsManagerCtrl::PluginsManagerCtrl(QObject *parent)
    : QObject(parent)
    , confirm(&askAlert)
    , showDepict(&depictSheet)
{
    MyListStoreOptions_c options;
    options.isAllShimmer = true;
    options.onInitFun = [this](MyListBaseStore *) { myDetach(load(), QStringLiteral("plugin list"), PluginsStore::mylog()); };
    m_store = std::make_unique<MyListStore<QVariant>>(QList<QVariant>(), std::move(options));
    // Without a registered plugin store there is nothing to listen to. Passing this as the context
    // ends the connection together with the controller.
    if (MyStoreRegistry::has<PluginsStore>())
        connect(GlobalStore::plugin_s(), &PluginsStore::pluginsChanged, this, [this] {
            // QML cannot tell when the result of an invokable such as actionAt() changes, so a
            // binding has to read revision as well to be evaluated again.
            ++m_revision;
            emit revisionChanged();
        });
}

PluginsManagerCtrl::~PluginsManagerCtrl() = default;

QVariantMap PluginsManagerCtrl::rowOf(const MyPluginItem_c &item)
{
    return {{QStringLiteral("tag"), item.tag},
            {QStringLiteral("name"), item.name},
            {QStringLiteral("info"), item.info},
            {QStringLiteral("depict"), item.depict},
            {QStringLiteral("versionText"), item.getVersionString()}};
}

QCoro::Task<> PluginsManagerCtrl::load()
{
    QPointer<PluginsManagerCtrl> self(this);
    const QList<MyPluginItem_c> items = co_await GlobalStore::plugin_s()->getSupportPluginList();
    // The page can be closed while the list is being fetched; no member may be touched after that.
    if (!self)
        co_return;
    // Stored in the order in which the rows are built below, because actionAt() and tap() use the
    // row's index to look up the record here.
    m_items = items;
    QList<QVariant> rows;
    for (const MyPluginItem_c &item : items)
        rows << rowOf(item);
    m_store->update_list(rows);
    // Turned off only after the rows are in place, so the placeholder does not give way to an
    // empty list first.
    m_store->setIsAllShimmer(false);
}

PluginsManagerCtrl::Action PluginsManagerCtrl::actionOf(const MyPluginItem_c &item, const PluginsStore &plugins)
{
    // Installed version 3 against an offered 5 gives Update; installed 5 against 5, or against an
    // older 4, gives Remove. An installed plugin never reaches the support check below, so it can
    // be removed even if its tag is not supported.
    if (const std::optional<MyPluginItem_c> installed = plugins.installed(item.tag))
        return installed->version < item.version ? Action::Update : Action::Remove;
    return PluginsStore::isSupport(item.tag) ? Action::Install : Action::None;
}

QString PluginsManagerCtrl::buttonText(Action action)
{
    switch (action) {
    case Action::Install: return QStringLiteral(" 安装 ");
    case Action::Update: return QStringLiteral(" 更新 ");
    case Action::Remove: return QStringLiteral(" 移除 ");
    case Action::None: break;
    }
    return QString();
}

int PluginsManagerCtrl::actionAt(int index) const
{
    if (index < 0 || index >= m_items.size())
        return int(Action::None);
    return int(actionOf(m_items.at(index), *GlobalStore::plugin_s()));
}

// An index out of range becomes Action::None in actionAt() and so an empty text here.
QString PluginsManagerCtrl::buttonTextAt(int index) const { return buttonText(Action(actionAt(index))); }

MyQmlTask PluginsManagerCtrl::tapAction(int index) { return tap(index); }

QCoro::Task<> PluginsManagerCtrl::tap(int index)
{
    if (index < 0 || index >= m_items.size())
        co_return;
    // A copy, since a load() that completes during one of the awaits below replaces m_items and
    // would invalidate a reference into it.
    const MyPluginItem_c item = m_items.at(index);
    PluginsStore *plugins = GlobalStore::plugin_s();
    // Decided anew at the tap, so the current installed state counts and not the text the button
    // was drawn with.
    switch (actionOf(item, *plugins)) {
    case Action::Update:
        co_await plugins->install(item);
        GlobalStore::rebuildApp();
        break;
    case Action::Remove: {
        // Named, not temporaries of the co_await: the compiler destroys those wrongly in coroutines.
        const auto confirmRemove = confirm;
        const QString question = QStringLiteral("确定移除插件 [") + item.name + QStringLiteral("]?");
        // The record is captured by value because the handler runs later, when the user confirms.
        // The rebuild waits for the removal, so the new interface is built without the plugin.
        const std::function<QCoro::Task<>()> onConfirm = [item]() -> QCoro::Task<> {
            co_await GlobalStore::plugin_s()->remove(item);
            GlobalStore::rebuildApp();
        };
        co_await confirmRemove(question, onConfirm);
        break;
    }
    case Action::Install: {
        co_await plugins->install(item);
        GlobalStore::rebuildApp();
        if (showDepict)
            showDepict(item.name, item.depict);
        break;
    }
    case Action::None: break;
    }
}
