/*
 * Reads and inserts ICC profiles by walking the picture's container structure, without decoding
 * its image data. readColourProfile picks a walker from the first bytes, and the walker leaves the
 * profile in a string. copyWithColourProfile has a format step write the headers and the profile,
 * then streams the rest of the source unchanged. Both depend on ProfileReader's position, so each
 * step must consume exactly its own bytes. ProfileWriter remembers a failed write, and finish()
 * then refuses, so the partial file is removed.
 */
#include "pictures/colour_profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace pictures {

namespace {

// A profile larger than this is no profile a picture carries: a damaged file, not memory to give.
constexpr std::size_t kMostProfileBytes = std::size_t(64) << 20;
// Eight bytes of application identifier, then a three-byte code. Reading compares the first 8;
// writing puts out all 11, without the string's closing zero.
constexpr char kGifProfileBlock[] = "ICCRGBG1012";

// Reads a file a buffer at a time.
class ProfileReader {
 public:
  explicit ProfileReader(int fd) : _fd(fd), _buffer(1 << 16) {}

  // Delivers exactly `size` bytes, refilling as often as needed, so a request may span buffers.
  // False means the file ended or failed first, and `into` may then be partly filled. A size of 0
  // succeeds without touching the file, which the GIF copy uses for its terminators.
  bool read(void* into, std::size_t size) {
    auto* out = static_cast<std::uint8_t*>(into);
    while (size > 0) {
      if (_at == _size && !_fill()) return false;
      const std::size_t n = std::min(size, _size - _at);
      std::memcpy(out, _buffer.data() + _at, n);
      _at += n;
      out += n;
      size -= n;
    }
    return true;
  }
  bool byte(std::uint8_t& value) { return read(&value, 1); }
  bool skip(std::size_t size) {
    while (size > 0) {
      if (_at == _size && !_fill()) return false;
      const std::size_t n = std::min(size, _size - _at);
      _at += n;
      size -= n;
    }
    return true;
  }
  // Hands everything not yet read to `sink`, a buffer at a time.
  template <typename Sink>
  bool rest(Sink&& sink) {
    for (;;) {
      // False from the sink stops the run with _failed still 0, which is how the caller tells a
      // write error from a read error.
      if (_at < _size && !sink(_buffer.data() + _at, _size - _at)) return false;
      _at = _size;
      // A fill that brings nothing is the normal end of the file unless an errno was kept.
      if (!_fill()) return _failed == 0;
    }
  }
  int failed() const { return _failed; }

