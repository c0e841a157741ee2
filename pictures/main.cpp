// tervik-pictures <step> <arguments>: one picture step, run by a task as its program. Exits 0
// when the output is whole, 1 when the step failed (the reason on standard error), 2 on a call
// it does not understand.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pictures/gif_pack.h"
#include "pictures/keep_profile.h"
#include "pictures/tiff_pages.h"
#include "pictures/webp_frames.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
  if (argc >= 2 && std::strcmp(argv[1], "gif-pack") == 0) return pictures::gifPack(args);
  if (argc >= 2 && std::strcmp(argv[1], "tiff-pages") == 0) return pictures::tiffPages(args);
  if (argc >= 2 && std::strcmp(argv[1], "keep-profile") == 0) return pictures::keepProfile(args);
  if (argc >= 2 && std::strcmp(argv[1], "webp-frames") == 0) return pictures::webpFrames(args);
  if (argc >= 2 && std::strcmp(argv[1], "webp-last-delay") == 0) return pictures::webpLastDelay(args);
  if (argc >= 2 && std::strcmp(argv[1], "keep-delays") == 0) return pictures::keepDelays(args);
  std::fprintf(stderr,
               "usage: tervik-pictures gif-pack|tiff-pages|keep-profile|keep-delays|webp-frames|webp-last-delay "
               "<arguments>\n");
  return 2;
}
