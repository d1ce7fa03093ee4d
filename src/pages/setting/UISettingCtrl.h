#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The interface settings page ("/setting/ui"): every control calls the owning store's setter
// (the settings store; the global store for the exit button; the play queue for song-list
// positions). The page keeps nothing.
//
// Fields by the names the page uses:
//   on/off rows      isImmersionModel, showSquareIcon, enable_icon_rotate, enable_icon_wave,
//                    isShowIconInSongs, isShowListMask, offlineInitApp — toggle() turns one over
//   choice rows      immersionModelType (sheet A), listLayoutType (B), startPageName (C),
//                    exitAppBtnClickEventType (D), musicWarpType (E), musicWarpMiniLyricShowType
//                    (F), songlistScrollType (G) — valueText() is the row's right end, options()
//                    the sheet's rows [{value, title, infoCross}], choose() applies a choice
class UISettingCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit UISettingCtrl(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE bool isOn(const QString &field) const;
    // Turns the setting over once (immersion mode goes through the window's full screen first and
    // keeps its value when that fails).
    Q_INVOKABLE void toggle(const QString &field);

    Q_INVOKABLE QString valueText(const QString &field) const;
    Q_INVOKABLE QVariantList options(const QString &field) const;
    // The value a sheet marks as current: the store's, or for the start page the stored route (an
    // unknown one marks no option) or "/home/music" when none is stored.
    Q_INVOKABLE QVariant current(const QString &field) const;
    Q_INVOKABLE void choose(const QString &field, const QVariant &value);

    // The animation block: the setter (which rebuilds the interface) and the description.
    Q_INVOKABLE void setAnimatedLevel(int code);
    Q_INVOKABLE QString animatedDescription(int code) const;
    // The cover-click block (ToMusicWarp 1, PlayOrPause 2).
    Q_INVOKABLE void setAudioClickEvent(int value);
    Q_INVOKABLE QString audioClickDescription(int value) const;
};