 private:
  // Overwrites the whole buffer, so it may run only when everything in it has been consumed. End
  // of file and a read error both give false and leave the buffer exhausted; only the error sets
  // _failed. A read interrupted by a signal is tried again.
  bool _fill() {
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

  int _fd;
  std::vector<std::uint8_t> _buffer;
  std::size_t _at = 0;
  std::size_t _size = 0;
  int _failed = 0;
};

// Skips (or, with `into`, gathers) a GIF's data sub-blocks up to their terminator.
bool gifSubBlocks(ProfileReader& in, std::string* into) {
  // Each sub-block is a length byte followed by 1 to 255 bytes of data; a length of 0 ends the
  // run.
  for (;;) {
    std::uint8_t size = 0;
    if (!in.byte(size)) return false;
    if (size == 0) return true;
    if (into == nullptr) {
      if (!in.skip(size)) return false;
      continue;
    }
    const std::size_t at = into->size();
    // Checked before growing, so a damaged file cannot make the string pass the limit.
    if (at + size > kMostProfileBytes) return false;
    into->resize(at + size);
    if (!in.read(into->data() + at, size)) return false;
  }
}

// The colour table size a GIF's packed field gives, in bytes.
std::size_t gifTableBytes(std::uint8_t packed) { return (packed & 0x80) ? 3u << ((packed & 7) + 1) : 0; }

// Expects the 6 signature bytes to be consumed already, as readColourProfile does. Every break in
// the loop, whether for the trailer, a cut-off file or an unknown introducer, leads to the same
// answer that there is no profile.
bool gifProfile(ProfileReader& in, std::string& profile, std::string& why) {
  std::uint8_t screen[7];
  // Byte 4 is the packed field. For 0xF7 the table bit is set and the low bits are 7, so 3 << 8 =
  // 768 bytes are skipped; for 0x70 there is no table.
  if (!in.read(screen, sizeof screen) || !in.skip(gifTableBytes(screen[4]))) {
    why = "The GIF is cut short";
    return false;
  }
  for (;;) {
    std::uint8_t introducer = 0;
    if (!in.byte(introducer) || introducer == 0x3B) break;
    if (introducer == 0x21) {
      std::uint8_t label = 0;
      std::uint8_t size = 0;
      if (!in.byte(label)) break;
      if (label == 0xFF) {
        char name[11];
        if (!in.byte(size)) break;
        // An application block with a name of another length cannot be the profile; its name and
        // data are skipped to stay in step with the next block.
        if (size != sizeof name) {
          if (!in.skip(size) || !gifSubBlocks(in, nullptr)) break;
          continue;
        }
        if (!in.read(name, sizeof name)) break;
        // Only the identifier counts, so a block with a different three-byte code is accepted too.
        if (std::memcmp(name, kGifProfileBlock, 8) == 0) {
          profile.clear();
          if (!gifSubBlocks(in, &profile) || profile.empty()) break;
          return true;
        }
      }
      // Serves other extensions as well as application blocks with another name: what remains of
      // either is a run of sub-blocks.
      if (!gifSubBlocks(in, nullptr)) break;
    } else if (introducer == 0x2C) {
      std::uint8_t descriptor[9];
      // Byte 8 holds the local colour table's flag and size. The extra 1 is the LZW code size byte
      // that stands before the image's sub-blocks.
      if (!in.read(descriptor, sizeof descriptor) || !in.skip(gifTableBytes(descriptor[8]) + 1) ||
          !gifSubBlocks(in, nullptr)) {
        break;
      }
    } else {
      break;
    }
  }
  why = "The GIF carries no colour profile";
  return false;
}

// A WebP's "ICCP" chunk, which comes before its frames.
bool webpProfile(ProfileReader& in, std::string& profile, std::string& why) {
  for (;;) {
    std::uint8_t chunk[8];
    if (!in.read(chunk, sizeof chunk)) break;
    // RIFF lengths are little-endian and leave out the 8-byte chunk header.
    const std::uint32_t length = chunk[4] | chunk[5] << 8 | chunk[6] << 16 | std::uint32_t(chunk[7]) << 24;
    if (std::memcmp(chunk, "ICCP", 4) == 0) {
      if (length == 0 || length > kMostProfileBytes) break;
      profile.resize(length);
      if (!in.read(profile.data(), length)) break;
      return true;
    }
    // Chunks are padded to an even size, so a length of 5 skips 6 bytes. The first animation frame
    // ends the search, since the profile has to come before it.
    if (std::memcmp(chunk, "ANMF", 4) == 0 || !in.skip(std::size_t(length) + (length & 1))) break;
  }
  why = "The WebP carries no colour profile";
  return false;
}

std::uint32_t bigEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Unpacks a zlib stream of unknown final size in steps of 64 KiB. Only a stream that reaches its
// proper end with some output counts; damaged or cut-off data ends the loop with another result
// code.
bool inflateProfile(const std::uint8_t* data, std::size_t size, std::string& profile) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  profile.clear();
  int result = Z_OK;
  while (result == Z_OK) {
    const std::size_t at = profile.size();
    // Leaves `result` at Z_OK, so output that reaches the limit before the stream's end is
    // refused.
    if (at >= kMostProfileBytes) break;
    profile.resize(at + (1 << 16));
    stream.next_out = reinterpret_cast<Bytef*>(profile.data() + at);
    stream.avail_out = 1 << 16;
    result = inflate(&stream, Z_NO_FLUSH);
    // Trims the step to what was produced: a 100000-byte profile takes 65536 bytes, then 34464.
    profile.resize(at + (1 << 16) - stream.avail_out);
  }
  inflateEnd(&stream);
  return result == Z_STREAM_END && !profile.empty();
}

// Starts right after the 8-byte signature. Each chunk is a big-endian length, a four-letter type,
// the data and a 4-byte CRC.
bool pngProfile(ProfileReader& in, std::string& profile, std::string& why) {
  for (;;) {
    std::uint8_t head[8];
    if (!in.read(head, sizeof head)) break;
    const std::uint32_t length = bigEndian32(head);
    // The profile must come before the image data, so there is no need to read further.
    if (std::memcmp(head + 4, "IDAT", 4) == 0 || std::memcmp(head + 4, "IEND", 4) == 0) break;
    if (std::memcmp(head + 4, "iCCP", 4) != 0) {
      // The added 4 passes over the CRC, which the length does not count.
      if (!in.skip(std::size_t(length) + 4)) break;
      continue;
    }
    if (length > kMostProfileBytes) break;
    std::vector<std::uint8_t> data(length);
    if (!in.read(data.data(), data.size())) break;
    // A name of 1 to 79 bytes, its terminator, the compression method (0, zlib), the stream.
    const auto end = std::find(data.begin(), data.end(), std::uint8_t(0));
    // Past the terminator and the method byte: with a 3-byte name the zero is at 3, the method at
    // 4 and the stream at 5. The size test comes before data[start - 1] is read, so a chunk that
    // ends at the name's zero is refused.
    const std::size_t start = std::size_t(end - data.begin()) + 2;
    if (end == data.end() || start > data.size() || data[start - 1] != 0 ||
        !inflateProfile(data.data() + start, data.size() - start, profile)) {
      why = "The PNG's colour profile is damaged";
      return false;
    }
    return true;
  }
  why = "The PNG carries no colour profile";
  return false;
}

// A file written a buffer at a time, synced and closed by finish(); removed unless finished.
class ProfileWriter {
 public:
  explicit ProfileWriter(std::string path) : _path(std::move(path)) {}
  ~ProfileWriter() {
    if (_fd >= 0) ::close(_fd);
    // Runs on every early return, so callers need no clean-up of their own. _created keeps a path
    // that could not be opened from being deleted.
    if (!_finished && _created) ::unlink(_path.c_str());
  }
  ProfileWriter(const ProfileWriter&) = delete;
  ProfileWriter& operator=(const ProfileWriter&) = delete;

