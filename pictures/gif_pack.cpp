#include "pictures/gif_pack.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <unistd.h>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace pictures {
namespace {

// A colour as a canvas holds it: 0 is transparent, an opaque colour has its top byte set.
constexpr std::uint32_t kGifOpaque = 0xFF000000u;
// Past this many pixels a canvas is no picture the tools make: refused before any is allocated.
constexpr std::uint64_t kGifMostCanvasPixels = 64ull * 1024 * 1024;
constexpr int kGifLzwMostCodes = 4096;
// The most colours one frame's rectangle may show, of all its frames' tables: far more than one
// table holds, so that a frame that draws its own table's colours over others is still written.
constexpr int kGifPackMostFrameColours = 2048;
// Of each round of this many frames with unchanged pixels, the first few try every way of filling
// them; the rest take the way that won most. An animation's frames are alike: the same way wins
// nearly every frame, at a quarter of the work.
constexpr std::size_t kGifPackChoiceRound = 16;
constexpr std::size_t kGifPackChoosingFrames = 4;
// How far ahead a choice of an unchanged pixel's index is judged: further gained nothing measured.
constexpr std::size_t kGifPackLookAhead = 16;

struct GifPackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The input read in order through a buffer; running out of bytes before the trailer is a
// truncated file.
class GifPackInput {
 public:
  explicit GifPackInput(const std::string& path) : _file(std::fopen(path.c_str(), "rb")) {
    if (!_file) throw GifPackError("cannot open " + path);
    struct stat info {};
    if (::fstat(fileno(_file), &info) == 0) _size = static_cast<std::uint64_t>(info.st_size);
  }
  ~GifPackInput() {
    if (_file) std::fclose(_file);
  }
  GifPackInput(const GifPackInput&) = delete;
  GifPackInput& operator=(const GifPackInput&) = delete;

  std::uint8_t byte() {
    if (_at == _end) _fill();
    ++_offset;
    return _buffer[_at++];
  }
  void read(std::uint8_t* into, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) into[i] = byte();
  }
  int word() {
    const int low = byte();
    return low | (byte() << 8);
  }
  std::uint64_t offset() const { return _offset; }
  std::uint64_t size() const { return _size; }

 private:
  void _fill() {
    _end = std::fread(_buffer.data(), 1, _buffer.size(), _file);
    _at = 0;
    if (_end == 0) throw GifPackError("the GIF ends before its trailer");
  }

  std::FILE* _file;
  std::array<std::uint8_t, 1 << 16> _buffer{};
  std::size_t _at = 0;
  std::size_t _end = 0;
  std::uint64_t _offset = 0;
  std::uint64_t _size = 0;
};

struct GifPackControl {
  int disposal = 0;
  int delay = 0;
  int transparent = -1;  // the transparent index, -1 for none
};

struct GifPackFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  GifPackControl control;
  bool ownTable = false;
  std::vector<std::uint32_t> table;  // this frame's own colours, when it has them
  std::vector<std::uint8_t> indices;  // width * height, rows in order
};

// The GIF's blocks one by one: the screen and its table first, then frames and the extensions
// between them (a graphic control one is taken into the frame it precedes).
class GifPackReader {
 public:
  enum class Block { frame, extension, end };

  explicit GifPackReader(const std::string& path) : _in(path) {
    std::array<std::uint8_t, 6> signature{};
    _in.read(signature.data(), signature.size());
    if (std::memcmp(signature.data(), "GIF87a", 6) != 0 && std::memcmp(signature.data(), "GIF89a", 6) != 0) {
      throw GifPackError("not a GIF");
    }
    width = _in.word();
    height = _in.word();
    const int flags = _in.byte();
    background = _in.byte();
    aspect = _in.byte();
    if (width == 0 || height == 0) throw GifPackError("the GIF has no canvas");
    if (std::uint64_t(width) * std::uint64_t(height) > kGifMostCanvasPixels)
      throw GifPackError("the canvas is too large");
    if (flags & 0x80) globalTable = _table(flags & 7);
  }

  // The next block; for a frame, `frame` holds it, for an extension, `extension` its bytes whole.
  Block next() {
    for (;;) {
      const int introducer = _in.byte();
      if (introducer == 0x3B) return Block::end;
      if (introducer == 0x2C) {
        _readFrame();
        return Block::frame;
      }
      if (introducer != 0x21) throw GifPackError("a block the GIF format does not have");
      const int label = _in.byte();
      if (label == 0xF9) {
        _readControl();
        continue;
      }
      // Text drawn over the picture: rare, and no reader shows it alike, so nothing to keep it by.
      if (label == 0x01) throw GifPackError("the GIF draws text, which is not kept");
      extension.assign({0x21, std::uint8_t(label)});
      for (int length = _in.byte(); length != 0; length = _in.byte()) {
        extension.push_back(std::uint8_t(length));
        const std::size_t at = extension.size();
        extension.resize(at + std::size_t(length));
        _in.read(extension.data() + at, std::size_t(length));
      }
      extension.push_back(0);
      return Block::extension;
    }
  }

  std::uint64_t offset() const { return _in.offset(); }
  std::uint64_t size() const { return _in.size(); }

