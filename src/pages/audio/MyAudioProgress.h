#pragma once

#include "MyLyricStyle.h" // MyDirection_e: which way a bar fills, codes 1..4

#include <QtGlobal>

// What the progress and song-info views show of the player, as pure functions.
//
//   play fraction    a duration under one whole second: 0 while loading, else 0.5; otherwise the
//                    position's whole seconds over the duration's whole seconds (may exceed 1:
//                    a position past the reported duration)
//   buffer fraction  cacheLength when above 0; else 0 while loading, else 0.77
//   drawn fraction   what a bar draws of a fraction: 0..1, anything above 1 full
//   seek fraction    the pointer's place along the bar's direction, from where the bar starts
//                    filling: the horizontal fraction for LeftToRight (x) and RightToLeft (1 - x),
//                    the vertical one for TopToBottom (y) and BottomToTop (1 - y); x and y are
//                    measured from the bar's top-left corner
struct MyAudioProgress_c {
    static double playFraction(qint64 durationMs, qint64 positionMs, bool loading);
    static double bufferFraction(double cacheLength, bool loading);
    static double drawnFraction(double fraction);
    static double seekFraction(MyDirection_e direction, double x, double y);
    // The whole seconds the time texts show, so views redraw about once a second.
    static qint64 wholeSeconds(qint64 ms) { return ms > 0 ? ms / 1000 : 0; }
};
