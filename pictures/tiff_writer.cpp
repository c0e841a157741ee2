/*
 * Writes a multi-page TIFF one page at a time. A page's rows are fetched in strips, differenced
 * unless they are palette indices, compressed and put out, followed by a directory that describes
 * them. The directories form a chain: each new one is reached by patching the offset field its
 * predecessor, or the header, left at zero. Calls go open, add for each page, then finish;
 * discard, or the destructor, removes a file that was not finished. Writes pass through one
 * buffer, so it must be flushed before bytes already written are patched.
 */
#include "pictures/tiff_writer.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace pictures {

namespace {

// Written once this much is gathered; a page's directory is linked in after its page is out.
constexpr std::size_t kTiffWriteBuffer = 1 << 20;
// A strip holds at most this many bytes of samples: one for a 640x480 page, as ImageMagick
// writes it, and a bounded buffer for any reader of a large one.
constexpr std::size_t kTiffStripBytes = 1 << 20;
// Field types of a directory entry; one value takes 2, 4, 8 and 1 bytes in this order.
constexpr std::uint16_t kTiffShort = 3;
constexpr std::uint16_t kTiffLong = 4;
constexpr std::uint16_t kTiffRational = 5;
constexpr std::uint16_t kTiffUndefined = 7;

// One directory entry before its place is known. `count` is the number of values, not bytes: three
// shorts have count 3 and six bytes of value.
struct TiffEntry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::vector<std::uint8_t> value;  // in the file's order, padded to an even size
};

// Copies the value's bytes in machine order, which matches the order mark in the header. The width
// written is that of T, so callers cast to the exact field size.
template <typename T>
void appendTiffValue(std::vector<std::uint8_t>& bytes, T value) {
  const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
  bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

TiffEntry tiffShorts(std::uint16_t tag, const std::vector<std::uint16_t>& values) {
  TiffEntry entry{tag, kTiffShort, static_cast<std::uint32_t>(values.size()), {}};
  for (std::uint16_t v : values) appendTiffValue(entry.value, v);
  return entry;
}

TiffEntry tiffLongs(std::uint16_t tag, const std::vector<std::uint32_t>& values) {
  TiffEntry entry{tag, kTiffLong, static_cast<std::uint32_t>(values.size()), {}};
  for (std::uint32_t v : values) appendTiffValue(entry.value, v);
  return entry;
}

TiffEntry tiffRational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
  TiffEntry entry{tag, kTiffRational, 1, {}};
  appendTiffValue(entry.value, numerator);
  appendTiffValue(entry.value, denominator);
  return entry;
}

// Stored samples per pixel; a palette page stores one index, its colours being in the directory.
int tiffSamplesOf(TiffPageKind kind) {
  switch (kind) {
    case TiffPageKind::gray:
    case TiffPageKind::palette:
      return 1;
    case TiffPageKind::grayAlpha:
      return 2;
    case TiffPageKind::rgb:
      return 3;
    case TiffPageKind::rgba:
      return 4;
  }
  return 1;
}

// Horizontal differencing (Predictor 2): each sample less the same sample of the pixel before.
template <typename T>
void tiffDifference(std::uint8_t* rows, std::size_t rowCount, std::size_t rowSamples, int samples) {
  for (std::size_t r = 0; r < rowCount; ++r) {
    T* row = reinterpret_cast<T*>(rows) + r * rowSamples;
    // Runs from the right so that the left neighbour is still the original: 10 12 15 becomes 10 2
    // 3, where a forward pass would give 10 2 13. Differences wrap, so 5 after 10 is stored as 251
    // in 8 bits. The first pixel stays as it is.
    for (std::size_t i = rowSamples; i-- > static_cast<std::size_t>(samples);) row[i] = T(row[i] - row[i - samples]);
  }
}

}  // namespace

TiffWriter::TiffWriter(std::string path, int pages) : _path(std::move(path)), _expected(std::max(pages, 0)) {}

TiffWriter::~TiffWriter() {
  if (!_finished) discard();
}

// Returns false so that callers can return it directly; `code` is an errno value.
bool TiffWriter::_fail(const char* what, int code) {
  _error = std::string(what) + " " + _path + ": " + std::strerror(code);
  return false;
}

bool TiffWriter::open() {
  _fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (_fd < 0) return _fail("Could not create", errno);
  // From here on discard may remove the path; a file that could not be opened is left alone.
  _created = true;
  _buffer.reserve(kTiffWriteBuffer);
  // The byte order is the machine's; the first directory's offset is set once the first page is out.
  const bool little = std::endian::native == std::endian::little;
  std::vector<std::uint8_t> header{std::uint8_t(little ? 'I' : 'M'), std::uint8_t(little ? 'I' : 'M')};
  appendTiffValue(header, std::uint16_t(42));
  appendTiffValue(header, std::uint32_t(0));
  return _write(header.data(), header.size());
  return true;
}

