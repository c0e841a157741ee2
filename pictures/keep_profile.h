#pragma once

#include <string>
#include <vector>

namespace pictures {

// `keep-profile [--last-delay <ms> | --delays] <source> <output> -- <program> <arguments>`: runs
// the program (a first word "ffmpeg" is the one $TERVIK_FFMPEG names, else the one on the PATH;
// "webp-frames" is that step of this program), which writes the GIF or WebP `output`, then gives
// that file the colour profile `source` (a GIF, PNG or WebP) carries, byte for byte, as
// ImageMagick places one (see copyWithColourProfile); with --last-delay, the last frame of
// `output` is given that time; with --delays, every frame is given the time of the source's
// (an animated GIF or WebP) frame of its place. The program's standard output
// and error are this step's own (ffmpeg's progress lines go straight through). The file with
// the profile is written whole beside `output` and synced before it replaces it. Exits 0 with
// `output` whole; 1 after any failure (no profile in `source`, the program's exit status, a
// write error), with `output` removed and the reason on standard error; 2 on arguments it does
// not understand. A SIGTERM, SIGINT or SIGHUP ends the program too and removes the files.
int keepProfile(const std::vector<std::string>& args);

// `keep-delays <source> <output> -- <program> <arguments>`: runs the program as keep-profile
// does, which writes the animated GIF or WebP `output`, then gives each of its frames the time of
// the frame of its place in `source` (an animated GIF or WebP), as setFrameDelays does: ffmpeg
// times no frame shorter than a hundredth. Exits as keep-profile does (a frame count other than
// the source's fails).
int keepDelays(const std::vector<std::string>& args);

// `webp-last-delay <ms> <output> -- <program> <arguments>`: runs the program as keep-profile does,
// which writes the animated WebP `output`, then gives its last frame the time `ms`: ffmpeg's WebP
// writer gives it the mean of the others'. Exits as keep-profile does.
int webpLastDelay(const std::vector<std::string>& args);

}  // namespace pictures
