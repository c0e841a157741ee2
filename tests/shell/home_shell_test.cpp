/*
 * Checks the home window: which page and sidebar group a section and tool lead to, how the stored
 * FFmpeg and ImageMagick paths are tested and reported, and how files opened with the program are
 * offered. The navigation and message functions are called directly with fixed cases. The window
 * tests start from a stored, finished setup, show the root view, drive it through clicks, provider
 * calls or opened files, and read back the provider's state and the widgets. Replaceable testers
 * and presenters take the place of real programs and dialogs, and have to be installed before the
 * window is shown.
 */
#include <memory>

#include <QPointer>

#include <gtest/gtest.h>

#include "engine/engine_test_host.h"
#include "ostrel/ostrel_method_channel.h"
#include "ostrel/ostrel_plugin.h"
#include "ostrel/ostrel_platform_interface.h"
#include "providers/task_provider.h"
#include "screens/about_page/about_page_x.h"
#include "screens/all_tools_page/all_tools_page.h"
#include "screens/home/home_navigation.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_screen_page.h"
#include "screens/home/home_sidebar.h"
#include "screens/home/library_check.h"
#include "screens/home/opened_file_presenter.h"
#include "screens/home/path_alert.h"
#include "screens/home/shell_button.h"
#include "shell/shell_test_support.h"
#include "support/wait.h"
#include "tervik_app.h"
#include "widgets/my_back_button.h"
#include "screens/home/output_sidebar_item.h"
#include "widgets/overlay_layer.h"
#include "widgets/sidebar_item.h"
#include "widgets/toast.h"

namespace {

using HomeNavigation::HomePage;
using shell_test::awaitTask;
using shell_test::click;
using shell_test::spin;
using shell_test::waitUntil;

class HomeShellTest : public shell_test::ShellTest {
 protected:
  // Only stores the setup state and leaves the window to showHome(), because a test may first have
  // to install testers or a presenter, or open a file.
  void SetUp() override {
    ShellTest::SetUp();
    storeSetUpState();
  }

  // The root view with the home window.
  HomeScreen* showHome() {
    // This function returns a value, so it can only use EXPECT; the ASSERT macros need a void
    // function. The returned pointer is null if no home screen exists, so callers that need it
    // check it.
    app = showRootView();
    EXPECT_TRUE(app->isShowingHome());
    provider = app->taskProvider();
    return app->findChild<HomeScreen*>();
  }

  // Searches the window afresh on each call, so the result follows alerts as they come and go.
  // Hidden alerts count as well, since findChildren ignores visibility.
  QList<PathAlert*> alerts() const { return window()->findChildren<PathAlert*>(); }
  QStringList toasts() const {
    QStringList out;
    for (Toast* toast : window()->findChildren<Toast*>()) out << toast->message();
    return out;
  }

  TervikApp* app = nullptr;
  TaskProvider* provider = nullptr;
};

// The tool tests of the home window answer these, and log the order they were asked in.
QStringList* testLog = nullptr;
// Read when a tester is called, not when loggingTesters() builds it, so a test can change the
// answers between runs.
bool ffmpegAnswer = true;
bool magickAnswer = true;

// Takes its strings by value because a coroutine keeps its parameters across the suspension, where
// a reference could dangle. The entry is logged before the wait, so the log shows the order of the
// calls and not of the answers.
QCoro::Task<bool> loggedAnswer(QString tool, QString path, bool answer) {
  if (testLog) *testLog << tool + ":" + path;
  QCoro::Task<bool> later = shell_test::answerLater(answer);
  co_return co_await later;
}

LibraryCheck::Testers loggingTesters() {
  return LibraryCheck::Testers{[](QString path) { return loggedAnswer("ffmpeg", path, ffmpegAnswer); },
                               [](QString path) { return loggedAnswer("magick", path, magickAnswer); }};
}

}  // namespace

