/*
 * Walks the block structure of an animated GIF or WebP without decoding any picture, noting the
 * byte offset and raw value of every frame's time, so that times can be read out or overwritten in
 * place without moving another byte. Both the reading and the writing entry points go through
 * openTimes and readTimes, which fill one FrameTimes. Writing needs that pass first, since
 * writeTimes seeks to the offsets it found. Failures travel back as text, and an empty string
 * means success.
 */
#include "pictures/frame_delays.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace pictures {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Where a frame's time is stored (-1: nowhere, a GIF frame without a control block) and what it is.
struct FrameTime {
  long at = -1;
  std::uint32_t value = 0;
};

// Frames stand in file order, so index i here matches entry i of a caller's delay list.
struct FrameTimes {
  bool gif = false;  // GIF: hundredths in two bytes; WebP: milliseconds in three
  std::vector<FrameTime> frames;
};

// Reads from the last byte down, so the first ends up lowest: {0x2C, 0x01} gives 0x012C, 300.
// `count` is at most 4, what the result holds.
std::uint32_t little(const std::uint8_t* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// Skips a GIF's data sub-blocks up to their terminator.
bool skipSubBlocks(std::FILE* file) {
  for (;;) {
    const int size = std::getc(file);
    if (size == EOF) return false;
    if (size == 0) return true;
    // Seeking past the end succeeds, so a truncated block shows only when the next getc returns
    // EOF.
    if (std::fseek(file, size, SEEK_CUR) != 0) return false;
  }
}

bool gifTimes(std::FILE* file, FrameTimes& times) {
  std::uint8_t head[13];
  if (std::fread(head, 1, sizeof head, file) != sizeof head || std::memcmp(head, "GIF8", 4) != 0) return false;
  // A colour table has 2^(n+1) entries of three bytes, n being the low three bits: n = 7 skips 3
  // << 8 = 768 bytes.
  if ((head[10] & 0x80) != 0 && std::fseek(file, 3L << ((head[10] & 7) + 1), SEEK_CUR) != 0) return false;
  FrameTime pending;  // a control block's, for the image that follows it
  for (;;) {
    const int introducer = std::getc(file);
    if (introducer == 0x3B) return !times.frames.empty();
    if (introducer == 0x21) {
      const int label = std::getc(file);
      if (label == 0xF9) {
        std::uint8_t control[5];
        const long at = std::ftell(file);
        if (std::fread(control, 1, sizeof control, file) != sizeof control || control[0] < 4) return false;
        // `at` is the block's size byte; the flags follow it, then the delay, hence the 2.
        pending = {at + 2, little(control + 2, 2)};
        // Moves past whatever the block holds beyond its four usual bytes, so that skipSubBlocks
        // starts on a size byte.
        if (std::fseek(file, control[0] - 4, SEEK_CUR) != 0) return false;
      } else if (label == EOF) {
        return false;
      }
      if (!skipSubBlocks(file)) return false;
    } else if (introducer == 0x2C) {
      std::uint8_t descriptor[9];
      if (std::fread(descriptor, 1, sizeof descriptor, file) != sizeof descriptor) return false;
      if ((descriptor[8] & 0x80) != 0 && std::fseek(file, 3L << ((descriptor[8] & 7) + 1), SEEK_CUR) != 0) {
        return false;
      }
      // The single byte before the sub-blocks is the LZW code size.
      if (std::getc(file) == EOF || !skipSubBlocks(file)) return false;
      times.frames.push_back(pending);
      // Without this, an image with no control block of its own would take over the previous one's
      // time and offset.
      pending = {};
    } else {
      return false;
    }
  }
}

bool webpTimes(std::FILE* file, FrameTimes& times) {
  std::uint8_t head[12];
  if (std::fread(head, 1, sizeof head, file) != sizeof head || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WEBP", 4) != 0) {
    return false;
  }
  long at = 12;
  while (std::fseek(file, at, SEEK_SET) == 0) {
    std::uint8_t chunk[8 + 16];
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    // This also ends a normal walk: the seek beyond the last chunk succeeds, and the read then
    // comes up short.
    if (got < 8) break;
    const std::uint32_t length = little(chunk + 4, 4);
    // The frame's place and size come first, then its time.
    if (std::memcmp(chunk, "ANMF", 4) == 0 && got == sizeof chunk)
      times.frames.push_back({at + 20, little(chunk + 20, 3)});
    // Chunks are padded to even length, which the stored length leaves out: one of 5 bytes at 12
    // puts the next at 12 + 8 + 5 + 1 = 26.
    at += 8 + static_cast<long>(length) + static_cast<long>(length & 1);
  }
  return !times.frames.empty();
}

bool readTimes(std::FILE* file, FrameTimes& times) {
  const int first = std::getc(file);
  // Rewinds because both parsers check the signature from the first byte; the peeked letter only
  // picks between them.
  if (first == EOF || std::fseek(file, 0, SEEK_SET) != 0) return false;
  times.gif = first == 'G';
  return times.gif ? gifTimes(file, times) : webpTimes(file, times);
}

std::string writeTimes(std::FILE* file, const std::string& path, const FrameTimes& times,
                       const std::vector<std::uint32_t>& delaysMs, std::size_t from) {
  for (std::size_t i = from; i < times.frames.size(); ++i) {
    if (times.frames[i].at < 0) {
      return "Frame " + std::to_string(i + 1) + " of " + path + " has no graphic control block to hold its delay";
    }
    // Adding 5 rounds to the nearest hundredth: 44 ms is stored as 4, 45 ms as 5.
    const std::uint32_t value = times.gif ? std::min<std::uint32_t>((delaysMs[i] + 5) / 10, 0xFFFF)
                                          : std::min<std::uint32_t>(delaysMs[i], (1u << 24) - 1);
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16)};
    const std::size_t size = times.gif ? 2 : 3;
    // The seek is also what lets a stream opened for update switch from reading to writing.
    if (std::fseek(file, times.frames[i].at, SEEK_SET) != 0 || std::fwrite(bytes, 1, size, file) != size) {
      return "Could not write " + path + ": " + std::strerror(errno);
    }
  }
  // fflush must come first: fsync only covers what has already left the stdio buffer.
  if (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0)
    return "Could not write " + path + ": " + std::strerror(errno);
  return {};
}

