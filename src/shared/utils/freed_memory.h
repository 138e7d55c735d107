#pragma once

// Hands the free pages of every heap back to the system. The C library keeps freed blocks for
// reuse and by itself returns only those at the top of a heap, so what start-up compiled,
// loaded and threw away would otherwise stay resident for the whole run. A no-op where the C
// library returns memory by itself.
void returnFreedMemory();
