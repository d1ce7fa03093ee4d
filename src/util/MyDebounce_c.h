#pragma once

#include "MyThrottle_c.h"

// Runs the callback once, the quiet time after the last value received, with that value. The
// program's inputs use 500 ms.
template <typename T>
class MyDebounce_c : public MyTimedCallback_c<T> {
public:
    explicit MyDebounce_c(std::function<void(T)> callback,
                          std::chrono::milliseconds quiet = std::chrono::milliseconds(500))
        : MyTimedCallback_c<T>(quiet, std::move(callback), true)
    {
    }
};
