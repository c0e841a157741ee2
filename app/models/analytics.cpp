/*
 * Turns media and image work into JSON records, queues them in the database and posts them later;
 * separately, it reports the installation. Each record maker fills the shared static parts and
 * calls queueRecord, which encodes a snapshot of them on a pool thread and stores the text.
 * sendData works from the stored rows alone, so the database is its only link to the makers. The
 * static parts and flags have no lock, so the calls must stay on one thread.
 */
#include "models/analytics.h"

#include <memory>
#include <string>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTimer>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include "models/app_database.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/error_catcher/web_service.h"

// Every maker overwrites all five parts, so nothing of the previous record carries over.
Json Analytics::_inputFileData = Json::object();
Json Analytics::_outputFileData = Json::object();
Json Analytics::_options = Json::object();
std::optional<std::chrono::microseconds> Analytics::_timeTaken;
TaskFrom Analytics::_taskFrom = TaskFrom::all;

namespace {

// Tested only for null, so any stored value counts as sent.
const QString installedFlag = QStringLiteral("didInstallReportSent");

std::chrono::milliseconds installReportDelay{5000};
// Asked for and not yet finished: a second request in the delay must not post again.
bool installReportScheduled = false;
// Requests arriving during a pass only set uploadAgain: however many they are, they add one more
// pass.
bool uploadRunning = false;
bool uploadAgain = false;

std::string analyticsText(const QString& value) { return value.toStdString(); }

// An absent value becomes null, so its key stays in the record; an empty text stays an empty
// string.
Json textOrNull(const std::optional<QString>& value) {
  if (!value) return nullptr;
  return value->toStdString();
}

Json intOrNull(const std::optional<std::int64_t>& value) {
  if (!value) return nullptr;
  return *value;
}

Json languageOf(const Json& tags) {
  if (tags.is_object()) {
    const auto it = tags.find("language");
    if (it != tags.end() && it->is_string()) return *it;
  }
  return nullptr;
}

// The text as a whole number; 0 when it is not one.
std::int64_t wholeOrZero(const std::optional<QString>& value) {
  if (!value) return 0;
  bool ok = false;
  // The whole text must be a number: " 128000 " gives 128000, while "128k" clears ok and gives 0.
  const qint64 number = value->trimmed().toLongLong(&ok);
  return ok ? number : 0;
}

// Encodes off the UI thread and answers the text.
QCoro::Task<std::string> encodeInBackground(Json json) {
  // Tasks and futures are made in statements of their own throughout: temporaries inside a
  // co_await expression are destroyed twice by some compilers (GCC 12).
  QFuture<std::string> encoded = QtConcurrent::run([](const Json& value) { return value.dump(); }, std::move(json));
  // An exception thrown on the pool thread is kept in the future and rethrown here, to whoever
  // awaits this task.
  std::string text = co_await encoded;
  co_return text;
}

}  // namespace

Json Analytics::mediaSummary(const MediaInformation& info) {
  Json map = Json::object();
  map["fileSize"] = info.fileSize();
  map["duration"] = std::chrono::duration_cast<std::chrono::milliseconds>(info.duration()).count();
  map["format"] = analyticsText(info.fileFormatInfo.format_name);
  map["fileExtension"] = analyticsText(info.fileExtension());
  map["resolution"] = textOrNull(info.resolution());
  map["sampleRate"] = intOrNull(info.sampleRate());
  map["bitrate"] = intOrNull(info.bitrate());
  // Numbering restarts for each kind and ignores the position: one video and two audio streams
  // give video_0, audio_0 and audio_1. A kind without streams adds no key.
  int i = 0;
  for (const auto& [position, stream] : info.videoStreams) {
    Json entry = Json::object();
    entry["codec"] = analyticsText(stream.codec_name);
    entry["codecLongName"] = analyticsText(stream.codec_long_name);
    entry["frameRate"] = textOrNull(stream.r_frame_rate);
    entry["codecType"] = analyticsText(stream.codec_type);
    entry["width"] = stream.width;
    entry["height"] = stream.height;
    map["video_" + std::to_string(i++)] = std::move(entry);
  }
  i = 0;
  for (const auto& [position, stream] : info.audioStreams) {
    Json entry = Json::object();
    entry["codec"] = analyticsText(stream.codec_name);
    // Integer division drops the remainder: "191999" gives "191 kbps". A missing or unreadable
    // rate gives "0 kbps", not null.
    entry["bitrate"] = std::to_string(wholeOrZero(stream.bit_rate) / 1000) + " kbps";
    entry["channels"] = intOrNull(stream.channels);
    entry["sampleRate"] = analyticsText(stream.sample_rate);
    entry["language"] = languageOf(stream.tags);
    map["audio_" + std::to_string(i++)] = std::move(entry);
  }
  i = 0;
  for (const auto& [position, stream] : info.subtitleStreams) {
    Json entry = Json::object();
    entry["codec"] = analyticsText(stream.codec_name);
    entry["language"] = languageOf(stream.tags);
    map["subtitle_" + std::to_string(i++)] = std::move(entry);
  }
  return map;
}

