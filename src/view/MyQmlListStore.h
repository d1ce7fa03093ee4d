#pragma once

#include "MyDirEntity.h"
#include "MyListStore.h"

#include <QJSValue>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// The item of a list made in QML is the JS value itself.
template <>
struct MyListItemTraits<QVariant> {
    static QVariant item(const QVariant &value) { return value; }
    static QHash<int, QByteArray> roleNames() { return {} ; }
    static QVariant data(const QVariant &, int) { return {}; }
};

// A list store made in QML over a JS array (the kit's MyListBaseStore of JS values):
//
//   MyListStore { id: store; items: page.rows; layoutType: MyListStore.UserDefault }
//
// `items` shows another array through update_list; the options are read once, when the store is
// complete (the layout is settled then).
class MyQmlListStore : public MyListStore<QVariant>, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(MyListStore)
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY countChanged)
    Q_PROPERTY(int layoutType READ layoutArg WRITE setLayoutArg NOTIFY optionsChanged)
    Q_PROPERTY(bool addScroll READ enableAddScroll WRITE setAddScroll NOTIFY optionsChanged)
    Q_PROPERTY(bool startShimmer READ isAllShimmer WRITE setStartShimmer NOTIFY updated)

public:
    // layoutType: LeftOut (the list), UserDefault (the user's default), or a code 1, 10, 20.
    enum Layout { LeftOut = -1, UserDefault = 0, Auto = 1, ListBox = 10, GridBox = 20 };
    Q_ENUM(Layout)

    explicit MyQmlListStore(QObject *parent = nullptr);

    QVariantList items() const { return list(); }
    void setItems(const QVariantList &items) { update_list(items); }
    int layoutArg() const { return m_layoutArg; }
    void setLayoutArg(int arg);
    void setAddScroll(bool on);
    void setStartShimmer(bool on);

    Q_INVOKABLE void updateList(const QVariantList &items, bool doUpdate = true) { update_list(items, doUpdate); }
    Q_INVOKABLE QVariant at(int index) const { return index >= 0 && index < count() ? list().at(index) : QVariant(); }
    Q_INVOKABLE void append(const QVariantList &items) { appendItems(items); }
    Q_INVOKABLE void remove(const QList<int> &indexes) { removeAt(indexes); }

    void classBegin() override {}
    void componentComplete() override;

private:
    int m_layoutArg = LeftOut;
    bool m_complete = false;
};

// A folder list's store made in QML.
class MyQmlDirStore : public MyDirListStore {
    Q_OBJECT
    QML_NAMED_ELEMENT(MyDirListStore)
public:
    explicit MyQmlDirStore(QObject *parent = nullptr) : MyDirListStore({}, Options(), parent) {}
    // Settled once, before a view is bound: a folder list follows the user's default layout.
    Q_INVOKABLE void useUserLayout() { settleLayout(MyListLayoutArg_c::userDefault()); }
};
