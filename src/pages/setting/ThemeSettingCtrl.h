#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The theme settings page ("/setting/theme"): how light and night themes alternate, each side's
// theme, the clock times of the switch, each side's two background pictures (saved under fixed
// names in the private folder) and custom colours, and three looks. Every call goes to the theme
// store or the settings store; the page keeps nothing.
//
// Picture slots by side and kind: light "img" "lightBackgroundImg", light "musicWarpImg"
// "lightMusicWarpBackgroundImg", night "img" "nightBackgroundImg", night "musicWarpImg"
// "nightMusicWarpBackgroundImg".
class ThemeSettingCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ThemeSettingCtrl(QObject *parent = nullptr) : QObject(parent) {}

    // Light 0, Night 1, followSystem 2, followTime 3.
    Q_INVOKABLE void setUseModel(int model);
    Q_INVOKABLE QString useModelText(int model) const;
    // Theme positions (MyThemeIndex_e); a theme of the other side is refused.
    Q_INVOKABLE bool setLightIndex(int position);
    Q_INVOKABLE bool setNightIndex(int position);

    // Minutes since midnight as the switch rows show them: 420 → "7时,0分".
    Q_INVOKABLE QString timeText(int minutes) const;
    // The time the sheet keeps of the picker's seconds: whole hours mod 24, minutes mod 60.
    Q_INVOKABLE int keptMinutes(int seconds) const;
    Q_INVOKABLE void setLightTime(int minutes);
    Q_INVOKABLE void setNightTime(int minutes);

    static QString slotFileName(bool isLight, const QString &slot);
    // The private-folder path every picture of the slot is saved to ("" when there is none).
    Q_INVOKABLE QString slotPath(bool isLight, const QString &slot) const;
    Q_INVOKABLE bool hasPicture(bool isLight, const QString &slot) const;
    // "已选择" or "[无]".
    Q_INVOKABLE QString slotText(bool isLight, const QString &slot) const;
    // Puts the picture (a reference's text form; "" for none) into the slot and saves the side.
    Q_INVOKABLE void setPicture(bool isLight, const QString &slot, const QString &reference);

    // The custom-theme editor's argument for a side: {themeCustom: JSON text or null, isLight}.
    Q_INVOKABLE QVariantMap editCustomArg(bool isLight) const;

    Q_INVOKABLE void toggleListLeadSvgColor();
    Q_INVOKABLE void toggleNightImageForeground();
    // The now-playing background choices [{value (code), title, infoCross}] and the current name.
    Q_INVOKABLE QVariantList backgroundOptions() const;
    Q_INVOKABLE QString backgroundName() const;
    Q_INVOKABLE void setBackgroundType(int code);
};
