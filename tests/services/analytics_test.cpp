/*
 * Checks how usage records are built, queued and posted, against a local HTTP server and a freshly
 * initialised cache. Record builders such as fromMergers turn media details into JSON and store it
 * as a database row; sendData later posts the rows and removes those that were accepted. The
 * installation report takes a separate path: it waits for a delay, posts once and stores a flag in
 * the settings box. The classes under test keep static state, so the fixture resets them around
 * each test, and the work is asynchronous, so tests await tasks or poll for a stored result.
 */
#include <chrono>
#include <vector>

#include <QElapsedTimer>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include "models/analytics.h"
#include "models/app_database.h"
#include "services/services_test_util.h"
#include "support/app_folder.h"
#include "support/http_server.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/error_catcher/web_service.h"

using namespace std::chrono_literals;
using services_test::awaitTask;
using services_test::waitUntil;

namespace {

// Numbers arrive as text, as a probe gives them. The bit rate is deliberately unparsable, and the
// second stream leaves out sample rate, bit rate and tags, so one summary shows both the parsed
// values and the fallbacks.
MediaInformation twoAudioStreams() {
  MediaInformation info;
  info.fileFormatInfo.filename = "/m/talk.m4a";
  info.fileFormatInfo.format_name = "mov,mp4,m4a,3gp,3g2,mj2";
  info.fileFormatInfo.duration = "12.345678";
  info.fileFormatInfo.size = "20480";
  info.fileFormatInfo.bit_rate = "not a number";
  AudioStream first;
  first.codec_name = "aac";
  first.sample_rate = "48000";
  first.channels = 2;
  first.bit_rate = "128999";
  first.tags = Json::parse(R"({"language":"eng"})");
  AudioStream second;
  second.index = 1;
  second.codec_name = "opus";
  second.channels = 1;
  info.audioStreams[0] = first;
  info.audioStreams[1] = second;
  return info;
}

// There is no audio stream, which is why a summary of this file has a null sample rate, and the
// subtitle has no tags, which gives a null language.
MediaInformation videoFile() {
  MediaInformation info;
  info.fileFormatInfo.filename = "/v/out_(1).mp4";
  info.fileFormatInfo.format_name = "mov,mp4,m4a,3gp,3g2,mj2";
  info.fileFormatInfo.duration = "2.000";
  info.fileFormatInfo.size = "1000";
  info.fileFormatInfo.bit_rate = "4000";
  VideoStream video;
  video.codec_name = "h264";
  video.codec_long_name = "H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10";
  video.codec_type = "video";
  video.width = 320;
  video.height = 240;
  video.r_frame_rate = "30000/1001";
  info.videoStreams[0] = video;
  SubtitleStream subtitle;
  subtitle.codec_name = "subrip";
  info.subtitleStreams[0] = subtitle;
  return info;
}

class AnalyticsTest : public ::testing::Test {
 protected:
  // Order matters: the old state is reset before Cache::init, and the server must be running
  // before its base URL is read. A failed start ends SetUp and skips the test body, but TearDown
  // still runs.
  void SetUp() override {
    Analytics::resetForTesting();
    ErrorCatcher::resetForTesting();
    Cache::resetForTesting();
    awaitTask(Cache::init());
    ASSERT_TRUE(server.start());
    WebService::setBaseUrlForTesting(server.baseUrl());
    // These two objects come back unchanged as deviceInfo and appInfo in the installation report.
    awaitTask(ErrorCatcher::instance().initCatcher(nullptr, true, Json::parse(R"({"hostName":"desk","activeCPUs":4})"),
                                                   Json::parse(R"({"version":"1.0.0","appName":"Tervik"})")));
  }
  // Undoes the static state, which would otherwise outlive the fixture and reach the next test.
  // Analytics is reset before the cache that holds its queue and flag.
  void TearDown() override {
    WebService::setBaseUrlForTesting({});
    Analytics::resetForTesting();
    Cache::resetForTesting();
    ErrorCatcher::resetForTesting();
  }

  // Reads the rows still waiting in the database, so a test can see both what was recorded and
  // what an upload left behind.
  QList<AnalyticsToSendData> queued() { return awaitTask(Cache::database().getAnalytics()); }