QString Analytics::taskFromSentence(TaskFrom origin) {
  static const QRegularExpression lowerThenUpper(QStringLiteral("([a-z0-9])([A-Z])"));
  // Parts a run of capitals from the word after it: "exportGIFFile" is "export GIFFile" after the
  // first pattern and "export GIF File" after this one.
  static const QRegularExpression upperThenWord(QStringLiteral("([A-Z])([A-Z][a-z])"));
  QString name = taskFromName(origin);
  name.replace(lowerThenUpper, QStringLiteral("\\1 \\2"));
  name.replace(upperThenWord, QStringLiteral("\\1 \\2"));
  // Must follow both replacements, which find the word borders by their capitals.
  QString sentence = name.toLower();
  if (!sentence.isEmpty()) sentence[0] = sentence[0].toUpper();
  return sentence;
}

Json Analytics::toJson() {
  Json map = Json::object();
  map["inputFileData"] = _inputFileData;
  map["outputFileData"] = _outputFileData;
  map["options"] = _options;
  map["taskFrom"] = analyticsText(taskFromSentence(_taskFrom));
  // Null keeps an unmeasured time apart from one under a millisecond, which is cut to 0.
  if (_timeTaken) {
    map["timeTaken"] = std::chrono::duration_cast<std::chrono::milliseconds>(*_timeTaken).count();
  } else {
    map["timeTaken"] = nullptr;
  }
  return map;
}

// The parts are set and read in one step before the first suspension, so records never mix.
QCoro::Task<void> Analytics::addInputDataForAudioVideo(MediaInformation input, Json options, MediaInformation output,
                                                       std::optional<std::chrono::microseconds> timeTaken,
                                                       TaskFrom origin) {
  _inputFileData = mediaSummary(input);
  _outputFileData = mediaSummary(output);
  _options = std::move(options);
  _timeTaken = timeTaken;
  _taskFrom = origin;
  // QCoro tasks start at the call, so queueRecord has read the parts before this coroutine can
  // suspend.
  QCoro::Task<void> queued = queueRecord();
  co_await queued;
}

// As in the other makers, no co_await may come between the first assignment and queueRecord, or
// another record could replace the parts.
QCoro::Task<void> Analytics::addImagedata(ImageInfoX input, Json options, ImageInfoX output,
                                          std::optional<std::chrono::microseconds> timeTaken, TaskFrom origin) {
  _inputFileData = input.toJson();
  _outputFileData = output.toJson();
  _options = std::move(options);
  _timeTaken = timeTaken;
  _taskFrom = origin;
  QCoro::Task<void> queued = queueRecord();
  co_await queued;
}

QCoro::Task<void> Analytics::fromMergers(int inputCount, Json options, MediaInformation output,
                                         std::optional<std::chrono::microseconds> timeTaken, TaskFrom origin) {
  Json count = Json::object();
  // A merge records only how many inputs it had, such as 3, and summarises the output alone.
  count["inputCount"] = inputCount;
  _inputFileData = std::move(count);
  _outputFileData = mediaSummary(output);
  _options = std::move(options);
  _timeTaken = timeTaken;
  _taskFrom = origin;
  QCoro::Task<void> queued = queueRecord();
  co_await queued;
}

