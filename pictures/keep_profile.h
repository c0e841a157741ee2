#pragma once

#include <string>
#include <vector>

namespace pictures {

// `keep-profile <source> <output> -- <program> <arguments>`: runs the program (a first word
// "ffmpeg" is the one $TERVIK_FFMPEG names, else the one on the PATH), which writes the GIF or
// WebP `output`, then gives that file the colour profile `source` (a GIF or PNG) carries, byte
// for byte, as ImageMagick places one (see copyWithColourProfile). The program's standard output
// and error are this step's own (ffmpeg's progress lines go straight through). The file with
// the profile is written whole beside `output` and synced before it replaces it. Exits 0 with
// `output` whole; 1 after any failure (no profile in `source`, the program's exit status, a
// write error), with `output` removed and the reason on standard error; 2 on arguments it does
// not understand. A SIGTERM, SIGINT or SIGHUP ends the program too and removes the files.
int keepProfile(const std::vector<std::string>& args);

}  // namespace pictures
