#include "shared/utils/heap_settings.h"

// Any C library header defines __GLIBC__ on that library.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void HeapSettings::apply()
{
#if defined(__GLIBC__)
    // A fixed threshold keeps large blocks in mappings of their own, returned when freed. Left
    // dynamic, the C library raises it to the largest block freed so far: after the media
    // engine's 10 MB probe buffer of each file open, every later block up to that size stayed
    // resident in the heap of the thread that had used it, one more each time the looping
    // background video reopened its file.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void HeapSettings::returnFreedPages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
