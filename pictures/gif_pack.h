#pragma once

#include <string>
#include <vector>

namespace pictures {

// `gif-pack <input> <output>`: the GIF written again without loss, smaller. Every frame shows
// exactly the pixels it showed (transparency too), with its delay and disposal; the loop count,
// comments and application blocks are kept where they stood. The first frame covers the whole
// canvas (a reader of it alone shows the picture, not a piece of it); each later one stores only the
// rectangle it changes, in whichever of its colour tables (its own, with only the colours it
// uses, or one table for the whole file) and whichever filling of its unchanged pixels
// (transparent, their own colour, or what continues the compressor's strings) comes out
// smallest, at the smallest code size. Reads and writes frame by frame: a few canvases in memory.
// Prints "save image[<output>]: <n> of <m>, <p>% complete" lines on standard output as it goes.
// Exits 0 with the output whole; 1 on a failure (the reason on standard error, no output left);
// 2 on a call it does not understand.
int gifPack(const std::vector<std::string>& args);

}  // namespace pictures
