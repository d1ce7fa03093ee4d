#pragma once

// How long a test waits for its window to be shown or to take the focus. On an idle machine it
// takes a fraction of a second; beside a loaded build the X server and the test wait for a CPU,
// and Qt's default of 5 s ran out.
inline constexpr int myWindowWaitMs = 30000;
