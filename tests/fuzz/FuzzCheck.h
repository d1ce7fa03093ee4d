#pragma once

// What the fuzz targets share: a property that must hold, and the reader an input's first byte
// picks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Stops the run with the property's name when it does not hold (stderr is closed while fuzzing,
// so the name goes to stdout).
inline void require(bool ok, const char *what)
{
    if (!ok) {
        std::printf("property failed: %s\n", what);
        std::fflush(stdout);
        std::abort();
    }
}

// The index in `kinds` (a string of letters) that the byte picks: a letter of it by its place,
// any other byte by its value.
template <std::size_t N>
std::size_t fuzzKind(std::uint8_t first, const char (&kinds)[N])
{
    const char *hit = first != 0 ? std::strchr(kinds, first) : nullptr;
    return hit ? std::size_t(hit - kinds) : first % (N - 1);
}