// Keeps the buffer within its limit and sends large blocks straight out, after a flush so that the
// order holds. `_offset` counts buffered bytes too, so it is the file position the next byte will
// get.
bool TiffWriter::_write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  _offset += size;
  if (_buffer.size() + size > kTiffWriteBuffer) {
    if (!_flush()) return false;
    if (size >= kTiffWriteBuffer) {
      while (size > 0) {
        const ssize_t done = ::write(_fd, bytes, size);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return _fail("Could not write", errno);
        bytes += done;
        size -= static_cast<std::size_t>(done);
      }
      return true;
    }
  }
  _buffer.insert(_buffer.end(), bytes, bytes + size);
  return true;
}

bool TiffWriter::_flush() {
  std::size_t at = 0;
  while (at < _buffer.size()) {
    const ssize_t done = ::write(_fd, _buffer.data() + at, _buffer.size() - at);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return _fail("Could not write", errno);
    at += static_cast<std::size_t>(done);
  }
  _buffer.clear();
  return true;
}

// Overwrites bytes that have already left the buffer. pwrite does not move the file position, so
// the sequential writes carry on at the end.
bool TiffWriter::_patch(std::uint64_t at, const void* data, std::size_t size) {
  if (::pwrite(_fd, data, size, static_cast<off_t>(at)) != static_cast<ssize_t>(size)) {
    return _fail("Could not write", errno ? errno : EIO);
  }
  return true;
}

