#pragma once

class QQmlEngine;

// Work the first frame needs, started while the start-up goes on with other steps: the font
// database (fontconfig reads its configuration and the font list) and the OpenGL driver (loaded
// and started once with a context of its own) on workers, and the Qt Quick modules the root view
// imports first (their plugins load on the engine's loader thread). Each only fills caches the
// later steps would otherwise fill on the way to the first frame.
namespace MyStartWarmUp {
// Starts the warm-up; once per process.
void start(QQmlEngine *engine);
// Starts the driver's part alone, as soon as the toolkit is up (start() then skips it).
void startGraphics();
// Waits for the workers; called before the toolkit goes away.
void finish();
} // namespace MyStartWarmUp
