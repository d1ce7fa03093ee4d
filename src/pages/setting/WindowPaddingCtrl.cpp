/*
 * Moves the window scale and margins in steps of whole hundredths, reading the current value from
 * the theme store and writing the result back when it stays in range. No value is cached here, so
 * a step starts from what the store holds at that moment.
 */
#include "WindowPaddingCtrl.h"

#include "GlobalStore.h"
#include "ThemeStore.h"

#include <cmath>

// Rounding matters because 0.29 * 100 comes out just below 29 in binary; a plain cast would give
// 28 and a step could get stuck.
int MyHundredthStep_c::hundredths(double value) { return int(std::lround(value * 100)); }

std::optional<double> MyHundredthStep_c::step(double value, int delta, double minLimit, double maxLimit)
{
    const int next = hundredths(value) + delta;
    if (next < hundredths(minLimit) || next > hundredths(maxLimit))
        return std::nullopt;
    return next / 100.0;
}

QString MyHundredthStep_c::percentText(double value) { return QString::number(hundredths(value)) + QStringLiteral(" %"); }

void WindowPaddingCtrl::scaleStep(int delta)
{
    ThemeStore *theme = GlobalStore::theme_s();
    if (const auto next = MyHundredthStep_c::step(theme->windowScan(), delta, scaleMin, scaleMax))
        theme->setWindowScan(*next);
}

void WindowPaddingCtrl::scaleReset() { GlobalStore::theme_s()->setWindowScan(1.0); }

double WindowPaddingCtrl::padding(const QString &side) const
{
    const MyPadding_c p = GlobalStore::theme_s()->windowPadding();
    if (side == u"top") return p.top;
    if (side == u"bottom") return p.bottom;
    if (side == u"left") return p.left;
    if (side == u"right") return p.right;
    return 0;
}

void WindowPaddingCtrl::paddingStep(const QString &side, int delta)
{
    if (const auto next = MyHundredthStep_c::step(padding(side), delta, paddingMin, paddingMax))
        setPadding(side, *next);
}

void WindowPaddingCtrl::paddingReset(const QString &side) { setPadding(side, 0); }

// The record is read whole and one side replaced, so the other three margins keep their values. An
// unknown side returns before the store is written.
void WindowPaddingCtrl::setPadding(const QString &side, double value)
{
    ThemeStore *theme = GlobalStore::theme_s();
    MyPadding_c p = theme->windowPadding();
    if (side == u"top") p.top = value;
    else if (side == u"bottom") p.bottom = value;
    else if (side == u"left") p.left = value;
    else if (side == u"right") p.right = value;
    else return;
    theme->setWindowPadding(p);
}
