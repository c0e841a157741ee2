/*
 * Clicks through the settings page and checks what follows in the settings store, the labels, the
 * tools' folders, the overlays and the requests a local server receives. A test first puts values
 * and hooks in place, then builds either the page alone or the whole application, since the page
 * takes its starting state from them. Clicks start work that ends later on the event loop, so
 * results are polled for with waitUntil instead of being read at once. The fixture replaces
 * process-wide hooks in SetUp and takes them off in TearDown, after the window is gone, so that
 * one test does not affect the next.
 */
#include <functional>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "models/app_database.h"
#include "models/output_file.h"
#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "providers/tool_tasks.h"
#include "screens/home/library_check.h"
#include "screens/home/shell_button.h"
#include "screens/home/url_launcher.h"
#include "screens/settings/settings_message.h"
#include "screens/settings/settings_page.h"
#include "screens/settings/settings_tile.h"
#include "screens/settings/theme_switch.h"
#include "screens/settings/update_notice.h"
#include "screens/setup/setup_screen.h"
#include "settings/settings_test_support.h"
#include "support/await_task.h"
#include "support/fake_tools.h"
#include "support/http_server.h"
#include "support/wait.h"
#include "tervik_app.h"
#include "utils/app_updater.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/output_path.h"
#include "utils/task_helper/task_helper.h"
#include "utils/tool_path_test.h"
#include "widgets/folder_picker.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/overlay_layer.h"
#include "widgets/text_label.h"
#include "widgets/toggle_switch.h"

using test_support::awaitTask;
using test_support::spin;
using test_support::waitUntil;

