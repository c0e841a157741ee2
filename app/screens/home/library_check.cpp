/*
 * Runs the two tool tests on the stored paths and turns their results into one message. The
 * testers are passed in as a pair, so storedPathsProblem() does not depend on which ones testers()
 * chose.
 */
#include "screens/home/library_check.h"

#include <QVariant>

#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/tool_path_test.h"

namespace {

// One override for the whole program. While it is empty, testers() builds the real pair; setting
// std::nullopt brings that back.
std::optional<LibraryCheck::Testers>& testersOverride() {
  static std::optional<LibraryCheck::Testers> testers;
  return testers;
}

}  // namespace

LibraryCheck::Testers LibraryCheck::testers() {
  if (testersOverride()) return *testersOverride();
  return Testers{[](QString path) { return ToolPathTest::testManualFFmpegInstallation(std::move(path)); },
                 [](QString path) { return ToolPathTest::testManualMagickInstallation(std::move(path)); }};
}

void LibraryCheck::setTestersForTesting(std::optional<Testers> testers) { testersOverride() = std::move(testers); }

std::optional<QString> LibraryCheck::messageFor(bool ffmpegPassed, bool magickPassed) {
  if (ffmpegPassed && magickPassed) return std::nullopt;
  if (!ffmpegPassed && magickPassed) return QStringLiteral("FFmpeg was not found at the given path!");
  // Only the ImageMagick failure is left here, since both passing was answered above.
  if (ffmpegPassed) return QStringLiteral("ImageMagick was not found at the given path!");
  return QStringLiteral("FFmpeg and ImageMagick were not found at the given paths!");
}

QCoro::Task<std::optional<QString>> LibraryCheck::storedPathsProblem(Testers testers) {
  const BoxStorageImplementation& settings = Cache::settingsBox();
  // The caller gets the same empty answer as when both tests pass.
  if (settings.get(QStringLiteral("didSetup")).isNull()) co_return std::nullopt;
  const QString ffmpegPath = settings.get(QStringLiteral("useLocalFfmpeg")).toString();
  const QString magickPath = settings.get(QStringLiteral("useLocalMagick")).toString();
  // The named task keeps the running test alive in this coroutine's frame while it is awaited.
  QCoro::Task<bool> ffmpegTest = testers.ffmpeg(ffmpegPath);
  const bool ffmpegPassed = co_await ffmpegTest;
  QCoro::Task<bool> magickTest = testers.magick(magickPath);
  const bool magickPassed = co_await magickTest;
  co_return messageFor(ffmpegPassed, magickPassed);
}
