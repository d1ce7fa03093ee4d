/*
 * Maps a media action to its log text; the switch has no default, so a value outside the enum ends
 * in an empty string.
 */
#include "MyHotKeyActions.h"

QString MyHotKeyActions::name(MyMediaAction_e action)
{
    switch (action) {
    case MyMediaAction_e::PlayOrPause: return QStringLiteral("playOrPause");
    case MyMediaAction_e::Pause: return QStringLiteral("pause");
    case MyMediaAction_e::Play: return QStringLiteral("play");
    case MyMediaAction_e::Stop: return QStringLiteral("stop");
    case MyMediaAction_e::Previous: return QStringLiteral("previous");
    case MyMediaAction_e::Next: return QStringLiteral("next");
    }
    return {};
}