  bool open(std::string& why) {
    // A file already at this path is emptied here, and is removed too if finish() does not
    // succeed.
    _fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (_fd < 0) return _fail("Could not create", errno, why);
    _created = true;
    return true;
  }
  // Continues after a partial write until all bytes are out.
  bool write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
      const ssize_t done = ::write(_fd, bytes, size);
      if (done < 0 && errno == EINTR) continue;
      if (done < 0) {
        // Kept because the format steps ignore most results; a later write that succeeds does not
        // clear it, so finish() still refuses.
        _errno = errno;
        return false;
      }
      bytes += done;
      size -= static_cast<std::size_t>(done);
    }
    return true;
  }
  bool finish(std::string& why) {
    if (_errno != 0) return _fail("Could not write", _errno, why);
    if (::fsync(_fd) != 0) return _fail("Could not write", errno, why);
    const int fd = _fd;
    // Cleared before closing so the destructor does not close the same descriptor twice, even when
    // close reports an error.
    _fd = -1;
    if (::close(fd) != 0) return _fail("Could not write", errno, why);
    _finished = true;
    return true;
  }
  // Whether a write failed; `why` says so then.
  bool failedWrite(std::string& why) {
    if (_errno == 0) return false;
    _fail("Could not write", _errno, why);
    return true;
  }

 private:
  bool _fail(const char* what, int code, std::string& why) {
    why = std::string(what) + " " + _path + ": " + std::strerror(code);
    return false;
  }

  std::string _path;
  int _fd = -1;
  bool _created = false;
  bool _finished = false;
  int _errno = 0;
};

