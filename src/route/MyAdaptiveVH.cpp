/*
 * Chooses between one and two page bodies by the view's width-to-height ratio. choose() holds the
 * rule and depends on its arguments alone; layoutFor() supplies default ranges, calls it and packs
 * the result into a map for QML. isColumn() is a separate, simpler test on the navigator's page
 * area, and the instance passes on the navigator's size signal so that bindings to it are
 * evaluated again.
 */
#include "MyAdaptiveVH.h"

#include "MyRoute.h"

MyAdaptiveVH_c::MyAdaptiveVH_c(QObject *parent)
    : QObject(parent)
{
    connect(MyNavigator_c::instance(), &MyNavigator_c::viewSizeChanged, this, &MyAdaptiveVH_c::isColumnChanged);
}

MyAdaptiveVH_c *MyAdaptiveVH_c::instance()
{
    // Never deleted, so it stays valid until the process ends.
    static MyAdaptiveVH_c *const s = new MyAdaptiveVH_c();
    return s;
}

MyAdaptiveVH_c::Choice MyAdaptiveVH_c::choose(double viewWidth, double viewHeight, bool hasSecondary, double bodyRatio,
                                              const MyScaleBreakpoints &small, const MyScaleBreakpoints &medium,
                                              const MyScaleBreakpoints &large)
{
    const double r = MyScaleBreakpoints::ratio(viewWidth, viewHeight);
    enum { None, Small, Medium, Large } range = None;
    // Separate ifs, not an else chain: a later match has to overwrite an earlier one.
    if (small.isConformRatio(r))
        range = Small;
    if (medium.isConformRatio(r))
        range = Medium;
    if (large.isConformRatio(r))
        range = Large;

    Choice choice;
    choice.wide = range == Medium || range == Large;
    choice.secondary = choice.wide && hasSecondary;
    // With the default ranges a wide layout has r ≥ 1, so the 0.5 applies only when a caller's
    // medium or large range reaches below 1.
    if (choice.secondary)
        choice.bodyShare = r < 1.0 ? 0.5 : bodyRatio;
    return choice;
}

QVariantMap MyAdaptiveVH_c::layoutFor(double viewWidth, double viewHeight, bool hasSecondary, double bodyRatio,
                                   const QVariant &small, const QVariant &medium, const QVariant &large) const
{
    const auto range = [](const QVariant &v, MyScaleBreakpoints fallback) {
        return v.isValid() && !v.isNull() ? MyScaleBreakpoints::fromVariant(v) : fallback;
    };
    const Choice c = choose(viewWidth, viewHeight, hasSecondary, bodyRatio,
                            range(small, MyScaleBreakpoints::defaultSmall()),
                            range(medium, MyScaleBreakpoints::defaultMedium()),
                            range(large, MyScaleBreakpoints::defaultLarge()));
    return {{QStringLiteral("wide"), c.wide}, {QStringLiteral("secondary"), c.secondary},
            {QStringLiteral("bodyShare"), c.bodyShare}};
}

bool MyAdaptiveVH_c::isColumn()
{
    const MyNavigator_c *nav = MyNavigator_c::instance();
    if (!nav->hasContext())
        return true;
    return isColumn(nav->viewWidth(), nav->viewHeight());
}

bool MyAdaptiveVH_c::isColumn(double viewWidth, double viewHeight)
{
    // No lower bound and an upper one of 1: 600 × 800 gives 0.75 and one column, 800 × 600 gives
    // 1.33 and does not.
    return MyScaleBreakpoints{std::nullopt, 1.0}.isConform(viewWidth, viewHeight);
}
