#pragma once

#include <QtGlobal>

#include <optional>

// The text-shadow style of the lyric overlays, by the codes lyric style records store.
enum class MyTextShadowStyle_e : int { None = 1, BlackShadow = 10, LightShimmer = 20 };

struct MyTextShadowStyle_c {
    // In display order.
    static constexpr MyTextShadowStyle_e all[] = {MyTextShadowStyle_e::None, MyTextShadowStyle_e::BlackShadow,
                                                  MyTextShadowStyle_e::LightShimmer};
    static int toCode(MyTextShadowStyle_e style) { return int(style); }
    // Nothing for a code that is none of the three.
    static std::optional<MyTextShadowStyle_e> fromCode(qint64 code)
    {
        for (MyTextShadowStyle_e s : all)
            if (code == int(s))
                return s;
        return std::nullopt;
    }
};
