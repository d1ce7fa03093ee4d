/*
 * Passes the page's closing on to the floating lyric overlay.
 */
#include "LyricBarrageStyleMiddleware.h"

#include "MyBarrageOverlay.h"

void LyricBarrageStyleMiddleware_c::onPageDispose() { MyBarrageOverlay::notifyStyleChanged(); }