  int width = 0;
  int height = 0;
  int aspect = 0;
  // The background colour's index: ImageMagick shows a canvas no frame covers in it, where no
  // frame has a transparent colour.
  int background = 0;
  std::vector<std::uint32_t> globalTable;
  GifPackFrame frame;
  std::vector<std::uint8_t> extension;

 private:
  std::vector<std::uint32_t> _table(int sizeBits) {
    std::vector<std::uint32_t> table(std::size_t(2) << sizeBits);
    for (std::uint32_t& colour : table) {
      const std::uint32_t r = _in.byte();
      const std::uint32_t g = _in.byte();
      const std::uint32_t b = _in.byte();
      colour = kGifOpaque | (r << 16) | (g << 8) | b;
    }
    return table;
  }

  void _readControl() {
    const int length = _in.byte();
    if (length < 4) throw GifPackError("a graphic control block too short");
    const int flags = _in.byte();
    _control.disposal = (flags >> 2) & 7;
    _control.delay = _in.word();
    const int transparent = _in.byte();
    _control.transparent = (flags & 1) ? transparent : -1;
    for (int i = 4; i < length; ++i) _in.byte();
    for (int more = _in.byte(); more != 0; more = _in.byte()) {
      for (int i = 0; i < more; ++i) _in.byte();
    }
  }

  void _readFrame() {
    frame.left = _in.word();
    frame.top = _in.word();
    frame.width = _in.word();
    frame.height = _in.word();
    const int flags = _in.byte();
    frame.control = _control;
    _control = GifPackControl{};
    frame.ownTable = (flags & 0x80) != 0;
    if (frame.ownTable) {
      frame.table = _table(flags & 7);
    } else if (globalTable.empty()) {
      throw GifPackError("a frame has no colour table");
    }
    if (std::uint64_t(frame.width) * std::uint64_t(frame.height) > kGifMostCanvasPixels) {
      throw GifPackError("a frame is too large");
    }
    const std::size_t pixels = std::size_t(frame.width) * std::size_t(frame.height);
    frame.indices.resize(pixels);
    _decode(frame.indices.data(), pixels);
    if (flags & 0x40) _deinterlace();
  }

  // LZW as GIF writes it: codes of growing width, least significant bit first, in sub-blocks.
  void _decode(std::uint8_t* out, std::size_t pixels) {
    const int minimum = _in.byte();
    if (minimum < 1 || minimum > 8) throw GifPackError("a frame's code size is not one GIF has");
    const int clear = 1 << minimum;
    const int stop = clear + 1;
    int next = clear + 2;
    int width = minimum + 1;
    int previous = -1;
    for (int code = 0; code < clear; ++code) {
      _first[std::size_t(code)] = std::uint8_t(code);
      _length[std::size_t(code)] = 1;
    }
    std::size_t at = 0;
    std::uint32_t bits = 0;
    int held = 0;
    int blockLeft = _in.byte();
    bool dataEnded = blockLeft == 0;
    bool stopped = false;
    while (!stopped) {
      while (held < width && !dataEnded) {
        if (blockLeft == 0) {
          blockLeft = _in.byte();
          if (blockLeft == 0) {
            dataEnded = true;
            break;
          }
        }
        bits |= std::uint32_t(_in.byte()) << held;
        held += 8;
        --blockLeft;
      }
      if (held < width) break;  // the data ended without its end code
      const int code = int(bits & ((1u << width) - 1));
      bits >>= width;
      held -= width;
      if (code == clear) {
        next = clear + 2;
        width = minimum + 1;
        previous = -1;
        continue;
      }
      if (code == stop) {
        stopped = true;
        break;
      }
      if (previous < 0) {
        if (code > clear) throw GifPackError("a frame's image data is corrupt");
        if (at < pixels) out[at] = std::uint8_t(code);
        ++at;
        previous = code;
        continue;
      }
      int string = code;
      if (code > next || (code == next && next >= kGifLzwMostCodes)) {
        throw GifPackError("a frame's image data is corrupt");
      }
      if (next < kGifLzwMostCodes) {
        // The new entry: the previous string and the first index of this one (of itself, when
        // this code is the entry being made).
        const std::uint8_t first = code == next ? _first[std::size_t(previous)] : _first[std::size_t(code)];
        _prefix[std::size_t(next)] = std::uint16_t(previous);
        _suffix[std::size_t(next)] = first;
        _first[std::size_t(next)] = _first[std::size_t(previous)];
        _length[std::size_t(next)] = std::uint16_t(_length[std::size_t(previous)] + 1);
        ++next;
        if (next == (1 << width) && width < 12) ++width;
      }
      // Written from its end back through its prefixes.
      const std::size_t length = code < clear ? 1 : _length[std::size_t(string)];
      std::size_t end = at + length;
      for (std::size_t i = end; i-- > at;) {
        if (string < clear) {
          if (i < pixels) out[i] = std::uint8_t(string);
          break;
        }
        if (i < pixels) out[i] = _suffix[std::size_t(string)];
        string = _prefix[std::size_t(string)];
      }
      at = end;
      previous = code;
    }
    if (at < pixels) throw GifPackError("a frame's image data ends early");
    // What follows the end code up to the block terminator is skipped.
    if (!dataEnded) {
      for (int i = 0; i < blockLeft; ++i) _in.byte();
      for (int more = _in.byte(); more != 0; more = _in.byte()) {
        for (int i = 0; i < more; ++i) _in.byte();
      }
    }
  }

