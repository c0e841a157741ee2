#pragma once

#include <string>
#include <vector>

namespace pictures {

// `tiff-pages [--pages <n>] [--profile <source>] <output> -- <program> <arguments>`: runs the
// program (a first word "ffmpeg" is the one $TERVIK_FFMPEG names, else the one on the PATH), which writes frames to its
// standard output as PAM pictures ("-f image2pipe -c:v pam -"), and writes each frame as it
// comes as one page of the multi-page TIFF `output`: a palette page for a frame of at most 256
// opaque colours, grey, grey and alpha, RGB or RGBA (unassociated alpha) otherwise, each
// compressed with LZW, 8 or 16 bits a sample as the frame has them. With --pages the frame
// count must be <n> (a damaged input that ffmpeg reads short is a failure, not fewer pages).
// With --profile every page carries the colour profile the GIF or PNG <source> carries, byte
// for byte (its ICC tag, as ImageMagick writes it); a source without one fails the step.
// Prints "frame=<pages written>" after each page. Exits 0 with the file whole; 1 after any
// failure (the program's exit status, a frame cut short, a write error), with the file removed
// and the reason on standard error; 2 on arguments it does not understand. A SIGTERM, SIGINT or
// SIGHUP ends the program too and removes the file. The program may be given as "webp-frames
// <input> -- <program> <arguments>": it then reads the frames of the animated WebP `input` from
// its inputs "pipe:N", fed by this step (see WebpFeeds), and a frame that cannot be decoded fails
// the step with that reason.
int tiffPages(const std::vector<std::string>& args);

}  // namespace pictures
