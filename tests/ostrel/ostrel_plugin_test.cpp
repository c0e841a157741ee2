/*
 * Tests the plug-in from the App's side of the channel. An opened file is pushed to the App as
 * `onFileDropped`, and the App can ask for a path with `openedWithFile`. The App's reply to a push
 * matters: a path answered with success is not sent again, while paths answered with an error wait
 * until the App asks its question. Pushes are asynchronous, so a test calls settle() before it
 * looks at `received`, and whether listen() comes before or after the file is opened decides what
 * is recorded.
 */
#include <QWidget>

#include <gtest/gtest.h>

#include "engine/channel_test_helpers.h"
#include "engine/engine_test_host.h"
#include "ostrel/ostrel_plugin.h"

using channel_test::call;
using channel_test::settle;

namespace {

// The native plug-in registered on a test engine; the App side is played by a raw channel.
class OstrelPluginTest : public ::testing::Test {
 protected:
  OstrelPluginTest() : host(&window), app(OstrelPlugin::channelName, host.appMessenger()) {
    OstrelPlugin::registerWith(host.registrarForPlugin("OstrelPlugin"));
  }
  // The handler captures `this`, and `received` is destroyed before `app`, so the handler is
  // removed while both still exist.
  ~OstrelPluginTest() override { app.setMethodCallHandler({}); }

  // Records the App side's incoming calls.
  void listen() {
    app.setMethodCallHandler([this](const EngineMethodCall& c, EngineResult r) {
      received.push_back(c);
      // The success reply tells the plug-in that the path was taken.
      r.success();
    });
  }

  QWidget window;
  EngineTestHost host;
  EngineMethodChannel app;
  std::vector<EngineMethodCall> received;
};

}  // namespace

TEST_F(OstrelPluginTest, WithNoFileOpenedWithFileAnswersNoFile) {
  // Asked twice, since the first question must not change the answer to the second.
  EXPECT_EQ(call(app, "openedWithFile"), EngineMethodResponse::success("no file"));
  EXPECT_EQ(call(app, "openedWithFile"), EngineMethodResponse::success("no file"));
}

TEST_F(OstrelPluginTest, LaunchFileIsDroppedByTheAppButAnsweredLater) {
  OstrelPlugin::instance()->handleFileOpen("/media/launch.mp4");
  // The push has to run out while nobody listens; with listen() called first, the path would
  // appear in `received`.
  settle();
  listen();
  EXPECT_EQ(call(app, "openedWithFile"), EngineMethodResponse::success("/media/launch.mp4"));
  EXPECT_TRUE(received.empty());
}

TEST_F(OstrelPluginTest, TwoFilesArriveInOrderAndTheLastIsAnswered) {
  listen();
  OstrelPlugin::instance()->handleFileOpen("/media/first.mp4");
  OstrelPlugin::instance()->handleFileOpen("/media/second.wav");
  settle();
  // Fatal, because the lines below index into the vector.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], EngineMethodCall("onFileDropped", EngineMap{{"filepath", "/media/first.mp4"}}));
  EXPECT_EQ(received[1], EngineMethodCall("onFileDropped", EngineMap{{"filepath", "/media/second.wav"}}));
  EXPECT_EQ(call(app, "openedWithFile"), EngineMethodResponse::success("/media/second.wav"));
}

// Several files at launch, before the App listens: the question gets the first, the others follow
// it in order, and nothing is handed over twice.
TEST_F(OstrelPluginTest, FilesTheAppDidNotTakeFollowItsQuestionInOrder) {
  // Every push is refused, so all three paths count as not taken.
  app.setMethodCallHandler([](const EngineMethodCall&, EngineResult r) { r.error("no-listener", "not yet"); });
  for (const char* path : {"/m/a.mp4", "/m/b b.mkv", "/m/c.png"}) OstrelPlugin::instance()->handleFileOpen(path);
  settle();
  listen();
  // The question itself hands over a.mp4, which is why only the other two follow as pushes.
  EXPECT_EQ(call(app, "openedWithFile"), EngineMethodResponse::success("/m/a.mp4"));
  settle();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], EngineMethodCall("onFileDropped", EngineMap{{"filepath", "/m/b b.mkv"}}));
  EXPECT_EQ(received[1], EngineMethodCall("onFileDropped", EngineMap{{"filepath", "/m/c.png"}}));
  // With nothing left waiting, the answer is the last path opened, and the settle below shows that
  // asking again sends no further push.
  EXPECT_EQ(call(app, "openedWithFile"), EngineMethodResponse::success("/m/c.png"));
  settle();
  EXPECT_EQ(received.size(), 2u);
}

TEST_F(OstrelPluginTest, OpenedWithFileHasNoSideEffect) {
  OstrelPlugin::instance()->handleFileOpen("/media/a.png");
  // Asking does not use the path up: each round gets the same answer.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(call(app, "openedWithFile"), EngineMethodResponse::success("/media/a.png"));
  }
}

TEST_F(OstrelPluginTest, MethodNameIsComparedExactly) {
  OstrelPlugin::instance()->handleFileOpen("/media/a.mp4");
  // Differences in case, a trailing space, the name of the opposite direction and an empty name
  // are all unknown methods.
  for (const char* name : {"OpenedWithFile", "openedwithfile", "OPENEDWITHFILE", "openedWithFile ", "onFileDropped", ""}) {
    EXPECT_EQ(call(app, name, EngineMap{{"x", 1}}), EngineMethodResponse::notImplemented()) << name;
  }
  // The refused calls have left the stored path as it was.
  EXPECT_EQ(call(app, "openedWithFile"), EngineMethodResponse::success("/media/a.mp4"));
}

TEST_F(OstrelPluginTest, PathsWithSpacesAndNonAsciiCrossUnchanged) {
  listen();
  const std::vector<QString> paths = {
      QString::fromUtf8("/home/ana/My Videos/holiday 2023 (final).mov"),
      QString::fromUtf8("/home/ana/Música/canção – ñandú 日本 🎵.flac"),
      QString::fromUtf8("/tmp/  leading and trailing  .png "),
  };
  // Each path crosses twice, once as the answer to the question and once as the argument of a
  // push, which is checked after the loop.
  for (const QString& path : paths) {
    OstrelPlugin::instance()->handleFileOpen(path);
    EXPECT_EQ(call(app, "openedWithFile"), EngineMethodResponse::success(path));
  }
  ASSERT_EQ(received.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(received[i].arguments().find("filepath")->toString(), paths[i]);
  }
}

TEST_F(OstrelPluginTest, RegisteringAgainReplacesTheSharedInstance) {
  OstrelPlugin* first = OstrelPlugin::instance();
  first->handleFileOpen("/media/old.mp4");
  QWidget otherWindow;
  EngineTestHost otherHost(&otherWindow);
  OstrelPlugin::registerWith(otherHost.registrarForPlugin("OstrelPlugin"));
  // `first` is only compared from here on, not used, since the shared instance has been replaced.
  EXPECT_NE(OstrelPlugin::instance(), first);
  // The new instance starts without the old path. Spelling out the channel name also pins the
  // value of channelName.
  EXPECT_EQ(call(EngineMethodChannel("ostrel", otherHost.appMessenger()), "openedWithFile"),
            EngineMethodResponse::success("no file"));
}
