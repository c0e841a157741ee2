#pragma once

#include <functional>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

// The home window's test of the stored tool paths: which message, if any, the user must see.
class LibraryCheck {
 public:
  LibraryCheck() = delete;

  // One tool test: a plain function that returns the test's task (never a coroutine lambda
  // with captures: its captures would die before the task ends).
  using Tester = std::function<QCoro::Task<bool>(QString path)>;
  struct Testers {
    Tester ffmpeg;
    Tester magick;
  };

  // The real tests (ToolPathTest), unless tests installed others.
  static Testers testers();
  static void setTestersForTesting(std::optional<Testers> testers);

  // The alert's message for the two results; none when both passed.
  static std::optional<QString> messageFor(bool ffmpegPassed, bool magickPassed);

  // While "didSetup" is stored (any value): tests the stored "useLocalFfmpeg", then
  // "useLocalMagick" (each awaited, never together) and answers the message. Without
  // "didSetup" nothing is tested and there is no message.
  static QCoro::Task<std::optional<QString>> storedPathsProblem(Testers testers);
};
