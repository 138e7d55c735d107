#pragma once

// The C library's heap settings of the client process, applied first thing in main() and by
// the benchmarks that measure the client's memory.
class HeapSettings
{
public:
    static void apply();
    // Hands the free pages of every heap back to the system. The C library keeps freed blocks
    // for reuse and by itself returns only those at the top of a heap, so what start-up
    // compiled, loaded and threw away would otherwise stay resident for the whole run.
    static void returnFreedPages();
};
