/*
 * Drives the page on which a user points the program at FFmpeg and ImageMagick. Most tests plant
 * fake programs in a scratch folder, open the page, wait until its probe of the assumed folders
 * has ended and then act on it through clicks and pasted text. Results are read from the page's
 * rows, the toasts, the stored settings and the two counters that the page's callbacks raise. The
 * assumed folders have to be set before the page opens, because the probe is already running when
 * open() returns.
 */
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "providers/theme_provider.h"
#include "screens/home/shell_button.h"
#include "screens/setup/enter_path_text_field.h"
#include "screens/setup/manual_setup.h"
#include "shell/shell_test_support.h"
#include "support/wait.h"
#include "utils/task_helper/task_helper.h"
#include "utils/tool_path_test.h"
#include "widgets/accent_line_edit.h"
#include "widgets/icon_view.h"
#include "widgets/my_back_button.h"
#include "widgets/text_label.h"
#include "widgets/toast.h"

namespace {

using fake_tools::writeFakeTool;
using shell_test::awaitTask;
using shell_test::click;
using shell_test::spin;
using shell_test::waitUntil;

// A manual setup page in a window of the normal size.
class ManualSetupTest : public shell_test::ShellTest {
 protected:
  // Shows a fresh page without waiting for its probe, so a test that needs the finished state has
  // to wait for isProbing() to turn false. The two callbacks merely count, which lets a test tell
  // one call from a repeated one.
  ManualSetup* open() {
    window = std::make_unique<ThemeProvider>(Fh::darkSet());
    window->resize(810, 620);
    page = new ManualSetup([this] { ++done; }, [this] { ++closed; });
    window->setChild(page);
    window->show();
    return page;
  }
  // The window goes first and the event loop then turns for a moment, so events still pending
  // after the page's end are handled before the base fixture takes down what it set up.
  void TearDown() override {
    window.reset();
    spin(10);
    ShellTest::TearDown();
  }

  // Looks up the toasts afresh on each call, so a message counts just as long as its widget
  // exists. Tests therefore poll this inside waitUntil instead of reading it once after a click.
  QStringList toasts() const {
    QStringList out;
    for (Toast* toast : window->findChildren<Toast*>()) out << toast->message();
    return out;
  }
  // Pastes `text` into a row's field as the user would.
  void paste(EnterPathTextField* row, const QString& text) {
    // Ctrl+V inserts at the cursor and replaces nothing but a selection. A row that already holds
    // text needs a select-all first, or the old and new text run together.
    QApplication::clipboard()->setText(text);
    row->field()->setFocus();
    QTest::keyClick(row->field(), Qt::Key_V, Qt::ControlModifier);
  }

  // Both pointers are null until open() has run, and `page` must not be used once the window is
  // gone.
  std::unique_ptr<ThemeProvider> window;
  ManualSetup* page = nullptr;
  int done = 0;
  int closed = 0;
};

}  // namespace

TEST_F(ManualSetupTest, BothProgramsFoundByTheProbeFinishTheSetupWithoutAMessage) {
  const QString bin = folder("bin");
  const auto ffmpeg = writeFakeTool(bin, "ffmpeg");
  const auto magick = writeFakeTool(bin, "convert");
  // Nothing is written to the first folder, so the probe has to go on to the second to find the
  // programs.
  ToolPathTest::setAssumedFoldersForTesting(QStringList{folder("empty"), bin});
  open();
  // These two checks must come before anything turns the event loop, since the probe may finish as
  // soon as events are handled.
  EXPECT_TRUE(page->isProbing());
  EXPECT_FALSE(page->instructions()->isVisible());
  ASSERT_TRUE(waitUntil([&] { return done == 1; }));
  // A found path has to reach two places: the stored setting, which outlives the session, and the
  // running TaskHelper.
  EXPECT_EQ(setting("useLocalFfmpeg"), QVariant(ffmpeg.path));
  EXPECT_EQ(setting("useLocalMagick"), QVariant(magick.path));
  EXPECT_EQ(TaskHelper::instance().ffmpegPath, std::optional<QString>(ffmpeg.path));
  EXPECT_FALSE(toasts().contains("Good job, you are all set!"));
}