namespace {

// A null widget is reported as a failure and ends this helper, not the calling test, which goes on
// to its next line. Tests that use the pointer further check it themselves.
void click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Answers true after a pause of 1 ms, so the code under test has to cope with an answer that
// arrives after the call has been suspended, not within it.
QCoro::Task<bool> passLater() {
  co_await TaskProviderBase::pauseFor(std::chrono::milliseconds(1));
  co_return true;
}

// Holds the window under test and the hooks around it. The window is kept by the fixture, not by
// the test body, so it is taken down in a fixed order even when an ASSERT leaves the test early.
class SettingsPageTest : public settings_test::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The opener records the address instead of starting a browser. It captures the fixture, so
    // TearDown has to remove it before the fixture is destroyed.
    UrlLauncher::setOpenerForTesting([this](const QUrl& url) { openedUrls << url; });
    LibraryCheck::setTestersForTesting(
        LibraryCheck::Testers{[](QString) { return passLater(); }, [](QString) { return passLater(); }});
    // An empty list stands for no folders at all, which differs from the nullopt in TearDown that
    // takes the replacement off again.
    ToolPathTest::setAssumedFoldersForTesting(QStringList{});
    // A plain widget takes the place of the setup screen. Its object name is what the Reconfigure
    // test looks for.
    SetupScreens::registerSetupScreen([](std::function<void()>, QWidget* parent) {
      auto* screen = new QWidget(parent);
      screen->setObjectName(QStringLiteral("testSetupScreen"));
      return screen;
    });
    // The cache test unsets this folder and then points it at its own, so the value is kept here
    // for TearDown to put back.
    _savedThumbnails = TaskHelper::instance().thumbnailsDir;
  }

  // The order matters: overlays are closed while their window still exists, then the window goes,
  // then pending deletions are carried out, and after that the hooks and the base fixture are
  // undone. Code that runs while widgets are being destroyed therefore still finds the test hooks
  // in place.
  void TearDown() override {
    // A test that shows no page leaves this null, as the one about the update's link does.
    if (_window) {
      for (OverlayLayer* layer : OverlayLayer::layersOf(_window.get())) layer->close();
    }
    _window.reset();
    spin(20);
    // Objects handed to deleteLater are destroyed here explicitly, so that none of them lives on
    // into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TaskHelper::instance().thumbnailsDir = _savedThumbnails;
    setFolderPickerForTesting({});
    UrlLauncher::setOpenerForTesting({});
    AppUpdater::setFeedUrlForTesting({});
    SetupScreens::resetForTesting();
    ToolPathTest::setAssumedFoldersForTesting(std::nullopt);
    LibraryCheck::setTestersForTesting(std::nullopt);
    SettingsTest::TearDown();
  }

  // The page alone in a window under a colour-set holder.
  SettingsPage* showPage(const Fh& set = Fh::darkSet()) {
    auto holder = std::make_unique<ThemeProvider>(set);
    holder->resize(640, 620);
    auto* page = new SettingsPage;
    holder->setChild(page);
    holder->show();
    // From here the fixture owns the window. The returned page pointer is borrowed and must not be
    // deleted by the test.
    _window = std::move(holder);
    return page;
  }

  // The whole application with the home window, on the settings section.
  TervikApp* showAppOnSettings() {
    // The two tool paths and didSetup are stored before TervikApp is built, so that it opens on
    // the home window. They are the same three keys that Reconfigure removes to get back to the
    // setup.
    const QString bin = folders.scratch() + "/bin";
    QDir().mkpath(bin);
    putSetting("useLocalFfmpeg", fake_tools::writeFakeTool(bin, "ffmpeg").path);
    putSetting("useLocalMagick", fake_tools::writeFakeTool(bin, "magick").path);
    putSetting("didSetup", true);
    auto window = std::make_unique<QWidget>();
    window->resize(810, 620);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* app = new TervikApp(window.get());
    layout->addWidget(app);
    window->show();
    _window = std::move(window);
    // Needs the home window to be up already, because taskProvider() is null while the setup is
    // showing.
    app->taskProvider()->changeShowenScreen("settingsScreen");
    return app;
  }

  // Polls because the page may appear some time after the section was changed. If it does not come
  // before the wait gives up, the result is null, so callers assert on it.
  SettingsPage* pageIn(QWidget* root) const {
    SettingsPage* page = nullptr;
    waitUntil([&] {
      page = root->findChild<SettingsPage*>();
      return page != nullptr;
    });
    return page;
  }

  // Gives one overlay content of type T from the window, or null when none turns up in time. A
  // message left over from an earlier click would be found just as well, so tests that open
  // several wait for each to disappear before the next click.
  template <class T>
  T* overlay() const {
    T* found = nullptr;
    waitUntil([&] {
      found = _window->findChild<T*>();
      return found != nullptr;
    });
    return found;
  }

  QString messageText(SettingsMessage* message) const {
    return message->findChild<TextLabel*>("settingsMessageText")->label();
  }

  QWidget* window() const { return _window.get(); }

  // Filled by the opener hook, in the order in which links were opened.
  QList<QUrl> openedUrls;

 private:
  // Either a ThemeProvider from showPage or a plain widget around TervikApp, hence the common base
  // type.
  std::unique_ptr<QWidget> _window;
  // Optional like the original, so that a folder which was unset before the test is unset again
  // afterwards.
  std::optional<QString> _savedThumbnails;
};

TEST_F(SettingsPageTest, AbsentKeysShowTheDefaults) {
  // A feed address has to be set before the page is built, or the update tile would show the text
  // and the disabled button of a build without a feed. The test does not click Check, so nothing
  // needs to answer at this address.
  AppUpdater::setFeedUrlForTesting(QStringLiteral("http://127.0.0.1:9/appcast.xml"));
  SettingsPage* page = showPage();
  QStringList titles;
  for (SettingsTile* tile : page->tiles()) titles << tile->title();
  // Compared as a whole list, so the order of the tiles is checked along with their titles.
  EXPECT_EQ(titles, QStringList({"App Theme", "Check for Updates", "Default Output Directory", "Output Filename Suffix",
                                 "Clear Output History", "Clear Cache", "Reconfigure Tervik", "Anonymous Analytics",
                                 "Error Reporting"}));
  EXPECT_TRUE(page->themeSwitch()->value());
  EXPECT_EQ(page->outputDirChip()->label(), "Not Chosen");
  EXPECT_FALSE(page->tile("Default Output Directory")->isExtraShown());
  EXPECT_EQ(page->suffixChip()->label(), "Incremental counter");
  EXPECT_TRUE(page->sendDataSwitch()->value());
  EXPECT_TRUE(page->sendErrorReportSwitch()->value());
  EXPECT_EQ(page->button("Check for Updates")->label(), "Check");
  EXPECT_EQ(page->button("Clear Output History")->label(), "Clear");
  EXPECT_EQ(page->button("Clear Cache")->label(), "Clear");
  EXPECT_EQ(page->button("Reconfigure Tervik")->label(), "Reconfigure");
  // The update note holds on this platform: no install folder of another system.
  const QString note = page->tile("Check for Updates")->description();
  EXPECT_FALSE(note.contains("/Applications"));
  EXPECT_TRUE(note.startsWith("Click to check for updates.\n\nNOTE: "));
}

