#pragma once

// The C library's heap settings of the client process, applied first thing in main() and by
// the benchmarks that measure the client's memory.
class HeapSettings
{
public:
    static void apply();
};