  void _deinterlace() {
    const std::size_t w = std::size_t(frame.width);
    std::vector<std::uint8_t> rows(frame.indices.size());
    std::size_t source = 0;
    static constexpr std::array<std::pair<int, int>, 4> kPasses{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [start, step] : kPasses) {
      for (int y = start; y < frame.height; y += step) {
        std::memcpy(rows.data() + std::size_t(y) * w, frame.indices.data() + source * w, w);
        ++source;
      }
    }
    frame.indices.swap(rows);
  }

  GifPackInput _in;
  GifPackControl _control;
  std::array<std::uint16_t, kGifLzwMostCodes> _prefix{};
  std::array<std::uint8_t, kGifLzwMostCodes> _suffix{};
  std::array<std::uint8_t, kGifLzwMostCodes> _first{};
  std::array<std::uint16_t, kGifLzwMostCodes> _length{};
};

// Colour to index, for at most a few hundred colours.
class GifPackColourMap {
 public:
  void clear() {
    _keys.fill(0);
    count = 0;
  }
  // The colour's index, given the next one when it is new.
  int add(std::uint32_t colour) {
    std::size_t slot = _slot(colour);
    while (_keys[slot] != 0) {
      if (_keys[slot] == colour) return _values[slot];
      slot = (slot + 1) & (kSlots - 1);
    }
    _keys[slot] = colour;
    _values[slot] = count;
    return count++;
  }
  int find(std::uint32_t colour) const {
    std::size_t slot = _slot(colour);
    while (_keys[slot] != 0) {
      if (_keys[slot] == colour) return _values[slot];
      slot = (slot + 1) & (kSlots - 1);
    }
    return -1;
  }
  int count = 0;

 private:
  static constexpr std::size_t kSlots = 4096;
  static std::size_t _slot(std::uint32_t colour) { return (colour * 0x9E3779B1u) >> 20; }
  std::array<std::uint32_t, kSlots> _keys{};
  std::array<int, kSlots> _values{};
};

// GIF's LZW. Where a pixel may take either of two indices (an unchanged pixel: transparent or
// its own colour), the one that makes the current string longer is taken.
class GifPackEncoder {
 public:
  // Encodes `count` indices at code size `minimum` into `out` (the bytes, without sub-blocks).
  // `other`, when given, is each pixel's second choice (the same index for a pixel with none).
  // Where both choices continue the string, the one that goes on further wins; on a tie, and to
  // start a new string, the first choice, or with `keepChoice` the one the pixel before took.
  void encode(const std::uint8_t* first, const std::uint8_t* other, std::size_t count, int minimum,
              std::vector<std::uint8_t>& out, bool keepChoice = false) {
    out.clear();
    _out = &out;
    _bits = 0;
    _held = 0;
    const int clear = 1 << minimum;
    int width = minimum + 1;
    _reset();
    _put(std::uint32_t(clear), width);
    if (count == 0) {
      _put(std::uint32_t(clear + 1), width);
      _flush();
      return;
    }
    int next = clear + 2;
    std::uint32_t current = first[0];
    std::uint8_t last = first[0];
    for (std::size_t i = 1; i < count; ++i) {
      std::uint8_t symbol = first[i];
      int found = -1;
      if (other && other[i] != symbol) {
        std::uint8_t second = other[i];
        if (keepChoice && second == last) std::swap(symbol, second);
        found = _find(current, symbol);
        const int alternative = _find(current, second);
        if (alternative >= 0 && (found < 0 || _reach(std::uint32_t(alternative), first, other, i + 1, count) >
                                                  _reach(std::uint32_t(found), first, other, i + 1, count))) {
          // Where both go on, the one whose string goes further.
          found = alternative;
          symbol = second;
        }
        last = symbol;
      } else {
        found = _find(current, symbol);
        last = symbol;
      }
      if (found >= 0) {
        current = std::uint32_t(found);
        continue;
      }
      _put(current, width);
      _insert(current, symbol, next);
      ++next;
      if (next > (1 << width) && width < 12) ++width;
      if (next == kGifLzwMostCodes) {
        // Cleared as soon as full: a full table kept on coded these animations worse.
        _put(std::uint32_t(clear), width);
        _reset();
        next = clear + 2;
        width = minimum + 1;
      }
      current = symbol;
    }
    _put(current, width);
    if (next == (1 << width) && width < 12) ++width;
    _put(std::uint32_t(clear + 1), width);
    _flush();
  }

 private:
  // How many pixels from `from` the string `code` goes on in the table, either choice taken,
  // looked at no further than kGifPackLookAhead.
  std::size_t _reach(std::uint32_t code, const std::uint8_t* first, const std::uint8_t* other, std::size_t from,
                     std::size_t count) const {
    const std::size_t end = std::min(count, from + kGifPackLookAhead);
    std::size_t i = from;
    for (; i < end; ++i) {
      int found = _find(code, first[i]);
      if (found < 0 && other[i] != first[i]) found = _find(code, other[i]);
      if (found < 0) break;
      code = std::uint32_t(found);
    }
    return i - from;
  }

  static constexpr std::size_t kSlots = 1 << 13;
  static std::size_t _slot(std::uint32_t key) { return (key * 0x9E3779B1u) >> 19; }