TEST(HomeNavigationTest, ThePageIsChosenByTheFirstMatchingRow) {
  struct Case {
    const char* shown;
    const char* selected;
    HomePage page;
  };
  // The tool "output" wins over every section tried with it: "settingsScreen" gives the outputs
  // page with "output" but the settings page with "videoCompressor". The tool page is what the
  // three tool sections give for an ordinary tool.
  const std::vector<Case> cases = {
      {"homeScreen", "output", HomePage::outputs},       {"settingsScreen", "output", HomePage::outputs},
      {"videoToolsScreen", "output", HomePage::outputs}, {"settingsScreen", "videoCompressor", HomePage::settings},
      {"allToolsScreen", "videoMerger", HomePage::allTools}, {"homeScreen", "videoCompressor", HomePage::home},
      {"aboutScreen", "videoCompressor", HomePage::about},   {"videoToolsScreen", "videoMerger", HomePage::tool},
      {"audioToolsScreen", "audioMerger", HomePage::tool},   {"imageToolsScreen", "imageResizer", HomePage::tool},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HomeNavigation::pageFor(c.shown, c.selected), c.page) << c.shown << " " << c.selected;
  }
}

TEST(HomeNavigationTest, ToolGroupsListTheirEntriesInOrder) {
  // Flattens the groups into one list, "#" before a heading and "label=id" for an entry, so a
  // single comparison covers headings, order and tool ids.
  auto labelsAndIds = [](const QString& section) {
    QStringList out;
    for (const auto& group : HomeNavigation::toolGroupsFor(section)) {
      out << "#" + group.heading;
      for (const auto& entry : group.entries) out << entry.label + "=" + entry.toolId;
    }
    return out;
  };
  EXPECT_EQ(labelsAndIds("videoToolsScreen"),
            QStringList({"#Video Tools", "Compressor=videoCompressor", "Converter=videoConverter",
                         "Resizer=videoResizer", "Merger=videoMerger", "Flip / Rotate=videoFlipRotate",
                         "Change speed=videoChangeSpeed", "GIF maker=videoGifMaker",
                         "Audio extractor=videoAudioExtractor", "#More Tool(s)", "Playground=videoEditor"}));
  // The audio section's extractor has the same id as the one in the video section, so both entries
  // lead to one tool.
  EXPECT_EQ(labelsAndIds("audioToolsScreen"),
            QStringList({"#Audio Tools", "Converter=audioConverter", "Merger=audioMerger",
                         "Audio extractor=videoAudioExtractor", "Waveform video=audioWaveformVideo",
                         "Metadata=audioMetadata"}));
  EXPECT_EQ(
      labelsAndIds("imageToolsScreen"),
      QStringList({"#Image Tools", "Compressor=imageCompressor", "Converter=imageConverter", "Resizer=imageResizer",
                   "Crop / Flip / Rotate=imageCropFlipRotate", "#GIF Tool(s)", "GIF compressor=gifimageCompressor"}));
  EXPECT_TRUE(HomeNavigation::toolGroupsFor("homeScreen").isEmpty());

  // Same label, same icon across the groups; the two audio extractors differ; sizes 20 but one.
  QMap<QString, QSet<char32_t>> iconsByLabel;
  QMap<QString, char32_t> extractorIcons;
  for (const char* section : {"videoToolsScreen", "audioToolsScreen", "imageToolsScreen"}) {
    for (const auto& group : HomeNavigation::toolGroupsFor(section)) {
      for (const auto& entry : group.entries) {
        EXPECT_TRUE(IconFont::hasGlyph(entry.icon)) << entry.label.toStdString();
        // The comparison and && bind tighter than ?:, so 18 is expected only for the video
        // section's Compressor. The image section's Compressor has to be 20 like the rest.
        EXPECT_EQ(entry.iconSize, entry.label == "Compressor" && QString(section) == "videoToolsScreen" ? 18 : 20);
        // Kept out of the shared map because its icon has to differ between the video and audio
        // sections, while each label in the map must end up with exactly one icon.
        if (entry.label == "Audio extractor") {
          extractorIcons[section] = entry.icon.glyph();
        } else {
          iconsByLabel[entry.label].insert(entry.icon.glyph());
        }
      }
    }
  }
  for (auto it = iconsByLabel.begin(); it != iconsByLabel.end(); ++it) {
    EXPECT_EQ(it.value().size(), 1) << it.key().toStdString();
  }
  EXPECT_NE(extractorIcons["videoToolsScreen"], extractorIcons["audioToolsScreen"]);
}

