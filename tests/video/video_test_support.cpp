/*
 * Gives the video tests their input records, a summary of finished outputs and a clean environment
 * for each test. A probe report becomes a MediaInformation, which either goes into an InputVideo
 * or is reduced to the few facts a test compares. The fixture resets the static state of Cache,
 * Analytics and ErrorCatcher before a test, and tool paths reach the program as settings written
 * after the cache is initialised. Queued work runs through a provider that shares the fixture's
 * feedback, so a toast there can end the wait for a task.
 */
#include "video/video_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include "models/analytics.h"
#include "providers/task_provider.h"
#include "support/media_fixtures.h"
#include "support/media_probe.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/field_reading.h"

namespace video_test {

MediaInformation probe(const QString& path) {
  const Json report = fixtures::probeReport(path);
  if (report.is_null()) return MediaInformation();
  try {
    return MediaInformation::fromJson(report);
  } catch (const std::exception& error) {
    ADD_FAILURE() << "unreadable probe of " << path.toStdString() << ": " << error.what();
    return MediaInformation();
  }
}

std::shared_ptr<InputVideo> probedInput(const QString& path) {
  MediaInformation info = probe(path);
  if (FieldReading::wanted(info)) {
    QProcess reading;
    reading.start("/usr/bin/ffmpeg", FieldReading::arguments(path));
    // As in the program, a pass that fails leaves the field order unknown; only a hang fails the test.
    if (fixtures::awaitEnd(reading) && reading.exitStatus() == QProcess::NormalExit && reading.exitCode() == 0) {
      // The reading comes from standard error, where ffmpeg writes its log, and changes the record
      // in place, so it has to happen before the InputVideo is built.
      FieldReading::apply(info, QString::fromUtf8(reading.readAllStandardError()));
    }
  }
  return std::make_shared<InputVideo>(info, path);
}

std::shared_ptr<InputVideo> fakeInput(const QString& path, bool withAudio, const QString& bitRate,
                                      const QString& duration) {
  MediaInformation info;
  VideoStream video;
  video.codec_name = "h264";
  video.codec_type = "video";
  video.width = 1920;
  video.height = 1080;
  info.videoStreams[0] = video;
  if (withAudio) {
    AudioStream audio;
    audio.index = 1;
    audio.codec_name = "aac";
    audio.sample_rate = "44100";
    info.audioStreams[0] = audio;
  }
  info.fileFormatInfo.filename = path;
  info.fileFormatInfo.format_name = "mov,mp4";
  info.fileFormatInfo.size = "1000000";
  // An empty argument leaves the field unset, so a test can have a record that lacks a bit rate or
  // a duration.
  if (!bitRate.isEmpty()) info.fileFormatInfo.bit_rate = bitRate;
  if (!duration.isEmpty()) info.fileFormatInfo.duration = duration;
  return std::make_shared<InputVideo>(info, path);
}

OutputFacts outputFacts(const QString& path) {
  OutputFacts facts;
  const MediaInformation info = probe(path);
  // Without a video stream the codec stays empty and the size stays QSize's invalid default, not 0
  // x 0.
  if (const VideoStream* video = info.firstVideoStream()) {
    facts.videoCodec = video->codec_name;
    facts.size = QSize(static_cast<int>(video->width), static_cast<int>(video->height));
    facts.pixelFormat = video->pix_fmt.value_or(QString());
  }
  if (const AudioStream* audio = info.firstAudioStream()) facts.audioCodec = audio->codec_name;
  facts.duration = info.fileFormatInfo.duration.value_or("0").toDouble();
  facts.subtitleStreams = info.subtitleCount();
  return facts;
}

void VideoTest::SetUp() {
  Cache::resetForTesting();
  // Waiting here means the test body can write settings straight away.
  awaitTask(Cache::init());
  Analytics::resetForTesting();
  ErrorCatcher::resetForTesting();
}

void VideoTest::TearDown() {
  ErrorCatcher::resetForTesting();
  Cache::resetForTesting();
}

void VideoTest::useRealTools() {
  putSetting("useLocalFfmpeg", "/usr/bin/ffmpeg");
  putSetting("useLocalMagick", "/usr/bin/convert");
}

fake_tools::FakeTool VideoTest::useFakeFfmpeg(bool hold) {
  const QString bin = folder("bin");
  // The sleep runs in the background because a shell can act on a trapped signal during wait, but
  // not until a foreground command ends. Its output is redirected so that a sleep outliving the
  // script does not keep the reader's pipes open.
  const QString preamble = hold ? QStringLiteral("sleep 60 >/dev/null 2>&1 & SLEEPER=$!; wait \"$SLEEPER\"; SLEEPER=")
                                : QString();
  fake_tools::FakeTool tool = fake_tools::writeFakeTool(bin, "ffmpeg", 0, preamble);
  QFile::link("/usr/bin/ffprobe", bin + "/ffprobe");
  putSetting("useLocalFfmpeg", tool.path);
  putSetting("useLocalMagick", "/usr/bin/convert");
  return tool;
}

void VideoTest::putSetting(const QString& key, const QVariant& value) {
  awaitTask(Cache::settingsBox().put(key, value));
}

QString VideoTest::folder(const QString& name) const {
  const QString path = QDir(scratch()).filePath(name);
  QDir().mkpath(path);
  return path;
}

std::unique_ptr<TaskProvider> VideoTest::makeProvider() { return std::make_unique<TaskProvider>(feedback); }

bool VideoTest::queue(TaskProvider& provider, const InputVideoList& inputs, TaskFrom from) {
  const auto toastsBefore = feedback->toasts().size();
  // The callback shares ownership of the counter, so a task that ends after the wait has given up
  // still writes to live memory.
  auto finished = std::make_shared<int>(0);
  provider.addToQueue(inputs, nullptr, from, [finished] { ++*finished; });
  const bool ended = waitUntil([&] { return *finished > 0 || feedback->toasts().size() > toastsBefore; });
  // A toast alone, or a timeout, leaves the counter at 0 and answers false.
  return ended && *finished > 0;
}

}  // namespace video_test
