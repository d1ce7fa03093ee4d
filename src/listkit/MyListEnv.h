#pragma once

#include "MyListTypes.h"

#include <QObject>

// What the list kit reads of the user's settings and of the window: the default layout, the
// animation level, the fading edges, covers in song lists, and the view's size in logical pixels.
//
// The kit sits below the stores, so it does not read them itself: the program keeps this one object
// in step with the settings store and the theme store (src/view's setup), and tests set it directly.
// Seen by QML as part of each list's properties, never as a second copy of the settings.
class MyListEnv : public QObject {
    Q_OBJECT
    Q_PROPERTY(int listLayoutType READ listLayoutTypeCode NOTIFY changed)
    Q_PROPERTY(int animatedLevel READ animatedLevel NOTIFY changed)
    Q_PROPERTY(bool isShowListMask READ isShowListMask NOTIFY changed)
    Q_PROPERTY(bool isShowIconInSongs READ isShowIconInSongs NOTIFY changed)
    Q_PROPERTY(double viewWidth READ viewWidth NOTIFY changed)
    Q_PROPERTY(double viewHeight READ viewHeight NOTIFY changed)

public:
    // Animation level weights: Undefined -1, Disable 10, Low 20, Medium 30, Height 40.
    static constexpr int levelMedium = 30;

    static MyListEnv *instance();

    MyListLayoutType_e listLayoutType() const { return m_listLayoutType; }
    int listLayoutTypeCode() const { return MyListLayoutType_c::toCode(m_listLayoutType); }
    int animatedLevel() const { return m_animatedLevel; }
    // The user's level reaches `level` (weights as above).
    Q_INVOKABLE bool isUseAnimated(int level = levelMedium) const { return m_animatedLevel - level >= 0; }
    bool isShowListMask() const { return m_isShowListMask; }
    bool isShowIconInSongs() const { return m_isShowIconInSongs; }
    double viewWidth() const { return m_viewWidth; }
    double viewHeight() const { return m_viewHeight; }

    void setListLayoutType(MyListLayoutType_e type);
    void setAnimatedLevel(int weight);
    void setIsShowListMask(bool on);
    void setIsShowIconInSongs(bool on);
    Q_INVOKABLE void setViewSize(double width, double height);
    // Every value back to the settings' defaults (Auto, Height, no fading edges, covers shown,
    // a 1080 × 1920 view).
    void reset();

signals:
    void changed();

private:
    explicit MyListEnv(QObject *parent = nullptr) : QObject(parent) {}

    MyListLayoutType_e m_listLayoutType = MyListLayoutType_e::Auto;
    int m_animatedLevel = 40;
    bool m_isShowListMask = false;
    bool m_isShowIconInSongs = true;
    double m_viewWidth = 1080;
    double m_viewHeight = 1920;
};