TEST(HomeNavigationTest, TheMessageNamesTheProgramsThatFailed) {
  // The arguments say whether FFmpeg and ImageMagick worked, in that order. No message at all,
  // rather than an empty one, means there is nothing to report.
  EXPECT_EQ(LibraryCheck::messageFor(true, true), std::nullopt);
  EXPECT_EQ(LibraryCheck::messageFor(false, true), "FFmpeg was not found at the given path!");
  EXPECT_EQ(LibraryCheck::messageFor(true, false), "ImageMagick was not found at the given path!");
  EXPECT_EQ(LibraryCheck::messageFor(false, false), "FFmpeg and ImageMagick were not found at the given paths!");
}

TEST_F(HomeShellTest, TheStoredPathsAreTestedFfmpegFirstAndOnlyWhileDidSetupIsStored) {
  QStringList log;
  testLog = &log;
  struct Case {
    bool ffmpeg;
    bool magick;
    std::optional<QString> message;
  };
  for (const Case& c : std::vector<Case>{{true, true, std::nullopt},
                                         {false, true, "FFmpeg was not found at the given path!"},
                                         {true, false, "ImageMagick was not found at the given path!"},
                                         {false, false, "FFmpeg and ImageMagick were not found at the given paths!"}}) {
    ffmpegAnswer = c.ffmpeg;
    magickAnswer = c.magick;
    log.clear();
    EXPECT_EQ(awaitTask(LibraryCheck::storedPathsProblem(loggingTesters())), c.message);
    // Both entries are expected in every row, so a failing FFmpeg must not keep ImageMagick from
    // being tested. With answers false and true the log still holds two lines.
    EXPECT_EQ(log, QStringList({"ffmpeg:" + setting("useLocalFfmpeg").toString(),
                                "magick:" + setting("useLocalMagick").toString()}));
  }
  // Any stored value counts; without it nothing runs.
  putSetting("didSetup", false);
  log.clear();
  // magickAnswer is still false from the last row above, so both programs fail here. A problem is
  // reported although didSetup holds false: its presence counts, not its value.
  ffmpegAnswer = false;
  EXPECT_TRUE(awaitTask(LibraryCheck::storedPathsProblem(loggingTesters())).has_value());
  EXPECT_EQ(log.size(), 2);
  removeSetting("didSetup");
  log.clear();
  // The answers are still false, so a result without a message can only mean that no tester ran,
  // which the empty log confirms.
  EXPECT_EQ(awaitTask(LibraryCheck::storedPathsProblem(loggingTesters())), std::nullopt);
  EXPECT_TRUE(log.isEmpty());
  // `log` is a local, so the global pointer has to be cleared before it goes out of scope; a later
  // tester call would otherwise write to a destroyed list.
  testLog = nullptr;
}

TEST_F(HomeShellTest, BothPathsBrokenShowOneAlertAndInsertPathsAgainLeadsToTheSetup) {
  ffmpegAnswer = false;
  magickAnswer = false;
  // Installed before the home window is shown, because showing it is what starts the check.
  LibraryCheck::setTestersForTesting(loggingTesters());
  showHome();
  ASSERT_TRUE(waitUntil([&] { return !alerts().isEmpty(); }));
  test_support::settle();  // a second alert would be up by now
  ASSERT_EQ(alerts().size(), 1);
  PathAlert* alert = alerts().first();
  EXPECT_EQ(alert->message(), "FFmpeg and ImageMagick were not found at the given paths!");
  EXPECT_EQ(alert->insertPathsAgainButton()->label(), "Insert paths again");

  // The click must remove all three settings and not just reset them, since any stored didSetup
  // value would count as a finished setup.
  click(alert->insertPathsAgainButton());
  ASSERT_TRUE(waitUntil([&] { return app->isShowingSetup(); }));
  for (const char* key : {"didSetup", "useLocalFfmpeg", "useLocalMagick"}) {
    EXPECT_TRUE(setting(key).isNull()) << key;
  }
  EXPECT_TRUE(waitUntil([&] { return alerts().isEmpty(); }));
}