  void _reset() {
    if (++_generation == 1u << 12) {
      _entries.fill(0);
      _generation = 1;
    }
  }
  int _find(std::uint32_t prefix, std::uint8_t symbol) const {
    const std::uint32_t key = (prefix << 8) | symbol;
    const std::uint32_t wanted = (_generation << 20) | key;
    for (std::size_t slot = _slot(key);; slot = (slot + 1) & (kSlots - 1)) {
      const std::uint32_t entry = _entries[slot];
      if ((entry >> 20) != _generation) return -1;
      if (entry == wanted) return _codes[slot];
    }
  }
  void _insert(std::uint32_t prefix, std::uint8_t symbol, int code) {
    const std::uint32_t key = (prefix << 8) | symbol;
    std::size_t slot = _slot(key);
    while ((_entries[slot] >> 20) == _generation) slot = (slot + 1) & (kSlots - 1);
    _entries[slot] = (_generation << 20) | key;
    _codes[slot] = std::uint16_t(code);
  }
  void _put(std::uint32_t code, int width) {
    _bits |= std::uint64_t(code) << _held;
    _held += width;
    while (_held >= 8) {
      _out->push_back(std::uint8_t(_bits));
      _bits >>= 8;
      _held -= 8;
    }
  }
  void _flush() {
    if (_held > 0) _out->push_back(std::uint8_t(_bits));
    _bits = 0;
    _held = 0;
  }

  std::array<std::uint32_t, kSlots> _entries{};
  std::array<std::uint16_t, kSlots> _codes{};
  std::uint32_t _generation = 0;
  std::vector<std::uint8_t>* _out = nullptr;
  std::uint64_t _bits = 0;
  int _held = 0;
};

// The fewest bits that number `count` table entries (at least 1: a table has two).
int gifPackBitsFor(int count) {
  int bits = 1;
  while ((1 << bits) < count) ++bits;
  return bits;
}

std::size_t gifPackStoredSize(std::size_t lzwBytes) { return 1 + lzwBytes + (lzwBytes + 254) / 255 + 1; }

// The output, removed when it is not finished (a failure, or a signal to stop).
char gifPackOutputPath[4096];
volatile std::sig_atomic_t gifPackOutputOpen = 0;

extern "C" void gifPackOnSignal(int signal) {
  if (gifPackOutputOpen) ::unlink(gifPackOutputPath);
  ::_exit(128 + signal);
}

class GifPackOutput {
 public:
  explicit GifPackOutput(const std::string& path) : _path(path) {
    if (path.size() >= sizeof(gifPackOutputPath)) throw GifPackError("the output path is too long");
    std::memcpy(gifPackOutputPath, path.c_str(), path.size() + 1);
    gifPackOutputOpen = 1;
    _file = std::fopen(path.c_str(), "wb");
    if (!_file) {
      gifPackOutputOpen = 0;
      throw GifPackError("cannot write " + path);
    }
  }
  ~GifPackOutput() {
    if (_file) {
      std::fclose(_file);
      std::remove(_path.c_str());
    }
    gifPackOutputOpen = 0;
  }
  GifPackOutput(const GifPackOutput&) = delete;
  GifPackOutput& operator=(const GifPackOutput&) = delete;

  void write(const std::vector<std::uint8_t>& bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), _file) != bytes.size()) {
      throw GifPackError("cannot write " + _path);
    }
  }
  void finish() {
    const bool written = std::fflush(_file) == 0 && ::fsync(fileno(_file)) == 0;
    const bool closed = std::fclose(_file) == 0;
    _file = nullptr;
    if (!written || !closed) {
      std::remove(_path.c_str());
      gifPackOutputOpen = 0;
      throw GifPackError("cannot write " + _path);
    }
    gifPackOutputOpen = 0;
  }

 private:
  std::string _path;
  std::FILE* _file = nullptr;
};

void gifPackPut16(std::vector<std::uint8_t>& out, int value) {
  out.push_back(std::uint8_t(value & 0xFF));
  out.push_back(std::uint8_t((value >> 8) & 0xFF));
}

void gifPackPutTable(std::vector<std::uint8_t>& out, const std::vector<std::uint32_t>& colours, int bits) {
  for (int i = 0; i < (1 << bits); ++i) {
    const std::uint32_t c = i < int(colours.size()) ? colours[std::size_t(i)] : 0;
    out.push_back(std::uint8_t(c >> 16));
    out.push_back(std::uint8_t(c >> 8));
    out.push_back(std::uint8_t(c));
  }
}

// Reports "save image" monitor lines: the first pass takes the first tenth.
class GifPackProgress {
 public:
  explicit GifPackProgress(std::string output) : _output(std::move(output)) {}
  void at(double share, std::uint64_t done, std::uint64_t total) {
    const int percent = std::clamp(int(share * 100.0), 0, 100);
    if (percent <= _percent) return;
    _percent = percent;
    std::printf("save image[%s]: %llu of %llu, %d%% complete\n", _output.c_str(), static_cast<unsigned long long>(done),
                static_cast<unsigned long long>(total), percent);
    std::fflush(stdout);
  }

 private:
  std::string _output;
  int _percent = -1;
};

