#include "shared/utils/freed_memory.h"

// Any C library header defines __GLIBC__ where it applies.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
