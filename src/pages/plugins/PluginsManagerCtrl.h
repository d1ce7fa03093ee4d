#pragma once

#include "MyListStore.h"
#include "MyPluginsEntity.h"
#include "MyQmlTask.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class PluginsStore;

// One opening of the plugin manager page "/plugins/manager": its list of plugin records (the
// service's offer completed by the built-in ones, PluginsStore::getSupportPluginList), loaded once
// when the list is first shown, under the whole-list shimmer until then.
//
// Each row's action, decided from the plugin store's installed map whenever the row is drawn
// (`revision` grows with every change of the installed plugins):
//   installed, the row's version higher   " 更新 "   install (an update), then the interface rebuilt
//   installed otherwise                   " 移除 "   asks "确定移除插件 [name]?", removes, rebuilt
//   not installed, a supported tag        " 安装 "   install, rebuilt, then the sheet titled with
//                                                    the name showing its description (always)
//   not installed, not supported          no button
//
// Rows (the list's items) are maps {tag, name, info, depict, versionText}.
class PluginsManagerCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *store READ storeObject CONSTANT)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    enum class Action { None, Install, Update, Remove };
    Q_ENUM(Action)

    explicit PluginsManagerCtrl(QObject *parent = nullptr);
    ~PluginsManagerCtrl() override;

    QObject *storeObject() const { return m_store.get(); }
    MyListStore<QVariant> *store() const { return m_store.get(); }
    int revision() const { return m_revision; }
    const QList<MyPluginItem_c> &items() const { return m_items; }

    // The list's initialisation: the records, then the shimmer off.
    QCoro::Task<> load();
    static QVariantMap rowOf(const MyPluginItem_c &item);

    static Action actionOf(const MyPluginItem_c &item, const PluginsStore &plugins);
    static QString buttonText(Action action);
    Q_INVOKABLE int actionAt(int index) const;
    Q_INVOKABLE QString buttonTextAt(int index) const;
    // The row's button; the task ends when its work has (the sheet after an install is not waited for).
    Q_INVOKABLE MyQmlTask tapAction(int index);
    QCoro::Task<> tap(int index);

    // The question before a removal, running `onConfirm` (then closing) when the user confirms (the
    // alert by default; tests answer it), and the description sheet (a bottom sheet with the
    // Markdown by default).
    std::function<QCoro::Task<>(QString question, std::function<QCoro::Task<>()> onConfirm)> confirm;
    std::function<void(QString title, QString markdown)> showDepict;

signals:
    void revisionChanged();

private:
    std::unique_ptr<MyListStore<QVariant>> m_store;
    QList<MyPluginItem_c> m_items;
    int m_revision = 0;
};