// What the first pass learns: how many frames, and every colour they show, the colour shown
// by the most frames first (nothing when more than a table holds).
struct GifPackSurvey {
  std::size_t frames = 0;
  std::vector<std::uint32_t> colours;
  bool tooManyColours = false;
  // Whether any frame may leave a pixel transparent: one that has transparency, or any after
  // the first (an unchanged pixel may be).
  bool transparency = false;
};

GifPackSurvey gifPackSurvey(const std::string& input, GifPackProgress& progress) {
  GifPackReader reader(input);
  GifPackSurvey survey;
  auto seen = std::make_unique<GifPackColourMap>();
  std::vector<std::pair<std::size_t, std::uint32_t>> shownBy;  // frames showing it, the colour
  for (GifPackReader::Block block = reader.next(); block != GifPackReader::Block::end; block = reader.next()) {
    progress.at(0.1 * double(reader.offset()) / double(std::max<std::uint64_t>(reader.size(), 1)), reader.offset(),
                reader.size());
    if (block != GifPackReader::Block::frame) continue;
    ++survey.frames;
    const GifPackFrame& frame = reader.frame;
    survey.transparency = survey.transparency || survey.frames > 1 || frame.control.transparent >= 0 ||
                          frame.left > 0 || frame.top > 0 || frame.left + frame.width < reader.width ||
                          frame.top + frame.height < reader.height;
    std::array<bool, 256> used{};
    for (const std::uint8_t index : frame.indices) used[index] = true;
    const std::vector<std::uint32_t>& table = frame.ownTable ? frame.table : reader.globalTable;
    for (int index = 0; index < 256; ++index) {
      if (!used[std::size_t(index)] || index == frame.control.transparent) continue;
      if (index >= int(table.size())) throw GifPackError("a frame uses a colour outside its table");
      if (survey.tooManyColours) continue;
      const int at = seen->add(table[std::size_t(index)]);
      if (seen->count > 256) {
        survey.tooManyColours = true;
        continue;
      }
      if (std::size_t(at) == shownBy.size()) shownBy.emplace_back(0, table[std::size_t(index)]);
      ++shownBy[std::size_t(at)].first;
    }
  }
  if (survey.frames == 0) throw GifPackError("the GIF has no frame");
  if (!survey.tooManyColours) {
    std::stable_sort(shownBy.begin(), shownBy.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [frames, colour] : shownBy) survey.colours.push_back(colour);
  }
  return survey;
}

// What each pixel of a frame's rectangle must show.
enum GifPackKind : std::uint8_t {
  gifPackDrawn,  // a colour that differs from what was there: drawn
  gifPackUnchanged,  // the colour that was there: transparent, or drawn again
  gifPackRedrawn,  // the same, drawn again by the input's frame
  gifPackTransparent,  // transparent, as it was
};

// One way of filling a frame's rectangle, as indices into its own table.
struct GifPackFill {
  bool unchangedTransparent = true;  // unchanged pixels left transparent
  bool choosing = false;  // unchanged pixels take whichever continues the string
  bool keepChoice = false;  // choosing, the same as the pixel before where both do
  bool asInput = false;  // only what the input's frame drew is drawn
};

class GifPacker {
 public:
  GifPacker(const std::string& input, const std::string& output) : _inputPath(input), _outputPath(output) {}

  void run() {
    GifPackProgress progress(_outputPath);
    const GifPackSurvey survey = gifPackSurvey(_inputPath, progress);
    GifPackReader reader(_inputPath);
    GifPackOutput out(_outputPath);
    _width = reader.width;
    _height = reader.height;
    const std::size_t area = std::size_t(_width) * std::size_t(_height);
    _base.assign(area, 0);
    _shown.assign(area, 0);
    _global.clear();
    if (!survey.tooManyColours) {
      // The transparent index first when a place is left for it: most frames leave pixels unchanged.
      _globalTransparent = survey.transparency && survey.colours.size() < 256 ? 0 : -1;
      if (_globalTransparent == 0) _global.push_back(0);
      _global.insert(_global.end(), survey.colours.begin(), survey.colours.end());
      _globalMap = std::make_unique<GifPackColourMap>();
      for (std::size_t i = 0; i < _global.size(); ++i) {
        if (_global[i] != 0) _globalMap->add(_global[i]);
      }
      // The map numbers in order of adding: shifted by the transparent index when it leads.
    }

    std::vector<std::uint8_t> bytes{'G', 'I', 'F', '8', '9', 'a'};
    gifPackPut16(bytes, _width);
    gifPackPut16(bytes, _height);
    const int globalBits = _global.empty() ? 0 : gifPackBitsFor(int(_global.size()));
    bytes.push_back(std::uint8_t(_global.empty() ? 0x70 : 0xF0 | (globalBits - 1)));
    // The same background colour where the file's table has it.
    const int background = reader.background < int(reader.globalTable.size()) && _globalMap
                               ? std::max(0, _globalIndex(reader.globalTable[std::size_t(reader.background)]))
                               : 0;
    bytes.push_back(std::uint8_t(background));
    bytes.push_back(std::uint8_t(reader.aspect));
    if (!_global.empty()) gifPackPutTable(bytes, _global, globalBits);
    out.write(bytes);

    std::size_t done = 0;
    for (GifPackReader::Block block = reader.next(); block != GifPackReader::Block::end; block = reader.next()) {
      if (block == GifPackReader::Block::extension) {
        out.write(reader.extension);
        continue;
      }
      bytes.clear();
      _frame(reader, done == 0, bytes);
      out.write(bytes);
      ++done;
      progress.at(0.1 + 0.9 * double(done) / double(survey.frames), done, survey.frames);
    }
    out.write({0x3B});
    out.finish();
  }

