#pragma once

#include <optional>

// A small mutable holder of one value, passed where a callee hands a value back to its caller or
// where several callbacks share one value.
template <typename T>
struct MyObj_c {
    std::optional<T> value;
    MyObj_c() = default;
    explicit MyObj_c(T v) : value(std::move(v)) {}
};

// The sort direction.
enum class MySortOrder_e { Asc, Desc };
