#pragma once

#include "MyJson.h"
#include "MySrcImage.h"

#include <QObject>

// Fractions of the window's height (top, bottom) and width (left, right) kept free around the
// frame. JSON: {"top":…, "bottom":…, "left":…, "right":…} with real numbers.
struct MyPadding_c {
    Q_GADGET
    Q_PROPERTY(double top MEMBER top)
    Q_PROPERTY(double bottom MEMBER bottom)
    Q_PROPERTY(double left MEMBER left)
    Q_PROPERTY(double right MEMBER right)
public:
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;

    ordered_json toJson() const;
    QString toString() const { return dumpJson(toJson()); }
    // Numbers are read as reals, whole numbers included ({"left":0} and {"left":0.1} both read);
    // text that is not a JSON object, or a value that is not a number, gives all four 0. A missing
    // key gives 0 for that side.
    static MyPadding_c fromJsonStr(const QString &text);
    bool operator==(const MyPadding_c &) const = default;
};

// The background pictures of one side: the pages' picture and the now-playing page's. JSON:
// {"img": <picture reference text or null>, "musicWarpImg": …}.
struct MyThemeBackgroundImg_c {
    std::optional<MySrcImage_c> img;
    std::optional<MySrcImage_c> musicWarpImg;

    bool isEmpty() const { return !img && !musicWarpImg; }
    ordered_json toJson() const;
    QString toString() const { return dumpJson(toJson()); }
    // Text that is not a JSON object, or a value that is neither text nor null, is logged
    // ("json解析错误", through the theme store's logger) and gives both pictures none.
    static MyThemeBackgroundImg_c fromJsonStr(const QString &text);
};