TEST_F(SettingsPageTest, ChoosingAndClearingTheDefaultFolder) {
  SettingsPage* page = showPage();
  std::optional<QString> answer;
  // The lambda reads answer by reference at each click, so the test changes what the user picks by
  // assigning to it. An empty optional stands for a cancelled dialog.
  setFolderPickerForTesting([&](QWidget*) { return answer; });

  click(page->outputDirChip());  // cancelled
  test_support::settle();  // a store would have happened by now
  EXPECT_TRUE(setting("outputDir").isNull());
  EXPECT_EQ(page->outputDirChip()->label(), "Not Chosen");

  answer = folders.scratch() + "/out";
  click(page->outputDirChip());
  ASSERT_TRUE(waitUntil([&] { return page->outputDirChip()->label() == "Change"; }));
  EXPECT_EQ(setting("outputDir").toString(), *answer);
  // Choosing a folder does not make it the default by itself: the key stays unset, and the switch
  // shows that as off.
  EXPECT_TRUE(setting("isoutputDirIsDefault").isNull());
  EXPECT_TRUE(page->tile("Default Output Directory")->isExtraShown());
  EXPECT_EQ(page->outputDirText()->label(), "Output Directory: " + *answer);
  EXPECT_FALSE(page->outputDirIsDefaultSwitch()->value());

  click(page->outputDirIsDefaultSwitch());
  ASSERT_TRUE(waitUntil([&] { return setting("isoutputDirIsDefault") == QVariant(true); }));

  // Clearing has to remove both keys. If isoutputDirIsDefault stayed true, it would refer to a
  // folder that is no longer stored.
  click(page->clearOutputDirButton());
  ASSERT_TRUE(waitUntil([&] { return page->outputDirChip()->label() == "Not Chosen"; }));
  EXPECT_TRUE(setting("outputDir").isNull());
  EXPECT_TRUE(setting("isoutputDirIsDefault").isNull());
  EXPECT_FALSE(page->tile("Default Output Directory")->isExtraShown());
}

TEST_F(SettingsPageTest, TheSuffixMenuOffersBothStylesAndWritesTheChoice) {
  SettingsPage* page = showPage();
  click(page->suffixMenu());
  QList<MyPopupMenuItem*> items;
  // The list is read afresh in each round until both items exist, and the last reading is the one
  // used below.
  ASSERT_TRUE(waitUntil([&] {
    items = window()->findChildren<MyPopupMenuItem*>();
    return items.size() == 2;
  }));
  EXPECT_EQ(items[0]->value().toString(), "Incremental counter");
  EXPECT_EQ(items[1]->value().toString(), "Timestamp");
  EXPECT_EQ(items[0]->height(), 26);
  // The counter style is the one in force when nothing is stored, yet its item is not highlighted
  // either.
  EXPECT_FALSE(items[0]->isHighlighted());
  EXPECT_FALSE(items[1]->isHighlighted());
  click(items[1]);
  // The store and the label are waited for separately, as the label may follow the write.
  ASSERT_TRUE(waitUntil([&] { return setting("outputFileName") == QVariant(QString("Timestamp")); }));
  ASSERT_TRUE(waitUntil([&] { return page->suffixChip()->label() == "Timestamp"; }));
}