 private:
  int _globalIndex(std::uint32_t colour) const {
    if (colour == 0) return _globalTransparent;
    const int at = _globalMap->find(colour);
    if (at < 0) return -1;
    return at + (_globalTransparent == 0 ? 1 : 0);
  }

  void _frame(const GifPackReader& reader, bool first, std::vector<std::uint8_t>& bytes) {
    const GifPackFrame& frame = reader.frame;
    const std::vector<std::uint32_t>& table = frame.ownTable ? frame.table : reader.globalTable;
    _inputTransparent = frame.control.transparent >= 0;
    int disposal = frame.control.disposal > 3 ? 1 : frame.control.disposal;
    // The frame's rectangle within the canvas: readers draw nothing outside it.
    const int x0 = std::clamp(frame.left, 0, _width);
    const int y0 = std::clamp(frame.top, 0, _height);
    const int x1 = std::clamp(frame.left + frame.width, 0, _width);
    const int y1 = std::clamp(frame.top + frame.height, 0, _height);
    const bool inside = x0 < x1 && y0 < y1;
    if (disposal == 2 && !inside) disposal = 1;  // it clears nothing
    if (disposal == 3) _saved = _base;
    // What this frame shows: the base with the frame's opaque pixels laid over it.
    std::copy(_base.begin(), _base.end(), _shown.begin());
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* row = frame.indices.data() + std::size_t(y - frame.top) * std::size_t(frame.width);
      std::uint32_t* shown = _shown.data() + std::size_t(y) * std::size_t(_width);
      for (int x = x0; x < x1; ++x) {
        const int index = row[x - frame.left];
        if (index == frame.control.transparent) continue;
        if (index >= int(table.size())) throw GifPackError("a frame uses a colour outside its table");
        shown[x] = table[std::size_t(index)];
      }
    }
    // The rectangle this frame needs: all of the canvas for the first (a reader of that frame
    // alone, a thumbnail, shows the canvas the animation starts from, not a piece of it), what a
    // clearing disposal must clear for a frame that has it, what changed otherwise.
    int left = _width, top = _height, right = 0, bottom = 0;
    if (first) {
      left = 0;
      top = 0;
      right = _width;
      bottom = _height;
    } else {
      for (int y = y0; y < y1; ++y) {
        const std::uint32_t* shown = _shown.data() + std::size_t(y) * std::size_t(_width);
        const std::uint32_t* base = _base.data() + std::size_t(y) * std::size_t(_width);
        for (int x = x0; x < x1; ++x) {
          if (disposal == 2 ? shown[x] != 0 : shown[x] != base[x]) {
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
          }
        }
      }
      if (left >= right) {
        // Nothing to draw: one pixel that changes nothing, within what a clearing frame clears.
        left = disposal == 2 ? x0 : 0;
        top = disposal == 2 ? y0 : 0;
        right = left + 1;
        bottom = top + 1;
      }
    }
    const int w = right - left;
    const int h = bottom - top;
    const std::size_t count = std::size_t(w) * std::size_t(h);
    _kinds.resize(count);
    _ids.resize(count);
    _frameColours.clear();
    _idKinds.clear();
    _frameMap.clear();
    _kindCounts.fill(0);
    std::uint32_t previous = 0;
    std::uint16_t previousId = 0;
    for (int y = top; y < bottom; ++y) {
      const std::uint32_t* shown = _shown.data() + std::size_t(y) * std::size_t(_width);
      const std::uint32_t* base = _base.data() + std::size_t(y) * std::size_t(_width);
      const bool rowInFrame = y >= y0 && y < y1;
      const std::uint8_t* row =
          rowInFrame ? frame.indices.data() + std::size_t(y - frame.top) * std::size_t(frame.width) : nullptr;
      std::size_t at = std::size_t(y - top) * std::size_t(w);
      for (int x = left; x < right; ++x, ++at) {
        const std::uint32_t colour = shown[x];
        GifPackKind kind = gifPackTransparent;
        if (colour != 0) {
          if (colour != previous) {
            // Numbered once per frame; runs of a colour are looked up once.
            if (_frameMap.count >= kGifPackMostFrameColours) throw GifPackError("a frame shows too many colours");
            const int id = _frameMap.add(colour);
            if (std::size_t(id) == _frameColours.size()) {
              _frameColours.push_back(colour);
              _idKinds.push_back(0);
            }
            previous = colour;
            previousId = std::uint16_t(id);
          }
          _ids[at] = previousId;
          if (colour != base[x]) {
            kind = gifPackDrawn;
          } else {
            const bool drawn = row && x >= x0 && x < x1 && row[x - frame.left] != frame.control.transparent;
            kind = drawn ? gifPackRedrawn : gifPackUnchanged;
          }
        }
        _kinds[at] = kind;
        ++_kindCounts[kind];
        if (kind != gifPackTransparent) _idKinds[previousId] |= std::uint8_t(1u << kind);
      }
    }
    const bool anyUnchanged = _kindCounts[gifPackUnchanged] + _kindCounts[gifPackRedrawn] > 0;
    _globalIds.resize(_frameColours.size());
    for (std::size_t id = 0; id < _frameColours.size(); ++id) {
      _globalIds[id] = _globalMap ? _globalIndex(_frameColours[id]) : -1;
    }

