// The library the build loads into the compiler (cmake/huge_pages.cpp): its mmap maps what the
// system's maps, fails as it fails, and asks for huge pages for large anonymous mappings only.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <string>

#include <QFileInfo>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <sys/mman.h>

namespace {

using MmapFunction = void* (*)(void*, std::size_t, int, int, int, off_t);

constexpr std::size_t kMiB = std::size_t{1} << 20;

// The VmFlags of the mapping of this process that holds `address` (its line of /proc/self/smaps).
std::string mappingFlags(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<unsigned long>(address);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long start = 0;
    unsigned long end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2 && line.find(':') > line.find(' ')) {
      inside = start <= at && at < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return {};
}

bool asksForHugePages(const void* address) { return mappingFlags(address).find(" hg") != std::string::npos; }

}  // namespace

TEST(CompilerHugePages, LargeAnonymousMappingsAskForHugePagesAndNothingElseChanges) {
  const std::string library = TERVIK_COMPILER_PRELOAD;
  if (library.empty()) GTEST_SKIP() << "this build runs the compiler without it (TERVIK_COMPILER_HUGE_PAGES)";
  if (!QFileInfo::exists("/sys/kernel/mm/transparent_hugepage")) GTEST_SKIP() << "the kernel has no huge pages";
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  const auto mapWith = reinterpret_cast<MmapFunction>(dlsym(handle, "mmap"));
  ASSERT_NE(mapWith, nullptr);

  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  ASSERT_TRUE(file.resize(4 * kMiB));
  const struct {
    const char* name;
    std::size_t length;
    bool fromFile;
    bool hugePages;
  } rows[] = {
      {"4 MiB of memory", 4 * kMiB, false, true},
      {"2 MiB of memory", 2 * kMiB, false, true},
      {"1 MiB of memory", kMiB, false, false},
      {"4 MiB of a file", 4 * kMiB, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int flags = row.fromFile ? MAP_SHARED : MAP_PRIVATE | MAP_ANONYMOUS;
    auto* mapped = static_cast<char*>(
        mapWith(nullptr, row.length, PROT_READ | PROT_WRITE, flags, row.fromFile ? file.handle() : -1, 0));
    ASSERT_NE(mapped, MAP_FAILED) << std::strerror(errno);
    mapped[row.length - 1] = 'x';
    EXPECT_EQ(mapped[row.length - 1], 'x');
    EXPECT_EQ(asksForHugePages(mapped), row.hugePages) << mappingFlags(mapped);
    munmap(mapped, row.length);
  }

  // A mapping the system refuses is refused the same way.
  errno = 0;
  EXPECT_EQ(mapWith(nullptr, 4 * kMiB, PROT_READ, MAP_PRIVATE, -1, 0), MAP_FAILED);
  EXPECT_EQ(errno, EBADF);
  dlclose(handle);
}