// The examples under the suffix menu are names an output of "output.mp4" really gets.
TEST_F(SettingsPageTest, TheSuffixExamplesAreTheNamesOutputsGet) {
  SettingsPage* page = showPage();
  const QString note = page->tile("Output Filename Suffix")->description();
  // Anchored at both ends, so any change to the wording fails here with the full text shown. The
  // two groups capture the example names, which contain no blanks.
  const QRegularExpressionMatch examples =
      QRegularExpression(
          "^Set the output filename suffix\\.\n\nExample: (\\S+) \\(incremental counter\\)\n"
          "Example: (\\S+) \\(timestamp\\)$")
          .match(note);
  ASSERT_TRUE(examples.hasMatch()) << note.toStdString();
  const QString input = folders.scratch() + "/output.mp4";

  // No outputFileName is stored yet, so this call uses the counter style; the next one runs after
  // Timestamp has been stored.
  const QString counted = awaitTask(getOutputPath(input, "Same as input"));
  // Only the name is of interest and no file gets written, so the path is given back at once.
  releaseOutputPath(counted);
  EXPECT_EQ(QFileInfo(counted).fileName(), examples.captured(1));

  putSetting("outputFileName", "Timestamp");
  const QString stamped = awaitTask(getOutputPath(input, "Same as input"));
  releaseOutputPath(stamped);
  // Only the digits of the time may differ.
  const QRegularExpression digit("\\d");
  // Turning each digit into 0 keeps the length and the separators in the comparison: x-2024.mp4
  // and x-1999.mp4 both become x-0000.mp4, while x-24.mp4 becomes x-00.mp4 and would differ.
  EXPECT_EQ(QFileInfo(stamped).fileName().replace(digit, "0"), examples.captured(2).replace(digit, "0"));
  // A later run takes the example's stamp off again, as it does a real one.
  EXPECT_EQ(remove12DigitSuffix(QFileInfo(examples.captured(2)).completeBaseName()), "output");
}

TEST_F(SettingsPageTest, TheUsageAndErrorSwitchesWriteTheirKeys) {
  SettingsPage* page = showPage();
  struct Case {
    const char* key;
    ToggleSwitch* control;
  };
  // Both keys start out unset, which counts as on. The first click must therefore store false, and
  // the second must store an explicit true, not just remove the key.
  for (const Case& c :
       {Case{"sendData", page->sendDataSwitch()}, Case{"sendErrorReport", page->sendErrorReportSwitch()}}) {
    SCOPED_TRACE(c.key);
    click(c.control);
    ASSERT_TRUE(waitUntil([&] { return setting(c.key) == QVariant(false); }));
    EXPECT_FALSE(c.control->value());
    click(c.control);
    ASSERT_TRUE(waitUntil([&] { return setting(c.key) == QVariant(true); }));
    EXPECT_TRUE(c.control->value());
  }
}

TEST_F(SettingsPageTest, ThePageShowsWhatTheStoreHolds) {
  // Each value is the opposite of what the page shows for an absent key, so a control that ignored
  // the store would fail here. They are stored before the page is built.
  putSetting("apptheme", QString("light"));
  putSetting("outputDir", QString("/media/out"));
  putSetting("isoutputDirIsDefault", true);
  putSetting("outputFileName", QString("Timestamp"));
  putSetting("sendData", false);
  putSetting("sendErrorReport", false);
  SettingsPage* page = showPage(Fh::lightSet());
  EXPECT_FALSE(page->themeSwitch()->value());
  EXPECT_EQ(page->outputDirChip()->label(), "Change");
  EXPECT_TRUE(page->outputDirIsDefaultSwitch()->value());
  EXPECT_EQ(page->suffixChip()->label(), "Timestamp");
  EXPECT_FALSE(page->sendDataSwitch()->value());
  EXPECT_FALSE(page->sendErrorReportSwitch()->value());
}

