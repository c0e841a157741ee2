#include "host/allocator_policy.h"

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <malloc.h>

#include <gtest/gtest.h>

namespace {

// Called through a pointer the compiler cannot see through, so no pair of calls is left out.
void* (*volatile allocateBlock)(std::size_t) = std::malloc;

// A decoder's day: frame-sized blocks made and freed by a thread that then ends, while small
// blocks made between them live on. What the allocator holds free afterwards stays with the
// process for good; bounded, the frames have gone back to the system.
TEST(AllocatorPolicyTest, FramesFreedByAnEndedThreadDoNotStayWithTheAllocator) {
  boundAllocatorRetention();
  constexpr std::size_t kFrame = 3 << 20;  // a decoded 1080p frame
  constexpr int kFrames = 16;
  // Left to itself, glibc takes the first such block freed as the size to keep from then on.
  std::free(allocateBlock(kFrame));
  const std::size_t heldBefore = mallinfo2().fordblks;
  std::vector<void*> survivors;
  std::thread decoder([&survivors] {
    std::vector<void*> frames;
    for (int i = 0; i < kFrames; ++i) {
      frames.push_back(allocateBlock(kFrame));
      std::memset(frames.back(), 1, kFrame);
      survivors.push_back(allocateBlock(64));
    }
    for (void* frame : frames) std::free(frame);
  });
  decoder.join();
  const std::size_t held = mallinfo2().fordblks;
  for (void* block : survivors) std::free(block);
  EXPECT_LT(held, heldBefore + kFrame) << held - heldBefore << " bytes of freed frames kept";
}

}  // namespace