// Writes everything up to and including the first frame's introducer, with the profile block in
// between, and leaves the reader at the byte after it. The caller copies the remainder.
bool copyGifWithProfile(ProfileReader& in, ProfileWriter& out, const std::string& profile, std::string& why) {
  std::vector<std::uint8_t> head(13);
  if (!in.read(head.data(), head.size())) {
    why = "The GIF is cut short";
    return false;
  }
  // Six signature bytes plus offset 4 of the screen descriptor make byte 10 the packed field. The
  // global colour table follows the 13 bytes directly and is copied with them.
  head.resize(13 + gifTableBytes(head[10]));
  if (!in.read(head.data() + 13, head.size() - 13) || !out.write(head.data(), head.size())) {
    if (!out.failedWrite(why)) why = "The GIF is cut short";
    return false;
  }
  // The blocks before the first frame (its control block or its image) stay where they are: the
  // loop block comes first, as ImageMagick writes it.
  std::uint8_t introducer = 0;
  std::uint8_t label = 0;
  for (;;) {
    if (!in.byte(introducer)) {
      why = "The GIF is cut short";
      return false;
    }
    if (introducer != 0x21) break;
    if (!in.byte(label)) {
      why = "The GIF is cut short";
      return false;
    }
    // A graphic control block belongs to the image after it, so the profile must go in front of
    // it.
    if (label == 0xF9) break;
    // Copied as it is, sub-block by sub-block: a block's first one names it.
    const std::uint8_t start[2] = {0x21, label};
    out.write(start, 2);
    std::uint8_t size = 0;
    std::uint8_t data[255];
    do {
      if (!in.byte(size) || !in.read(data, size)) {
        why = "The GIF is cut short";
        return false;
      }
      out.write(&size, 1);
      out.write(data, size);
    } while (size != 0);
  }
  const std::uint8_t start[3] = {0x21, 0xFF, 11};
  out.write(start, 3);
  out.write(kGifProfileBlock, 11);
  // Cut into sub-blocks whose length fits one byte: 600 bytes become 255, 255 and 90.
  for (std::size_t at = 0; at < profile.size(); at += 255) {
    const std::uint8_t size = static_cast<std::uint8_t>(std::min<std::size_t>(255, profile.size() - at));
    out.write(&size, 1);
    out.write(profile.data() + at, size);
  }
  // The empty literal's own zero byte serves as the block terminator.
  out.write("", 1);
  // These bytes were consumed to find the insertion point and go back after the profile. An image
  // or trailer introducer has no label, so only an extension puts out two.
  out.write(&introducer, 1);
  if (introducer == 0x21) out.write(&label, 1);
  return true;
}

