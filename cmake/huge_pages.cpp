// Loaded into the compiler (LD_PRELOAD) by the build and the include checks: asks the kernel for
// huge pages for every large anonymous mapping. GCC's collector maps its heap 2 MiB at a time with
// mmap; where the kernel gives huge pages only on request (transparent_hugepage = madvise), each
// 4 KiB page of those 400 MB was a page fault of its own and a TLB entry. Asked, a compile takes
// 4,000 page faults instead of 100,000 and a fifth to a third less CPU. Elsewhere (always, never)
// the request changes nothing.
#include <cstddef>
#include <dlfcn.h>

#include <sys/mman.h>

namespace {
constexpr std::size_t hugePage = std::size_t{2} << 20;
using Mmap = void* (*)(void*, std::size_t, int, int, int, off_t);
}  // namespace

extern "C" void* mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset) {
  static const auto real = reinterpret_cast<Mmap>(dlsym(RTLD_NEXT, "mmap"));
  void* mapped = real(address, length, protection, flags, fd, offset);
  if (mapped != MAP_FAILED && (flags & MAP_ANONYMOUS) != 0 && length >= hugePage) {
    // Only a request: memory without huge pages works the same.
    madvise(mapped, length, MADV_HUGEPAGE);
  }
  return mapped;
}