    // Each way of filling, each table: the smallest is written.
    _best.clear();
    _bestSize = SIZE_MAX;
    static constexpr std::array<GifPackFill, 4> kFills{
        GifPackFill{true, false, false, false}, GifPackFill{false, false, false, false},
        GifPackFill{true, true, false, false}, GifPackFill{true, true, true, false}};
    if (!anyUnchanged) {
      _try(kFills[0], count);
    } else if (_choices % kGifPackChoiceRound < kGifPackChoosingFrames) {
      // Every way, on the first frames of each round; the one that won most is taken between.
      std::size_t winner = 0;
      for (std::size_t way = 0; way < kFills.size(); ++way) {
        const std::size_t before = _bestSize;
        _try(kFills[way], count);
        if (_bestSize < before) winner = way;
      }
      ++_wins[winner];
      ++_choices;
    } else {
      _try(kFills[std::size_t(std::max_element(_wins.begin(), _wins.end()) - _wins.begin())], count);
      if (++_choices % kGifPackChoiceRound == 0) _wins.fill(0);
    }
    if (_bestSize == SIZE_MAX) _try(GifPackFill{true, false, false, true}, count);
    if (_bestSize == SIZE_MAX) throw GifPackError("a frame shows more colours than a GIF table holds");

    const bool transparent = _bestTransparent >= 0;
    if (frame.control.delay != 0 || disposal != 0 || transparent) {
      bytes.insert(bytes.end(), {0x21, 0xF9, 0x04});
      bytes.push_back(std::uint8_t((disposal << 2) | (transparent ? 1 : 0)));
      gifPackPut16(bytes, frame.control.delay);
      bytes.push_back(std::uint8_t(transparent ? _bestTransparent : 0));
      bytes.push_back(0);
    }
    bytes.push_back(0x2C);
    gifPackPut16(bytes, left);
    gifPackPut16(bytes, top);
    gifPackPut16(bytes, w);
    gifPackPut16(bytes, h);
    if (_bestLocal) {
      const int bits = gifPackBitsFor(int(_bestTable.size()));
      bytes.push_back(std::uint8_t(0x80 | (bits - 1)));
      gifPackPutTable(bytes, _bestTable, bits);
    } else {
      bytes.push_back(0);
    }
    bytes.push_back(std::uint8_t(_bestMinimum));
    for (std::size_t at = 0; at < _best.size(); at += 255) {
      const std::size_t length = std::min<std::size_t>(255, _best.size() - at);
      bytes.push_back(std::uint8_t(length));
      bytes.insert(bytes.end(), _best.begin() + std::ptrdiff_t(at), _best.begin() + std::ptrdiff_t(at + length));
    }
    bytes.push_back(0);

