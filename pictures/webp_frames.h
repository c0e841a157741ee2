#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace pictures {

// The frames of an animated WebP, fed to a program that reads them as its inputs "pipe:N"
// (N >= 3), each as a Matroska stream ("-f matroska -i pipe:N"): the frames whole (libwebp's
// own compositing: each frame blended or not as it says, disposed to transparent), RGBA, each
// frame at its start in milliseconds and with its duration. ffmpeg reads no animated WebP.
// Each feed decodes the file itself, so that a program reading it twice gets the second
// reading as it asks for it and nothing is held: a canvas or two a feed. Each feed after the first gives a head start
// (what ffmpeg probes of an input as it opens it) and then waits until the one before has given its last frame: a
// program that reads them one after the other is never handed frames of a later reading while it still wants the
// earlier one, which it would hold meanwhile (ffmpeg reads whichever input has something when the one it wants has not,
// and keeps those frames until they are wanted). A feed the program stops reading ends quietly; a frame that cannot be
// decoded kills the program, so that what it wrote cannot pass for the animation.
class WebpFeeds {
 public:
  WebpFeeds();
  ~WebpFeeds();
  WebpFeeds(const WebpFeeds&) = delete;
  WebpFeeds& operator=(const WebpFeeds&) = delete;

  // Reads the file's structure; false, with the reason, when it is no animation libwebp reads
  // (damaged, cut short, not a WebP).
  bool open(const std::string& path, std::string& why);
  // The time the last frame shows, in milliseconds, once open.
  std::uint32_t lastFrameMs() const { return _lastFrameMs; }
  // The descriptors the command reads its feeds from: each argument "pipe:N" with N >= 3.
  static std::vector<int> feedNumbers(const std::vector<std::string>& command);
  // A pipe for each of `numbers`, its reading end given to the program as that descriptor.
  bool prepare(const std::vector<int>& numbers, posix_spawn_file_actions_t& actions, std::string& why);
  // Once the program runs: one thread a feed writes to it.
  void start(pid_t program);
  // Waits for every feed to end (the program must have ended, or be reading); what made one
  // fail, or nothing. Closes what is left when the program was never started.
  std::string finish();

 private:
  struct Feed;
  void _feed(Feed& feed);

  const std::uint8_t* _bytes = nullptr;
  std::size_t _size = 0;
  std::uint32_t _lastFrameMs = 0;
  std::vector<std::unique_ptr<Feed>> _feeds;
  std::atomic<pid_t> _program{0};
  std::mutex _ended;
  std::condition_variable _endedChanged;
};

// Splits "webp-frames <input> -- <program> <arguments>" off `command`, leaving the program and its
// arguments there and `input` set; false (the command untouched) for any other command.
bool takeWebpFeeding(std::vector<std::string>& command, std::string& input);

// `webp-frames <input> [--webp-output <output>] -- <program> <arguments> [-- <program> <arguments>]...`:
// runs each program in turn (a first word "ffmpeg" is the one $TERVIK_FFMPEG names, else the one on
// the PATH), each with the frames of the animated WebP `input` fed to each of its inputs "pipe:N"
// (see WebpFeeds); their standard output and error are this step's own. A file a program names as
// "/dev/fd/N" (a word, or an option's value in a filter graph) is a file in memory that every run
// is given as that descriptor: what one writes there, a later one reads (a GIF's palette). With
// --webp-output the last program writes that animated WebP: once it has ended well, its last frame
// is given the input's last frame's time. Exits 0 when every program ends well with every frame it
// asked for given; 1 otherwise (an input libwebp cannot read, a frame that cannot be decoded, a
// program's failure, which ends the runs), the reason on standard error; 2 on arguments it does not
// understand. A SIGTERM, SIGINT or SIGHUP ends the running program too.
int webpFrames(const std::vector<std::string>& args);

}  // namespace pictures