QCoro::Task<void> Analytics::queueRecord() {
  QCoro::Task<std::string> encoding = encodeInBackground(toJson());
  const std::string encoded = co_await encoding;
  // The row's time is taken in addToAnalytics, after the encoding, so two records made close
  // together may be queued in the opposite order.
  QCoro::Task<void> stored = Cache::database().addToAnalytics(QString::fromStdString(encoded));
  co_await stored;
}

QCoro::Task<void> Analytics::sendData() {
  // Nothing suspends between this test and setting the flag, so two calls on one thread cannot
  // both start a loop. The second call's task completes at once, without waiting for the upload.
  if (uploadRunning) {
    uploadAgain = true;
    co_return;
  }
  uploadRunning = true;
  do {
    // Cleared before the read: a request made during this pass sets it again, and a row too late
    // for this list is found by the next pass.
    uploadAgain = false;
    try {
      QCoro::Task<QList<AnalyticsToSendData>> reading = Cache::database().getAnalytics();
      const QList<AnalyticsToSendData> rows = co_await reading;
      for (const AnalyticsToSendData& row : rows) {
        try {
          // Must outlive the awaited post, since destroying the manager also destroys its replies.
          QNetworkAccessManager client;
          QCoro::Task<bool> post = WebService::postJson(&client, QStringLiteral("/api/analytics/submit"), row.data.toUtf8());
          const bool sent = co_await post;
          // Deleting only after a successful post means a row whose deletion fails is posted again
          // by the next upload.
          if (sent) {
            QCoro::Task<void> removal = Cache::database().deleteAnalytics(row.id);
            co_await removal;
          }
        } catch (...) {
          // This row stays queued; the next one is still tried.
        }
      }
    } catch (...) {
      // The queue could not be read: nothing is sent this time.
    }
  } while (uploadAgain);
  // The catch blocks keep exceptions from skipping this line; a flag left set would turn away
  // every later upload.
  uploadRunning = false;
}

Json Analytics::installationReport() {
  const ErrorCatcher& catcher = ErrorCatcher::instance();
  Json map = Json::object();
  map["deviceInfo"] = catcher.deviceParameters();
  map["appInfo"] = catcher.applicationParameters();
  map["platform"] = "linux";
  return map;
}

void Analytics::sendInstallationReport() {
  if (!Cache::settingsBox().get(installedFlag).isNull()) return;
  if (installReportScheduled) return;
  installReportScheduled = true;
  // The application object is the timer's context: if it goes during the delay, the callback is
  // dropped and the flag stays unstored.
  QTimer::singleShot(installReportDelay, QCoreApplication::instance(),
                     [] { runUnawaited(postInstallationReport()); });
}

QCoro::Task<void> Analytics::postInstallationReport() {
  try {
    QCoro::Task<std::string> encoding = encodeInBackground(installationReport());
    const std::string encoded = co_await encoding;
    QNetworkAccessManager client;
    QCoro::Task<bool> post = WebService::postJson(&client, QStringLiteral("/api/installed"), QByteArray::fromStdString(encoded));
    co_await post;
  } catch (...) {
    // The report is best effort; the flag below is stored either way.
  }
  try {
    // Written once the attempt is over, so a program that ends during the delay or the post tries
    // again at its next start.
    QCoro::Task<void> stored = Cache::settingsBox().put(installedFlag, true);
    co_await stored;
  } catch (...) {
    // Not stored: a later start tries once more.
  }
  // Cleared last: during the put, the settings flag may not be visible yet, and this one still
  // holds off a second report.
  installReportScheduled = false;
}

void Analytics::setInstallReportDelayForTesting(std::chrono::milliseconds delay) { installReportDelay = delay; }

// Touches neither the record parts nor the stored settings flag, and stops no pending timer or
// running upload.
void Analytics::resetForTesting() {
  installReportDelay = std::chrono::milliseconds(5000);
  installReportScheduled = false;
  uploadRunning = false;
  uploadAgain = false;
}
