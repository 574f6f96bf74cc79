#include "HeapPolicy.h"

#include <malloc.h>

namespace HeapPolicy {

void returnLargeBlocks()
{
    // Setting the bound at all keeps it fixed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

}
