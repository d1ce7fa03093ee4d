#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The value types of the list kit: the layout choice, the state of a control of the list frame and
// of an event, and the scroll events a list can report its first shown row on.

// The layout of a list; each value is its stored code (the settings row of the user's default).
// The views only ask whether the settled value is GridBox; Auto settled as such behaves as the list.
enum class MyListLayoutType_e { Auto = 1, ListBox = 10, GridBox = 20 };

struct MyListLayoutType_c {
    static QString toName(MyListLayoutType_e type);     // "自动", "列表布局", "网格布局"
    static QString toDepict(MyListLayoutType_e type);   // Auto's explanation; "" for the others
    static int toCode(MyListLayoutType_e type);         // 1, 10, 20
    // The value of the code 1, 10 or 20; nothing for any other code.
    static std::optional<MyListLayoutType_e> toEnum(qint64 code);
};

// The layout argument a list store is created with: left out (the list layout), the user's default
// (`userDefault()`, the lists of songs, playlists, song folders and cloud files), or a fixed value.
struct MyListLayoutArg_c {
    enum class Kind { LeftOut, UserDefault, Given };
    Kind kind = Kind::LeftOut;
    MyListLayoutType_e value = MyListLayoutType_e::ListBox;

    static MyListLayoutArg_c leftOut() { return {}; }
    static MyListLayoutArg_c userDefault() { return {Kind::UserDefault, MyListLayoutType_e::ListBox}; }
    static MyListLayoutArg_c of(MyListLayoutType_e type) { return {Kind::Given, type}; }
};

// A control of the list frame: shown and acting, left out, or shown without its action.
enum class MyListCtrlBtnState_e { Show, Hide, Disable };

template <typename F>
struct MyListCtrlBtn_c {
    MyListCtrlBtnState_e state = MyListCtrlBtnState_e::Hide;
    F fun;   // may be empty: a shown control without action runs the kit's own step

    static MyListCtrlBtn_c hidden() { return {MyListCtrlBtnState_e::Hide, F()}; }
    static MyListCtrlBtn_c shown(F f = F()) { return {MyListCtrlBtnState_e::Show, std::move(f)}; }
    bool isHide() const { return state == MyListCtrlBtnState_e::Hide; }
    bool isShow() const { return state == MyListCtrlBtnState_e::Show; }
    // Shown with its action (or the kit's own step): a tap does something.
    bool acts() const { return state == MyListCtrlBtnState_e::Show; }
};

// An event of the list (pull-to-refresh): a disabled event counts as absent.
enum class MyListEventState_e { Enable, Disable };

template <typename F>
struct MyListEvent_c {
    MyListEventState_e state = MyListEventState_e::Enable;
    F fun;
};

// The scroll events after which a list reports its first shown row (`onScrollFun`).
enum class MyListScrollEvent_e { ScrollStart, ScrollUpdate, ScrollEnd };
