#pragma once

// Registers the navigator ("MyRoute"), the toast and loading overlay ("MyPopup") and the interface
// texts ("MyViewStr") as singletons of the QML module Tesselo.App, and QCoro's QML task type (what
// MyRoute.toNamed returns to QML). Call once, before the first QML file loads.
void myRegisterRouteQml();
