#pragma once

#include <QtGlobal>
#include <cstddef>
#include <cstring>

// Word-at-a-time helpers for the short texts of keys, ids and JSON strings. Loads have fixed
// sizes only: a tail copied byte by byte into a word stalls the load after it.

template <typename Word> Word loadWord(const char *at)
{
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Whether n bytes at a and b are equal: words compared in place of a library call.
[[gnu::always_inline]] inline bool sameBytes(const char *a, const char *b, size_t n)
{
    if (n < 8) {
        if (n >= 4)
            return loadWord<quint32>(a) == loadWord<quint32>(b) && loadWord<quint32>(a + n - 4) == loadWord<quint32>(b + n - 4);
        for (size_t at = 0; at < n; ++at) {
            if (a[at] != b[at])
                return false;
        }
        return true;
    }
    for (size_t at = 0; at + 8 < n; at += 8) {
        if (loadWord<quint64>(a + at) != loadWord<quint64>(b + at))
            return false;
    }
    return loadWord<quint64>(a + n - 8) == loadWord<quint64>(b + n - 8);
}
