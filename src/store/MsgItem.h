#pragma once

#include <QString>

#include <functional>

// One message of the in-window message list. Owned by MsgStore once inserted; its producer
// changes it in place (through MsgStore::getItem) and then asks the store to rebuild.
struct MsgItem_c {
    QString svg;     // the SVG picture shown for the message
    QString label;   // the text on the message's button in the open panel
    QString text2;   // a second text; no view shows it
    bool flag1 = true;
    bool flag2 = false;
    // Called with the message's id and the message itself when its button is tapped.
    std::function<void(int id, MsgItem_c &item)> onTap;
};

// The window edge the closed message tab sticks to.
enum class PositionDirection_e { Left, Right };
