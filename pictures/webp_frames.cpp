#include "pictures/webp_frames.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <webp/demux.h>

#include "pictures/frame_delays.h"
#include "pictures/watched_child.h"

namespace pictures {

namespace {

// The program the step runs, ended with it by a signal.
std::atomic<pid_t> webpFramesChild{0};

void webpFramesEndOnSignal(int signal) {
  // Killed, not asked: a feed it reads from must not hold this up.
  if (const pid_t child = webpFramesChild.load(); child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);  // delivered as the handler returns: the step ends by the signal it was sent
}

// Matroska's elements, written with sizes of 8 bytes where the size is not known in advance.
class WebpMatroska {
 public:
  // An element with its whole content.
  static void element(std::vector<std::uint8_t>& out, std::uint32_t id, const std::vector<std::uint8_t>& content) {
    head(out, id, content.size());
    out.insert(out.end(), content.begin(), content.end());
  }
  static void number(std::vector<std::uint8_t>& out, std::uint32_t id, std::uint64_t value) {
    std::vector<std::uint8_t> bytes;
    do {
      bytes.insert(bytes.begin(), static_cast<std::uint8_t>(value & 0xFF));
      value >>= 8;
    } while (value != 0);
    element(out, id, bytes);
  }
  static void text(std::vector<std::uint8_t>& out, std::uint32_t id, const char* value) {
    element(out, id, std::vector<std::uint8_t>(value, value + std::strlen(value)));
  }
  // The id (its own length marker included, as Matroska writes it) and an 8-byte size.
  static void head(std::vector<std::uint8_t>& out, std::uint32_t id, std::uint64_t size) {
    int idBytes = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
    for (int i = idBytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    out.push_back(0x01);
    for (int i = 6; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
  }

  // The stream's start: one video track of raw RGBA pictures, times in milliseconds.
  static std::vector<std::uint8_t> start(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> ebml;
    number(ebml, 0x4286, 1);
    number(ebml, 0x42F7, 1);
    number(ebml, 0x42F2, 4);
    number(ebml, 0x42F3, 8);
    text(ebml, 0x4282, "matroska");
    number(ebml, 0x4287, 4);
    number(ebml, 0x4285, 2);
    std::vector<std::uint8_t> out;
    element(out, 0x1A45DFA3, ebml);
    // The segment's size is not known: it runs to the end of the stream.
    out.insert(out.end(), {0x18, 0x53, 0x80, 0x67, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    std::vector<std::uint8_t> info;
    number(info, 0x2AD7B1, 1000000);  // a tick of a millisecond
    text(info, 0x4D80, "tervik-pictures");
    text(info, 0x5741, "tervik-pictures");
    element(out, 0x1549A966, info);
    std::vector<std::uint8_t> video;
    number(video, 0xB0, width);
    number(video, 0xBA, height);
    element(video, 0x2EB524, {'R', 'G', 'B', 'A'});  // the samples' order, as a FourCC
    std::vector<std::uint8_t> track;
    number(track, 0xD7, 1);
    number(track, 0x73C5, 1);
    number(track, 0x83, 1);  // video
    number(track, 0x9C, 0);
    text(track, 0x86, "V_UNCOMPRESSED");
    element(track, 0xE0, video);
    std::vector<std::uint8_t> entry;
    element(entry, 0xAE, track);
    element(out, 0x1654AE6B, entry);
    return out;
  }

  // What comes before a frame's pixels: a cluster at its start, holding one block of the frame
  // with its duration (the last frame's too, which no next frame measures).
  static std::vector<std::uint8_t> frameHead(std::uint64_t startMs, std::uint64_t durationMs, std::size_t pixelBytes) {
    std::vector<std::uint8_t> timing;
    number(timing, 0xE7, startMs);
    std::vector<std::uint8_t> duration;
    number(duration, 0x9B, durationMs);
    const std::uint64_t block = 4 + pixelBytes;  // track 1, time 0 from the cluster's, no flags
    const std::uint64_t group = 1 + 8 + block + duration.size();
    std::vector<std::uint8_t> out;
    head(out, 0x1F43B675, timing.size() + 1 + 8 + group);
    out.insert(out.end(), timing.begin(), timing.end());
    head(out, 0xA0, group);
    out.insert(out.end(), duration.begin(), duration.end());
    head(out, 0xA1, block);
    out.insert(out.end(), {0x81, 0x00, 0x00, 0x00});
    return out;
  }
};

// Writes all of `parts`; false when the reader has gone (or another failure: `error` says).
bool webpWriteAll(int fd, std::vector<iovec> parts, int& error) {
  std::size_t at = 0;
  while (at < parts.size()) {
    const ssize_t wrote =
        ::writev(fd, parts.data() + at, static_cast<int>(std::min<std::size_t>(parts.size() - at, 64)));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) {
      error = errno;
      return false;
    }
    std::size_t left = static_cast<std::size_t>(wrote);
    while (at < parts.size() && left >= parts[at].iov_len) left -= parts[at++].iov_len;
    if (left > 0) {
      parts[at].iov_base = static_cast<std::uint8_t*>(parts[at].iov_base) + left;
      parts[at].iov_len -= left;
    }
  }
  return true;
}

WebPAnimDecoder* newWebpDecoder(const std::uint8_t* bytes, std::size_t size) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return nullptr;
  options.color_mode = MODE_RGBA;  // not premultiplied, as ffmpeg's "rgba"
  options.use_threads = 0;
  const WebPData data{bytes, size};
  return WebPAnimDecoderNew(&data, &options);
}

int webpFramesUsage() {
  std::fprintf(stderr,
               "usage: tervik-pictures webp-frames <input> [--webp-output <output>] -- <program> <arguments>\n");
  return 2;
}

// Past what ffmpeg reads of an input as it opens it (its probe size, 5,000,000 bytes).
constexpr std::size_t kWebpHeadStartBytes = 6 * 1000 * 1000;

}  // namespace

struct WebpFeeds::Feed {
  const Feed* before = nullptr;  // the feed this one waits for, after its head start
  bool ended = false;  // under _ended
  int number = -1;  // the descriptor the program reads it from
  int readEnd = -1;  // here until the program has its copy
  int writeEnd = -1;
  std::thread thread;
  std::string failure;
};

WebpFeeds::WebpFeeds() = default;

WebpFeeds::~WebpFeeds() {
  finish();
  if (_bytes != nullptr) ::munmap(const_cast<std::uint8_t*>(_bytes), _size);
}

bool WebpFeeds::open(const std::string& path, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = "Could not open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size <= 0) {
    ::close(fd);
    why = "The WebP animation is empty";
    return false;
  }
  // Mapped, not read: every feed's decoder reads the one copy, and only the pages it reaches.
  void* mapped = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) {
    why = "Could not read " + path + ": " + std::strerror(errno);
    return false;
  }
  _bytes = static_cast<const std::uint8_t*>(mapped);
  _size = static_cast<std::size_t>(info.st_size);
  WebPAnimDecoder* decoder = newWebpDecoder(_bytes, _size);
  if (decoder == nullptr) {
    why = "The WebP animation could not be read: it may be damaged or cut short";
    return false;
  }
  WebPAnimDecoderDelete(decoder);
  // The last frame's time from the file's structure, nothing decoded (frame 0 is the last).
  const WebPData data{_bytes, _size};
  if (WebPDemuxer* demuxer = WebPDemux(&data)) {
    WebPIterator frame;
    if (WebPDemuxGetFrame(demuxer, 0, &frame)) {
      _lastFrameMs = static_cast<std::uint32_t>(std::max(frame.duration, 0));
      WebPDemuxReleaseIterator(&frame);
    }
    WebPDemuxDelete(demuxer);
  }
  return true;
}

std::vector<int> WebpFeeds::feedNumbers(const std::vector<std::string>& command) {
  std::vector<int> numbers;
  for (const std::string& word : command) {
    if (word.rfind("pipe:", 0) != 0 || word.size() < 6 || word.size() > 9) continue;
    if (!std::all_of(word.begin() + 5, word.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const int number = std::atoi(word.c_str() + 5);
    if (number >= 3 && std::find(numbers.begin(), numbers.end(), number) == numbers.end()) numbers.push_back(number);
  }
  return numbers;
}

bool WebpFeeds::prepare(const std::vector<int>& numbers, posix_spawn_file_actions_t& actions, std::string& why) {
  // Each pipe's reading end is kept above every number a feed is given as, so that no dup2 in
  // the program overwrites another feed's end before it is given its own number.
  const int above = numbers.empty() ? 3 : *std::max_element(numbers.begin(), numbers.end()) + 1;
  for (int number : numbers) {
    auto feed = std::make_unique<Feed>();
    feed->number = number;
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      why = std::string("Could not make a pipe: ") + std::strerror(errno);
      return false;
    }
    feed->readEnd = ::fcntl(ends[0], F_DUPFD_CLOEXEC, above);
    ::close(ends[0]);
    feed->writeEnd = ends[1];
    if (!_feeds.empty()) feed->before = _feeds.back().get();
    _feeds.push_back(std::move(feed));
    if (_feeds.back()->readEnd < 0) {
      why = std::string("Could not make a pipe: ") + std::strerror(errno);
      return false;
    }
    // A frame in one hand-over where the system allows it.
    ::fcntl(_feeds.back()->writeEnd, F_SETPIPE_SZ, 1 << 20);
  }
  for (const auto& feed : _feeds) posix_spawn_file_actions_adddup2(&actions, feed->readEnd, feed->number);
  return true;
}

void WebpFeeds::start(pid_t program) {
  _program.store(program);
  for (const auto& feed : _feeds) {
    ::close(std::exchange(feed->readEnd, -1));  // the program's end: its exit is a broken pipe here
    Feed* one = feed.get();
    feed->thread = std::thread([this, one] { _feed(*one); });
  }
}

std::string WebpFeeds::finish() {
  std::string failure;
  for (const auto& feed : _feeds) {
    if (feed->thread.joinable()) feed->thread.join();
    if (feed->readEnd >= 0) ::close(std::exchange(feed->readEnd, -1));
    if (feed->writeEnd >= 0) ::close(std::exchange(feed->writeEnd, -1));
    if (failure.empty()) failure = feed->failure;
  }
  _feeds.clear();
  return failure;
}

void WebpFeeds::_feed(Feed& feed) {
  WebPAnimDecoder* decoder = newWebpDecoder(_bytes, _size);
  WebPAnimInfo info{};
  if (decoder == nullptr || !WebPAnimDecoderGetInfo(decoder, &info)) {
    feed.failure = "The WebP animation could not be read: it may be damaged or cut short";
  } else {
    const std::size_t pixelBytes = std::size_t(info.canvas_width) * info.canvas_height * 4;
    std::vector<std::uint8_t> start = WebpMatroska::start(info.canvas_width, info.canvas_height);
    int error = 0;
    bool open = webpWriteAll(feed.writeEnd, {{start.data(), start.size()}}, error);
    std::uint64_t startMs = 0;
    int frame = 0;
    std::size_t given = start.size();
    while (open && WebPAnimDecoderHasMoreFrames(decoder)) {
      if (feed.before != nullptr && given >= kWebpHeadStartBytes) {
        std::unique_lock<std::mutex> lock(_ended);
        _endedChanged.wait(lock, [&feed] { return feed.before->ended; });
        feed.before = nullptr;
      }
      std::uint8_t* pixels = nullptr;
      int endMs = 0;
      if (!WebPAnimDecoderGetNext(decoder, &pixels, &endMs)) {
        feed.failure =
            "Frame " + std::to_string(frame + 1) + " of the WebP animation could not be decoded: it may be damaged";
        break;
      }
      const std::uint64_t end = std::max<std::uint64_t>(static_cast<std::uint64_t>(std::max(endMs, 0)), startMs);
      std::vector<std::uint8_t> head = WebpMatroska::frameHead(startMs, end - startMs, pixelBytes);
      open = webpWriteAll(feed.writeEnd, {{head.data(), head.size()}, {pixels, pixelBytes}}, error);
      given += head.size() + pixelBytes;
      startMs = end;
      ++frame;
    }
    // A program that stops reading (it has the frames it wants, or it failed) ends the feed:
    // its own exit tells which.
    if (!open && error != EPIPE) feed.failure = std::string("Could not hand over the frames: ") + std::strerror(error);
  }
  if (decoder != nullptr) WebPAnimDecoderDelete(decoder);
  ::close(std::exchange(feed.writeEnd, -1));  // the end of the stream
  {
    const std::lock_guard<std::mutex> lock(_ended);
    feed.ended = true;
  }
  _endedChanged.notify_all();
  if (!feed.failure.empty()) {
    // What the program made of fewer frames must not pass for the animation.
    if (const pid_t program = _program.load(); program > 0) ::kill(program, SIGKILL);
  }
}

bool takeWebpFeeding(std::vector<std::string>& command, std::string& input) {
  if (command.size() < 4 || command[0] != "webp-frames" || command[2] != "--") return false;
  input = command[1];
  command.erase(command.begin(), command.begin() + 3);
  return true;
}

namespace {

// The descriptors of the memory files `command` names ("/dev/fd/N", N >= 3, as a word or as an
// option's value in a filter graph: after "=" and before ":", "[", "," or ";").
void webpSharedNumbers(const std::vector<std::string>& command, std::vector<int>& numbers) {
  static const std::string kPrefix = "/dev/fd/";
  for (const std::string& word : command) {
    for (std::size_t at = word.find(kPrefix); at != std::string::npos; at = word.find(kPrefix, at + 1)) {
      if (at > 0 && word[at - 1] != '=') continue;
      std::size_t end = at + kPrefix.size();
      while (end < word.size() && end - at - kPrefix.size() < 4 && word[end] >= '0' && word[end] <= '9') ++end;
      if (end == at + kPrefix.size() || (end < word.size() && std::strchr(":[,;", word[end]) == nullptr)) continue;
      const int number = std::atoi(word.c_str() + at + kPrefix.size());
      if (number >= 3 && std::find(numbers.begin(), numbers.end(), number) == numbers.end()) numbers.push_back(number);
    }
  }
}

// One run of `command` fed the frames of `input`, with `shared` (descriptor in this process, and
// the number the program gets it as) given to it too; what failed, or nothing. `lastFrameMs` is
// set to the time the input's last frame shows.
std::string webpRun(std::vector<std::string>& command, const std::string& input,
                    const std::vector<std::pair<int, int>>& shared, std::uint32_t& lastFrameMs) {
  const std::vector<int> numbers = WebpFeeds::feedNumbers(command);
  WebpFeeds feeds;
  std::string why;
  if (!feeds.open(input, why)) return why;
  lastFrameMs = feeds.lastFrameMs();

  // A program that stops reading a feed is no failure of the step: its exit status tells.
  StopSignals stops(webpFramesEndOnSignal);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!feeds.prepare(numbers, actions, why)) {
    posix_spawn_file_actions_destroy(&actions);
    feeds.finish();
    return why;
  }
  // After the feeds' own: a memory file's descriptor here is above every number given, so none
  // of theirs overwrites it first.
  for (const auto& [here, number] : shared) posix_spawn_file_actions_adddup2(&actions, here, number);

  // Each frame reaches ffmpeg as a packet of its own size. Reading one feed, ffmpeg is done with
  // a packet before it reads the next, and the next takes its place. Reading two, each on a
  // thread of its own, packets wait in queues: once glibc frees the first, it raises its mmap
  // threshold above a frame and keeps the rest in its heap, where freed frames left pieces later
  // ones did not fit (1,000 frames of 640x480 took 500 to 900 MB with 60 MB in use). Held at
  // glibc's starting threshold, each frame has its own mapping, handed back as it is freed. That
  // costs a fault per page of every frame (with one feed, three times the CPU for the same
  // memory), so it is set only for a run's program that reads several (a later run may read
  // one). A user's own setting stays.
  const bool threshold = numbers.size() > 1 && std::getenv("MALLOC_MMAP_THRESHOLD_") == nullptr;
  if (threshold) ::setenv("MALLOC_MMAP_THRESHOLD_", "131072", 1);
  const int spawned = spawnWatched(command, &actions, webpFramesChild, [&](pid_t child) { feeds.start(child); });
  posix_spawn_file_actions_destroy(&actions);
  if (threshold) ::unsetenv("MALLOC_MMAP_THRESHOLD_");
  if (spawned != 0) {
    feeds.finish();
    return "Could not start " + command[0] + ": " + std::strerror(spawned);
  }
  const pid_t child = webpFramesChild.load();
  // Waited for but left unreaped until every feed has ended: a feed that fails kills the
  // program by its id, which must not have passed to another process by then.
  siginfo_t ended{};
  while (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  why = feeds.finish();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  webpFramesChild.store(0);
  if (why.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    why = WIFEXITED(status) ? command[0] + " ended with exit code " + std::to_string(WEXITSTATUS(status))
                            : command[0] + " was ended by signal " + std::to_string(WTERMSIG(status));
  }
  return why;
}

}  // namespace

int webpFrames(const std::vector<std::string>& args) {
  if (args.size() < 3) return webpFramesUsage();
  const std::string input = args[0];
  std::size_t at = 1;
  std::string webpOutput;
  if (args[at] == "--webp-output" && args.size() > at + 1) {
    webpOutput = args[at + 1];
    at += 2;
  }
  if (args.size() < at + 2 || args[at] != "--") return webpFramesUsage();
  // Each "--" starts a run.
  std::vector<std::vector<std::string>> runs;
  for (std::size_t i = at; i < args.size(); ++i) {
    if (args[i] == "--") {
      runs.emplace_back();
    } else {
      runs.back().push_back(args[i]);
    }
  }
  std::vector<int> feedNumbers;
  std::vector<int> sharedNumbers;
  for (std::vector<std::string>& run : runs) {
    const std::vector<int> numbers = WebpFeeds::feedNumbers(run);
    if (numbers.empty()) return webpFramesUsage();
    feedNumbers.insert(feedNumbers.end(), numbers.begin(), numbers.end());
    webpSharedNumbers(run, sharedNumbers);
    useChosenFfmpeg(run);
  }
  const auto fail = [](const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  };
  for (int number : sharedNumbers) {
    if (std::find(feedNumbers.begin(), feedNumbers.end(), number) != feedNumbers.end()) return webpFramesUsage();
  }

  // The memory files: in memory only, nothing on a disk to remove after a failure or a stop, and
  // each program that opens one by its name reads it from the start.
  int above = 3;
  for (int number : feedNumbers) above = std::max(above, number + 1);
  for (int number : sharedNumbers) above = std::max(above, number + 1);
  std::vector<std::pair<int, int>> shared;
  const auto closeShared = [&shared] {
    for (const auto& entry : shared) ::close(entry.first);
  };
  for (int number : sharedNumbers) {
    const int made = ::memfd_create("webp-frames", MFD_CLOEXEC);
    const int here = made < 0 ? -1 : ::fcntl(made, F_DUPFD_CLOEXEC, above);
    if (made >= 0) ::close(made);
    if (here < 0) {
      const std::string why = std::string("Could not make a file in memory: ") + std::strerror(errno);
      closeShared();
      return fail(why);
    }
    shared.emplace_back(here, number);
  }

  std::string why;
  std::uint32_t lastFrameMs = 0;
  for (std::vector<std::string>& run : runs) {
    why = webpRun(run, input, shared, lastFrameMs);
    if (!why.empty()) break;
  }
  closeShared();
  if (why.empty() && !webpOutput.empty()) why = setLastFrameDelay(webpOutput, lastFrameMs);
  return why.empty() ? 0 : fail(why);
}

}  // namespace pictures
