/*
 * Supplies the audio tests with sample files, made-up or probed inputs, and readings of finished
 * outputs, and implements the fixture that drives a TaskProvider. Samples and readings come from
 * running ffmpeg and ffprobe, while fakeInput needs no file. The fixture resets process-wide state
 * around each test and opens the settings store before the test body. Its queue helpers then wait
 * on callbacks, status messages and the toasts recorded in the shared feedback object.
 */
#include "audio/audio_test_support.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>

#include "models/analytics.h"
#include "providers/task_provider.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/media_probe.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "worker/task_status_message.h"

namespace audio_test {

QString tone(const QString& dir, const QString& name, int rate, int channels, double seconds,
             const QStringList& extra) {
  const QString path = QDir(dir).absoluteFilePath(name);
  QStringList args{"-y",
                   "-v",
                   "error",
                   "-f",
                   "lavfi",
                   "-i",
                   QString("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds)};
  // Options for the output must stand between the input and the output path, so the caller's
  // extras are added before the path.
  args << "-ac" << QString::number(channels) << extra;
  // ffmpeg's own DTS and Vorbis encoders are experimental and refuse to run without this.
  if (name.endsWith(".dts") || name.endsWith(".ogg"))
    args << "-strict"
         << "-2";
  args << path;
  if (!fixtures::runTool("/usr/bin/ffmpeg", args)) return {};
  return path;
}

QString picture(const QString& dir, const QString& name) { return fixtures::stillImage(dir, name, QSize(64, 48)); }

MediaInformation probe(const QString& path) {
  const Json report = fixtures::probeReport(path);
  if (report.is_null()) return MediaInformation();
  try {
    return MediaInformation::fromJson(report);
  } catch (const std::exception& error) {
    // A non-fatal failure is needed here: gtest's fatal ones return without a value and work only
    // in void functions. The test goes on with an empty record.
    ADD_FAILURE() << "unreadable probe of " << path.toStdString() << ": " << error.what();
    return MediaInformation();
  }
}

std::shared_ptr<InputAudio> probedInput(const QString& path) { return std::make_shared<InputAudio>(probe(path), path); }

// The codec and container names stay mp3 whatever the path's extension says. An empty bit rate or
// duration leaves that field unset, whereas the sample rate is stored as given.
std::shared_ptr<InputAudio> fakeInput(const QString& path, const QString& bitRate, const QString& sampleRate,
                                      const QString& duration, int channels) {
  MediaInformation info;
  AudioStream audio;
  audio.codec_name = "mp3";
  audio.codec_type = "audio";
  audio.sample_rate = sampleRate;
  audio.channels = channels;
  info.audioStreams[0] = audio;
  info.fileFormatInfo.filename = path;
  info.fileFormatInfo.format_name = "mp3";
  if (!bitRate.isEmpty()) info.fileFormatInfo.bit_rate = bitRate;
  if (!duration.isEmpty()) info.fileFormatInfo.duration = duration;
  return std::make_shared<InputAudio>(info, path);
}

namespace {

// Values that are not strings are skipped. Inserting replaces an existing key, so the later of two
// calls wins.
void addTags(const Json& tags, QMap<QString, QString>& into) {
  if (!tags.is_object()) return;
  for (auto it = tags.begin(); it != tags.end(); ++it) {
    if (it->is_string())
      into.insert(QString::fromStdString(it.key()).toLower(), QString::fromStdString(it->get<std::string>()));
  }
}

}  // namespace

// The container's tags are added after the stream's and override them on the same key. Without an
// audio stream the codec stays empty and the numbers 0; a missing duration also reads as 0.
AudioFacts audioFacts(const QString& path, bool withPicture) {
  AudioFacts facts;
  const MediaInformation info = probe(path);
  if (const AudioStream* audio = info.firstAudioStream()) {
    facts.codec = audio->codec_name;
    facts.sampleRate = audio->sample_rate.toInt();
    facts.channels = static_cast<int>(audio->channels.value_or(0));
    addTags(audio->tags, facts.tags);
  }
  addTags(info.fileFormatInfo.tags, facts.tags);
  facts.duration = info.fileFormatInfo.duration.value_or("0").toDouble();
  if (!withPicture) return facts;
  // An attached picture is a video stream to ffprobe; its disposition is not kept in the
  // record, so ask once more.
  const QStringList pictures =
      QString::fromUtf8(
          fixtures::toolOutput("/usr/bin/ffprobe", {"-v", "quiet", "-select_streams", "v", "-show_entries",
                                                    "stream_disposition=attached_pic", "-of", "csv=p=0", path}))
          .split('\n', Qt::SkipEmptyParts);
  // ffprobe prints one line per video stream, 1 for an attached picture and 0 otherwise. Lines "1"
  // and "0" therefore mean a picture is attached and two streams are counted.
  facts.attachedPicture = pictures.contains("1");
  facts.pictureStreams = static_cast<int>(pictures.size());
  return facts;
}

QStringList mergerCommand(const AudioMergerTasks::InputList& inputs, const QString& output, const QString& format) {
  return AudioMergerTasks::_getFFmpegCommand(inputs, output, "copy", "copy", AudioMergerTasks::totalDuration(inputs),
                                             format);
}

void inParallel(size_t count, const std::function<void(size_t)>& job) {
  std::atomic<size_t> next{0};
  // hardware_concurrency may return 0 when the count is unknown, and the clamp turns that into 2
  // threads. With 8 it gives 4, and with 16 it stops at 6.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 2u, 6u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      // The atomic increment hands each index to just one thread, in no fixed order between
      // threads. An exception leaving the job would end the program.
      for (size_t i = next++; i < count; i = next++) job(i);
    });
  }
  // The threads use the counter and the job by reference, so they must finish before this function
  // returns.
  for (auto& thread : pool) thread.join();
}

