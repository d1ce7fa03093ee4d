import QtQuick

// The wide button: full width, 144 units high, selected and raised, a label without icon (50 sp
// with 10 units of letter spacing). With the theme's selected decoration it is drawn with all
// corners curved by 72 units inside `margin` (design units, -1 = 50 on every side); without one
// it is a plain full-width box with no margin.
//
// Properties: text, tap or asyncTap, isLoading, margin (see MyBtn).
MyBtn {
    big: true
    size: 144
    selected: true
    shadow: true
}