// Opens `path` for reading (and writing), its frames' times read; empty, or why not.
std::string openTimes(const std::string& path, const char* mode, File& file, FrameTimes& times) {
  file.reset(std::fopen(path.c_str(), mode));
  if (!file) return "Could not open " + path + ": " + std::strerror(errno);
  if (!readTimes(file.get(), times)) return path + " is no whole animated GIF or WebP";
  return {};
}

// Every frame of the file given its time from `delaysMs`, or with `lastOnly` the last given the
// list's only one.
std::string setFrom(const std::string& path, const std::vector<std::uint32_t>& delaysMs, bool lastOnly) {
  File file(nullptr, &std::fclose);
  FrameTimes times;
  std::string why = openTimes(path, "r+b", file, times);
  if (why.empty() && lastOnly) {
    std::vector<std::uint32_t> all(times.frames.size(), 0);
    // There is a last frame here, as both parsers fail when they find none. The zeros before it
    // are never written, since writing starts at the last index.
    all.back() = delaysMs.front();
    why = writeTimes(file.get(), path, times, all, times.frames.size() - 1);
  } else if (why.empty() && times.frames.size() != delaysMs.size()) {
    why = path + " has " + std::to_string(times.frames.size()) + " frames where " + std::to_string(delaysMs.size()) +
          " were expected";
  } else if (why.empty()) {
    why = writeTimes(file.get(), path, times, delaysMs, 0);
  }
  // Closed by hand because a write error can surface here; release() keeps the deleter from
  // closing it again. An earlier reason is kept over this one.
  if (file && std::fclose(file.release()) != 0 && why.empty())
    why = "Could not write " + path + ": " + std::strerror(errno);
  return why;
}

}  // namespace

bool readFrameDelays(const std::string& path, std::vector<std::uint32_t>& delaysMs, std::string& why) {
  File file(nullptr, &std::fclose);
  FrameTimes times;
  why = openTimes(path, "rb", file, times);
  if (!why.empty()) return false;
  // Cleared only once the file has been read, so a failure leaves the caller's list as it was.
  delaysMs.clear();
  for (const FrameTime& frame : times.frames) delaysMs.push_back(times.gif ? frame.value * 10 : frame.value);
  return true;
}

std::string setFrameDelays(const std::string& path, const std::vector<std::uint32_t>& delaysMs) {
  return setFrom(path, delaysMs, false);
}

std::string setLastFrameDelay(const std::string& path, std::uint32_t delayMs) { return setFrom(path, {delayMs}, true); }

}  // namespace pictures
