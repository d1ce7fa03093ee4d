#pragma once

#include <QtGlobal>

#include <optional>

// The direction of a progress track, by the codes lyric style records store.
enum class MyDirection_e : int { LeftToRight = 1, RightToLeft = 2, TopToBottom = 3, BottomToTop = 4 };

struct MyDirection_c {
    // Nothing for a code outside 1…4.
    static std::optional<MyDirection_e> fromCode(qint64 code)
    {
        if (code < int(MyDirection_e::LeftToRight) || code > int(MyDirection_e::BottomToTop))
            return std::nullopt;
        return MyDirection_e(code);
    }
};
