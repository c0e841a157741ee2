/*
 * Provides the player tests with a clock and a window under their control, clips made by ffmpeg,
 * and counts taken from the process itself. A FakeTimer adds its entry to the FakeClock when it is
 * built, start() arms that entry, and advance() runs it once its time is reached. Clips go into
 * one temporary folder on first request and are reused after that; an empty path means that ffmpeg
 * failed.
 */
#include "player/player_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/media_fixtures.h"

namespace player_test {

// Time jumps in one go, so every action sees the final time, and due timers run in the order they
// were created, not by due time. The loop walks a copy of the list because an action may create a
// timer, which would invalidate iterators into the original.
void FakeClock::advance(std::chrono::milliseconds by) {
  now += by;
  for (const auto& timer : std::vector<std::shared_ptr<Pending>>(timers)) {
    if (timer->active && timer->due <= now) {
      // Disarmed and emptied before the call, so that an action can start its own timer again;
      // doing it afterwards would wipe out the new start.
      timer->active = false;
      auto action = std::move(timer->action);
      if (action) action();
    }
  }
}

// The entry is shared with the clock, whose list keeps it valid even after the timer is gone. The
// clock itself is held by reference and must outlive the timer.
FakeTimer::FakeTimer(FakeClock& clock) : _clock(clock), _pending(std::make_shared<FakeClock::Pending>()) {
  _clock.timers.push_back(_pending);
}

// Starting again replaces the earlier delay and action. With the clock at 500 ms, a delay of 200
// ms is due at 700 ms.
void FakeTimer::start(std::chrono::milliseconds delay, std::function<void()> action) {
  _pending->due = _clock.now + delay;
  _pending->action = std::move(action);
  _pending->active = true;
}

void FakeTimer::cancel() {
  _pending->active = false;
  _pending->action = nullptr;
}

QCoro::Task<bool> FakeWindow::isFullScreen() { co_return fullScreen; }

QCoro::Task<void> FakeWindow::setFullScreen(bool on) {
  fullScreen = on;
  co_return;
}

QCoro::Task<void> FakeWindow::toNormalSize() {
  ++normalSizeCalls;
  co_return;
}

QString mediaDir() {
  static QTemporaryDir dir;
  return dir.path();
}

namespace {

// The file name alone decides reuse, so two recipes under one name would both get the first one's
// clip.
QString make(const QString& name, const QStringList& args) {
  const QString path = QDir(mediaDir()).filePath(name);
  if (QFile::exists(path)) return path;
  QStringList all{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
  all << args << path;
  if (!fixtures::runTool(QStringLiteral("ffmpeg"), all)) return QString();
  return path;
}

}  // namespace

QString tenFpsClip() {
  return make("ten_fps.mp4", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=10", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=48000", "-t", "3", "-c:v", "libx264", "-pix_fmt",
                              "yuv420p", "-g", "10", "-c:a", "aac", "-shortest"});
}

QString tracksClip() {
  const QString srt = QDir(mediaDir()).filePath("captions.srt");
  if (!QFile::exists(srt)) {
    QFile file(srt);
    if (file.open(QIODevice::WriteOnly)) {
      file.write("1\n00:00:00,000 --> 00:00:03,000\nHello there\n");
    }
  }
  // The maps fix the stream order: video, 440 Hz tone, 660 Hz tone, captions. The language tags
  // count within each kind, so s:a:1 is the second tone.
  return make("tracks.mp4", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-f", "lavfi", "-i",
                             "sine=frequency=440", "-f", "lavfi", "-i", "sine=frequency=660", "-i", srt, "-t", "3",
                             "-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:s", "-c:v", "libx264",
                             "-pix_fmt", "yuv420p", "-c:a", "aac", "-c:s", "mov_text", "-metadata:s:a:0",
                             "language=eng", "-metadata:s:a:1", "language=fra", "-metadata:s:s:0", "language=eng"});
}

QString plainClip() {
  return make("plain.mkv", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-f", "lavfi", "-i",
                            "sine=frequency=440", "-t", "3", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a",
                            "libvorbis", "-shortest"});
}

QString longTone() {
  return make("long_tone.mp3", {"-f", "lavfi", "-i", "sine=frequency=440:duration=200", "-c:a", "libmp3lame",
                                "-b:a", "32k"});
}

TimelineConfig videoTrimConfig() {
  TimelineConfig config;
  config.lowerBound = [] { return Timeline::videoTrimLowerBound(std::chrono::seconds(900)); };
  return config;
}

int openFdCount() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size()); }

QStringList openFdTargets() {
  QStringList targets;
  for (const QFileInfo& fd :
       QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
    targets << fd.fileName() + QLatin1Char('=') + fd.symLinkTarget();
  }
  return targets;
}

// Linux keeps one directory per thread here.
int threadCount() {
  return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

}  // namespace player_test
