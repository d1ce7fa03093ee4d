#pragma once

// How a runner (a fake served by a process of its own, build/tests/fake_*_runner) ends: SIGTERM
// (a test's QProcess::terminate, kill), SIGINT (Ctrl-C), SIGHUP (its terminal closed) and SIGPIPE
// (the reader of its output went away) quit its event loop, so that main returns and the
// temporary folders its fakes made (the WebDAV key, the cloud's objects, the media) are removed.
// Call it once the QCoreApplication exists and before any such folder is made; a signal that
// comes before the event loop runs ends the loop as soon as it starts. False, with the reason on
// the standard error stream, when the signals cannot be watched.
bool quitOnStopSignals();
