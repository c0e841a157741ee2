/*
 * Checks that the settings store keeps its values and types on disk, that its writes finish in
 * order, and that a failed write or an unreadable file never costs the user the earlier contents.
 * Each test calls Cache::init itself, as several need to prepare the folder first or expect init
 * to fail. Reading back after a reopen shows what reached the file, reading without one shows what
 * the open store holds. Failures and crashes are produced by a hook that runs after the new
 * contents are written and before they replace the file.
 */
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "services/services_test_util.h"
#include "support/app_folder.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/cache/refresh_notifier.h"
#include "utils/cache/settings_box.h"

using services_test::awaitTask;

namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Cache::resetForTesting(); }
  void TearDown() override {
    // The hook is static and would otherwise stay in force for the writes of later tests.
    SettingsBox::setBeforeCommitHookForTesting(nullptr);
    Cache::resetForTesting();
  }

  // Closes the store and loads it anew, so that the reads after it are answered from the file and
  // not from values still in memory.
  void reopen() {
    Cache::resetForTesting();
    awaitTask(Cache::init());
  }

  QString boxFile() const { return folder.dataFolder() + "/settingsBox.json"; }

  // Gives an empty array for a file that cannot be opened as well as for an empty one, so compare
  // it with known contents.
  static QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  test_support::AppFolder folder;
};

TEST_F(SettingsStoreTest, FreshInitCreatesTheDataFolderAndEveryKeyIsAbsent) {
  // Checked before init, so that the folder found afterwards must be init's work.
  ASSERT_FALSE(QFileInfo::exists(folder.appSupport() + "/Tervik"));
  awaitTask(Cache::init());
  EXPECT_TRUE(QFileInfo(folder.dataFolder()).isDir());
  EXPECT_EQ(Cache::dataFolder(), folder.dataFolder());
  for (const char* key : {"didSetup", "useLocalFfmpeg", "useLocalMagick", "apptheme", "outputDir",
                          "isoutputDirIsDefault", "outputFileName", "sendData", "sendErrorReport",
                          "didInstallReportSent"}) {
    // An absent key reads as a null QVariant; the defaults are left to the callers.
    EXPECT_TRUE(Cache::settingsBox().get(key).isNull()) << key;
  }
  EXPECT_TRUE(Cache::settingsBox().entries().isEmpty());
  // The database file is opened by the first statement, not by init.
  EXPECT_FALSE(QFileInfo::exists(folder.dataFolder() + "/output_files.sqlite"));
}

TEST_F(SettingsStoreTest, BooleansAndTextsStayApartAcrossAReopen) {
  awaitTask(Cache::init());
  awaitTask(Cache::settingsBox().put("didSetup", true));
  awaitTask(Cache::settingsBox().put("sendData", false));
  awaitTask(Cache::settingsBox().put("apptheme", "light"));
  // An explicit text, the counterpart of the boolean above. If the file did not keep the two
  // apart, this would come back as a boolean.
  awaitTask(Cache::settingsBox().put("outputDir", QString("true")));
  reopen();

  const QVariant didSetup = Cache::settingsBox().get("didSetup");
  const QVariant sendData = Cache::settingsBox().get("sendData");
  const QVariant theme = Cache::settingsBox().get("apptheme");
  const QVariant outputDir = Cache::settingsBox().get("outputDir");
  EXPECT_EQ(didSetup.typeId(), QMetaType::Bool);
  EXPECT_TRUE(didSetup.toBool());
  EXPECT_EQ(sendData.typeId(), QMetaType::Bool);
  EXPECT_FALSE(sendData.toBool());
  EXPECT_EQ(theme.typeId(), QMetaType::QString);
  EXPECT_EQ(theme.toString(), "light");
  EXPECT_EQ(outputDir.typeId(), QMetaType::QString);  // the text "true" is not a boolean
  EXPECT_EQ(outputDir.toString(), "true");
  EXPECT_EQ(Cache::settingsBox().values().size(), 4);
  // The keys are compared in sorted order, not in the order in which they were written.
  EXPECT_EQ(Cache::settingsBox().entries().keys(),
            QStringList({"apptheme", "didSetup", "outputDir", "sendData"}));
}

TEST_F(SettingsStoreTest, PutReplacesAndRemoveDeletesAcrossAReopen) {
  awaitTask(Cache::init());
  awaitTask(Cache::settingsBox().put("outputFileName", "Incremental counter"));
  awaitTask(Cache::settingsBox().put("outputFileName", "Timestamp"));
  awaitTask(Cache::settingsBox().put("outputDir", "/out"));
  awaitTask(Cache::settingsBox().remove("outputDir"));
  // Both the replaced value and the removal have to be in the file, or the older entries would
  // come back here.
  reopen();
  EXPECT_EQ(Cache::settingsBox().get("outputFileName").toString(), "Timestamp");
  EXPECT_TRUE(Cache::settingsBox().get("outputDir").isNull());
}