TEST_F(ManualSetupTest, BothStepsReadAsPlainEnglish) {
  ToolPathTest::setAssumedFoldersForTesting(QStringList{});
  open();
  ASSERT_TRUE(waitUntil([&] { return !page->isProbing(); }));
  QStringList texts;
  // findChildren() also returns hidden widgets, so the texts of the second step are collected
  // without going there.
  for (TextLabel* label : page->findChildren<TextLabel*>()) texts << label->label();
  for (const QString& expected :
       {QString("We use FFmpeg and ImageMagick libraries to support faster video encoding and image manipulation. "
                "Both libraries are trusted and open-source from years of experience. Run the following command in "
                "your terminal to install them and validate the installation in the next step."),
        QString("Having trouble? Check out this guide:"), QString("Add Library Paths"),
        QString("Add the path to the libraries to the text field below and click the check button to test the "
                "installation."),
        QString("Note: DO NOT add single or double quotes (\" ') around the path.")}) {
    EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();
  }
  EXPECT_EQ(page->doneButton()->label(), "Done? Let's go!");
}

TEST_F(ManualSetupTest, OnlyMagickFoundFillsThatRowAndLocksIt) {
  const QString bin = folder("bin");
  const auto magick = writeFakeTool(bin, "magick");
  ToolPathTest::setAssumedFoldersForTesting(QStringList{bin});
  open();
  ASSERT_TRUE(waitUntil([&] { return !page->isProbing(); }));
  EXPECT_TRUE(page->instructions()->isVisible());
  // Steps count from 0, so this click leads from the instructions to the path fields, step 1.
  click(page->finalStepButton());
  ASSERT_EQ(page->step(), 1);
  EnterPathTextField* row = page->magickRow();
  EXPECT_EQ(row->fieldText(), magick.path);
  EXPECT_FALSE(row->field()->isEnabled());
  EXPECT_TRUE(row->verifiedMark()->isVisible());
  EXPECT_EQ(row->button()->label(), "Change");
  EXPECT_TRUE(page->ffmpegRow()->fieldText().isEmpty());
  EXPECT_TRUE(page->ffmpegRow()->field()->isEnabled());
  EXPECT_EQ(page->ffmpegRow()->button()->label(), " Check ");
  // One verified program is not enough: the button stays disabled while the FFmpeg row is
  // unchecked.
  EXPECT_FALSE(page->doneButton()->isEnabled());
  EXPECT_EQ(done, 0);
}

TEST_F(ManualSetupTest, APastedPathIsTrimmedCheckedAndDoneFinishesTheSetup) {
  const QString bin = folder("bin");
  const auto ffmpeg = writeFakeTool(bin, "ffmpeg");
  const auto convert = writeFakeTool(bin, "convert");
  open();
  ASSERT_TRUE(waitUntil([&] { return !page->isProbing(); }));
  click(page->finalStepButton());

  // Three spaces before and two after the path must vanish both from the value the page keeps and
  // from the text in the field.
  paste(page->ffmpegRow(), "   " + ffmpeg.path + "  ");
  EXPECT_EQ(page->ffmpegInput(), ffmpeg.path);
  EXPECT_EQ(page->ffmpegRow()->fieldText(), ffmpeg.path);
  // Enter hands the text on but checks nothing.
  QTest::keyClick(page->ffmpegRow()->field(), Qt::Key_Return);
  test_support::settle();  // a check would have started by now
  // The fake program records its runs, so an empty list shows that it was never started, which the
  // validity flag alone could not tell.
  EXPECT_TRUE(ffmpeg.runs().isEmpty());
  EXPECT_FALSE(page->isFfmpegValid());

  click(page->ffmpegRow()->button());
  ASSERT_TRUE(waitUntil([&] { return page->isFfmpegValid(); }));
  EXPECT_FALSE(page->ffmpegRow()->field()->isEnabled());
  paste(page->magickRow(), convert.path);
  click(page->magickRow()->button());
  ASSERT_TRUE(waitUntil([&] { return page->isMagickValid(); }));
  EXPECT_TRUE(page->doneButton()->isEnabled());

  // Started before the click, so the time covers the whole way to the callback. The toast and both
  // settings are checked first; a callback that follows the click by less than 1900 ms fails the
  // last line.
  QElapsedTimer clock;
  clock.start();
  click(page->doneButton());
  ASSERT_TRUE(waitUntil([&] { return toasts().contains("Good job, you are all set!"); }));
  EXPECT_EQ(setting("useLocalFfmpeg"), QVariant(ffmpeg.path));
  EXPECT_EQ(setting("useLocalMagick"), QVariant(convert.path));
  EXPECT_EQ(TaskHelper::instance().magickPath, std::optional<QString>(convert.path));
  ASSERT_TRUE(waitUntil([&] { return done == 1; }));
  EXPECT_GE(clock.elapsed(), 1900);
}