// The store is opened only after the reset, and its opening is awaited, so putSetting can be used
// from the first line of a test.
void AudioTest::SetUp() {
  Cache::resetForTesting();
  test_support::awaitTask(Cache::init());
  Analytics::resetForTesting();
  ErrorCatcher::resetForTesting();
}

void AudioTest::TearDown() {
  ErrorCatcher::resetForTesting();
  Cache::resetForTesting();
}

void AudioTest::useRealTools() {
  putSetting("useLocalFfmpeg", "/usr/bin/ffmpeg");
  putSetting("useLocalMagick", "/usr/bin/convert");
}

void AudioTest::putSetting(const QString& key, const QVariant& value) {
  test_support::awaitTask(Cache::settingsBox().put(key, value));
}

QString AudioTest::folder(const QString& name) const {
  const QString path = QDir(scratch()).filePath(name);
  QDir().mkpath(path);
  return path;
}

std::unique_ptr<TaskProvider> AudioTest::makeProvider() { return std::make_unique<TaskProvider>(feedback); }

bool AudioTest::queue(TaskProvider& provider, const InputAudioList& inputs, TaskFrom from) {
  // Counted before queueing, so that toasts from earlier calls do not end this wait.
  const auto toastsBefore = feedback->toasts().size();
  // Shared with the callback because that may still fire after this function has given up waiting
  // and returned.
  auto finished = std::make_shared<int>(0);
  provider.addToQueue(inputs, nullptr, from, [finished] { ++*finished; });
  const bool ended = waitUntil([&] { return *finished > 0 || feedback->toasts().size() > toastsBefore; });
  // A short task can run and toast its own failure before the queueing call returns: a toast ends
  // the wait for a refusal, but queueing that went through still reports in a moment.
  if (ended && *finished == 0) waitUntil([&] { return *finished > 0; }, 2000);
  return ended && *finished > 0;
}

QList<OutputFile> AudioTest::runTasks(TaskProvider& provider, const InputAudioList& inputs, TaskFrom from, int tasks) {
  return runQueued(provider, inputs, from, tasks);
}

QList<OutputFile> AudioTest::runTasks(TaskProvider& provider, const InputVideoList& inputs, TaskFrom from, int tasks) {
  return runQueued(provider, inputs, from, tasks);
}

QList<OutputFile> AudioTest::runQueued(TaskProvider& provider, const QueueInputs& inputs, TaskFrom from, int tasks) {
  QList<OutputFile> ended;
  // Declared after the list so that it is destroyed first, which cuts the connection before the
  // list its handler writes to is gone.
  QObject context;
  // Taken when its status arrives: a finished record leaves `outputs` once it is stored.
  QObject::connect(&provider, &TaskProviderBase::statusStream, &context, [&](const TaskStatusMessage& message) {
    if (message.status != OutputStatus::failed && message.status != OutputStatus::success) return;
    // The record is copied here, so the result does not depend on the provider keeping it.
    if (const auto record = provider.outputs.value(message.id)) ended << *record;
  });
  // Queued only after connecting, so a task that ends during this call is still counted.
  provider.addToQueue(inputs, nullptr, from);
  // A timeout fails the test without stopping it, and the list may then be shorter than asked;
  // callers should check its size before indexing.
  EXPECT_TRUE(waitUntil([&] { return ended.size() >= tasks; }, 240000))
      << ended.size() << " of " << tasks << " tasks ended; toasts: " << feedback->toasts().join("; ").toStdString();
  return ended;
}

}  // namespace audio_test
