#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The cover tab's sizes (IndexWarp.qml). In a portrait view of height H and width W (unit u, the
// pixels of one design unit):
//   cover side b = H − 450u while a lyric is loaded, else H − 100u; then at most 0.77 × W;
//   gap e = max(0.25 × (H − b), 50u);
//   the short lyric is shown unless the mini-lyric type is Hide or Honly; with it the cover sits
//   at the bottom of a box b + e ÷ 3 high and the short lyric below takes H − b − e.
// Seen by QML as the singleton "IndexWarpRules" (Tesselo.MusicWarp).
class IndexWarp : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(IndexWarpRules)
    QML_SINGLETON

public:
    struct Layout {
        double side = 0;
        double gap = 0;
        bool showLyric = false;
        double coverBoxHeight = 0;   // b + e ÷ 3 with the short lyric, else b
        double lyricHeight = 0;      // H − b − e with the short lyric, else 0
    };

    static IndexWarp *instance();
    static IndexWarp *create(QQmlEngine *, QJSEngine *);

    // miniLyricType: MusicWarpMiniLyricShowType_e by position (Show, Hide, Honly, Vonly).
    static Layout layout(double height, double width, double unit, bool hasLyric, int miniLyricType);
    // The same for QML: {side, gap, showLyric, coverBoxHeight, lyricHeight}.
    Q_INVOKABLE static QVariantMap layoutOf(double height, double width, double unit, bool hasLyric, int miniLyricType);

private:
    explicit IndexWarp(QObject *parent = nullptr);
};