TEST_F(SettingsPageTest, TheThemeSwitchChangesTheColourSetAfterTheWrite) {
  TervikApp* app = showAppOnSettings();
  SettingsPage* page = pageIn(app);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(app->themeProvider()->colorSet().isDark());
  // A QPointer turns null when its object is destroyed. A rebuilt home window would thus be
  // noticed even if the new provider happened to get the old address.
  QPointer<TaskProvider> provider = app->taskProvider();

  // The colour set changes only once the write is done.
  bool storedWhenChanged = false;
  // The store is read inside the signal handler, at the very moment of the change; reading it
  // after the wait could not show which came first. Switching back to dark runs the handler again
  // and sets the flag to false, so it is checked before the second click.
  QObject::connect(app->appThemeProvider(), &AppThemeProvider::changed, page,
                   [&] { storedWhenChanged = setting("apptheme") == QVariant(QString("light")); });
  click(page->themeSwitch());
  ASSERT_TRUE(waitUntil([&] { return !app->themeProvider()->colorSet().isDark(); }));
  EXPECT_TRUE(storedWhenChanged);
  EXPECT_EQ(setting("apptheme").toString(), "light");
  ASSERT_TRUE(waitUntil([&] { return !page->themeSwitch()->value(); }));
  EXPECT_EQ(app->taskProvider(), provider);  // the home window stays

  click(page->themeSwitch());
  ASSERT_TRUE(waitUntil([&] { return app->themeProvider()->colorSet().isDark(); }));
  EXPECT_EQ(setting("apptheme").toString(), "dark");
  EXPECT_TRUE(page->themeSwitch()->value());
}

TEST_F(SettingsPageTest, TheDefaultSwitchTurnsTheToolsFoldersToDefaultAndBack) {
  putSetting("outputDir", folders.scratch() + "/out");
  TervikApp* app = showAppOnSettings();
  SettingsPage* page = pageIn(app);
  ASSERT_NE(page, nullptr);
  TaskProvider* provider = app->taskProvider();
  // Collects the current output folder of each tool, reading through the tool's own pointer so
  // that a later call sees later values. Tools without an output folder return null and are left
  // out.
  const auto folderValues = [&] {
    QStringList values;
    for (ToolTasks* tool : provider->tools()) {
      if (QString* folder = tool->outputFolder()) values << *folder;
    }
    return values;
  };
  const QStringList before = folderValues();
  // Guards the checks below: with no folders, or with some already at Default, the counts could
  // match without the switch having done anything.
  ASSERT_FALSE(before.isEmpty());
  ASSERT_FALSE(before.contains("Default"));

  click(page->outputDirIsDefaultSwitch());
  // Every collected folder must have turned: if before has 5 entries, 5 times Default is needed,
  // and 4 keeps waiting.
  ASSERT_TRUE(waitUntil([&] { return !folderValues().isEmpty() && folderValues().count("Default") == before.size(); }));
  EXPECT_EQ(setting("isoutputDirIsDefault"), QVariant(true));

  click(page->outputDirIsDefaultSwitch());
  // Compares values and order, so each tool must get back the folder it had, not merely something
  // other than Default.
  ASSERT_TRUE(waitUntil([&] { return folderValues() == before; }));
  // Switching off stores false, whereas clearing the folder removes the key.
  EXPECT_EQ(setting("isoutputDirIsDefault"), QVariant(false));

  // Switched on once more so that clearing the folder has something to undo.
  click(page->outputDirIsDefaultSwitch());
  ASSERT_TRUE(waitUntil([&] { return folderValues().count("Default") == before.size(); }));
  // Clearing the folder turns them back as well.
  click(page->clearOutputDirButton());
  ASSERT_TRUE(waitUntil([&] { return folderValues() == before; }));
}

TEST_F(SettingsPageTest, ReconfigureSwitchesToTheSetupAndForgetsTheToolPaths) {
  TervikApp* app = showAppOnSettings();
  SettingsPage* page = pageIn(app);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(app->isShowingHome());
  click(page->button("Reconfigure Tervik"));
  ASSERT_TRUE(waitUntil([&] { return app->isShowingSetup(); }));
  // The keys must be gone altogether, not set to false or to an empty path.
  for (const char* key : {"didSetup", "useLocalFfmpeg", "useLocalMagick"}) {
    EXPECT_TRUE(setting(key).isNull()) << key;
  }
  // The home window's provider goes away with it, so code that keeps this pointer across a
  // reconfigure would be left with a stale one.
  EXPECT_EQ(app->taskProvider(), nullptr);
  EXPECT_EQ(app->currentView()->objectName(), "testSetupScreen");
}