TEST_F(HomeShellTest, WorkingPathsShowNoAlert) {
  QStringList log;
  testLog = &log;
  ffmpegAnswer = true;
  magickAnswer = true;
  LibraryCheck::setTestersForTesting(loggingTesters());
  showHome();
  // Two log entries show that both testers were asked. Without this wait, the missing alert below
  // could simply mean that the check had not run yet.
  ASSERT_TRUE(waitUntil([&] { return log.size() == 2; }));
  test_support::settle();  // an alert would be up by now
  EXPECT_TRUE(alerts().isEmpty());
  testLog = nullptr;
}

TEST_F(HomeShellTest, TheHomeShellShowsThePageOfTheNavigationState) {
  HomeScreen* home = showHome();
  ASSERT_NE(home, nullptr);
  EXPECT_NE(qobject_cast<HomeScreenPage*>(home->page()), nullptr);
  provider->changeShowenScreen("allToolsScreen");
  EXPECT_NE(qobject_cast<AllToolsPage*>(home->page()), nullptr);
  provider->changeShowenScreen("aboutScreen");
  EXPECT_NE(qobject_cast<AboutPageX*>(home->page()), nullptr);
  provider->changeShowenScreen("settingsScreen");
  EXPECT_EQ(home->pageKind(), HomePage::settings);
  provider->openScreen("audioMerger");
  provider->changeShowenScreen("audioToolsScreen");
  EXPECT_EQ(home->pageKind(), HomePage::tool);
  EXPECT_EQ(home->sidebar()->groupKind(), "audioToolsScreen");
  // Selecting "output" changes the tool but not the section, so the page becomes the outputs page
  // while the sidebar keeps the audio group.
  provider->openScreen("output");
  EXPECT_EQ(home->pageKind(), HomePage::outputs);
  EXPECT_EQ(home->sidebar()->groupKind(), "audioToolsScreen");
  EXPECT_TRUE(home->sidebar()->outputsEntry()->isSelected());
}

TEST_F(HomeShellTest, SidebarClicksMoveTheNavigationAsTheTableSays) {
  HomeScreen* home = showHome();
  HomeSidebar* sidebar = home->sidebar();
  // Puts section, tool and previous section into one string, so each step below is checked as a
  // whole.
  auto state = [&] { return provider->shownScreen + "|" + provider->selectedTool + "|" + provider->previousScreen; };
  // The outputs entry is not among entries(), so it is added separately. Each comparison expects a
  // single title, which also catches two entries lit at once.
  auto highlighted = [&] {
    QStringList out;
    for (SidebarItem* item : sidebar->entries()) {
      if (item->isSelected()) out << item->title();
    }
    if (sidebar->outputsEntry()->isSelected()) out << "Outputs";
    return out;
  };

  EXPECT_EQ(highlighted(), QStringList({"Home"}));
  click(sidebar->entry("Settings"));
  EXPECT_EQ(state(), "settingsScreen|videoCompressor|homeScreen");
  EXPECT_EQ(highlighted(), QStringList({"Settings"}));

  // Outputs from the settings section goes to the home section.
  click(sidebar->outputsEntry());
  EXPECT_EQ(state(), "homeScreen|output|settingsScreen");
  EXPECT_EQ(highlighted(), QStringList({"Outputs"}));

  // "Home" leaves the outputs page and is highlighted again.
  click(sidebar->entry("Home"));
  // The section was already "homeScreen", so the previous section becomes "homeScreen" too. The
  // tool has to go back to "videoCompressor", because "output" would keep the outputs page in
  // front.
  EXPECT_EQ(state(), "homeScreen|videoCompressor|homeScreen");
  EXPECT_EQ(highlighted(), QStringList({"Home"}));
  EXPECT_EQ(home->pageKind(), HomePage::home);

  // Outputs from the all-tools section keeps the section under it; only the page shown is highlighted.
  click(sidebar->entry("All tools"));
  click(sidebar->outputsEntry());
  // Only the tool changed here, so the previous section is still "homeScreen", from before the
  // click on "All tools".
  EXPECT_EQ(state(), "allToolsScreen|output|homeScreen");
  EXPECT_EQ(highlighted(), QStringList({"Outputs"}));

  click(sidebar->entry("About"));
  EXPECT_EQ(state(), "aboutScreen|videoCompressor|allToolsScreen");
  EXPECT_EQ(highlighted(), QStringList({"About"}));

  // A tool section entered from the all-tools page; its back link returns there.
  click(sidebar->entry("All tools"));
  // The tool is set first, then the section, which swaps the sidebar to the audio group. Only then
  // does entry() find "Audio extractor".
  provider->openScreen("audioConverter");
  provider->changeShowenScreen("audioToolsScreen");
  EXPECT_EQ(sidebar->groupKind(), "audioToolsScreen");
  click(sidebar->entry("Audio extractor"));
  // Choosing a tool or the outputs leaves the previous section alone. It stays "allToolsScreen",
  // and that is where the back link leads.
  EXPECT_EQ(state(), "audioToolsScreen|videoAudioExtractor|allToolsScreen");
  EXPECT_EQ(highlighted(), QStringList({"Audio extractor"}));
  EXPECT_EQ(home->pageKind(), HomePage::tool);
  click(sidebar->outputsEntry());
  EXPECT_EQ(state(), "audioToolsScreen|output|allToolsScreen");
  auto* back = sidebar->group()->findChild<MyBackButton*>();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->label(), "Home");
  click(back);
  // The back link swaps the two sections: "allToolsScreen" is shown again and "audioToolsScreen"
  // becomes the previous one. The tool is reset from "output" so that the outputs page closes.
  EXPECT_EQ(state(), "allToolsScreen|videoCompressor|audioToolsScreen");
  EXPECT_EQ(sidebar->groupKind(), "topLevel");
  EXPECT_EQ(highlighted(), QStringList({"All tools"}));
}