void putLittle32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Rewrites the fixed-size headers and adds the profile chunk straight after them; the caller
// streams the chunks that follow.
bool copyWebpWithProfile(ProfileReader& in, ProfileWriter& out, const std::string& profile, std::string& why) {
  std::uint8_t head[30];  // RIFF header, the VP8X chunk's header and its 10 bytes
  if (!in.read(head, sizeof head) || std::memcmp(head + 12, "VP8X", 4) != 0 || head[16] != 10) {
    why = "The WebP has no extended header to name a colour profile in";
    return false;
  }
  const std::uint32_t riff = std::uint32_t(head[4]) | std::uint32_t(head[5]) << 8 | std::uint32_t(head[6]) << 16 |
                             std::uint32_t(head[7]) << 24;
  // The RIFF size grows by the chunk header and the padded data, while the chunk's own length
  // stays unpadded: a 3001-byte profile adds 8 + 3002 = 3010 but is recorded as 3001.
  const std::uint64_t padded = profile.size() + (profile.size() & 1);
  if (riff + 8 + padded > 0xFFFFFFF0ull) {
    why = "The WebP would pass the 4 GB it can hold";
    return false;
  }
  putLittle32(head + 4, static_cast<std::uint32_t>(riff + 8 + padded));
  head[20] |= 0x20;  // the ICC flag
  std::uint8_t chunk[8] = {'I', 'C', 'C', 'P', 0, 0, 0, 0};
  putLittle32(chunk + 4, static_cast<std::uint32_t>(profile.size()));
  out.write(head, sizeof head);
  out.write(chunk, sizeof chunk);
  out.write(profile.data(), profile.size());
  if (profile.size() & 1) out.write("", 1);
  return true;
}

}  // namespace

bool readColourProfile(const std::string& path, std::string& profile, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = "Could not open " + path + ": " + std::strerror(errno);
    return false;
  }
  ProfileReader in(fd);
  std::uint8_t magic[8] = {};
  bool found = false;
  // Six bytes first, because a GIF's signature is that long and gifProfile goes on from there. The
  // other formats need 8, so the last two are read only once GIF is ruled out.
  if (!in.read(magic, 6)) {
    why = "The picture is cut short";
  } else if (std::memcmp(magic, "GIF8", 4) == 0) {
    found = gifProfile(in, profile, why);
  } else if (!in.read(magic + 6, 2)) {
    why = "The picture is cut short";
  } else if (std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8) == 0) {
    found = pngProfile(in, profile, why);
  } else if (std::memcmp(magic, "RIFF", 4) == 0) {
    std::uint8_t form[4] = {};
    found = in.read(form, 4) && std::memcmp(form, "WEBP", 4) == 0 && webpProfile(in, profile, why);
    // Set only while `why` is empty, so the more exact reason from webpProfile stands.
    if (!found && why.empty()) why = "Only a GIF's, a PNG's or a WebP's colour profile is read";
  } else {
    why = "Only a GIF's, a PNG's or a WebP's colour profile is read";
  }
  ::close(fd);
  return found;
}

bool copyWithColourProfile(const std::string& from, const std::string& to, const std::string& profile,
                           std::string& why) {
  const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = "Could not open " + from + ": " + std::strerror(errno);
    return false;
  }
  ProfileReader in(fd);
  ProfileWriter out(to);
  std::uint8_t magic[4] = {};
  bool done = out.open(why);
  if (done && !in.read(magic, 4)) {
    why = "The picture is cut short";
    done = false;
  }
  // Read again from the start: the headers are copied by the format's own step.
  if (done && ::lseek(fd, 0, SEEK_SET) != 0) {
    why = "Could not read " + from + ": " + std::strerror(errno);
    done = false;
  }
  ProfileReader again(fd);
  if (done) {
    if (std::memcmp(magic, "GIF8", 4) == 0) {
      done = copyGifWithProfile(again, out, profile, why);
    } else if (std::memcmp(magic, "RIFF", 4) == 0) {
      done = copyWebpWithProfile(again, out, profile, why);
    } else {
      why = "Only a GIF or a WebP is given a colour profile here";
      done = false;
    }
  }
  if (done && !again.rest([&out](const std::uint8_t* data, std::size_t size) { return out.write(data, size); })) {
    // A refused write also ends rest(), so the writer is asked first; otherwise the reader's errno
    // explains the failure.
    if (!out.failedWrite(why)) why = "Could not read " + from + ": " + std::strerror(again.failed());
    done = false;
  }
  // Skipped after any failure, which leaves the file unfinished and has `out` delete it on return.
  done = done && out.finish(why);
  ::close(fd);
  return done;
}

}  // namespace pictures
