#pragma once

class QQmlEngine;
class QUrl;

// Work the first frame needs, started while the start-up goes on with other steps: the font
// database (fontconfig reads its configuration and the font list) and, when the program draws
// through OpenGL (myChosenGraphicsApi), the OpenGL driver (loaded, and the platform's check of it
// made, on a worker), and the root view's documents with the modules they import (on the
// engine's loader thread; their QML types must be registered first).
// Each only fills caches the later steps would otherwise fill on the way to the first frame.
namespace MyStartWarmUp {
// Starts the warm-up; once per process. rootView is the document the root view loads (none: its
// documents load with the root view).
void start(QQmlEngine *engine, const QUrl &rootView);
// Starts the driver's part alone, as soon as the toolkit is up (start() then skips it).
void startGraphics();
// Waits for the driver's part: the platform's answer whether a window may render on a thread of
// its own must be in before the first window asks for it.
void waitForGraphics();
// Waits for the workers; called before the toolkit goes away.
void finish();
} // namespace MyStartWarmUp
