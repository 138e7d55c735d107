#pragma once

#include <QtGlobal>
#include <cstddef>
#include <cstring>

// Whether n bytes at a and b are equal, for the short texts of keys and ids: words compared
// in place of a library call.
[[gnu::always_inline]] inline bool sameBytes(const char *a, const char *b, size_t n)
{
    const auto word = [](const char *at) {
        quint64 value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    if (n < 8) {
        const auto half = [](const char *at) {
            quint32 value;
            std::memcpy(&value, at, sizeof value);
            return value;
        };
        if (n >= 4)
            return half(a) == half(b) && half(a + n - 4) == half(b + n - 4);
        for (size_t at = 0; at < n; ++at) {
            if (a[at] != b[at])
                return false;
        }
        return true;
    }
    for (size_t at = 0; at + 8 < n; at += 8) {
        if (word(a + at) != word(b + at))
            return false;
    }
    return word(a + n - 8) == word(b + n - 8);
}