TEST_F(HomeShellTest, AFileOpenedWithTheProgramIsOfferedAtLaunchAndLater) {
  QWidget hostWindow;
  EngineTestHost host(&hostWindow);
  OstrelPlatform::setInstance(std::make_unique<MethodChannelOstrel>());
  OstrelPlugin::registerWith(host.registrarForPlugin("OstrelPlugin"));
  const QString media = folder("media");
  for (const char* name : {"at launch.mp4", "one.mkv", "two.mkv", "while setting up.mov"}) {
    ASSERT_TRUE(test_support::writeFile(media + "/" + name));
  }
  // Opened before a home window or a presenter exists, so the path has to be kept until the window
  // asks for it.
  OstrelPlugin::instance()->handleFileOpen(media + "/at launch.mp4");
  QStringList offered;
  // Returning null means there is no dialog to wait for, so one.mkv and two.mkv below are both
  // offered without anything being closed.
  OpenedFilePresenter::registerPresenter([&](QWidget*, const QString& path) -> QObject* {
    offered << path;
    return nullptr;
  });

  showHome();
  ASSERT_TRUE(waitUntil([&] { return offered.size() == 1; }));
  EXPECT_EQ(offered.first(), media + "/at launch.mp4");
  OstrelPlugin::instance()->handleFileOpen(media + "/one.mkv");
  OstrelPlugin::instance()->handleFileOpen(media + "/two.mkv");
  ASSERT_TRUE(waitUntil([&] { return offered.size() == 3; }));
  EXPECT_EQ(offered.mid(1), QStringList({media + "/one.mkv", media + "/two.mkv"}));

  // After a re-setup the old home window answers nothing; the next one asks again.
  awaitTask(TervikApp::setupAgain(app));
  OstrelPlugin::instance()->handleFileOpen(media + "/while setting up.mov");
  test_support::settle();  // an offer would have come by now
  EXPECT_EQ(offered.size(), 3);
  // The setup state has to be stored again before the setup's callback runs, as that callback
  // brings up the new home window. That window must then offer the file opened in the meantime.
  storeSetUpState();
  setupCallbacks().last()();
  ASSERT_TRUE(waitUntil([&] { return offered.size() == 4; }));
  EXPECT_EQ(offered.last(), media + "/while setting up.mov");
  // Puts a new platform instance in place of the one used with this test's host, so that it does
  // not carry over into later tests.
  OstrelPlatform::setInstance(std::make_unique<MethodChannelOstrel>());
}

