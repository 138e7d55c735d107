#pragma once

#include <cstdio>
#include <cstdlib>

// What must hold beyond "no crash": a broken rule is reported and aborts, so the fuzzer keeps
// the input that broke it.
#define FUZZ_CHECK(condition)                                                                        \
    do {                                                                                             \
        if (!(condition)) {                                                                          \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition);             \
            std::abort();                                                                            \
        }                                                                                            \
    } while (false)