bool TiffWriter::add(const TiffPage& page) {
  if (_fd < 0) return false;
  if (page.width <= 0 || page.height <= 0) {
    _error = "A frame of " + std::to_string(page.width) + "x" + std::to_string(page.height) + " cannot be a page";
    return false;
  }
  const int samples = tiffSamplesOf(page.kind);
  const int bytesPerSample = page.bits / 8;
  const std::size_t rowBytes = std::size_t(page.width) * samples * bytesPerSample;
  // At least one row, however wide, and at most the whole page. A 2000x1000 page of 8-bit RGB has
  // 6000-byte rows, so 174 go in a strip and the sixth strip holds the last 130.
  const int rowsPerStrip = static_cast<int>(std::clamp<std::size_t>(kTiffStripBytes / rowBytes, 1, page.height));
  const bool predictor = page.kind != TiffPageKind::palette;
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> counts;
  for (int first = 0; first < page.height; first += rowsPerStrip) {
    const int rows = std::min(rowsPerStrip, page.height - first);
    _strip.resize(rowBytes * rows);
    page.fillRows(first, rows, _strip.data());
    if (predictor && page.bits == 16) {
      tiffDifference<std::uint16_t>(_strip.data(), rows, rowBytes / 2, samples);
    } else if (predictor) {
      tiffDifference<std::uint8_t>(_strip.data(), rows, rowBytes, samples);
    }
    _compressed.clear();
    _lzw.compress(_strip.data(), _strip.size(), _compressed);
    // Offsets in the file are 32 bits wide, so a strip that would end beyond their range is
    // refused before it is written.
    if (_offset + _compressed.size() > 0xFFFFFFF0ull) {
      _error = "The pages pass the 4 GB a TIFF file can hold";
      return false;
    }
    offsets.push_back(static_cast<std::uint32_t>(_offset));
    counts.push_back(static_cast<std::uint32_t>(_compressed.size()));
    if (!_write(_compressed.data(), _compressed.size())) return false;
  }
  if (_offset % 2 != 0 && !_write("", 1)) return false;  // a directory starts on a word

  // A side is a short where it fits and a long otherwise; the caller sets the tag in place of 0.
  const auto side = [](int v) {
    return v <= 0xFFFF ? tiffShorts(0, {std::uint16_t(v)}) : tiffLongs(0, {std::uint32_t(v)});
  };
  // Entries must stay in ascending tag order, as TIFF requires, so a new one belongs at its sorted
  // place.
  std::vector<TiffEntry> entries;
  entries.push_back(tiffLongs(254, {2}));  // NewSubfileType: a page of a document
  entries.push_back(side(page.width));
  entries.back().tag = 256;
  entries.push_back(side(page.height));
  entries.back().tag = 257;
  entries.push_back(tiffShorts(258, std::vector<std::uint16_t>(samples, std::uint16_t(page.bits))));
  entries.push_back(tiffShorts(259, {5}));  // LZW
  const std::uint16_t photometric = page.kind == TiffPageKind::palette                                        ? 3
                                    : page.kind == TiffPageKind::gray || page.kind == TiffPageKind::grayAlpha ? 1
                                                                                                              : 2;
  entries.push_back(tiffShorts(262, {photometric}));
  entries.push_back(tiffLongs(273, offsets));
  entries.push_back(tiffShorts(274, {1}));  // Orientation: rows top first, columns left first
  entries.push_back(tiffShorts(277, {std::uint16_t(samples)}));
  entries.push_back(tiffLongs(278, {std::uint32_t(rowsPerStrip)}));
  entries.push_back(tiffLongs(279, counts));
  entries.push_back(tiffRational(282, 72, 1));
  entries.push_back(tiffRational(283, 72, 1));
  entries.push_back(tiffShorts(284, {1}));  // PlanarConfiguration: samples of a pixel together
  entries.push_back(tiffShorts(296, {2}));  // ResolutionUnit: inch
  // Page index from 0, then the total, which is 0 when no count was given; finish corrects a total
  // that proves different.
  entries.push_back(
      tiffShorts(297, {std::uint16_t(std::min(_pageCount, 0xFFFF)), std::uint16_t(std::min(_expected, 0xFFFF))}));
  // Tells the reader to undo the differencing, so it must be present exactly when the strips were
  // differenced.
  if (predictor) entries.push_back(tiffShorts(317, {2}));
  if (page.kind == TiffPageKind::palette) {
    // Every one of the 256 entries an 8-bit index can name, in 16 bits: reds, greens, blues.
    std::vector<std::uint16_t> map(3 * 256, 0);
    for (int i = 0; i < page.paletteSize; ++i) {
      // 257 spreads 8 bits over 16 exactly: 255 becomes 65535.
      for (int c = 0; c < 3; ++c) map[c * 256 + i] = std::uint16_t(page.palette[3 * i + c] * 257);
    }
    entries.push_back(tiffShorts(320, map));
  }
  if (page.kind == TiffPageKind::grayAlpha || page.kind == TiffPageKind::rgba) {
    entries.push_back(tiffShorts(338, {2}));  // ExtraSamples: alpha, not premultiplied
  }
  if (!_profile.empty()) {
    TiffEntry icc{34675, kTiffUndefined, static_cast<std::uint32_t>(_profile.size()),
                  std::vector<std::uint8_t>(_profile.begin(), _profile.end())};
    // The count keeps the real length; the padding only keeps later values on even offsets.
    if (icc.value.size() % 2 != 0) icc.value.push_back(0);
    entries.push_back(std::move(icc));
  }

  const std::uint64_t directory = _offset;
  // Where values too big for their entry go: after the 2-byte entry count, the 12-byte entries and
  // the 4-byte link. With 17 entries at 1000, the link is at 1206 and the values start at 1210.
  std::uint64_t outside = directory + 2 + 12 * entries.size() + 4;
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> values;
  appendTiffValue(bytes, static_cast<std::uint16_t>(entries.size()));
  for (const TiffEntry& entry : entries) {
    appendTiffValue(bytes, entry.tag);
    appendTiffValue(bytes, entry.type);
    appendTiffValue(bytes, entry.count);
    // Two shorts fit inside the entry, so this is the position of the numbers themselves, which
    // finish may patch.
    if (entry.tag == 297) _pageNumberAt.push_back(directory + bytes.size());
    // Up to 4 bytes sit in the entry, first byte first and zero-filled; anything longer is
    // replaced by its offset.
    if (entry.value.size() <= 4) {
      std::uint8_t inline4[4] = {0, 0, 0, 0};
      std::memcpy(inline4, entry.value.data(), entry.value.size());
      bytes.insert(bytes.end(), inline4, inline4 + 4);
    } else {
      appendTiffValue(bytes, static_cast<std::uint32_t>(outside + values.size()));
      values.insert(values.end(), entry.value.begin(), entry.value.end());
    }
  }
  appendTiffValue(bytes, std::uint32_t(0));  // no next page yet
  if (!_write(bytes.data(), bytes.size()) || !_write(values.data(), values.size())) return false;
  // Linked in once all of it is on disk: a reader never follows a link into nothing.
  if (!_flush()) return false;
  const std::uint32_t at = static_cast<std::uint32_t>(directory);
  if (!_patch(_link, &at, sizeof at)) return false;
  // The zero link just written, which the next page will patch.
  _link = directory + 2 + 12 * entries.size();
  ++_pageCount;
  return true;
}

// On failure the file stays unfinished, so discard or the destructor still removes it.
bool TiffWriter::finish() {
  if (_fd < 0) return false;
  if (_pageCount == 0) {
    _error = "No frame came for " + _path;
    return false;
  }
  if (!_flush()) return false;
  if (_pageCount != _expected) {
    for (int i = 0; i < _pageCount; ++i) {
      const std::uint16_t number[2] = {std::uint16_t(std::min(i, 0xFFFF)), std::uint16_t(std::min(_pageCount, 0xFFFF))};
      if (!_patch(_pageNumberAt[i], number, sizeof number)) return false;
    }
  }
  const int fd = _fd;
  // Cleared before the close so that a failed close is not followed by a second one in discard.
  _fd = -1;
  if (::close(fd) != 0) return _fail("Could not write", errno);
  _finished = true;
  return true;
}

// Does nothing after a successful finish or an earlier discard, so callers may use it on any
// failure path.
void TiffWriter::discard() {
  if (_fd >= 0) ::close(_fd);
  _fd = -1;
  if (!_finished && _created) ::unlink(_path.c_str());
  _finished = true;
}

}  // namespace pictures
