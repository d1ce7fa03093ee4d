#pragma once

#include "MyQmlTask.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The about page ("/setting/about"): the build's values (MyAboutConfig), its ten rows, the
// update check and the change log.
//
// rows() gives [{svg, title, infoCross, action, confirmTitle, confirmText, url}], action one of
// "checkUpdate", "changeLog", "confirm" (ask confirmTitle with confirmText, then open url),
// "developer" (the developer sheet), "route" (open url as a route).
class AboutPageCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString developer READ developer CONSTANT)
    Q_PROPERTY(QString rights READ rights CONSTANT)
    Q_PROPERTY(QString registration READ registration CONSTANT)
    Q_PROPERTY(QString registryUrl READ registryUrl CONSTANT)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(QString contactMarkdown READ contactMarkdown CONSTANT)

public:
    explicit AboutPageCtrl(QObject *parent = nullptr) : QObject(parent) {}

    static QString developer();
    static QString rights();
    static QString registration();
    static QString registryUrl();
    // "V 0.8.0 - Public"
    static QString versionLine();
    // The developer sheet's contacts: 邮箱, Github and 酷安, each a heading and one bullet.
    static QString contactMarkdown();

    Q_INVOKABLE QVariantList rows() const;

    // Row 1: the latest version, an ignored one included; an answer without a newer version shows
    // the toast "当前版本已经是最新的辣", a newer one opens the update sheet, a check that failed
    // (no reply, an error answer, a malformed one) shows only its failure. True when one was offered.
    QCoro::Task<bool> checkUpdate();
    // Row 2: the whole change log as Markdown, newest first: {markdown, emptyText}; emptyText is
    // "[空空如也]" when there is nothing to show (no records, or the log could not be loaded).
    QCoro::Task<QVariantMap> changeLog();

    Q_INVOKABLE MyQmlTask checkUpdateTask();
    Q_INVOKABLE MyQmlTask changeLogTask();
    // Opens an address in the system's browser (its result is ignored).
    Q_INVOKABLE void openUrl(const QString &url) const;
};
