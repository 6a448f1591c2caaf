#include "core/services/process_memory.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <malloc.h>
#endif

void keepFreedMemory()
{
#ifdef Q_OS_LINUX
    // Up to 64 MB free at the top of a heap stays with the process, and blocks up to
    // 32 MB (the largest the library allows) come from the heap rather than from
    // mappings of their own, which would be unmapped again on every free.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
}
