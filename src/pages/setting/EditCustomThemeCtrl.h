#pragma once

#include "MyThemeCustom.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The custom-theme editor's argument: the set to edit (or none) and its side.
struct EditCustomThemeArg_c {
    std::optional<MyThemeCustom_c> themeCustom;
    bool isLight = true;

    // From the route's argument {themeCustom: JSON text or null, isLight}; nothing for any other
    // argument (a set that cannot be read counts as none).
    static std::optional<EditCustomThemeArg_c> fromVariant(const QVariant &argument);
};

// The custom-theme editor ("/setting/theme/editCustom"): one side's colour set as JSON text,
// checked and stored through the theme store's setter of that side, which applies it at once.
// `themeStr` is the editor's text while the page is open; nothing is stored before a save.
class EditCustomThemeCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString themeStr READ themeStr WRITE setThemeStr NOTIFY themeStrChanged)
    Q_PROPERTY(bool isLight READ isLight NOTIFY themeStrChanged)

public:
    explicit EditCustomThemeCtrl(QObject *parent = nullptr) : QObject(parent) {}

    QString themeStr() const { return m_themeStr; }
    void setThemeStr(const QString &text);
    bool isLight() const { return m_isLight; }

    // The editor's start: the argument's set (an empty set without one) and side; any other
    // argument edits the light side from an empty set.
    Q_INVOKABLE void open(const QVariant &argument);
    // Reads the text; a set is stored on the editor's side, the text becomes its view form and
    // "保存成功" is shown. Gives "" then, else the reader's error text (nothing is stored).
    Q_INVOKABLE QString save(const QString &text);
    // Stores a set of thirteen nulls, which overrides nothing.
    Q_INVOKABLE QString restoreDefault();

signals:
    void themeStrChanged();

private:
    QString m_themeStr = MyThemeCustom_c().toViewString();
    bool m_isLight = true;
};
