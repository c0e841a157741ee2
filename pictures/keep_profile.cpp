#include "pictures/keep_profile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <sys/wait.h>

#include "pictures/colour_profile.h"
#include "pictures/frame_delays.h"
#include "pictures/watched_child.h"

namespace pictures {

namespace {

// What a signal that ends the step must undo: the program it runs and the files it leaves.
std::atomic<pid_t> keepProfileChild{0};
// A step of this program as the child ends its own program first when asked to end.
std::atomic<bool> keepProfileChildIsStep{false};
std::atomic<const char*> keepProfileOutput{nullptr};
std::atomic<const char*> keepProfilePart{nullptr};

void keepProfileEndOnSignal(int signal) {
  if (const pid_t child = keepProfileChild.load(); child > 0) {
    ::kill(child, keepProfileChildIsStep.load() ? SIGTERM : SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  if (const char* output = keepProfileOutput.load()) ::unlink(output);
  if (const char* part = keepProfilePart.load()) ::unlink(part);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

int keepProfileUsage() {
  std::fprintf(stderr,
               "usage: tervik-pictures keep-profile [--last-delay <milliseconds> | --delays] <source> <output> -- "
               "<program> <arguments>\n"
               "       tervik-pictures keep-delays <source> <output> -- <program> <arguments>\n"
               "       tervik-pictures webp-last-delay <milliseconds> <output> -- <program> <arguments>\n");
  return 2;
}

// A frame's time as the WebP format holds it: 0 to 2^24 - 1 milliseconds.
bool readMilliseconds(const std::string& text, std::uint32_t& ms) {
  if (text.empty() || text.size() > 8 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const unsigned long value = std::stoul(text);
  if (value >= (1ul << 24)) return false;
  ms = static_cast<std::uint32_t>(value);
  return true;
}

// The hidden file beside `output` that becomes it: a rename within one folder replaces it whole.
std::string partPathOf(const std::string& output) {
  const std::size_t slash = output.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : output.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
  return folder + "." + name + ".profile-part";
}

void syncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

namespace {

// Runs `command`, which writes `output`, then `finish`; empty from `finish` when the output is
// whole, else why not. Any failure removes `output` and `part`.
int runThenFinish(std::vector<std::string> command, const std::string& output, const std::string& part,
                  const std::function<std::string()>& finish) {
  useChosenFfmpeg(command);
  // The frames of an animated WebP come through this program's own step.
  keepProfileChildIsStep.store(command[0] == "webp-frames");
  if (keepProfileChildIsStep.load()) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
      std::fprintf(stderr, "Could not find this program: %s\n", std::strerror(errno));
      return 1;
    }
    command.insert(command.begin(), std::string(self, static_cast<std::size_t>(length)));
  }
  const auto fail = [](const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  };
  struct sigaction ending {};
  ending.sa_handler = keepProfileEndOnSignal;
  sigemptyset(&ending.sa_mask);
  const int endingSignals[3] = {SIGTERM, SIGINT, SIGHUP};
  for (int signal : endingSignals) ::sigaction(signal, &ending, nullptr);
  keepProfileOutput.store(output.c_str());

  const int spawned = spawnWatched(command, nullptr, keepProfileChild);
  if (spawned != 0) {
    keepProfileOutput.store(nullptr);
    return fail("Could not start " + command[0] + ": " + std::strerror(spawned));
  }
  const pid_t child = keepProfileChild.load();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  keepProfileChild.store(0);
  std::string why;
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    why = WIFEXITED(status) ? command[0] + " ended with exit code " + std::to_string(WEXITSTATUS(status))
                            : command[0] + " was ended by signal " + std::to_string(WTERMSIG(status));
  }
  if (why.empty()) {
    keepProfilePart.store(part.c_str());
    why = finish();
  }
  if (!why.empty()) {
    ::unlink(part.c_str());
    ::unlink(output.c_str());
    return fail(why);
  }
  syncFolderOf(output);
  keepProfilePart.store(nullptr);
  keepProfileOutput.store(nullptr);
  return 0;
}

}  // namespace

int keepProfile(const std::vector<std::string>& args) {
  std::size_t at = 0;
  std::optional<std::uint32_t> lastDelay;
  bool delays = false;
  if (args.size() > 1 && args[0] == "--last-delay") {
    std::uint32_t ms = 0;
    if (!readMilliseconds(args[1], ms)) return keepProfileUsage();
    lastDelay = ms;
    at = 2;
  } else if (!args.empty() && args[0] == "--delays") {
    delays = true;
    at = 1;
  }
  if (args.size() < at + 4 || args[at + 2] != "--") return keepProfileUsage();
  const std::string& source = args[at];
  const std::string& output = args[at + 1];
  // Read first: a source without one fails before any work is done.
  std::string profile;
  std::string why;
  std::vector<std::uint32_t> delaysMs;
  if (!readColourProfile(source, profile, why) || (delays && !readFrameDelays(source, delaysMs, why))) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  const std::string part = partPathOf(output);
  return runThenFinish({args.begin() + static_cast<std::ptrdiff_t>(at + 3), args.end()}, output, part, [&] {
    std::string failure;
    if (!copyWithColourProfile(output, part, profile, failure)) return failure;
    if (lastDelay) failure = setLastFrameDelay(part, *lastDelay);
    if (delays) failure = setFrameDelays(part, delaysMs);
    if (failure.empty() && ::rename(part.c_str(), output.c_str()) != 0) {
      failure = "Could not replace " + output + ": " + std::strerror(errno);
    }
    return failure;
  });
}

int keepDelays(const std::vector<std::string>& args) {
  if (args.size() < 4 || args[2] != "--") return keepProfileUsage();
  const std::string& source = args[0];
  const std::string& output = args[1];
  std::vector<std::uint32_t> delaysMs;
  std::string why;
  if (!readFrameDelays(source, delaysMs, why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  // Written into the file itself: two or three bytes a frame, no copy.
  return runThenFinish({args.begin() + 3, args.end()}, output, partPathOf(output),
                       [&] { return setFrameDelays(output, delaysMs); });
}

int webpLastDelay(const std::vector<std::string>& args) {
  std::uint32_t ms = 0;
  if (args.size() < 4 || args[2] != "--" || !readMilliseconds(args[0], ms)) return keepProfileUsage();
  const std::string& output = args[1];
  // The time is written into the file itself: three bytes, no copy.
  return runThenFinish({args.begin() + 3, args.end()}, output, partPathOf(output),
                       [&] { return setLastFrameDelay(output, ms); });
}

}  // namespace pictures