TEST_F(SettingsPageTest, ClearingTheHistoryShowsItsMessageEvenWhenEmpty) {
  OutputFile file(TaskFrom::videoConverter, MediaInformation(), folders.scratch() + "/in.mp4", OutputStatus::success);
  // Written straight to the database before the page is shown, so the first round clears one
  // record and the second finds none.
  awaitTask(Cache::database().addFile(file));
  SettingsPage* page = showPage();
  for (int round = 0; round < 2; ++round) {
    click(page->button("Clear Output History"));
    SettingsMessage* message = overlay<SettingsMessage>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(messageText(message), "Output history cleared!");
    EXPECT_EQ(awaitTask(Cache::database().getTotalHistoryCount(TaskFrom::all)), 0);
    click(message->findChild<ShellButton*>("settingsMessageOk"));
    // Without this wait the second round could pick up the first round's message and pass without
    // a new one.
    ASSERT_TRUE(waitUntil([&] { return window()->findChild<SettingsMessage*>() == nullptr; }));
  }
}

TEST_F(SettingsPageTest, ClearCacheSaysWhetherItWorked) {
  SettingsPage* page = showPage();
  // The tool runner does not know its folder: a failure, said as one.
  TaskHelper::instance().thumbnailsDir.reset();
  click(page->button("Clear Cache"));
  SettingsMessage* failed = overlay<SettingsMessage>();
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(messageText(failed), "Cache could not be cleared!");
  // A failure is both shown to the user and reported once through the error recorder. The same
  // count after the successful run below proves that success adds no report.
  EXPECT_EQ(recorder->reports.size(), 1u);
  click(failed->findChild<ShellButton*>("settingsMessageOk"));
  ASSERT_TRUE(waitUntil([&] { return window()->findChild<SettingsMessage*>() == nullptr; }));

  const QString thumbnails = appFolder() + "/thumbnails";
  QDir().mkpath(thumbnails);
  // Opening for writing creates an empty file, and the temporary closes it at the end of the
  // statement.
  QFile(thumbnails + "/a.jpg").open(QIODevice::WriteOnly);
  TaskHelper::instance().thumbnailsDir = thumbnails;
  click(page->button("Clear Cache"));
  SettingsMessage* cleared = overlay<SettingsMessage>();
  ASSERT_NE(cleared, nullptr);
  EXPECT_EQ(messageText(cleared), "Cache cleared successfully!");
  // The contents must go, but the folder itself must be there afterwards.
  EXPECT_FALSE(QFileInfo::exists(thumbnails + "/a.jpg"));
  EXPECT_TRUE(QFileInfo(thumbnails).isDir());
  EXPECT_EQ(recorder->reports.size(), 1u);
}

// The text begins directly after the opening parenthesis because an XML declaration may stand only
// at the very start of a document. The names between percent signs are filled in by appcast().
const QByteArray kAppcast = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel>
    <item>
      <title>Tervik %TITLE%</title>
      <link>%LINK%</link>
      <sparkle:version>%VERSION%</sparkle:version>
      <enclosure url="%BASE%/tervik.tar.gz" length="1" type="application/octet-stream"/>
    </item>
  </channel>
</rss>)";

QByteArray appcast(const QString& version, const QString& link, const QString& base) {
  // Works on a copy, so the template stays intact for the next call. The version goes into two
  // places: 999.0 becomes both the end of the title and the version element.
  QByteArray text = kAppcast;
  text.replace("%TITLE%", version.toUtf8()).replace("%VERSION%", version.toUtf8());
  text.replace("%LINK%", link.toUtf8()).replace("%BASE%", base.toUtf8());
  return text;
}

