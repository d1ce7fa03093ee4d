#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The lyric tab's menu "更多" (LyricWarp.qml) and its texts, over the lyric store.
//
//   "刷新歌词"          without a current lyric (or with an id below 1) the toast
//                       "当前使用的歌词无效"; otherwise the lyric is read again: "已刷新" or "刷新失败"
//   "选择临时歌词"      the lyric selection sheet over the current binding, searching the song's
//                       name and artist (LyricSelectBottomsheet::chooseTemporary)
//   "调整全局歌词时间"  the offset sheet: each change sets the lyric store's global offset (kept to
//                       ±700 s, stored); the middle button returns it to 0
//   "自定义样式"        opens "/setting/lyric/scrollStyle"
//
// The offset text: "提前" above 0, "延后" below 0, nothing at 0; then " ", the offset with one
// decimal and " 秒" ("提前 1.5 秒", "延后 -2.0 秒", " 0.0 秒").
//
// Seen by QML as the singleton "LyricWarpState" (Tesselo.MusicWarp).
class LyricWarp : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LyricWarpState)
    QML_SINGLETON

public:
    static LyricWarp *instance();
    static LyricWarp *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE static QString offsetText(double seconds);
    // The right side of the first two rows: the current lyric's id when above 0, else "".
    Q_INVOKABLE static QString lrcidText();

    Q_INVOKABLE void reload();
    Q_INVOKABLE void chooseTemporary();
    // A number (seconds) sets the global offset; anything else sets 0.
    Q_INVOKABLE void setOffset(const QVariant &seconds);
    Q_INVOKABLE void openStyle();

private:
    explicit LyricWarp(QObject *parent = nullptr);
};