TEST_F(SettingsStoreTest, RemovingAnAbsentKeyCompletesWithoutError) {
  awaitTask(Cache::init());
  EXPECT_NO_THROW(awaitTask(Cache::settingsBox().remove("outputDir")));
  EXPECT_TRUE(Cache::settingsBox().get("outputDir").isNull());
}

TEST_F(SettingsStoreTest, EachWriteIsOnDiskWhenItsCompletionResolvesInIssueOrder) {
  awaitTask(Cache::init());
  // What the file held at the moment each completion arrived, in the order of arrival.
  std::vector<QByteArray> fileAtCompletion;
  std::vector<int> order;
  QObject context;
  // The number is captured by copy because the parameter is gone when the callback runs; the
  // vectors are captured by reference and outlive the wait below.
  auto watch = [&](QCoro::Task<void> task, int number) {
    QCoro::connect(std::move(task), &context, [&, number] {
      order.push_back(number);
      fileAtCompletion.push_back(readAll(boxFile()));
    });
  };
  // All three are issued without waiting in between. The second and third must neither overtake
  // the first nor show up in the file before their own turn.
  watch(Cache::settingsBox().put("apptheme", "light"), 1);
  watch(Cache::settingsBox().put("didSetup", true), 2);
  watch(Cache::settingsBox().remove("apptheme"), 3);
  // An assertion and not an expectation, because the lines below index the three snapshots.
  ASSERT_TRUE(services_test::waitUntil([&] { return order.size() == 3; }));

  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  // Parsed before comparing, so spacing and layout of the file do not matter. Only the first write
  // may be visible at this point.
  EXPECT_EQ(Json::parse(fileAtCompletion[0].toStdString()), Json::parse(R"({"apptheme":"light"})"));
  EXPECT_EQ(Json::parse(fileAtCompletion[1].toStdString()), Json::parse(R"({"apptheme":"light","didSetup":true})"));
  EXPECT_EQ(Json::parse(fileAtCompletion[2].toStdString()), Json::parse(R"({"didSetup":true})"));
}

TEST_F(SettingsStoreTest, ACrashBetweenWritesLeavesThePreviousFileIntact) {
  awaitTask(Cache::init());
  awaitTask(Cache::settingsBox().put("apptheme", "light"));
  const QByteArray before = readAll(boxFile());

  // The child process dies after writing the new contents and before they replace the file.
  GTEST_FLAG_SET(death_test_style, "fast");
  // The statement runs in a forked child, so the hook is set only there and the parent's store is
  // untouched. _exit skips destructors, which keeps the child from removing the folder that the
  // parent still uses. The code 7 proves that it ended in the hook and nowhere else.
  EXPECT_EXIT(
      {
        SettingsBox::setBeforeCommitHookForTesting([] { _exit(7); });
        awaitTask(Cache::settingsBox().put("apptheme", "dark"));
      },
      ::testing::ExitedWithCode(7), "");

  EXPECT_EQ(readAll(boxFile()), before);
  // Loading must work from the old file, whatever the child's unfinished write left beside it.
  reopen();
  EXPECT_EQ(Cache::settingsBox().get("apptheme").toString(), "light");
}

TEST_F(SettingsStoreTest, AFailedWriteFailsItsCompletionAndKeepsThePreviousValue) {
  awaitTask(Cache::init());
  awaitTask(Cache::settingsBox().put("apptheme", "light"));
  const QByteArray before = readAll(boxFile());

  // Stand in for a full disk: the new contents cannot be written.
  SettingsBox::setBeforeCommitHookForTesting([] { throw SettingsBoxError("No space left on device"); });
  EXPECT_THROW(awaitTask(Cache::settingsBox().put("apptheme", "dark")), SettingsBoxError);
  // A removal rewrites the file too and so passes through the same hook.
  EXPECT_THROW(awaitTask(Cache::settingsBox().remove("apptheme")), SettingsBoxError);
  SettingsBox::setBeforeCommitHookForTesting(nullptr);

  // The value in memory must not run ahead of the file: after both failures the two still agree.
  EXPECT_EQ(Cache::settingsBox().get("apptheme").toString(), "light");
  EXPECT_EQ(readAll(boxFile()), before);
  // The abandoned contents must not stay behind as a second file.
  const QStringList leftovers = QDir(folder.dataFolder()).entryList(QDir::Files);
  EXPECT_EQ(leftovers, QStringList({"settingsBox.json"}));
}