TEST_F(SettingsPageTest, AFoundUpdateIsShownWithALinkAndNothingIsDownloaded) {
  test_support::HttpServer server;
  ASSERT_TRUE(server.start());
  // The enclosure points at this same server, so a download of the package would show up in its
  // request list. The check for a single request at the end relies on that.
  server.setBody("/appcast.xml", appcast("999.0", "https://example.org/releases/999", server.baseUrl()),
                 "application/rss+xml");
  AppUpdater::setFeedUrlForTesting(server.baseUrl() + "/appcast.xml");
  SettingsPage* page = showPage();
  click(page->button("Check for Updates"));
  UpdateNotice* notice = overlay<UpdateNotice>();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->findChild<TextLabel*>("updateHeadline")->label(), "Version 999.0 is available");
  ASSERT_TRUE(notice->hasLinkButton());
  click(notice->linkButton());
  ASSERT_EQ(openedUrls.size(), 1);
  EXPECT_EQ(openedUrls[0], QUrl("https://example.org/releases/999"));
  // Opening the link also closes the notice.
  ASSERT_TRUE(waitUntil([&] { return window()->findChild<UpdateNotice*>() == nullptr; }));
  spin(100);  // another fetch would have arrived by now
  // Only the feed was fetched.
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests()[0].path, "/appcast.xml");
}

TEST_F(SettingsPageTest, OnlyWebPagesAreOfferedAsTheUpdatesLink) {
  struct Case {
    const char* link;
    bool offered;
  };
  // Besides the http and https pages, the cases cover a local file, a script, an address without a
  // scheme and an empty one, all of which must be refused.
  for (const Case& c :
       {Case{"https://example.org/r", true}, Case{"http://example.org/r", true}, Case{"file:///usr/bin/env", false},
        Case{"javascript:alert(1)", false}, Case{"/relative/page", false}, Case{"", false}}) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(UpdateNotice::isOpenableLink(QUrl(c.link)), c.offered);
  }
  // Built directly, without a page, to show that the notice applies the rule itself: such an
  // update is still announced, but without a button.
  UpdateNotice notice(AppUpdate{"2.0", "Two", QUrl("file:///usr/bin/env")});
  EXPECT_FALSE(notice.hasLinkButton());
}

TEST_F(SettingsPageTest, NoUpdateAndAFailedCheckAreSaid) {
  test_support::HttpServer server;
  ASSERT_TRUE(server.start());
  // A version low enough that the running application counts as up to date.
  server.setBody("/appcast.xml", appcast("0.0.1", "https://example.org/old", server.baseUrl()), "application/rss+xml");
  server.setStatus("/broken.xml", 500);
  // Set before the page is built so that the Check button is enabled; the loop then sets the
  // address for each case.
  AppUpdater::setFeedUrlForTesting(server.baseUrl() + "/appcast.xml");
  SettingsPage* page = showPage();
  struct Case {
    const char* path;
    const char* text;
  };
  for (const Case& c :
       {Case{"/appcast.xml", "You have the latest version!"}, Case{"/broken.xml", "Could not check for updates!"}}) {
    SCOPED_TRACE(c.path);
    // Changed while the page is open, so the address has to be read anew at each check, not kept
    // from when the page was built.
    AppUpdater::setFeedUrlForTesting(server.baseUrl() + c.path);
    click(page->button("Check for Updates"));
    SettingsMessage* message = overlay<SettingsMessage>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(messageText(message), c.text);
    click(message->findChild<ShellButton*>("settingsMessageOk"));
    ASSERT_TRUE(waitUntil([&] { return window()->findChild<SettingsMessage*>() == nullptr; }));
  }
  EXPECT_TRUE(openedUrls.isEmpty());
}

TEST_F(SettingsPageTest, ABuildWithoutAFeedSaysItChecksForNoUpdates) {
  // Removing the test address leaves whatever address was built in. With one present, the case
  // under test cannot occur, hence the skip.
  AppUpdater::setFeedUrlForTesting({});
  if (AppUpdater::hasFeed()) GTEST_SKIP() << "built with a feed address";
  SettingsPage* page = showPage();
  EXPECT_EQ(page->tile("Check for Updates")->description(), "This build does not check for updates.");
  ShellButton* check = page->button("Check for Updates");
  ASSERT_NE(check, nullptr);
  EXPECT_FALSE(check->isEnabled());
  click(check);
  EXPECT_EQ(window()->findChild<SettingsMessage*>(), nullptr) << "a disabled Check asks nothing";

  // A check asked for anyway (the page's own entry) says the same, never "latest version".
  runUnawaited(page->checkForUpdates());
  SettingsMessage* message = overlay<SettingsMessage>();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(messageText(message), "This build does not check for updates.");
}

}  // namespace
