#include "pictures/tiff_pages.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <sys/wait.h>

#include "pictures/colour_profile.h"
#include "pictures/tiff_writer.h"
#include "pictures/watched_child.h"
#include "pictures/webp_frames.h"

namespace pictures {

namespace {

// What a signal that ends the step must undo: the program it runs and the file it writes.
std::atomic<pid_t> tiffPagesChild{0};
std::atomic<const char*> tiffPagesOutput{nullptr};

void tiffPagesEndOnSignal(int signal) {
  // Killed, not asked: it only decodes, and a write it is blocked in must not hold this up.
  if (const pid_t child = tiffPagesChild.load(); child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  if (const char* output = tiffPagesOutput.load()) ::unlink(output);
  ::signal(signal, SIG_DFL);
  ::raise(signal);  // delivered as the handler returns: the step ends by the signal it was sent
}

// One frame of the PAM stream: `depth` samples a pixel (grey, grey and alpha, RGB or RGBA),
// each up to `maxValue`, 16-bit ones big-endian as they come.
struct TiffPamFrame {
  int width = 0;
  int height = 0;
  int depth = 0;
  int maxValue = 0;
  std::vector<std::uint8_t> samples;

  int bytesPerSample() const { return maxValue > 255 ? 2 : 1; }
};

class TiffPamStream {
 public:
  explicit TiffPamStream(int fd) : _fd(fd), _buffer(1 << 16) {}

  // 1 with a frame, 0 at the end of the stream between frames, -1 otherwise (`why` says what).
  int next(TiffPamFrame& frame, std::string& why) {
    std::string word;
    if (!_word(word)) {
      if (_failed) why = "Could not read the frames: " + std::string(std::strerror(_failed));
      return _failed ? -1 : 0;
    }
    if (word != "P7") {
      why = "The frames are not PAM pictures";
      return -1;
    }
    frame.width = frame.height = frame.depth = frame.maxValue = 0;
    for (;;) {
      if (!_word(word)) {
        why = "A frame's header was cut short";
        return -1;
      }
      if (word == "ENDHDR") break;
      if (word == "TUPLTYPE") {
        _skipLine();
        continue;
      }
      std::string value;
      if (!_word(value)) {
        why = "A frame's header was cut short";
        return -1;
      }
      const long number = std::strtol(value.c_str(), nullptr, 10);
      if (word == "WIDTH") frame.width = static_cast<int>(number);
      if (word == "HEIGHT") frame.height = static_cast<int>(number);
      if (word == "DEPTH") frame.depth = static_cast<int>(number);
      if (word == "MAXVAL") frame.maxValue = static_cast<int>(number);
    }
    if (!_endOfLine()) {
      why = "A frame's header was cut short";
      return -1;
    }
    if (frame.width <= 0 || frame.height <= 0 || frame.depth < 1 || frame.depth > 4 || frame.maxValue < 1 ||
        frame.maxValue > 65535 || std::size_t(frame.width) * frame.height > (std::size_t(1) << 31)) {
      why = "A frame's header describes no picture this step writes";
      return -1;
    }
    frame.samples.resize(std::size_t(frame.width) * frame.height * frame.depth * frame.bytesPerSample());
    if (!_read(frame.samples.data(), frame.samples.size())) {
      why = _failed ? "Could not read the frames: " + std::string(std::strerror(_failed))
                    : std::string("A frame was cut short");
      return -1;
    }
    return 1;
  }

 private:
  bool _fill() {
    if (_at < _size) return true;
    for (;;) {
      const ssize_t got = ::read(_fd, _buffer.data(), _buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) _failed = errno;
      if (got <= 0) return false;
      _at = 0;
      _size = static_cast<std::size_t>(got);
      return true;
    }
  }
  // The next word of a header line; comments are skipped. False at the end of the stream.
  bool _word(std::string& word) {
    word.clear();
    for (;;) {
      if (!_fill()) return false;
      const char c = static_cast<char>(_buffer[_at]);
      if (c == '#') {
        _skipLine();
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        if (!word.empty()) return true;
        ++_at;
        continue;
      }
      if (word.size() > 64) return false;
      word += c;
      ++_at;
    }
  }
  void _skipLine() {
    while (_fill()) {
      if (_buffer[_at++] == '\n') return;
    }
  }
  bool _endOfLine() {
    while (_fill()) {
      if (_buffer[_at++] == '\n') return true;
    }
    return false;
  }
  bool _read(std::uint8_t* into, std::size_t size) {
    const std::size_t buffered = std::min(size, _size - _at);
    std::memcpy(into, _buffer.data() + _at, buffered);
    _at += buffered;
    into += buffered;
    size -= buffered;
    while (size > 0) {
      const ssize_t got = ::read(_fd, into, size);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) _failed = errno;
      if (got <= 0) return false;
      into += got;
      size -= static_cast<std::size_t>(got);
    }
    return true;
  }

  int _fd;
  std::vector<std::uint8_t> _buffer;
  std::size_t _at = 0;
  std::size_t _size = 0;
  int _failed = 0;
};

// The colours of an opaque frame, up to 256, each with its index in the order they first show.
class TiffPageColours {
 public:
  void clear() {
    std::fill(std::begin(_keys), std::end(_keys), 0u);
    count = 0;
  }
  // The colour's index; -1 once the frame has more colours than a palette holds.
  int add(std::uint32_t rgb) {
    std::uint32_t slot = _slotOf(rgb);
    const std::uint32_t key = rgb | kTaken;
    while (_keys[slot] != 0) {
      if (_keys[slot] == key) return _indices[slot];
      slot = (slot + 1) % kSlots;
    }
    if (count == 256) return -1;
    _keys[slot] = key;
    _indices[slot] = static_cast<std::uint8_t>(count);
    palette[3 * count] = static_cast<std::uint8_t>(rgb);
    palette[3 * count + 1] = static_cast<std::uint8_t>(rgb >> 8);
    palette[3 * count + 2] = static_cast<std::uint8_t>(rgb >> 16);
    return count++;
  }
  int count = 0;
  std::array<std::uint8_t, 3 * 256> palette{};
  // Each pixel's index, row after row, while the frame may still be a palette page.
  std::vector<std::uint8_t> indices;

