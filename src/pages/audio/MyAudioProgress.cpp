/*
 * Pure functions that turn player times, buffer lengths and pointer places into bar fractions;
 * they share no state.
 */
#include "MyAudioProgress.h"

#include <algorithm>

double MyAudioProgress_c::playFraction(qint64 durationMs, qint64 positionMs, bool loading)
{
    // Both times drop to whole seconds first: 45900 ms of 90500 ms gives 45 / 90 = 0.5.
    const qint64 duration = wholeSeconds(durationMs);
    if (duration < 1)
        return loading ? 0.0 : 0.5;
    return double(wholeSeconds(positionMs)) / double(duration);
}

double MyAudioProgress_c::bufferFraction(double cacheLength, bool loading)
{
    if (cacheLength > 0)
        return cacheLength;
    return loading ? 0.0 : 0.77;
}

double MyAudioProgress_c::drawnFraction(double fraction)
{
    // NaN compares false both ways: drawn empty.
    return fraction > 0 ? std::min(fraction, 1.0) : 0.0;
}

double MyAudioProgress_c::seekFraction(MyDirection_e direction, double x, double y)
{
    double f = 0;
    switch (direction) {
    case MyDirection_e::LeftToRight: f = x; break;
    case MyDirection_e::RightToLeft: f = 1 - x; break;
    case MyDirection_e::TopToBottom: f = y; break;
    case MyDirection_e::BottomToTop: f = 1 - y; break;
    }
    // A pointer beyond the bar is clamped: RightToLeft with x = 1.2 gives -0.2, so 0.
    return f > 0 ? std::min(f, 1.0) : 0.0;
}
