#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The hidden settings page ("/setting/hideSetting"): tools for finding faults. rows() gives
// [{svg, title, action, route}] (action "route", "upload" or "playInfo"); the administration row
// ("/serverManage") is listed only while the settings store's showServerManage is on, as it was
// when the page was made. A long press on the page's note turns that setting over.
class HideSettingCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit HideSettingCtrl(QObject *parent = nullptr);

    Q_INVOKABLE QVariantList rows() const;
    // What the player plays, read now: {song (the current song's JSON), src (the opened audio
    // source's text form, "null" without one), state ("State - MyAudioState_e.Play" …)}.
    Q_INVOKABLE QVariantMap playbackInfo() const;
    // Turns showServerManage over; shows a toast saying so (the row follows at the next opening).
    Q_INVOKABLE void toggleServerManage();

private:
    bool m_showServerManage = false;
};
