#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <optional>

// The rules of the component kit that are worth more than a line of QML: sizes, colours and
// mappings, as plain functions the views call through the MyKit singleton. Lengths are in
// pixels already scaled from design units (the callers pass the scaled units they need).
namespace MyKitRules {

// ---- Buttons

// A button's width: with an icon it starts at its size s when raised (shadow) and at s/2 plus
// the icon gap (20 units) when flat; without an icon at 0; each character of the label (UTF-16
// units, as the label's length is counted) adds s/2.
double btnWidth(double size, bool shadow, bool hasIcon, qsizetype labelChars, double iconGap);

// The four content colours of buttons; an invalid colour is one the set does not define.
struct BtnColors {
    QColor content, select, simple, disable;
};
// Selected: select; raised: content; flat: simple; a button without any tap: disable. Each
// taken from the custom set when it defines it, else from the theme.
QColor btnContentColor(bool selected, bool shadow, bool hasTap, const BtnColors &theme, const BtnColors &custom);

// ---- Image frame

struct ImageFrameIn {
    std::optional<double> width, height;
    bool circle = false;
    std::optional<double> borderRadius;
    bool showBorder = false;
    bool showShadow = false;
    std::optional<double> padding;
    std::optional<double> givenBorderWidth;   // the width of a border the caller gives
    double unit5 = 5, unit7 = 7;              // 5 and 7 design units, scaled
};
struct ImageFrame {
    bool plain = true;     // no frame at all: the picture alone
    double padding = 0;    // inner gap on every side
    double radius = 0;     // corner radius (0 for a circle: its shape clips it)
    double borderWidth = 0;
    double m = -1;         // the smaller side, -1 for a missing size
};
// A circle never takes a corner radius. The inner gap is the given padding, else with a border
// max(m/30, 5 units), else 0; the border is the given one, else max(m/25, 7 units) wide.
ImageFrame imageFrame(const ImageFrameIn &in);

// ---- Progress

double clamp01(double v);
// (position - start) / length, kept to 0…1; 0 for an empty length.
double fraction(double position, double start, double length);
// The ring's sweep for a percentage: percent / 50 × π (100 % is a full turn).
double ringSweep(double percent);
// The ring's start angle: centred on the bottom point, growing up both sides.
double ringStart(double sweep);
// The equaliser band: gain (−20…20 dB) to the bar's length and a track fraction to gain.
double eqLength(double gainDb);
double eqGain(double fraction);
// "0.0 db"
QString eqTagText(double gainDb);

// ---- Texts

// Markdown links open only for http, https and mailto addresses.
bool linkAllowed(const QUrl &url);
// The label of value among values (searched from the last to the first), "" when absent.
QString switchTextLabel(const QVariantList &values, const QStringList &texts, const QVariant &value);

// ---- Settings list

// The colour of a row's leading icon at position index when coloured icons are on.
QColor listIconColor(qsizetype index);

} // namespace MyKitRules
