#pragma once

#include "MyTheme.h"

// The decoration builders of the built-in themes, by family. Each builder is a pure function of
// its arguments (and `u`, one design unit in logical pixels) and builds a new value each call.
namespace MyThemeDecorations {

// The button corner rule: none for a circle; h/4, or for the Glass family h/2 when h ≠ w.
double buttonRadius(MyThemeIndex_e theme, double h, double w, MyBoxShape_e shape);

// The decoration fields that a theme's factory puts into its record (appbarShadow …
// gridBoxItemDecoration, backgroundGradient, iconDecoration builders, progressStyle,
// favoryListStyle); its colours and style colours are left at their defaults.
MyThemeFields_c builders(MyThemeIndex_e theme);

} // namespace MyThemeDecorations
