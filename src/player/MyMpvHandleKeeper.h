#pragma once

struct mpv_handle;

// A libmpv handle outlives the video render contexts made on it: libmpv requires every render
// context to be freed (on its render thread) before the handle is destroyed, while the engine is
// disposed on the GUI thread when the stores close, possibly before the views are gone.
//
//   myMpvHoldHandle     a render thread is about to make a render context on the handle; false
//                       when the handle has been released already (make none)
//   myMpvUnholdHandle   that render context has been freed
//   myMpvReleaseHandle  the engine lets go: the handle is destroyed now when nothing holds it,
//                       else paused and destroyed when the last holder lets go
//
// Safe from any thread.
bool myMpvHoldHandle(mpv_handle *handle);
void myMpvUnholdHandle(mpv_handle *handle);
void myMpvReleaseHandle(mpv_handle *handle);
