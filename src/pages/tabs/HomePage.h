#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

// One entry of the home tab's source grid.
struct HomeSrcEntry_c {
    QString picture;
    QString text;
    QString route;
    bool needsSignIn = false;   // refused with "请先登录账号" while nobody is signed in

    QVariantMap toVariant() const;
    bool operator==(const HomeSrcEntry_c &) const = default;
};

// The home tab's source grid: local songs, history and lyrics, then the WebDAV, music-cloud and
// screen-mask entries of the plugins that are on, then the plugin manager and the downloads. The
// grid reads the plugin switches again on each of their changes and the sign-in flag when an
// entry is tapped.
//
// Seen by QML as the singleton "HomePageState" (Tesselo.Tabs).
class HomePage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(HomePageState)
    QML_SINGLETON

public:
    static HomePage *instance();
    static HomePage *create(QQmlEngine *, QJSEngine *);

    static QList<HomeSrcEntry_c> srcEntries(bool enableWebdav, bool enableMusicCloud, bool enableScreenMask);
    // A tap: an entry that needs a user while nobody is signed in shows the toast and opens
    // nothing (false); otherwise its route opens through `open`.
    static bool tapEntry(const HomeSrcEntry_c &entry, bool signedIn, const std::function<void(const QString &)> &open);

    // The entries for the plugin switches now, as {picture, text, route, needsSignIn}.
    Q_INVOKABLE QVariantList entries() const;
    // A tap on the entry with this route, with the sign-in flag now.
    Q_INVOKABLE bool tap(const QVariantMap &entry) const;

private:
    explicit HomePage(QObject *parent = nullptr) : QObject(parent) {}
};
