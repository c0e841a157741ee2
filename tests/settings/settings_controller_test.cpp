/*
 * Checks the logic behind the settings page: which defaults stand in for absent keys, that each
 * change is stored before its effect runs, and which folders the cache clearing agrees to delete.
 * The effects are replaced by recorders that note the state of the store at the moment they are
 * called, so a wrong order shows up as a wrong text. Failed writes are forced through the hook of
 * the settings box. The clearing tests work on real files and compare both the result returned and
 * the reports collected.
 */
#include <functional>
#include <optional>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "models/app_database.h"
#include "models/output_file.h"
#include "models/task_enums.h"
#include "screens/settings/settings_controller.h"
#include "settings/settings_test_support.h"
#include "support/await_task.h"
#include "support/read_only_mount.h"
#include "utils/cache/cache.h"
#include "utils/cache/settings_box.h"
#include "utils/task_helper/media_information.h"
#include "utils/task_helper/task_helper.h"

using test_support::awaitTask;

namespace {

// Creates missing parent folders first, so tests can name nested paths directly. It returns void
// because ASSERT_TRUE needs that.
void writeFile(const QString& path, const QByteArray& bytes = "x") {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class SettingsControllerTest : public settings_test::SettingsTest {
 protected:
  // Effects that note their name and what the store held when they ran.
  SettingsController::Effects recordingEffects() {
    SettingsController::Effects effects;
    // Builds an effect that appends one line such as "toggleTheme:light,/out,-": its name, then
    // theme, folder and default flag as stored at that moment. The name is copied into the inner
    // function, which runs long after this call has returned.
    const auto note = [this](const QString& name) {
      return [this, name] {
        calls << name + ":" + describe("apptheme") + "," + describe("outputDir") + "," +
                     describe("isoutputDirIsDefault");
      };
    };
    effects.toggleTheme = note("toggleTheme");
    effects.makeOutputPathsDefault = note("default");
    effects.makeOutputPathSameAsInput = note("sameAsInput");
    // The two effects that are tasks note only their name, since no setting is written ahead of
    // them.
    effects.checkForUpdates = [this]() -> QCoro::Task<void> {
      calls << "checkForUpdates";
      co_return;
    };
    effects.setupAgain = [this]() -> QCoro::Task<void> {
      calls << "setupAgain";
      co_return;
    };
    return effects;
  }

  // Gives "-" for an absent key, so the recorded lines can tell a missing flag from one stored as
  // false.
  QString describe(const QString& key) const {
    const QVariant value = setting(key);
    if (value.isNull()) return "-";
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? "true" : "false";
    return value.toString();
  }

  // Every effect that ran, in order; an empty list means that none did.
  QStringList calls;
};

TEST_F(SettingsControllerTest, AbsentKeysGiveTheDefaults) {
  const SettingsValues values = SettingsController::values();
  // With nothing stored the theme is dark, the counter style is chosen and both kinds of sending
  // are on, while no output folder is set.
  EXPECT_TRUE(values.darkTheme);
  EXPECT_FALSE(values.outputDir.has_value());
  EXPECT_FALSE(values.outputDirIsDefault);
  EXPECT_EQ(values.fileNameSuffix, "Incremental counter");
  EXPECT_TRUE(values.sendData);
  EXPECT_TRUE(values.sendErrorReport);
  EXPECT_EQ(SettingsController::fileNameSuffixes(), QStringList({"Incremental counter", "Timestamp"}));
}

TEST_F(SettingsControllerTest, StoredValuesAreReadBack) {
  // Each value is the opposite of its default or differs from it, so a key that was not read would
  // be noticed.
  putSetting("apptheme", QString("light"));
  putSetting("outputDir", QString("/media/out"));
  putSetting("isoutputDirIsDefault", true);
  putSetting("outputFileName", QString("Timestamp"));
  putSetting("sendData", false);
  putSetting("sendErrorReport", false);
  const SettingsValues values = SettingsController::values();
  EXPECT_FALSE(values.darkTheme);
  EXPECT_EQ(values.outputDir, QString("/media/out"));
  EXPECT_TRUE(values.outputDirIsDefault);
  EXPECT_EQ(values.fileNameSuffix, "Timestamp");
  EXPECT_FALSE(values.sendData);
  EXPECT_FALSE(values.sendErrorReport);
}

// Each change is in the store before its effect runs.
TEST_F(SettingsControllerTest, EachChangeIsWrittenBeforeItsEffect) {
  struct Case {
    const char* name;
    std::function<QCoro::Task<void>(SettingsController&)> action;
    // An empty list is a claim too: the change is stored and no effect may run.
    QStringList expectedCalls;
  };
  // The recorded state proves the order. For "default on" the flag already reads true inside the
  // effect; for "folder cleared" the folder already reads "-". An effect run too early would have
  // noted the old values.
  const std::vector<Case> cases = {
      {"theme to light", [](SettingsController& c) { return c.setDarkTheme(false); }, {"toggleTheme:light,/out,-"}},
      {"theme to dark", [](SettingsController& c) { return c.setDarkTheme(true); }, {"toggleTheme:dark,/out,-"}},
      {"default on", [](SettingsController& c) { return c.setOutputDirIsDefault(true); }, {"default:-,/out,true"}},
      {"default off",
       [](SettingsController& c) { return c.setOutputDirIsDefault(false); },
       {"sameAsInput:-,/out,false"}},
      {"folder cleared", [](SettingsController& c) { return c.clearOutputDir(); }, {"sameAsInput:-,-,-"}},
      {"folder chosen", [](SettingsController& c) { return c.setOutputDir("/chosen"); }, {}},
      {"suffix", [](SettingsController& c) { return c.setFileNameSuffix("Timestamp"); }, {}},
      {"analytics", [](SettingsController& c) { return c.setSendData(false); }, {}},
      {"error reports", [](SettingsController& c) { return c.setSendErrorReport(false); }, {}},
      {"update check", [](SettingsController& c) { return c.checkForUpdates(); }, {"checkForUpdates"}},
      {"reconfigure", [](SettingsController& c) { return c.reconfigure(); }, {"setupAgain"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the three keys that the recorded lines show back to a known state, so that no row
    // depends on the one before it.
    removeSetting("apptheme");
    putSetting("outputDir", QString("/out"));
    removeSetting("isoutputDirIsDefault");
    calls.clear();
    SettingsController controller(recordingEffects());
    awaitTask(c.action(controller));
    EXPECT_EQ(calls, c.expectedCalls);
  }
  // What the plain writes left behind.
  EXPECT_EQ(setting("outputDir").toString(), "/out");
  // These keys are not reset in the loop, so what their rows wrote is still there. The folder is
  // "/out" again only because every row restores it first.
  EXPECT_EQ(setting("outputFileName").toString(), "Timestamp");
  EXPECT_EQ(setting("sendData"), QVariant(false));
  EXPECT_EQ(setting("sendErrorReport"), QVariant(false));
}

TEST_F(SettingsControllerTest, ChoosingAFolderWritesOnlyTheFolder) {
  SettingsController controller(recordingEffects());
  awaitTask(controller.setOutputDir("/media/chosen"));
  EXPECT_EQ(setting("outputDir").toString(), "/media/chosen");
  // Picking a folder does not make it the default by itself; the flag stays absent and not merely
  // false.
  EXPECT_TRUE(setting("isoutputDirIsDefault").isNull());
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(SettingsControllerTest, AFailedWriteRunsNoEffect) {
  SettingsController controller(recordingEffects());
  // Makes every write fail before it reaches the file. The effect has to wait for the write to
  // succeed, or the program would act on a setting that is not stored.
  SettingsBox::setBeforeCommitHookForTesting([] { throw SettingsBoxError("disk full"); });
  EXPECT_ANY_THROW(awaitTask(controller.setOutputDirIsDefault(true)));
  EXPECT_ANY_THROW(awaitTask(controller.setDarkTheme(false)));
  SettingsBox::setBeforeCommitHookForTesting({});
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_TRUE(setting("isoutputDirIsDefault").isNull());
  EXPECT_TRUE(setting("apptheme").isNull());
}

TEST_F(SettingsControllerTest, OnlyTheTwoSuffixStylesAreTaken) {
  SettingsController controller(recordingEffects());
  // An unknown style is refused before anything is written, as the absent key on the next line
  // shows.
  EXPECT_THROW(awaitTask(controller.setFileNameSuffix("Random")), std::invalid_argument);
  EXPECT_TRUE(setting("outputFileName").isNull());
  awaitTask(controller.setFileNameSuffix("Incremental counter"));
  EXPECT_EQ(setting("outputFileName").toString(), "Incremental counter");
}

TEST_F(SettingsControllerTest, ClearingTheHistoryDeletesEveryRowButNoFile) {
  const QString output = folders.scratch() + "/out/clip.mp4";
  writeFile(output);
  // Three different kinds of task, so that a clearing limited to one kind would leave rows behind.
  for (TaskFrom from : {TaskFrom::videoConverter, TaskFrom::audioMerger, TaskFrom::imageResizer}) {
    OutputFile file(from, MediaInformation(), folders.scratch() + "/in.mp4", OutputStatus::success);
    // All rows point at the same existing file, which must still be there after the history is
    // gone.
    file.outputPath = output;
    awaitTask(Cache::database().addFile(file));
  }
  ASSERT_EQ(awaitTask(Cache::database().getTotalHistoryCount(TaskFrom::all)), 3);
  awaitTask(SettingsController::clearHistory());
  EXPECT_EQ(awaitTask(Cache::database().getTotalHistoryCount(TaskFrom::all)), 0);
  EXPECT_TRUE(QFileInfo::exists(output));
  // An empty history clears without complaint.
  EXPECT_NO_THROW(awaitTask(SettingsController::clearHistory()));
  EXPECT_TRUE(recorder->reports.empty());
}

TEST_F(SettingsControllerTest, ARealThumbnailsFolderIsEmptiedAndKept) {
  const QString thumbnails = appFolder() + "/thumbnails";
  writeFile(thumbnails + "/a_1.jpg");
  // A nested folder and a hidden file next to the plain one: clearing has to remove these as well,
  // not only the files at the top.
  writeFile(thumbnails + "/covers/b_2.jpg");
  writeFile(thumbnails + "/.hidden");
  // A link inside leads out: it goes, what it points at stays.
  QTemporaryDir outside;
  writeFile(outside.path() + "/keep.txt");
  // If the deletion followed this link, it would empty a folder outside the program's own.
  ASSERT_TRUE(QFile::link(outside.path(), thumbnails + "/link"));

  const CacheClearResult result = awaitTask(SettingsController::clearCache(thumbnails));
  EXPECT_TRUE(result.cleared) << result.error.toStdString();
  // The folder itself must survive. The listing below asks for hidden and system entries too,
  // because a plain listing would leave out dot files and broken links and look empty too soon.
  EXPECT_TRUE(QFileInfo(thumbnails).isDir());
  EXPECT_TRUE(
      QDir(thumbnails).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty());
  EXPECT_TRUE(QFileInfo::exists(outside.path() + "/keep.txt"));
  EXPECT_TRUE(QFileInfo::exists(folders.dataFolder()));
  EXPECT_TRUE(recorder->reports.empty());
}

// Nothing but a folder inside the program's own folder is ever deleted; every refusal is a
// failure, reported with the type "other".
TEST_F(SettingsControllerTest, UnsafeOrMissingFoldersAreRefusedAndReported) {
  QTemporaryDir foreign;
  writeFile(foreign.path() + "/precious.txt");
  // A file in the data folder, to show that the refusals for that folder and for those above it
  // deleted nothing.
  writeFile(folders.dataFolder() + "/marker");
  // Its own path lies inside the program's folder while its target does not, so the path alone
  // must not decide.
  const QString linkInside = appFolder() + "/thumbs-link";
  QDir().mkpath(appFolder());
  ASSERT_TRUE(QFile::link(foreign.path(), linkInside));
  writeFile(appFolder() + "/plain-file");

  struct Case {
    const char* name;
    std::optional<QString> folder;
  };
  // The optional without a value is the state in which the tool runner knows no folder. The path
  // through dots begins with the program's folder as text and still leads out of it, so comparing
  // the beginning of the path is not enough. The last two are inside the folder but are not an
  // existing directory.
  const std::vector<Case> cases = {
      {"not known to the tool runner", std::nullopt},
      {"empty", QString()},
      {"blank", QString("  ")},
      {"relative", QString("thumbnails")},
      {"foreign", foreign.path()},
      {"foreign through dots", appFolder() + "/../../" + QFileInfo(foreign.path()).fileName()},
      {"the program's folder", appFolder()},
      {"the data folder", folders.dataFolder()},
      {"above the program's folder", folders.appSupport()},
      {"a link inside that leads out", linkInside},
      {"missing", appFolder() + "/thumbnails-gone"},
      {"a file", appFolder() + "/plain-file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each row so that the count of one below belongs to this row alone.
    recorder->reports.clear();
    const CacheClearResult result = awaitTask(SettingsController::clearCache(c.folder));
    EXPECT_FALSE(result.cleared);
    EXPECT_FALSE(result.error.isEmpty());
    // Must stop the test on failure, as the next lines read the first report.
    ASSERT_EQ(recorder->reports.size(), 1u);
    EXPECT_EQ(recorder->reports[0].type, "other");
    // The user and the report get the same message.
    EXPECT_EQ(recorder->reports[0].error, result.error);
  }
  EXPECT_TRUE(QFileInfo::exists(foreign.path() + "/precious.txt"));
  EXPECT_TRUE(QFileInfo::exists(folders.dataFolder() + "/marker"));
  // The refused link is still there as a link; neither it nor its target was removed.
  EXPECT_TRUE(QFileInfo(linkInside).isSymLink());
  // A missing folder is not made by a failed clearing.
  EXPECT_FALSE(QFileInfo::exists(appFolder() + "/thumbnails-gone"));
}

TEST_F(SettingsControllerTest, AFolderThatCannotBeDeletedIsAFailure) {
  const QString thumbnails = appFolder() + "/thumbnails";
  writeFile(thumbnails + "/a_1.jpg");
  // A read-only mount makes deletion fail even for root, who would not be held back by the
  // folder's permissions.
  test_support::ReadOnlyMount locked(thumbnails);
  ASSERT_TRUE(locked.active()) << "a read-only bind mount needs root: " << locked.error().toStdString();
  const CacheClearResult result = awaitTask(SettingsController::clearCache(thumbnails));
  EXPECT_FALSE(result.cleared);
  // The message separates a deletion that was tried and failed from a folder refused beforehand.
  EXPECT_TRUE(result.error.contains("could not be deleted")) << result.error.toStdString();
  ASSERT_EQ(recorder->reports.size(), 1u);
  EXPECT_EQ(recorder->reports[0].type, "other");
  EXPECT_TRUE(QFileInfo::exists(thumbnails + "/a_1.jpg"));
}

TEST_F(SettingsControllerTest, TheThumbnailsFolderIsTheToolRunners) {
  // The two must agree, or clearing the cache would work on a different folder from the one the
  // tool runner uses.
  EXPECT_EQ(SettingsController::thumbnailsFolder(), TaskHelper::instance().thumbnailsDir);
}

}  // namespace
