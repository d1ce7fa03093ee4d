#pragma once

#include "MyJson.h"

#include <QString>

#include <optional>

// The four lyric style records: the scrolling lyric, and the floating lyric in its three kinds.
// Each is stored as its JSON text in one settings row of the theme store. Readers take every value
// as stored (only the setters clamp); a value of the wrong JSON type — an integer where a real is
// expected included — discards the whole text: fromJsonStr logs "json 解析错误" (severe, through
// the theme store's logger) and gives the defaults. Colours are 0xAARRGGBB or none (none: whoever
// draws uses its own colour); in JSON an unsigned integer or null.

enum class MyLyricOverlayType_e { Barrage, statuBar, Desktop };   // stored position + 1
enum class MyTextAlign_e { Start = 1, Center = 2, End = 3 };
enum class MyTextShadowStyle_e { None = 1, BlackShadow = 10, LightShimmer = 20 };
enum class MyDirection_e { LeftToRight = 1, RightToLeft = 2, TopToBottom = 3, BottomToTop = 4 };

using MyLyricColor = std::optional<quint32>;

struct MyLyricScrollStyle_c {
    double fontSize = 60.0;
    double selectFontSize = 75.0;
    MyLyricColor fontColor;
    MyLyricColor selectFontColor;
    bool enableMuiltLine = true;
    double itemLinePadding = 50.0;
    bool isBlod = false;
    bool isBlodSelect = true;
    MyTextAlign_e textAlign = MyTextAlign_e::Center;

    void setFontSize(std::optional<double> v);         // 21..150, none → 60
    void setSelectFontSize(std::optional<double> v);   // 21..150, none → 75
    void set_itemLinePadding(std::optional<double> v); // 0..500, none → 50

    ordered_json toJson() const;
    QString toString() const { return dumpJson(toJson()); }
    static MyLyricScrollStyle_c fromJson(const ordered_json &json);   // throws on a wrong type
    static MyLyricScrollStyle_c fromJsonStr(const QString &text);
    bool operator==(const MyLyricScrollStyle_c &) const = default;
};

struct MyLyricDesktopStyle_c {
    double fontSize = 51.0;
    MyLyricColor fontColor;
    MyLyricColor selectFontColor;
    double vBarrageDy = 0.2;
    double hBarrageDy = 0.1;
    double paddingSize = 30.0;
    int lyricNum = 2;
    bool isLocked = true;
    bool enableMuiltLine = true;
    bool isBlod = false;
    bool showTranslate = true;
    MyTextShadowStyle_e textShadowStyle = MyTextShadowStyle_e::BlackShadow;
    MyTextAlign_e textAlign = MyTextAlign_e::Center;
    MyTextAlign_e appendInfoTextAlign = MyTextAlign_e::End;
    MyDirection_e direction = MyDirection_e::LeftToRight;
    double offsetTime = 1.0;
    bool showAppendInfo = false;
    bool hideWhenPause = false;

    void setFontSize(std::optional<double> v);     // 21..99, none → 51
    void setLyricNum(std::optional<int> v);        // 1..7, none → 2
    void setPaddingSize(double v);                 // 0..200
    void setOffsetTime(std::optional<double> v);   // -700..700, none → 1

    ordered_json toJson() const;
    QString toString() const { return dumpJson(toJson()); }
    static MyLyricDesktopStyle_c fromJson(const ordered_json &json);
    static MyLyricDesktopStyle_c fromJsonStr(const QString &text);
    bool operator==(const MyLyricDesktopStyle_c &) const = default;
};

struct MyLyricStatuBarStyle_c {
    double fontSize = 36.0;
    MyLyricColor fontColor;
    double barrageDyPx = 40.0;
    double hBarrageDx = 0.4;
    double vBarrageDx = 0.4;
    double widthPercent = 0.5;
    bool showTranslate = true;
    bool isBlod = false;
    MyTextShadowStyle_e textShadowStyle = MyTextShadowStyle_e::BlackShadow;
    double offsetTime = 0.0;
    bool hideWhenPause = false;

    void setFontSize(std::optional<double> v);     // 10..99, none → 36
    void setBarrageDyPx(double v);                 // 0..70
    void setHBarrageDx(double v);                  // 0..1
    void setVBarrageDx(double v);                  // 0..1
    void setWidthPercent(double v);                // 0..1
    void setOffsetTime(std::optional<double> v);   // -700..700, none → 0

    ordered_json toJson() const;
    QString toString() const { return dumpJson(toJson()); }
    static MyLyricStatuBarStyle_c fromJson(const ordered_json &json);
    static MyLyricStatuBarStyle_c fromJsonStr(const QString &text);
    bool operator==(const MyLyricStatuBarStyle_c &) const = default;
};

struct MyLyricBarrageStyle_c {
    double fontSize = 50.0;
    MyLyricColor fontColor;
    MyLyricColor selectFontColor;
    double vBarrageHight = 0.6;
    double vBarrageDy = 0.2;
    double hBarrageHight = 0.6;
    double hBarrageDy = 0.2;
    bool isBlod = true;
    MyTextShadowStyle_e textShadowStyle = MyTextShadowStyle_e::LightShimmer;
    double offsetTime = 0.7;
    bool showTranslate = true;

    void setFontSize(std::optional<double> v);     // 21..120, none → 50
    void setFontColor(MyLyricColor v) { fontColor = v; }
    void setSelectFontColor(MyLyricColor v) { selectFontColor = v; }
    void setVBarrageHeight(double v);              // 0.1..1
    void setVBarrageDy(double v);                  // 0..0.9
    void setHBarrageHeight(double v);              // 0.1..1
    void setHBarrageDy(double v);                  // 0..0.9
    void setOffsetTime(std::optional<double> v);   // -700..700, none → 0.7

    ordered_json toJson() const;
    QString toString() const { return dumpJson(toJson()); }
    static MyLyricBarrageStyle_c fromJson(const ordered_json &json);
    static MyLyricBarrageStyle_c fromJsonStr(const QString &text);
    bool operator==(const MyLyricBarrageStyle_c &) const = default;
};