TEST_F(ManualSetupTest, AFailedCheckShowsTheProgramsMessageAndChangeUnlocksARow) {
  const QString bin = folder("bin");
  const auto broken = writeFakeTool(bin, "ffmpeg", 1);
  const auto magick = writeFakeTool(bin, "magick");
  open();
  ASSERT_TRUE(waitUntil([&] { return !page->isProbing(); }));
  click(page->finalStepButton());
  // The file does exist at this path, so the message about a program not being found also covers
  // one that is there but fails its check.
  paste(page->ffmpegRow(), broken.path);
  click(page->ffmpegRow()->button());
  ASSERT_TRUE(waitUntil([&] { return toasts().contains("FFmpeg was not found at the given path!"); }));
  EXPECT_FALSE(page->isFfmpegValid());
  // The quotes are kept as part of the path, so the check fails although the same path without
  // them passes below.
  paste(page->magickRow(), "'" + magick.path + "'");
  click(page->magickRow()->button());
  ASSERT_TRUE(waitUntil([&] { return toasts().contains("ImageMagick was not found at the given path!"); }));

  // Selects the quoted path so that the next paste replaces it.
  QTest::keyClick(page->magickRow()->field(), Qt::Key_A, Qt::ControlModifier);
  paste(page->magickRow(), magick.path);
  click(page->magickRow()->button());
  ASSERT_TRUE(waitUntil([&] { return page->isMagickValid(); }));
  // The button that ran the check now undoes it: the flag, the kept input and the field's text are
  // all cleared, and the field can be edited again.
  click(page->magickRow()->button());  // "Change"
  EXPECT_FALSE(page->isMagickValid());
  EXPECT_TRUE(page->magickInput().isEmpty());
  EXPECT_TRUE(page->magickRow()->fieldText().isEmpty());
  EXPECT_TRUE(page->magickRow()->field()->isEnabled());
  EXPECT_FALSE(page->doneButton()->isEnabled());
}

TEST_F(ManualSetupTest, BackLeadsBetweenTheStepsAndOutOfThePage) {
  open();
  ASSERT_TRUE(waitUntil([&] { return !page->isProbing(); }));
  click(page->finalStepButton());
  // This path is never checked. It has to survive the way back and forth between the steps, yet
  // must not end up in the settings.
  paste(page->ffmpegRow(), "/somewhere/ffmpeg");
  click(page->secondStepBack());
  EXPECT_EQ(page->step(), 0);
  click(page->finalStepButton());
  EXPECT_EQ(page->ffmpegRow()->fieldText(), "/somewhere/ffmpeg");
  click(page->secondStepBack());
  click(page->firstStepBack());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(setting("useLocalFfmpeg").isNull());
}

TEST_F(ManualSetupTest, TheInstructionsNameTheDebianPackagesAndBothCommandsAsHints) {
  open();
  EXPECT_STREQ(ManualSetup::kInstallCommand, "sudo apt install ffmpeg imagemagick");
  EXPECT_EQ(page->ffmpegRow()->params().command, "which ffmpeg");
  EXPECT_EQ(page->magickRow()->params().command, "which magick || which convert");
  EXPECT_EQ(page->ffmpegRow()->params().hint, "Path to ffmpeg");
  EXPECT_EQ(page->magickRow()->params().example, "/path/to/magick");
  // Without a screen behind it the page has no way back from its first step.
  ManualSetup alone([] {});
  // Shown first because isVisible() is false for any child of a hidden window, and the check below
  // would then pass for the wrong reason.
  alone.show();
  EXPECT_FALSE(alone.firstStepBack()->isVisible());
}
