#pragma once

#include <QString>

// A toast of MyPopup the user must be able to read whole (files skipped, and why): for its 3 s
// later toasts do not replace it but wait, and the last of them shows when its time is over. A
// loading indicator, a success toast and MyPopup::closeEasy still take its place. An empty text
// changes nothing.
//
// MyPopup writes every toast it shows to the info log ("toast", its text) and every toast
// replaced before its time ("toast cut short", its text and what took its place).
void myShowLastingToast(const QString &text);
