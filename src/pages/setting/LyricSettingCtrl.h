#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The lyric settings page ("/setting/lyric"): the kind of floating lyric and its style pages,
// the scrolling lyric's style, automatic matching and the global offset. The floating lyric does
// not show on this platform (MyBarrageOverlay): its switch stays off and answers with the alert
// "该功能正在改造" / "悬浮歌词暂不可用。"; its style rows answer with their toast.
// The offset and font-size editors are components of their own (LyricSetOffsetTime,
// LyricSetFontsize), also used by the per-song offset sheet and the overlay style pages.
class LyricSettingCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // MyLyricOverlayType_e by position: 0 Barrage, 1 statuBar, 2 Desktop.
    Q_PROPERTY(int overlayType READ overlayType NOTIFY changed)
    Q_PROPERTY(QString overlayTypeText READ overlayTypeText NOTIFY changed)
    Q_PROPERTY(bool isShowOverlay READ isShowOverlay CONSTANT)
    Q_PROPERTY(bool overlayLoading READ overlayLoading CONSTANT)

public:
    explicit LyricSettingCtrl(QObject *parent = nullptr);

    int overlayType() const;
    QString overlayTypeText() const;
    static QString overlayTypeText(int type);
    bool isShowOverlay() const;
    bool overlayLoading() const { return false; }

    Q_INVOKABLE void setOverlayType(int type);
    // The "悬浮歌词" row and switch.
    Q_INVOKABLE void tapOverlaySwitch();
    // The rows of the barrage (0) and desktop (2) styles: the style page of the chosen kind
    // while the overlay shows, else the toast.
    Q_INVOKABLE static void onLyricBarrageStyleTapDo(int type, const QString &text);
    Q_INVOKABLE static void openScrollStyle();

    static inline const QString overlayAlertTitle = QStringLiteral("该功能正在改造");
    static inline const QString overlayAlertText = QStringLiteral("悬浮歌词暂不可用。");

signals:
    void changed();
};
