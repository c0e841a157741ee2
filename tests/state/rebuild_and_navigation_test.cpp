/*
 * Checks how one provider, built anew for each test beside a fake ffmpeg, hands rebuild requests
 * to its views and keeps track of the current screen. A call to notify merges its keys into a
 * pending list and then runs the connected views; a keyed view that finds its key pending rebuilds
 * and takes the key off the list. Navigation posts the homeScreen key through the same list, so
 * the navigation test reads its effect there.
 */
#include <memory>

#include <QWidget>

#include <gtest/gtest.h>

#include "providers/screen_registry.h"
#include "providers/task_provider.h"
#include "state/state_test_support.h"

namespace {

using state_test::StateTest;

class RebuildAndNavigationTest : public StateTest {
 protected:
  // The base has to open the settings store first: useFakeFfmpeg writes the tool paths into it,
  // and the provider's worker starts with those paths.
  void SetUp() override {
    StateTest::SetUp();
    useFakeFfmpeg();
    provider = std::make_unique<TaskProvider>(feedback);
  }
  // The provider is destroyed while the cache and the error catcher still stand, because the base
  // resets both.
  void TearDown() override {
    provider.reset();
    StateTest::TearDown();
  }
  std::unique_ptr<TaskProvider> provider;
};

TEST_F(RebuildAndNavigationTest, AFreshStateHolderStartsWithTheInitialValues) {
  EXPECT_EQ(provider->shownScreen, "homeScreen");
  EXPECT_EQ(provider->selectedTool, "videoCompressor");
  EXPECT_EQ(provider->previousScreen, "homeScreen");
  EXPECT_TRUE(provider->rebuildKeys.isEmpty());
  EXPECT_TRUE(provider->inputVideos.empty());
  EXPECT_TRUE(provider->inputAudios.empty());
  EXPECT_TRUE(provider->inputImages.empty());
  EXPECT_TRUE(provider->outputs.isEmpty());
  EXPECT_FALSE(provider->runningId.has_value());
  EXPECT_EQ(provider->queuedCount, 0);
  EXPECT_EQ(provider->doneCount, 0);
}

TEST_F(RebuildAndNavigationTest, NotifyMergesKeysKeepingOldPlacesAndAddingNewOnesOnce) {
  int changes = 0;
  QObject view;
  provider->connectView(&view, [&] { ++changes; });
  provider->notify({"a", "b"});
  provider->notify({"b", "c"});
  // An empty list adds no key but still counts as a notification, so three calls give three
  // changes.
  provider->notify({});
  EXPECT_EQ(provider->rebuildKeys, QStringList({"a", "b", "c"}));
  EXPECT_EQ(changes, 3);
}

TEST_F(RebuildAndNavigationTest, APendingKeyRebuildsOnlyTheFirstViewAskedAndIsConsumed) {
  QObject first, second, other;
  int firstBuilds = 0, secondBuilds = 0, otherBuilds = 0;
  // Two views share one key. They are asked in the order they were connected, so the first takes
  // the key and the second finds nothing.
  provider->connectKeyedView(&first, "videoCompressor", [&] { ++firstBuilds; });
  provider->connectKeyedView(&second, "videoCompressor", [&] { ++secondBuilds; });
  provider->connectKeyedView(&other, "audioConverter", [&] { ++otherBuilds; });

  provider->notify({"videoCompressor"});
  EXPECT_EQ(firstBuilds, 1);
  EXPECT_EQ(secondBuilds, 0);
  EXPECT_EQ(otherBuilds, 0);
  EXPECT_FALSE(provider->rebuildKeys.contains("videoCompressor"));

  provider->notify({});
  EXPECT_EQ(firstBuilds, 1);
  EXPECT_EQ(secondBuilds, 0);
}

TEST_F(RebuildAndNavigationTest, AKeyNoViewConsumedRebuildsAViewMountedLaterOnce) {
  provider->notify({"late"});
  QObject view;
  int builds = 0;
  provider->connectKeyedView(&view, "late", [&] { ++builds; });
  // A notification for another key is enough to deliver the late one, since views are asked about
  // the whole pending list. The empty notification after it finds the key consumed, hence one
  // build and not two.
  provider->notify({"unrelated"});
  provider->notify({});
  EXPECT_EQ(builds, 1);
}

TEST_F(RebuildAndNavigationTest, AViewFindsTheStateHolderAboveItsContext) {
  // The provider is attached to scope, so the lookup from tile has to climb through page, while
  // outside has no parent and gets null.
  QWidget scope;
  auto* page = new QWidget(&scope);
  auto* tile = new QWidget(page);
  QWidget outside;
  TaskProviderBase::provide(&scope, provider.get());

  EXPECT_EQ(TaskProvider::of(tile), provider.get());
  EXPECT_EQ(TaskProviderBase::of(&outside), nullptr);
  provider->notify({"file-1"});
  // The order matters here: asking from outside finds no provider and leaves the key pending, the
  // first question from tile consumes it, and the second gets false.
  EXPECT_FALSE(r::shouldRebuildVideo("file-1", &outside));
  EXPECT_TRUE(r::shouldRebuildVideo("file-1", tile));
  EXPECT_FALSE(r::shouldRebuildVideo("file-1", tile));
}

TEST_F(RebuildAndNavigationTest, NavigationMovesSectionsAndPagesAndNotifiesTheHomeShell) {
  provider->changeShowenScreen("settingsScreen");
  EXPECT_EQ(provider->previousScreen, "homeScreen");
  EXPECT_EQ(provider->shownScreen, "settingsScreen");
  // This question consumes the key, so its single entry in the final list was posted by the later
  // navigation.
  EXPECT_TRUE(provider->shouldRebuildVideo("homeScreen"));

  provider->changeShowenScreen("aboutScreen");
  EXPECT_EQ(provider->previousScreen, "settingsScreen");

  provider->openScreen("output");
  EXPECT_EQ(provider->selectedTool, "output");
  EXPECT_EQ(provider->rebuildKeys, QStringList({"homeScreen"}));
}

TEST_F(RebuildAndNavigationTest, CurrentScreenComesFromTheRegistryElseAnEmptyView) {
  ScreenRegistry& registry = ScreenRegistry::instance();
  registry.registerPage("output", [](QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName("outputsPage");
    return page;
  });
  struct Case {
    QString id;
    QString objectName;
  };
  const Case cases[] = {
      {"output", "outputsPage"},
      {"unknown", "emptyScreen"},
      {"videoMerger", "videoMergerPage"},
      {"homeScreen", "emptyScreen"},       // a section, not a page
  };
  for (const Case& c : cases) {
    // The caller owns the page it gets back, so each one is deleted before the next id is tried.
    std::unique_ptr<QWidget> page(provider->getCurrentScreen(c.id));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), c.objectName) << c.id.toStdString();
  }
  // The registry is shared by the whole process, so the page must be taken out again or later
  // tests would find it.
  registry.unregisterPage("output");
  EXPECT_THROW(registry.registerPage("homeScreen", [](QWidget* p) { return new QWidget(p); }), std::invalid_argument);
  EXPECT_EQ(ScreenRegistry::pageIds().size(), 19);
}

TEST_F(RebuildAndNavigationTest, DisposeDropsListenersAndStopsTheWorker) {
  QObject view;
  int builds = 0;
  provider->connectView(&view, [&] { ++builds; });
  // TearDown later destroys this provider although it is already disposed, so the destructor has
  // to cope with that.
  provider->dispose();
  provider->notify({"x"});
  EXPECT_EQ(builds, 0);
  EXPECT_TRUE(provider->isDisposed());
  EXPECT_THROW(provider->worker(), std::logic_error);
}

}  // namespace