TEST_F(SettingsStoreTest, AWriteIntoAVanishedFolderFailsWithAClearError) {
  awaitTask(Cache::init());
  awaitTask(Cache::settingsBox().put("didSetup", true));
  // Moving the folder away is not enough, as the store could create it again; the plain file put
  // at its path below blocks that.
  ASSERT_TRUE(QDir().rename(folder.dataFolder(), folder.dataFolder() + ".moved"));
  QFile blocker(folder.dataFolder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  try {
    awaitTask(Cache::settingsBox().put("didSetup", false));
    FAIL() << "the write should fail";
  } catch (const SettingsBoxError& e) {
    // Checks a part of the message, so that the error names the cause in words and is not just of
    // the right type.
    EXPECT_NE(std::string(e.what()).find("cannot be written"), std::string::npos) << e.what();
  }
  // The refused false must not have replaced the stored true.
  EXPECT_TRUE(Cache::settingsBox().get("didSetup").toBool());
}

TEST_F(SettingsStoreTest, ValuesOtherThanBooleansAndTextsAreRefused) {
  awaitTask(Cache::init());
  // A number is refused, and so is a null value on the next line; remove is the way to make a key
  // absent.
  EXPECT_THROW(awaitTask(Cache::settingsBox().put("sendData", QVariant(3))), SettingsBoxError);
  EXPECT_THROW(awaitTask(Cache::settingsBox().put("sendData", QVariant())), SettingsBoxError);
  EXPECT_TRUE(Cache::settingsBox().get("sendData").isNull());
}

TEST_F(SettingsStoreTest, AnUnreadableSettingsFileFailsInitAndIsNeverReplaced) {
  // The last two are nested 60,000 deep, which overflowed the stack.
  const std::vector<QByteArray> files = {
      "{\"apptheme\": \"dark\",",
      "[true]",
      "{\"sendData\": 1}",
      "{\"outputDir\": null}",
      QByteArray("\xff\xfe\x00", 3),
      QByteArray(60000, '[') + QByteArray(60000, ']'),
      QByteArray("{\"apptheme\": ") + QByteArray(60000, '[') + QByteArray(60000, ']') + "}"};
  for (const QByteArray& contents : files) {
    // Each round starts from a closed store, whatever the init of the round before has done.
    Cache::resetForTesting();
    QDir().mkpath(folder.dataFolder());
    QFile file(boxFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
    file.close();

    try {
      awaitTask(Cache::init());
      ADD_FAILURE() << "init should fail for " << contents.toStdString();
    } catch (const SettingsBoxError& e) {
      EXPECT_NE(std::string(e.what()).find("settingsBox.json"), std::string::npos) << e.what();
    }
    // Byte for byte the same: init neither repairs the file nor starts over with an empty one, so
    // the user can still rescue it.
    EXPECT_EQ(readAll(boxFile()), contents);
    // A failed init leaves the store closed, so nothing can be written over the file through it.
    EXPECT_THROW(Cache::settingsBox(), std::logic_error);
  }
}

TEST_F(SettingsStoreTest, ADataFolderThatCannotBeCreatedFailsInit) {
  // A plain file where the application folder should be.
  QFile blocker(folder.appSupport() + "/Tervik");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  try {
    awaitTask(Cache::init());
    FAIL() << "init should fail";
  } catch (const std::runtime_error& e) {
    // Other runtime errors would be caught here as well, so the message is what ties the failure
    // to creating the folder.
    EXPECT_NE(std::string(e.what()).find("cannot be created"), std::string::npos) << e.what();
  }
}

TEST_F(SettingsStoreTest, ReadingTheStoreBeforeInitIsAProgrammingError) {
  EXPECT_THROW(Cache::settingsBox(), std::logic_error);
  EXPECT_THROW(Cache::database(), std::logic_error);
}

TEST(RefreshNotifierTest, EachRaiseNotifiesAndALateListenerSeesOnlyLaterChanges) {
  RefreshNotifier& notifier = Cache::refreshNotifier();
  // The notifier is shared by the whole process, so its value depends on what ran before; the test
  // counts from wherever it stands.
  const int start = notifier.value();
  QSignalSpy early(&notifier, &RefreshNotifier::valueChanged);
  notifier.setValue(notifier.value() + 1);
  // Attached after the first raise: it misses that one and is not told the current value on
  // connecting.
  QSignalSpy late(&notifier, &RefreshNotifier::valueChanged);
  notifier.setValue(notifier.value() + 1);
  EXPECT_EQ(early.count(), 2);
  EXPECT_EQ(late.count(), 1);
  // The signal carries the new value as its first argument, two above the start after two raises.
  EXPECT_EQ(late.at(0).at(0).toInt(), start + 2);
  EXPECT_EQ(&Cache::refreshNotifier(), &notifier);
}

}  // namespace
