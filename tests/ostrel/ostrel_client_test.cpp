/*
 * Runs the App's client against the native plug-in over a test engine's message channel. The
 * fixture installs the client's platform implementation and registers the plug-in; a test then
 * either feeds a path in through handleFileOpen or calls the client directly over `native`, as the
 * plug-in's side would. Calls pushed to the client arrive asynchronously, so settle() has to come
 * before expectations about them. The platform and the plug-in instance are static state, so tests
 * install their own.
 */
#include <stdexcept>

#include <QWidget>

#include <gtest/gtest.h>

#include "engine/channel_test_helpers.h"
#include "engine/engine_exceptions.h"
#include "engine/engine_test_host.h"
#include "ostrel/ostrel.h"
#include "ostrel/ostrel_method_channel.h"
#include "ostrel/ostrel_plugin.h"

using channel_test::await;
using channel_test::call;
using channel_test::settle;

namespace {

// The App's client against the real native plug-in on a test engine.
class OstrelClientTest : public ::testing::Test {
 protected:
  OstrelClientTest() : host(&window), native(OstrelPlugin::channelName, host.nativeMessenger()) {
    OstrelPlatform::setInstance(std::make_unique<MethodChannelOstrel>());
    OstrelPlugin::registerWith(host.registrarForPlugin("OstrelPlugin"));
  }

  // Declaration order matters: the host is built on the window and the channel on the host's
  // messenger, and destruction runs in reverse.
  QWidget window;
  EngineTestHost host;
  EngineMethodChannel native;
  Ostrel ostrel;
};

}  // namespace

TEST_F(OstrelClientTest, GetOpenedFileAnswersNoFileOrTheLastPath) {
  // With nothing opened the answer is the text "no file", not an empty optional; that is what a
  // null reply gives.
  EXPECT_EQ(await(ostrel.getOpenedFile()), std::optional<QString>("no file"));
  OstrelPlugin::instance()->handleFileOpen(QString::fromUtf8("/home/ana/Vidéos/a b.mkv"));
  EXPECT_EQ(await(ostrel.getOpenedFile()), std::optional<QString>(QString::fromUtf8("/home/ana/Vidéos/a b.mkv")));
}

TEST_F(OstrelClientTest, FileDroppedBeforeACallbackIsIgnoredButStillAnswered) {
  OstrelPlugin::instance()->handleFileOpen("/media/early.mp4");
  // Lets the pushed call arrive while there is still no callback. Without this it could still be
  // under way when the callback is set below.
  settle();
  QStringList seen;
  ostrel.setOnFileDroppedCallback([&](const QString& path) { seen << path; });
  settle();
  EXPECT_TRUE(seen.isEmpty());
  EXPECT_EQ(await(ostrel.getOpenedFile()), std::optional<QString>("/media/early.mp4"));
}

TEST_F(OstrelClientTest, SecondCallbackReplacesTheFirst) {
  QStringList first;
  QStringList second;
  ostrel.setOnFileDroppedCallback([&](const QString& path) { first << path; });
  OstrelPlugin::instance()->handleFileOpen("/media/1.mp4");
  // The first path must be delivered before the callback is replaced, or the second callback could
  // receive it.
  settle();
  // Set through a temporary Ostrel, yet it takes over from the one set through `ostrel`: the
  // callback is shared between client objects and outlives the one that set it.
  Ostrel().setOnFileDroppedCallback([&](const QString& path) { second << path; });
  OstrelPlugin::instance()->handleFileOpen("/media/2.mp4");
  settle();
  EXPECT_EQ(first, QStringList{"/media/1.mp4"});
  EXPECT_EQ(second, QStringList{"/media/2.mp4"});
}

TEST_F(OstrelClientTest, OtherMethodsFromTheNativeSideGetAnErrorReply) {
  ostrel.setOnFileDroppedCallback([](const QString&) {});
  // One name belongs to the opposite direction, one differs only in its capital letter, and one is
  // unknown.
  for (const char* method : {"openedWithFile", "OnFileDropped", "somethingElse"}) {
    const EngineMethodResponse response = call(native, method, EngineMap{{"filepath", "/a.mp4"}});
    EXPECT_TRUE(response.isError()) << method;
  }
}

TEST_F(OstrelClientTest, FileDroppedWithoutATextPathGetsAnErrorAndNoCallback) {
  QStringList seen;
  ostrel.setOnFileDroppedCallback([&](const QString& path) { seen << path; });
  // No arguments, a map without the key, a number as path, a null path, and a list in place of a
  // map.
  const std::vector<EngineValue> cases = {EngineValue(), EngineMap{}, EngineMap{{"filepath", 7}},
                                          EngineMap{{"filepath", EngineValue()}}, EngineList{"/a.mp4"}};
  for (const EngineValue& arguments : cases) {
    const EngineMethodResponse response = call(native, "onFileDropped", arguments);
    EXPECT_TRUE(response.isError()) << arguments.debugString().toStdString();
  }
  EXPECT_TRUE(seen.isEmpty());
  // A valid call still gets through after the rejected ones, and its reply is an empty success.
  EXPECT_EQ(call(native, "onFileDropped", EngineMap{{"filepath", "/a.mp4"}}), EngineMethodResponse::success({}));
  EXPECT_EQ(seen, QStringList{"/a.mp4"});
}

TEST_F(OstrelClientTest, FailingCallbackBecomesAnErrorReply) {
  ostrel.setOnFileDroppedCallback([](const QString&) { throw std::runtime_error("boom"); });
  const EngineMethodResponse response = call(native, "onFileDropped", EngineMap{{"filepath", "/a.mp4"}});
  // Fatal, because the next line reads the error, which only an error reply carries.
  ASSERT_TRUE(response.isError());
  EXPECT_EQ(response.error().message, "boom");
}

TEST_F(OstrelClientTest, NullAnswerIsNoPath) {
  // Takes the plug-in's place as handler on this channel, so the query is answered with null
  // instead of "no file".
  native.setMethodCallHandler([](const EngineMethodCall&, EngineResult r) { r.success(); });
  EXPECT_EQ(await(ostrel.getOpenedFile()), std::nullopt);
}

TEST(OstrelClientWithoutPlugin, GetOpenedFileFails) {
  QWidget window;
  EngineTestHost host(&window);
  // The fixture is not used here, so the client side is installed by hand; with no plug-in
  // registered on this host, nothing answers the query.
  OstrelPlatform::setInstance(std::make_unique<MethodChannelOstrel>());
  EXPECT_THROW(await(Ostrel().getOpenedFile()), EngineMissingPluginException);
}

TEST(OstrelPlatformTest, OnlyARegisteredImplementationIsInstalled) {
  EXPECT_THROW(OstrelPlatform::setInstance(nullptr), std::invalid_argument);
  OstrelPlatform::setInstance(std::make_unique<MethodChannelOstrel>());
  EXPECT_NE(dynamic_cast<MethodChannelOstrel*>(OstrelPlatform::instance()), nullptr);
}
