#pragma once

#include "MyScaleBreakpoints.h"

#include <QObject>
#include <QVariantMap>

// The rule of the adaptive page layout: one body (narrow builder) or a wide body with a secondary
// body beside it, by the view's width-to-height ratio r.
//
//   ranges tried in the order small, medium, large; the last one that matches wins
//   small               → narrow body over the whole width
//   medium or large     → wide body, and the secondary body beside it when the page has one
//   no range (r is NaN) → narrow body alone
//   body share          → 1 without a secondary body; else 0.5 when r < 1, the layout's ratio otherwise
//
// With the default ranges: r < 1 one body; 1 ≤ r < 1.5 and r ≥ 1.5 body and secondary body.
//
// Seen by QML as the singleton "MyAdaptiveVH": layoutFor(...) gives {wide, secondary, bodyShare} and
// `isColumn` follows the navigator's page area.
class MyAdaptiveVH_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isColumn READ isColumn NOTIFY isColumnChanged)

public:
    struct Choice {
        bool wide = false;        // the wide body builder (else the narrow one)
        bool secondary = false;   // a secondary slot beside the body
        double bodyShare = 1.0;   // the body's share of the width
        bool operator==(const Choice &) const = default;
    };

    static MyAdaptiveVH_c *instance();

    static Choice choose(double viewWidth, double viewHeight, bool hasSecondary, double bodyRatio = 0.5,
                         const MyScaleBreakpoints &small = MyScaleBreakpoints::defaultSmall(),
                         const MyScaleBreakpoints &medium = MyScaleBreakpoints::defaultMedium(),
                         const MyScaleBreakpoints &large = MyScaleBreakpoints::defaultLarge());
    // Ranges given as {begin, end} maps; an undefined one takes its default.
    Q_INVOKABLE QVariantMap layoutFor(double viewWidth, double viewHeight, bool hasSecondary, double bodyRatio,
                                   const QVariant &small, const QVariant &medium, const QVariant &large) const;

    // Whether a view is to be laid out as one column: true while the navigator has no context (the
    // frame has not reported its page area), otherwise whether the page area's ratio is below 1.
    static bool isColumn();
    // The same test for a given view size.
    static bool isColumn(double viewWidth, double viewHeight);

signals:
    void isColumnChanged();

private:
    explicit MyAdaptiveVH_c(QObject *parent = nullptr);
};
