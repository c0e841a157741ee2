#pragma once

#include <string>

namespace pictures {

// The colour profile (ICC) a GIF ("ICCRGBG1" application block), a PNG ("iCCP" chunk, also of
// an animated one) or a WebP ("ICCP" chunk) carries, byte for byte. False with `why` set when the
// file cannot be read or carries none.
bool readColourProfile(const std::string& path, std::string& profile, std::string& why);

// Copies the GIF or WebP `from` to `to` with `profile` in it, where ImageMagick writes one: a
// GIF's "ICCRGBG1" application block before its first frame (after the loop block), a WebP's
// "ICCP" chunk after its extended header, with the header's flag for it set. Reads and writes a
// buffer at a time; `to` is written whole and synced to disk, or not left at all. False with
// `why` set otherwise (a WebP without an extended header is refused).
bool copyWithColourProfile(const std::string& from, const std::string& to, const std::string& profile,
                           std::string& why);

}  // namespace pictures
