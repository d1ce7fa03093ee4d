#pragma once

// Registers the navigator ("MyRoute"), the popups ("MyPopup"), the interface texts ("MyViewStr"),
// the adaptive layout rule ("MyAdaptiveVH") and the page argument maker ("MyPageArgs") as
// singletons of the QML module Tesselo.App, and the task type that C++ hands to QML (MyQmlTask,
// what MyRoute.toNamed returns). Call once, before the first QML file loads.
void myRegisterRouteQml();
