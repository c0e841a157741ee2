#include "host/allocator_policy.h"

#include <malloc.h>

namespace {

// Frames, packets and pictures are larger: each is mapped on its own and unmapped when freed.
constexpr int kMappedFromBytes = 256 * 1024;
constexpr int kArenas = 4;

}  // namespace

void boundAllocatorRetention() {
  // A fixed threshold also stops glibc from moving it up to the largest block freed so far.
  mallopt(M_MMAP_THRESHOLD, kMappedFromBytes);
  mallopt(M_ARENA_MAX, kArenas);
}