 private:
  static constexpr std::uint32_t kSlots = 1024;
  static constexpr std::uint32_t kTaken = 1u << 24;
  static std::uint32_t _slotOf(std::uint32_t rgb) { return (rgb * 2654435761u) >> 22; }

  std::uint32_t _keys[kSlots] = {};
  std::uint8_t _indices[kSlots] = {};
};

std::uint32_t pamRgbAt(const std::uint8_t* pixel) {
  return std::uint32_t(pixel[0]) | std::uint32_t(pixel[1]) << 8 | std::uint32_t(pixel[2]) << 16;
}

// Samples to the machine's order and to a full range of 8 or 16 bits.
void normalisePamFrame(TiffPamFrame& frame) {
  const std::size_t count = frame.samples.size() / frame.bytesPerSample();
  if (frame.bytesPerSample() == 2) {
    auto* values = reinterpret_cast<std::uint16_t*>(frame.samples.data());
    for (std::size_t i = 0; i < count; ++i) {
      std::uint16_t v;
      std::memcpy(&v, frame.samples.data() + 2 * i, 2);
      if constexpr (std::endian::native == std::endian::little) v = static_cast<std::uint16_t>(v << 8 | v >> 8);
      if (frame.maxValue != 65535) v = static_cast<std::uint16_t>((v * 65535u + frame.maxValue / 2) / frame.maxValue);
      values[i] = v;
    }
  } else if (frame.maxValue != 255) {
    for (std::uint8_t& v : frame.samples)
      v = static_cast<std::uint8_t>((v * 255u + frame.maxValue / 2) / frame.maxValue);
  }
}

// What one pass over an 8-bit frame of `Depth` samples a pixel finds.
struct TiffFrameLook {
  bool opaque = true;
  bool gray = true;
  bool fewColours = false;  // opaque colour, each in `colours`
};

template <int Depth>
TiffFrameLook lookAtTiffFrame(const TiffPamFrame& frame, TiffPageColours& colours) {
  constexpr bool alphaChannel = Depth == 2 || Depth == 4;
  TiffFrameLook look;
  bool counting = Depth >= 3;
  const std::uint8_t* p = frame.samples.data();
  const std::size_t pixels = frame.samples.size() / Depth;
  if (counting) colours.indices.resize(pixels);
  std::uint8_t* const indices = colours.indices.data();
  int index = 0;
  std::uint32_t previous = 0;
  std::memcpy(&previous, p, Depth);
  previous = ~previous;  // unlike the first pixel
  for (std::size_t i = 0; i < pixels; ++i, p += Depth) {
    std::uint32_t packed = 0;
    std::memcpy(&packed, p, Depth);
    if (packed != previous) {  // runs of one colour are common
      previous = packed;
      if (alphaChannel && p[Depth - 1] != 255) look.opaque = false;
      if constexpr (Depth >= 3) {
        if (look.gray && (p[0] != p[1] || p[1] != p[2])) look.gray = false;
        if (counting) index = look.opaque ? colours.add(pamRgbAt(p)) : -1;
        if (index < 0) counting = false;
        if (!look.gray && !counting && (!look.opaque || !alphaChannel)) break;
      } else if (!look.opaque) {
        break;
      }
    }
    if (counting) indices[i] = static_cast<std::uint8_t>(index);
  }
  look.fewColours = counting;
  return look;
}

// How `frame` is stored, as ImageMagick would judge it: grey when every pixel is, alpha only
// when some pixel is not opaque, a palette for an opaque colour frame of at most 256 colours.
TiffPageKind tiffKindOf(const TiffPamFrame& frame, TiffPageColours& colours) {
  const int depth = frame.depth;
  const bool alphaChannel = depth == 2 || depth == 4;
  colours.clear();
  TiffFrameLook look;
  if (frame.bytesPerSample() == 1) {
    switch (depth) {
      case 1:
        look = lookAtTiffFrame<1>(frame, colours);
        break;
      case 2:
        look = lookAtTiffFrame<2>(frame, colours);
        break;
      case 3:
        look = lookAtTiffFrame<3>(frame, colours);
        break;
      default:
        look = lookAtTiffFrame<4>(frame, colours);
        break;
    }
  } else {
    const std::size_t pixels = std::size_t(frame.width) * frame.height;
    const auto* p = reinterpret_cast<const std::uint16_t*>(frame.samples.data());
    look.gray = depth <= 2;
    for (std::size_t i = 0; i < pixels; ++i, p += depth) {
      if (alphaChannel && p[depth - 1] != 65535) look.opaque = false;
      if (depth >= 3 && look.gray && (p[0] != p[1] || p[1] != p[2])) look.gray = false;
      if (!look.gray && (!look.opaque || !alphaChannel)) break;
      if (depth <= 2 && !look.opaque) break;
    }
  }
  if (look.gray) return look.opaque ? TiffPageKind::gray : TiffPageKind::grayAlpha;
  if (!look.opaque) return TiffPageKind::rgba;
  return look.fewColours ? TiffPageKind::palette : TiffPageKind::rgb;
}

TiffPage tiffPageOf(const TiffPamFrame& frame, TiffPageColours& colours) {
  TiffPage page;
  page.width = frame.width;
  page.height = frame.height;
  page.bits = 8 * frame.bytesPerSample();
  page.kind = tiffKindOf(frame, colours);
  const int depth = frame.depth;
  const std::size_t width = std::size_t(frame.width);
  const std::size_t sampleBytes = std::size_t(frame.bytesPerSample());
  const std::size_t rowBytes = width * depth * sampleBytes;
  if (page.kind == TiffPageKind::palette) {
    page.palette = colours.palette;
    page.paletteSize = colours.count;
    page.fillRows = [&colours, width](int first, int count, std::uint8_t* into) {
      std::memcpy(into, colours.indices.data() + std::size_t(first) * width, std::size_t(count) * width);
    };
    return page;
  }
  // Which of the frame's samples each stored pixel keeps, in order.
  std::vector<int> kept;
  switch (page.kind) {
    case TiffPageKind::gray:
      kept = {0};
      break;
    case TiffPageKind::grayAlpha:
      kept = {0, depth - 1};
      break;
    case TiffPageKind::rgb:
      kept = {0, 1, 2};
      break;
    default:
      kept = {0, 1, 2, 3};
      break;
  }
  if (int(kept.size()) == depth) {
    page.fillRows = [&frame, rowBytes](int first, int count, std::uint8_t* into) {
      std::memcpy(into, frame.samples.data() + std::size_t(first) * rowBytes, std::size_t(count) * rowBytes);
    };
    return page;
  }
  page.fillRows = [&frame, kept, width, depth, sampleBytes, rowBytes](int first, int count, std::uint8_t* into) {
    const std::uint8_t* p = frame.samples.data() + std::size_t(first) * rowBytes;
    const std::size_t pixelBytes = depth * sampleBytes;
    for (std::size_t i = 0, n = width * std::size_t(count); i < n; ++i, p += pixelBytes) {
      for (int sample : kept) {
        std::memcpy(into, p + sample * sampleBytes, sampleBytes);
        into += sampleBytes;
      }
    }
  };
  return page;
}

int tiffPagesUsage() {
  std::fprintf(
      stderr,
      "usage: tervik-pictures tiff-pages [--pages <n>] [--profile <source>] <output> -- <program> <arguments>\n");
  return 2;
}

// Ends the program the step started and the feeds it read; its exit status. `feedFailure` says
// what made a feed fail (and the program be killed by it), if anything did.
int endTiffPagesChild(pid_t child, int readEnd, bool kill, WebpFeeds& feeds, std::string& feedFailure) {
  if (readEnd >= 0) ::close(readEnd);  // a write it is blocked in fails now
  if (kill) ::kill(child, SIGKILL);
  // Left unreaped until the feeds have ended: a feed that fails kills the program by its id.
  siginfo_t ended{};
  while (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  feedFailure = feeds.finish();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  tiffPagesChild.store(0);
  return status;
}

}  // namespace

int tiffPages(const std::vector<std::string>& args) {
  std::size_t at = 0;
  int expected = 0;
  std::string profileSource;
  while (args.size() > at + 1 && (args[at] == "--pages" || args[at] == "--profile")) {
    if (args[at] == "--pages") {
      expected = std::atoi(args[at + 1].c_str());
      if (expected <= 0) return tiffPagesUsage();
    } else {
      profileSource = args[at + 1];
    }
    at += 2;
  }
  if (args.size() < at + 3 || args[at + 1] != "--") return tiffPagesUsage();
  const std::string output = args[at];
  std::vector<std::string> command(args.begin() + static_cast<std::ptrdiff_t>(at + 2), args.end());
  // "webp-frames <input> -- <program> ...": the program reads the frames of an animated WebP,
  // fed by this step.
  std::string webpInput;
  const bool fed = takeWebpFeeding(command, webpInput);
  if (fed && WebpFeeds::feedNumbers(command).empty()) return tiffPagesUsage();
  useChosenFfmpeg(command);
  const auto fail = [](const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  };

  // Standard output carries the progress only: a reader gone away must not end the step.
  StopSignals stops(tiffPagesEndOnSignal);
  const auto restoreSignals = [&] {
    tiffPagesOutput.store(nullptr);
    stops.restore();
  };

  WebpFeeds feeds;
  std::string feedFailure;
  if (fed && !feeds.open(webpInput, feedFailure)) {
    restoreSignals();
    return fail(feedFailure);
  }

  TiffWriter writer(output, expected);
  if (!profileSource.empty()) {
    // Read first: a source without one fails before any work is done.
    std::string profile;
    std::string why;
    if (!readColourProfile(profileSource, profile, why)) {
      restoreSignals();
      return fail(why);
    }
    writer.setColourProfile(std::move(profile));
  }
  if (!writer.open()) {
    restoreSignals();
    return fail(writer.error());
  }
  tiffPagesOutput.store(output.c_str());

  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    restoreSignals();
    writer.discard();
    return fail(std::string("Could not make a pipe: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  if (fed && !feeds.prepare(WebpFeeds::feedNumbers(command), actions, feedFailure)) {
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    ::close(ends[1]);
    feeds.finish();
    restoreSignals();
    writer.discard();
    return fail(feedFailure);
  }
  const int spawned = spawnWatched(command, &actions, tiffPagesChild, [&](pid_t child) {
    if (fed) feeds.start(child);
  });
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  // Fewer, larger hand-overs between the two processes; the pipe's own size where refused.
  ::fcntl(ends[0], F_SETPIPE_SZ, 1 << 20);
  if (spawned != 0) {
    ::close(ends[0]);
    feeds.finish();
    restoreSignals();
    writer.discard();
    return fail("Could not start " + command[0] + ": " + std::strerror(spawned));
  }
  const pid_t child = tiffPagesChild.load();

  TiffPamStream stream(ends[0]);
  TiffPamFrame frame;
  TiffPageColours colours;
  std::string why;
  for (;;) {
    const int got = stream.next(frame, why);
    if (got <= 0) break;
    if (expected > 0 && writer.pages() == expected) {
      why = "The animation gave more frames than the " + std::to_string(expected) + " it holds";
      break;
    }
    normalisePamFrame(frame);
    if (!writer.add(tiffPageOf(frame, colours))) {
      why = writer.error();
      break;
    }
    std::printf("frame=%d\n", writer.pages());
    std::fflush(stdout);
  }
  const int status = endTiffPagesChild(child, ends[0], !why.empty(), feeds, feedFailure);
  // A frame the feed could not decode ended the program: that is why the frames stopped.
  if (!feedFailure.empty()) why = feedFailure;
  if (why.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    why = WIFEXITED(status) ? command[0] + " ended with exit code " + std::to_string(WEXITSTATUS(status))
                            : command[0] + " was ended by signal " + std::to_string(WTERMSIG(status));
  }
  if (why.empty() && expected > 0 && writer.pages() != expected) {
    why = "The animation gave " + std::to_string(writer.pages()) + " of its " + std::to_string(expected) +
          " frames: it may be damaged or cut short";
  }
  if (why.empty() && !writer.finish()) why = writer.error();
  restoreSignals();
  if (!why.empty()) {
    writer.discard();
    return fail(why);
  }
  return 0;
}

}  // namespace pictures
