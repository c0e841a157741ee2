#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pictures/tiff_lzw.h"

namespace pictures {

// How a page's samples are stored: one grey, grey and alpha, red green blue, with alpha, or an
// index into the page's own colour map.
enum class TiffPageKind { gray, grayAlpha, rgb, rgba, palette };

// One page as the writer asks for it: its rows come from `fillRows(first, count, into)`, which
// writes `count` rows from row `first` as interleaved samples of `bits` (8, or 16 in the
// machine's order). A palette page has 8-bit indices into `palette` (red, green, blue).
struct TiffPage {
  int width = 0;
  int height = 0;
  TiffPageKind kind = TiffPageKind::rgb;
  int bits = 8;
  std::array<std::uint8_t, 3 * 256> palette{};
  int paletteSize = 0;
  std::function<void(int first, int count, std::uint8_t* into)> fillRows;
};

// A multi-page TIFF written as its pages come, each compressed with LZW and forgotten once it
// is on disk: memory holds one strip, whatever the page count. Each page is a page of one
// document (NewSubfileType PAGE, PageNumber), at 72 pixels an inch (a frame of an animation has
// no resolution of its own). The file is whole only once finish() succeeded; until then, and
// after any failure, discard() or the destructor removes it.
class TiffWriter {
 public:
  // `pages`: how many pages the document will have, 0 when not known (each page's PageNumber is
  // set right at the end when it differs).
  TiffWriter(std::string path, int pages);
  ~TiffWriter();
  TiffWriter(const TiffWriter&) = delete;
  TiffWriter& operator=(const TiffWriter&) = delete;

  bool open();
  // A colour profile (ICC) every page carries from then on, as ImageMagick writes one.
  void setColourProfile(std::string profile) { _profile = std::move(profile); }
  bool add(const TiffPage& page);
  bool finish();
  void discard();
  int pages() const { return _pageCount; }
  // Why the last call failed, naming the file.
  const std::string& error() const { return _error; }

 private:
  bool _write(const void* data, std::size_t size);
  bool _flush();
  bool _patch(std::uint64_t at, const void* data, std::size_t size);
  bool _fail(const char* what, int code);

  std::string _path;
  int _expected = 0;
  int _fd = -1;
  bool _created = false;  // only a file this writer made is ever removed
  bool _finished = false;
  std::string _error;
  std::string _profile;
  std::vector<std::uint8_t> _buffer;
  std::uint64_t _offset = 0;  // of the next byte written
  std::uint64_t _link = 4;  // where the offset of the next page's directory goes
  int _pageCount = 0;
  std::vector<std::uint64_t> _pageNumberAt;  // each page's PageNumber value
  TiffLzw _lzw;
  std::vector<std::uint8_t> _strip;
  std::vector<std::uint8_t> _compressed;
};

}  // namespace pictures