  // Members are constructed before SetUp runs, so the folder is in place when Cache::init is
  // called, and it is destroyed after the server.
  test_support::AppFolder folder;
  test_support::HttpServer server;
};

TEST_F(AnalyticsTest, TheInstallationReportIsPostedOnceAfterTheDelay) {
  Analytics::setInstallReportDelayForTesting(300ms);
  QElapsedTimer sinceAsked;
  sinceAsked.start();
  Analytics::sendInstallationReport();
  Analytics::sendInstallationReport();  // the home window asks again within the delay
  // The flag is still unset straight after the calls, so it can't be what holds back the second
  // request within the delay.
  EXPECT_TRUE(Cache::settingsBox().get("didInstallReportSent").isNull());

  ASSERT_TRUE(waitUntil([] { return !Cache::settingsBox().get("didInstallReportSent").isNull(); }));
  // Not before the delay (a coarse timer may fire up to 5% early).
  EXPECT_GE(sinceAsked.elapsed(), 285);
  services_test::spin(300);  // a second report would have arrived by now
  ASSERT_EQ(server.requestsTo("/api/installed").size(), 1);
  const test_support::HttpRequest request = server.requests().front();
  EXPECT_EQ(request.headers.value("content-type"), "application/json");
  // The body is compared as text, so the key order counts too: hostName stays ahead of activeCPUs,
  // as it was given in SetUp.
  EXPECT_EQ(request.body.toStdString(),
            R"({"deviceInfo":{"hostName":"desk","activeCPUs":4},"appInfo":{"version":"1.0.0","appName":"Tervik"},"platform":"linux"})");
  EXPECT_EQ(Cache::settingsBox().get("didInstallReportSent"), QVariant(true));

  Analytics::sendInstallationReport();  // a later start sends nothing
  services_test::spin(500);  // longer than the delay
  EXPECT_EQ(server.requests().size(), 1);
}

// The flag records that a report was attempted, not that it was accepted: a 500 answer still
// stores true, and a single request has been made by then.
TEST_F(AnalyticsTest, TheFlagIsStoredEvenWhenTheReportFails) {
  Analytics::setInstallReportDelayForTesting(10ms);
  server.setStatus("/api/installed", 500);
  Analytics::sendInstallationReport();
  ASSERT_TRUE(waitUntil([] { return !Cache::settingsBox().get("didInstallReportSent").isNull(); }));
  EXPECT_EQ(server.requests().size(), 1);
  EXPECT_TRUE(Cache::settingsBox().get("didInstallReportSent").toBool());
}

TEST_F(AnalyticsTest, TheFlagIsStoredWhenTheServiceIsDown) {
  Analytics::setInstallReportDelayForTesting(10ms);
  // Replaces the base URL set in SetUp, so the fixture's server must see nothing; the flag has to
  // be stored after a failed connection as well.
  WebService::setBaseUrlForTesting("http://127.0.0.1:1");
  Analytics::sendInstallationReport();
  ASSERT_TRUE(waitUntil([] { return !Cache::settingsBox().get("didInstallReportSent").isNull(); }));
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AnalyticsTest, TheUploadKeepsARowThatGot500AndGoesOnWithTheNext) {
  for (int i = 1; i <= 3; ++i) awaitTask(Cache::database().addToAnalytics(QString("{\"n\":%1}").arg(i)));
  // The statuses are handed out in request order, so the row with n = 2 gets the 500. It stays
  // queued, while the rows before and after it are posted and removed.
  server.setStatuses("/api/analytics/submit", {200, 500, 200});
  awaitTask(Analytics::sendData());

  const QList<test_support::HttpRequest> posts = server.requestsTo("/api/analytics/submit");
  ASSERT_EQ(posts.size(), 3);
  EXPECT_EQ(posts[0].body, "{\"n\":1}");
  EXPECT_EQ(posts[1].body, "{\"n\":2}");
  EXPECT_EQ(posts[2].body, "{\"n\":3}");
  EXPECT_EQ(posts[0].headers.value("content-type"), "application/json");
  const QList<AnalyticsToSendData> left = queued();
  ASSERT_EQ(left.size(), 1);
  EXPECT_EQ(left[0].data, "{\"n\":2}");
}

// A connection failure is treated like an error status: the row stays for a later upload.
TEST_F(AnalyticsTest, AnUploadWithTheServiceDownKeepsEveryRow) {
  awaitTask(Cache::database().addToAnalytics("{\"n\":1}"));
  WebService::setBaseUrlForTesting("http://127.0.0.1:1");
  awaitTask(Analytics::sendData());
  EXPECT_EQ(queued().size(), 1);
}

TEST_F(AnalyticsTest, AnEmptyQueueMakesNoRequest) {
  awaitTask(Analytics::sendData());
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AnalyticsTest, OverlappingUploadsPostEachRowOnce) {
  for (int i = 1; i <= 4; ++i) awaitTask(Cache::database().addToAnalytics(QString("{\"n\":%1}").arg(i)));
  // QCoro tasks start running when called, so the second upload begins before the first has been
  // awaited. Four rows must still give four posts, not eight.
  QCoro::Task<void> first = Analytics::sendData();
  QCoro::Task<void> second = Analytics::sendData();
  awaitTask(std::move(first));
  awaitTask(std::move(second));
  // Polls for the empty queue instead of assuming that the end of either task means that every row
  // has gone.
  ASSERT_TRUE(waitUntil([&] { return queued().isEmpty(); }));
  EXPECT_EQ(server.requestsTo("/api/analytics/submit").size(), 4);
}

// Turning the sendData setting off has no effect on rows already queued: sendData still posts and
// removes them.
TEST_F(AnalyticsTest, TheSendDataSettingDoesNotStopTheUpload) {
  awaitTask(Cache::database().addToAnalytics("{\"n\":1}"));
  awaitTask(Cache::settingsBox().put("sendData", false));
  awaitTask(Analytics::sendData());
  EXPECT_EQ(server.requests().size(), 1);
  EXPECT_TRUE(queued().isEmpty());
}

TEST_F(AnalyticsTest, AMergerRecordCountsItsInputsAndSummarisesItsOutput) {
  // Only the number of inputs is recorded, while the output gets a full summary. The time is cut
  // to whole milliseconds, so 1500999 microseconds become 1500, not 1501.
  awaitTask(Analytics::fromMergers(3, Json::parse(R"({"format":"mp4"})"), videoFile(), 1500999us, TaskFrom::videoMerger));
  const QList<AnalyticsToSendData> rows = queued();
  ASSERT_EQ(rows.size(), 1);
  const Json record = Json::parse(rows[0].data.toStdString());
  EXPECT_EQ(record.dump(),
            R"({"inputFileData":{"inputCount":3},)"
            R"("outputFileData":{"fileSize":1000,"duration":2000,"format":"mov,mp4,m4a,3gp,3g2,mj2","fileExtension":"mp4",)"
            R"("resolution":"320 x 240","sampleRate":null,"bitrate":4000,)"
            R"("video_0":{"codec":"h264","codecLongName":"H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10","frameRate":"30000/1001","codecType":"video","width":320,"height":240},)"
            R"("subtitle_0":{"codec":"subrip","language":null}},)"
            R"("options":{"format":"mp4"},"taskFrom":"Video merger","timeTaken":1500})");
}

// The summary's own sample rate is the first stream's 48000, as a number, while the stream entries
// keep it as text. The duration is rounded to milliseconds (12.345678 s gives 12346), but a
// stream's bit rate is cut to whole kbps (128999 gives 128). An unparsable file bit rate becomes
// null, and missing stream figures become 0.
TEST_F(AnalyticsTest, TwoAudioStreamsGiveTwoEntriesAndNoVideo) {
  const Json summary = Analytics::mediaSummary(twoAudioStreams());
  EXPECT_EQ(summary["resolution"], nullptr);
  EXPECT_EQ(summary["bitrate"], nullptr);
  EXPECT_EQ(summary["sampleRate"], 48000);
  EXPECT_EQ(summary["fileSize"], 20480);
  EXPECT_EQ(summary["duration"], 12346);
  EXPECT_EQ(summary["fileExtension"], "m4a");
  EXPECT_EQ(summary["audio_0"].dump(),
            R"({"codec":"aac","bitrate":"128 kbps","channels":2,"sampleRate":"48000","language":"eng"})");
  EXPECT_EQ(summary["audio_1"].dump(),
            R"({"codec":"opus","bitrate":"0 kbps","channels":1,"sampleRate":"0","language":null})");
  // rfind with position 0 is a prefix test: it returns 0 only when the key starts with "video_".
  for (const auto& [key, value] : summary.items()) EXPECT_NE(key.rfind("video_", 0), 0u) << key;
}

// Missing details have two fallbacks: size and duration become 0, whereas resolution, sample rate
// and bit rate become null. No stream entries are added.
TEST_F(AnalyticsTest, AnEmptyMediaInformationGivesAnEmptySummary) {
  EXPECT_EQ(Analytics::mediaSummary(MediaInformation()).dump(),
            R"({"fileSize":0,"duration":0,"format":"","fileExtension":"","resolution":null,"sampleRate":null,"bitrate":null})");
}

// An absent time and a zero time must stay distinct: nullopt is written as null, and 0us as the
// number 0. The rows are read back in the order they were added.
TEST_F(AnalyticsTest, ImageAndAudioVideoRecordsCarryTheirSummariesAndTime) {
  awaitTask(Analytics::addImagedata(ImageInfoX{2048, 40, 30, "png"}, Json::object(), ImageInfoX{1024, 20, 15, "webp"},
                                    std::nullopt, TaskFrom::imageResizer));
  awaitTask(Analytics::addInputDataForAudioVideo(twoAudioStreams(), Json::object(), videoFile(), 0us,
                                                 TaskFrom::audioWaveformVideo));
  const QList<AnalyticsToSendData> rows = queued();
  ASSERT_EQ(rows.size(), 2);
  const Json image = Json::parse(rows[0].data.toStdString());
  EXPECT_EQ(image["inputFileData"], ImageInfoX({2048, 40, 30, "png"}).toJson());
  EXPECT_EQ(image["outputFileData"], ImageInfoX({1024, 20, 15, "webp"}).toJson());
  EXPECT_EQ(image["taskFrom"], "Image resizer");
  EXPECT_EQ(image["timeTaken"], nullptr);
  const Json audio = Json::parse(rows[1].data.toStdString());
  EXPECT_EQ(audio["inputFileData"], Analytics::mediaSummary(twoAudioStreams()));
  EXPECT_EQ(audio["taskFrom"], "Audio waveform video");
  EXPECT_EQ(audio["timeTaken"], 0);
}

// Needs no fixture, as the mapping uses neither cache nor server. Only the first word is
// capitalised, even for an abbreviation: gifMaker gives "Gif maker", and imageCropFlipRotate gives
// "Image crop flip rotate". These texts are stored as taskFrom in the records.
TEST(AnalyticsTaskFromTest, OriginsAreWrittenInSentenceCase) {
  const std::vector<std::pair<TaskFrom, QString>> cases = {
      {TaskFrom::videoConverter, "Video converter"},       {TaskFrom::videoCompressor, "Video compressor"},
      {TaskFrom::videoChangeSpeed, "Video change speed"},  {TaskFrom::audioExtractor, "Audio extractor"},
      {TaskFrom::gifMaker, "Gif maker"},                   {TaskFrom::videoMerger, "Video merger"},
      {TaskFrom::videoResizer, "Video resizer"},           {TaskFrom::videoFlipRotate, "Video flip rotate"},
      {TaskFrom::videosPlayground, "Videos playground"},   {TaskFrom::audioConverter, "Audio converter"},
      {TaskFrom::audioMerger, "Audio merger"},             {TaskFrom::audioWaveformVideo, "Audio waveform video"},
      {TaskFrom::audioMetadata, "Audio metadata"},         {TaskFrom::imageResizer, "Image resizer"},
      {TaskFrom::imageCompressor, "Image compressor"},     {TaskFrom::imageConverter, "Image converter"},
      {TaskFrom::imageCropFlipRotate, "Image crop flip rotate"}, {TaskFrom::gifCompressor, "Gif compressor"},
  };
  for (const auto& [origin, sentence] : cases) EXPECT_EQ(Analytics::taskFromSentence(origin), sentence);
}

}  // namespace