    // The canvas the next frame is laid on, as the input's disposal leaves it.
    if (disposal == 3) {
      _base.swap(_saved);
    } else {
      _base.swap(_shown);
      if (disposal == 2) {
        for (int y = y0; y < y1; ++y) {
          std::fill_n(_base.data() + std::size_t(y) * std::size_t(_width) + x0, x1 - x0, 0u);
        }
      }
    }
  }

  // Encodes the rectangle filled as `fill` says, with its own table and with the file's, and
  // keeps the result when it is the smallest yet.
  void _try(const GifPackFill& fill, std::size_t count) {
    // Per kind of pixel: whether it may be transparent, whether it may take its colour.
    std::array<bool, 4> clearOf{false, false, false, true};
    std::array<bool, 4> colourOf{true, false, false, false};
    for (const GifPackKind kind : {gifPackUnchanged, gifPackRedrawn}) {
      const bool clear = fill.choosing || (fill.asInput ? kind == gifPackUnchanged : fill.unchangedTransparent);
      clearOf[kind] = clear;
      colourOf[kind] = fill.choosing || !clear;
    }
    bool transparent = false;
    for (std::size_t kind = 0; kind < 4; ++kind) transparent = transparent || (clearOf[kind] && _kindCounts[kind] > 0);
    // A frame that had a transparent colour keeps one: ImageMagick shows what no frame covers
    // transparent only where a frame has one.
    transparent = transparent || _inputTransparent;
    std::uint8_t colourKinds = 0;
    for (std::size_t kind = 0; kind < 4; ++kind) colourKinds |= std::uint8_t(colourOf[kind] ? 1u << kind : 0u);
    // Its own table: the transparent index first, then the colours it draws.
    const int localTransparent = transparent ? 0 : -1;
    std::vector<std::uint32_t>& colours = _trialColours;
    colours.clear();
    if (transparent) colours.push_back(0);
    _lut.assign(_frameColours.size(), 0);
    // The file's table, when it holds every colour (and the transparent index when needed).
    bool global = _globalMap != nullptr && !(transparent && _globalTransparent < 0);
    int highest = transparent ? _globalTransparent : 0;
    for (std::size_t id = 0; id < _frameColours.size(); ++id) {
      if (!(_idKinds[id] & colourKinds)) continue;
      if (colours.size() == 256) return;  // more than a table holds
      _lut[id] = int(colours.size());
      colours.push_back(_frameColours[id]);
      if (_globalIds[id] < 0) global = false;
      highest = std::max(highest, _globalIds[id]);
    }
    const int entries = int(colours.size());
    const int localMinimum = std::max(2, gifPackBitsFor(entries));
    const int globalMinimum = std::max(2, gifPackBitsFor(highest + 1));
    // The compressed size depends on the code size, not on which index stands for which colour:
    // the file's table at the same code size always wins, so its own is tried only at a smaller one.
    const bool local = !global || localMinimum < globalMinimum;
    const bool relabel = global && local;
    if (global && !local) {
      for (std::size_t id = 0; id < _frameColours.size(); ++id) _lut[id] = std::max(_globalIds[id], 0);
    }
    const std::uint8_t clearIndex =
        std::uint8_t(local ? std::max(localTransparent, 0) : std::max(_globalTransparent, 0));
    _first.resize(count);
    _second.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t kind = _kinds[i];
      const std::uint8_t own = colourOf[kind] ? std::uint8_t(_lut[_ids[i]]) : clearIndex;
      _first[i] = clearOf[kind] ? clearIndex : own;
      _second[i] = own;
    }
    const std::uint8_t* second = fill.choosing ? _second.data() : nullptr;
    if (local) {
      _encoder.encode(_first.data(), second, count, localMinimum, _trial, fill.keepChoice);
      const std::size_t size = gifPackStoredSize(_trial.size()) + 3 * (std::size_t(1) << gifPackBitsFor(entries));
      if (size < _bestSize) {
        _bestSize = size;
        _best.swap(_trial);
        _bestLocal = true;
        _bestTable = colours;
        _bestTransparent = localTransparent;
        _bestMinimum = localMinimum;
      }
    }
    if (global) {
      if (relabel) {
        std::array<std::uint8_t, 256> toGlobal{};
        if (transparent) toGlobal[0] = std::uint8_t(_globalTransparent);
        for (std::size_t id = 0; id < _frameColours.size(); ++id) {
          if (_idKinds[id] & colourKinds) toGlobal[std::size_t(_lut[id])] = std::uint8_t(_globalIds[id]);
        }
        for (std::size_t i = 0; i < count; ++i) {
          _first[i] = toGlobal[_first[i]];
          _second[i] = toGlobal[_second[i]];
        }
      }
      _encoder.encode(_first.data(), second, count, globalMinimum, _trial, fill.keepChoice);
      const std::size_t size = gifPackStoredSize(_trial.size());
      if (size < _bestSize) {
        _bestSize = size;
        _best.swap(_trial);
        _bestLocal = false;
        _bestTable.clear();
        _bestTransparent = transparent ? _globalTransparent : -1;
        _bestMinimum = globalMinimum;
      }
    }
  }

  std::string _inputPath;
  std::string _outputPath;
  int _width = 0;
  int _height = 0;
  std::vector<std::uint32_t> _base;  // what the next frame is laid on
  std::vector<std::uint32_t> _shown;  // what this frame shows
  std::vector<std::uint32_t> _saved;  // the base kept for a frame that restores it
  std::vector<std::uint32_t> _global;
  int _globalTransparent = -1;
  bool _inputTransparent = false;  // the input's frame has a transparent colour
  std::unique_ptr<GifPackColourMap> _globalMap;
  std::vector<std::uint8_t> _kinds;
  std::vector<std::uint16_t> _ids;  // each opaque pixel's colour, numbered within the frame
  std::vector<std::uint32_t> _frameColours;
  std::vector<std::uint8_t> _idKinds;  // per colour of the frame: the kinds of pixel showing it
  std::vector<int> _globalIds;  // per colour of the frame: its index in the file's table, or -1
  GifPackColourMap _frameMap;
  std::array<std::size_t, 4> _kindCounts{};
  // The frames with unchanged pixels so far, and how often each way of filling them won.
  std::size_t _choices = 0;
  std::array<std::size_t, 4> _wins{};
  std::vector<int> _lut;
  std::vector<std::uint32_t> _trialColours;
  std::vector<std::uint8_t> _first;
  std::vector<std::uint8_t> _second;
  std::vector<std::uint8_t> _trial;
  std::vector<std::uint8_t> _best;
  std::size_t _bestSize = SIZE_MAX;
  bool _bestLocal = false;
  std::vector<std::uint32_t> _bestTable;
  int _bestTransparent = -1;
  int _bestMinimum = 2;
  GifPackEncoder _encoder;
};

bool gifPackSameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace

int gifPack(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: tervik-pictures gif-pack <input.gif> <output.gif>\n");
    return 2;
  }
  if (gifPackSameFile(args[0], args[1])) {
    std::fprintf(stderr, "gif-pack: the output would overwrite the input\n");
    return 1;
  }
  std::signal(SIGTERM, gifPackOnSignal);
  std::signal(SIGINT, gifPackOnSignal);
  std::signal(SIGHUP, gifPackOnSignal);
  try {
    auto packer = std::make_unique<GifPacker>(args[0], args[1]);
    packer->run();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "gif-pack: out of memory\n");
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gif-pack: %s: %s\n", args[0].c_str(), error.what());
    return 1;
  }
  return 0;
}

}  // namespace pictures
