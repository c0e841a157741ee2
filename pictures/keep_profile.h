#pragma once

#include <string>
#include <vector>

namespace pictures {

// `keep-profile [--last-delay <ms>] <source> <output> -- <program> <arguments>`: runs the program (a first word
// "ffmpeg" is the one $TERVIK_FFMPEG names, else the one on the PATH), which writes the GIF or
// WebP `output`, then gives that file the colour profile `source` (a GIF or PNG) carries, byte
// for byte, as ImageMagick places one (see copyWithColourProfile); with --last-delay, `output` is
// an animated WebP whose last frame is given that time. The program's standard output
// and error are this step's own (ffmpeg's progress lines go straight through). The file with
// the profile is written whole beside `output` and synced before it replaces it. Exits 0 with
// `output` whole; 1 after any failure (no profile in `source`, the program's exit status, a
// write error), with `output` removed and the reason on standard error; 2 on arguments it does
// not understand. A SIGTERM, SIGINT or SIGHUP ends the program too and removes the files.
int keepProfile(const std::vector<std::string>& args);

// `webp-last-delay <ms> <output> -- <program> <arguments>`: runs the program as keep-profile does,
// which writes the animated WebP `output`, then gives its last frame the time `ms`: ffmpeg's WebP
// writer gives it the mean of the others'. Exits as keep-profile does.
int webpLastDelay(const std::vector<std::string>& args);

}  // namespace pictures
