#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One row of the settings index: its picture, title and the route a tap opens.
struct MySettingIndexRow_c {
    QString svg;
    QString title;
    QString route;
};

// The settings index page ("/setting"): a fixed menu of the other settings pages. QML: rows()
// gives [{svg, title, route}]; open(index) opens the row's route.
class SettingPageCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SettingPageCtrl(QObject *parent = nullptr) : QObject(parent) {}

    static const QList<MySettingIndexRow_c> &indexRows();
    Q_INVOKABLE QVariantList rows() const;
    Q_INVOKABLE void open(int index) const;
};
