#pragma once

#include <QtGlobal>

// libmpv is not linked: MyMpvLoader.cpp opens the library when a libmpv function is first called,
// or earlier on a worker (myMpvLoadLibrary). Opening it maps some two hundred shared libraries.

// Opens libmpv once (the first caller does the work, later callers wait for it); safe from any
// thread. False when the library is not installed.
bool myMpvLoadLibrary();

struct MyMpvLoadInfo {
    qint64 ms = -1;                // how long opening took; -1 before it was opened
    bool onMainThread = false;     // whether the program's main (GUI) thread opened it
};
MyMpvLoadInfo myMpvLoadInfo();