// Several files and a folder at launch (`tervik a.mp4 b.wav clips notes.txt`): each file gets its
// dialog, the next once the one before is closed, the folder's media files in its place; what
// cannot be opened is named in one message.
TEST_F(HomeShellTest, SeveralOpenedFilesAreOfferedOneAfterTheOther) {
  QWidget hostWindow;
  EngineTestHost host(&hostWindow);
  OstrelPlatform::setInstance(std::make_unique<MethodChannelOstrel>());
  OstrelPlugin::registerWith(host.registrarForPlugin("OstrelPlugin"));
  const QString media = folder("media");
  ASSERT_TRUE(test_support::writeFile(media + "/a.mp4"));
  ASSERT_TRUE(test_support::writeFile(media + "/b.wav"));
  ASSERT_TRUE(test_support::writeFile(media + "/clips/2.mkv"));
  ASSERT_TRUE(test_support::writeFile(media + "/clips/1.png"));
  ASSERT_TRUE(test_support::writeFile(media + "/clips/readme.txt"));
  ASSERT_TRUE(test_support::writeFile(media + "/notes.txt"));
  // The folder is handed over as a single path, and gone.mp4 is never written, so it covers a path
  // that does not exist.
  for (const char* path : {"/a.mp4", "/b.wav", "/clips", "/notes.txt", "/gone.mp4"}) {
    OstrelPlugin::instance()->handleFileOpen(media + path);
  }
  QStringList offered;
  QList<QPointer<QObject>> dialogs;
  // Returns an object that stands for the open dialog. Its deletion tells the queue that the
  // dialog was closed, so the next file may be offered.
  OpenedFilePresenter::registerPresenter([&](QWidget*, const QString& path) -> QObject* {
    offered << path;
    dialogs << new QObject;
    return dialogs.last();
  });

  showHome();
  ASSERT_TRUE(waitUntil([&] { return !toasts().isEmpty(); }));
  // Names just the two paths that were opened directly. clips/readme.txt cannot be opened either,
  // but inside a folder it is passed over without a message.
  EXPECT_EQ(toasts(), QStringList{"2 files couldn't be opened: notes.txt, gone.mp4."});
  EXPECT_EQ(offered, QStringList{media + "/a.mp4"});
  // The folder's files take its place in the queue, sorted by name: 1.png comes before 2.mkv
  // although it was written later.
  const QStringList expected = {media + "/a.mp4", media + "/b.wav", media + "/clips/1.png", media + "/clips/2.mkv"};
  // Starts at 1 because a.mp4 is already offered. Each deletion must bring the next file: after
  // the first, the list holds two paths, and after the third, all four.
  for (int shown = 1; shown < expected.size(); ++shown) {
    delete dialogs.last();  // the user closes the dialog
    ASSERT_TRUE(waitUntil([&] { return offered.size() == shown + 1; }));
  }
  EXPECT_EQ(offered, expected);
  // The object for the fourth file has no parent, so the test deletes it itself.
  delete dialogs.last();
  OstrelPlatform::setInstance(std::make_unique<MethodChannelOstrel>());
}

TEST_F(HomeShellTest, NoFileAtLaunchOffersNothingButLaterFilesStillCome) {
  QWidget hostWindow;
  EngineTestHost host(&hostWindow);
  OstrelPlatform::setInstance(std::make_unique<MethodChannelOstrel>());
  OstrelPlugin::registerWith(host.registrarForPlugin("OstrelPlugin"));
  QStringList offered;
  OpenedFilePresenter::registerPresenter([&](QWidget*, const QString& path) -> QObject* {
    offered << path;
    return nullptr;
  });
  showHome();
  test_support::settle();  // an offer would have come by now
  EXPECT_TRUE(offered.isEmpty());
  const QString later = folder("media") + "/later.webm";
  // The file has to exist before it is opened, since a missing one is reported in a message
  // instead of being offered.
  ASSERT_TRUE(test_support::writeFile(later));
  OstrelPlugin::instance()->handleFileOpen(later);
  ASSERT_TRUE(waitUntil([&] { return offered.size() == 1; }));
  EXPECT_EQ(offered.first(), later);
  OstrelPlatform::setInstance(std::make_unique<MethodChannelOstrel>());
}
