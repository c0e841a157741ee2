#include "pictures/keep_profile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <sys/wait.h>

#include "pictures/colour_profile.h"
#include "pictures/watched_child.h"

namespace pictures {

namespace {

// What a signal that ends the step must undo: the program it runs and the files it leaves.
std::atomic<pid_t> keepProfileChild{0};
std::atomic<const char*> keepProfileOutput{nullptr};
std::atomic<const char*> keepProfilePart{nullptr};

void keepProfileEndOnSignal(int signal) {
  if (const pid_t child = keepProfileChild.load(); child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  if (const char* output = keepProfileOutput.load()) ::unlink(output);
  if (const char* part = keepProfilePart.load()) ::unlink(part);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

int keepProfileUsage() {
  std::fprintf(stderr, "usage: tervik-pictures keep-profile <source> <output> -- <program> <arguments>\n");
  return 2;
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

int keepProfile(const std::vector<std::string>& args) {
  if (args.size() < 4 || args[2] != "--") return keepProfileUsage();
  const std::string& source = args[0];
  const std::string& output = args[1];
  const std::string part = partPathOf(output);
  std::vector<std::string> command(args.begin() + 3, args.end());
  if (command[0] == "ffmpeg") {
    const char* chosen = std::getenv("TERVIK_FFMPEG");
    if (chosen != nullptr && *chosen != '\0') command[0] = chosen;
  }
  const auto fail = [](const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  };
  // Read first: a source without one fails before any work is done.
  std::string profile;
  std::string why;
  if (!readColourProfile(source, profile, why)) return fail(why);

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
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    why = WIFEXITED(status) ? command[0] + " ended with exit code " + std::to_string(WEXITSTATUS(status))
                            : command[0] + " was ended by signal " + std::to_string(WTERMSIG(status));
  }
  if (why.empty()) {
    keepProfilePart.store(part.c_str());
    if (copyWithColourProfile(output, part, profile, why) && ::rename(part.c_str(), output.c_str()) != 0) {
      why = "Could not replace " + output + ": " + std::strerror(errno);
    }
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

}  // namespace pictures
