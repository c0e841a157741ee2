/*
 * Runs the update check against a local HTTP server that serves a small release feed, and tests
 * version comparison on its own. Where a check is awaited, the outcome is read from signals of the
 * shared AppUpdater instance, so the spy has to be attached before the check starts. The feed
 * address is static state that outlives a test, so the fixture clears it after each one.
 */
#include <vector>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "services/services_test_util.h"
#include "support/http_server.h"
#include "utils/app_updater.h"

using services_test::awaitTask;

namespace {

const QByteArray appcast = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel>
    <title>Tervik</title>
    <item>
      <title>Version 1.5</title>
      <link>https://example.org/releases/1.5</link>
      <sparkle:version>1.5</sparkle:version>
    </item>
    <item>
      <title>Version 2.0</title>
      <sparkle:releaseNotesLink>https://example.org/notes/2.0</sparkle:releaseNotesLink>
      <enclosure url="https://example.org/tervik-2.0.tar.gz" sparkle:version="2.0" length="1" type="application/octet-stream"/>
    </item>
    <item>
      <title>Version 0.9</title>
      <link>https://example.org/releases/0.9</link>
      <sparkle:version>0.9</sparkle:version>
    </item>
  </channel>
</rss>)";

class AppUpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    server.setBody("/appcast.xml", appcast, "application/rss+xml");
  }
  void TearDown() override { AppUpdater::setFeedUrlForTesting({}); }

  test_support::HttpServer server;
};

TEST_F(AppUpdaterTest, TheNewestNewerReleaseIsAnnouncedWithItsLink) {
  AppUpdater::setFeedUrlForTesting(server.baseUrl() + "/appcast.xml");
  QSignalSpy found(&AppUpdater::instance(), &AppUpdater::updateFound);
  awaitTask(AppUpdater::checkForUpdates(false));
  // QSignalSpy::wait only notices signals sent after it is called, so this expects the result to
  // arrive once the awaited call has already returned.
  ASSERT_TRUE(found.wait(10000));
  const AppUpdate update = found.at(0).at(0).value<AppUpdate>();
  EXPECT_EQ(update.version, "2.0");
  EXPECT_EQ(update.title, "Version 2.0");
  EXPECT_EQ(update.link, QUrl("https://example.org/notes/2.0"));
  // The second signal argument repeats the flag given to checkForUpdates, false here.
  EXPECT_FALSE(found.at(0).at(1).toBool());
  EXPECT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests().front().method, "GET");
}

TEST_F(AppUpdaterTest, NoNewerReleaseMeansNoUpdate) {
  const auto none = AppUpdater::newerRelease(appcast, "2.0");
  EXPECT_FALSE(none.has_value());
  const auto older = AppUpdater::newerRelease(appcast, "1.9.9");
  ASSERT_TRUE(older.has_value());
  EXPECT_EQ(older->version, "2.0");
  // Both 1.5 and 2.0 are newer than 1.0; the highest wins, not the first one met.
  EXPECT_EQ(AppUpdater::newerRelease(appcast, "1.0")->version, "2.0");
  EXPECT_EQ(AppUpdater::newerRelease("<rss><channel></channel></rss>", "1.0"), std::nullopt);
}

TEST_F(AppUpdaterTest, AnEmptyFeedAddressEndsAtOnceSayingNothingIsChecked) {
  AppUpdater::setFeedUrlForTesting({});
  // Clearing the override can still leave an address set at build time, and then the case without
  // a feed cannot be tested.
  if (!AppUpdater::feedUrl().isEmpty()) GTEST_SKIP() << "built with a feed address";
  EXPECT_FALSE(AppUpdater::hasFeed());
  QSignalSpy noFeed(&AppUpdater::instance(), &AppUpdater::noUpdateFeed);
  QSignalSpy none(&AppUpdater::instance(), &AppUpdater::noUpdateFound);
  awaitTask(AppUpdater::checkForUpdates(true));
  ASSERT_EQ(noFeed.count(), 1);
  EXPECT_TRUE(noFeed.at(0).at(0).toBool());
  EXPECT_EQ(none.count(), 0) << "no feed is not 'the latest version'";
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AppUpdaterTest, AFeedThatAnswers500OrIsNotXmlFailsTheCheck) {
  server.setStatus("/broken.xml", 500);
  // The title element is never closed, so the answer arrives normally but does not parse as XML.
  server.setBody("/garbage.xml", "<rss><item><title>x</item>", "text/xml");
  for (const char* path : {"/broken.xml", "/garbage.xml"}) {
    AppUpdater::setFeedUrlForTesting(server.baseUrl() + path);
    QSignalSpy failed(&AppUpdater::instance(), &AppUpdater::checkFailed);
    awaitTask(AppUpdater::checkForUpdates(true));
    ASSERT_TRUE(failed.wait(10000)) << path;
    EXPECT_TRUE(failed.at(0).at(1).toBool());
  }
}

TEST_F(AppUpdaterTest, AnInvalidFeedAddressFailsTheCall) {
  AppUpdater::setFeedUrlForTesting("not a url at all");
  // A malformed address surfaces as an exception, unlike a bad answer, which is reported through
  // checkFailed.
  EXPECT_ANY_THROW(awaitTask(AppUpdater::checkForUpdates(false)));
}

TEST(AppUpdaterVersionTest, VersionsCompareNumberByNumber) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const std::vector<Case> cases = {{"1.10", "1.9", 1}, {"1.0", "1", 0},           {"1.0.1", "1.0", 1},
                                   {"2.0", "2.0-beta", 1}, {"0.9", "1.0.0", -1}, {"3", "3.0.0", 0}};
  // Each pair is compared both ways, so swapping the arguments must flip the sign. 1.10 beats 1.9
  // because 10 > 9 as numbers, and missing parts count as zero, so 3 equals 3.0.0.
  for (const Case& test : cases) {
    EXPECT_EQ(AppUpdater::compareVersions(test.a, test.b), test.order) << test.a << " vs " << test.b;
    EXPECT_EQ(AppUpdater::compareVersions(test.b, test.a), -test.order) << test.b << " vs " << test.a;
  }
}

}  // namespace
