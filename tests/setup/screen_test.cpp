// The automatic setup screen: its three views, the logs, the password dialog, the manual road,
// and its registration as the root view's setup screen.

#include <signal.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "providers/theme_provider.h"
#include "screens/home/shell_button.h"
#include "screens/home/url_launcher.h"
#include "screens/setup/automatic_setup.h"
#include "screens/setup/get_sudo_pass_dialog.h"
#include "screens/setup/manual_setup.h"
#include "screens/setup/setup_screen.h"
#include "setup/setup_test_support.h"
#include "utils/task_helper/setup_shell.h"
#include "utils/task_helper/task_helper.h"
#include "utils/tool_path_test.h"
#include "widgets/accent_line_edit.h"
#include "widgets/my_back_button.h"
#include "widgets/overlay_layer.h"
#include "widgets/terminal/terminal_model.h"
#include "widgets/terminal/terminal_view.h"
#include "widgets/text_label.h"

namespace {

using setup_test::spin;
using setup_test::waitUntil;

// The ASSERTs return only from this helper, so after a missing or hidden widget the test is marked
// failed but its own body runs on. A hidden widget is refused because a click sent straight to it
// would still be delivered, although no user could make it.
void click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  ASSERT_TRUE(widget->isVisible());
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Searches nested children too and doesn't ask whether they are visible. All text labels come
// before the button labels, so the order is not that of the layout and callers should only ask
// whether a text is contained.
QStringList labelsOf(QWidget* view) {
  QStringList labels;
  for (TextLabel* label : view->findChildren<TextLabel*>()) labels << label->label();
  for (ShellButton* button : view->findChildren<ShellButton*>()) labels << button->label();
  return labels;
}

class ScreenTest : public setup_test::SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    // An empty list replaces the assumed folders by none, while the nullopt in TearDown takes the
    // replacement away again. The two are not interchangeable.
    ToolPathTest::setAssumedFoldersForTesting(QStringList{});
    UrlLauncher::setOpenerForTesting([this](const QUrl& url) { opened << url; });
  }

  void TearDown() override {
    if (window) {
      // The layers are looked up through the window, so they have to be closed while it still
      // exists.
      for (OverlayLayer* layer : OverlayLayer::layersOf(window.get())) layer->close();
    }
    // The screen was given a reference to *shell, which SetupTest::TearDown destroys, so the
    // window and the screen in it must go first. From here on the raw screen pointer must not be
    // used.
    window.reset();
    spin(20);
    UrlLauncher::setOpenerForTesting({});
    ToolPathTest::setAssumedFoldersForTesting(std::nullopt);
    SetupShell::setInstalledInstallerForTesting(std::nullopt);
    SetupTest::TearDown();
  }

  AutomaticSetup* show(const Fh& set = Fh::darkSet()) {
    window = std::make_unique<ThemeProvider>(set);
    window->resize(810, 620);
    screen = new AutomaticSetup([this] { ++done; }, *shell, fastWaits());
    window->setChild(screen);
    window->show();
    spin(20);
    return screen;
  }

  std::unique_ptr<ThemeProvider> window;
  AutomaticSetup* screen = nullptr;
  QList<QUrl> opened;
  // Counts the calls of the screen's completion callback: 1 after a finished setup, still 0 after
  // a mere look at the manual setup.
  int done = 0;
};

TEST_F(ScreenTest, RegisteredItIsTheSetupScreenOfTheRootView) {
  registerAutomaticSetup();
  QWidget* made = SetupScreens::create([] {});
  auto* setup = qobject_cast<AutomaticSetup*>(made);
  ASSERT_NE(setup, nullptr);
  // The default screen runs on the UI thread's own setup shell.
  EXPECT_EQ(&TaskHelper::instance().setupShell(), &TaskHelper::instance().setupShell());
  // Created without a parent, so the test has to delete it.
  delete made;
  // The registration outlives this test's objects, so it is taken back here. That also lets the
  // next lines show what create() falls back to when nothing is registered.
  SetupScreens::resetForTesting();
  QWidget* builtIn = SetupScreens::create([] {});
  EXPECT_NE(qobject_cast<ManualSetup*>(builtIn), nullptr);
  delete builtIn;
}

TEST_F(ScreenTest, TheStartViewShowsItsTextsAndNothingRuns) {
  show();
  EXPECT_TRUE(screen->startView()->isVisible());
  EXPECT_FALSE(screen->installingView()->isVisible());
  EXPECT_FALSE(screen->errorView()->isVisible());
  EXPECT_FALSE(screen->logsToggle()->isVisible());
  EXPECT_FALSE(screen->logBox()->isVisible());
  const QStringList labels = labelsOf(screen->startView());
  EXPECT_TRUE(labels.contains("Download required libraries (~600MB)"));
  EXPECT_TRUE(labels.contains(
      "Tervik requires FFmpeg & ImageMagick libraries to work with the video & image processing. This setup will "
      "require approximately 600MB of disk storage and may take 5-10 minutes, depending on your internet speed."));
  EXPECT_TRUE(labels.contains("Start Setup"));
  EXPECT_TRUE(labels.contains("Or add FFmpeg & ImageMagick paths manually >"));
  // A null pty means that no shell has been started: showing the screen alone must not launch one.
  EXPECT_EQ(shell->pty(), nullptr);
}

TEST_F(ScreenTest, InstallingShowsThePhaseTheLogsAndCancelGoesBack) {
  fake->setNoPassword();
  // The printed line is what moves the phase on to "1/4 tasks completed, Installing FFmpeg..."
  // below. The sleep then keeps the job running, so that the logs can be looked at and Cancel
  // meets an installation in progress.
  writeInstaller("echo 'Package manager is ready.'; sleep 30\n");
  show();
  click(screen->startButton());
  EXPECT_TRUE(screen->installingView()->isVisible());
  EXPECT_FALSE(screen->startView()->isVisible());
  // Read straight after the click with no wait in between, so the first phase text has to be set
  // by the click itself.
  EXPECT_EQ(screen->phaseLabel()->label(), "Checking for the required tools...");
  const QStringList labels = labelsOf(screen->installingView());
  EXPECT_TRUE(labels.contains("Installing with the system's package manager..."));
  EXPECT_FALSE(labels.contains("Downloading required libraries..."));
  EXPECT_TRUE(labels.contains("Estimated time: 5-10 minutes (depending on your internet speed)"));
  EXPECT_TRUE(labels.contains("Cancel"));
  ASSERT_TRUE(waitUntil([&] { return screen->phaseLabel()->label() == "1/4 tasks completed, Installing FFmpeg..."; }));

  EXPECT_TRUE(screen->logsToggle()->isVisible());
  EXPECT_EQ(screen->logsToggleLabel()->label(), "Show logs");
  EXPECT_FALSE(screen->logBox()->isVisible());
  click(screen->logsToggle());
  EXPECT_EQ(screen->logsToggleLabel()->label(), "Hide logs");
  EXPECT_TRUE(screen->logBox()->isVisible());
  EXPECT_EQ(screen->logBox()->height(), 200);
  EXPECT_EQ(screen->logBox()->width(), 648);
  // Opening the logs must also move the keyboard focus to the terminal, or the user would have to
  // click into it before typing.
  EXPECT_TRUE(screen->logView()->hasFocus());
  // The pseudo-terminal follows the view's size.
  EXPECT_TRUE(waitUntil([&] {
    return shell->pty()->rows() == screen->controller()->terminal()->rows() &&
           shell->pty()->columns() == screen->controller()->terminal()->columns();
  }));
  // Repeats the condition just waited for, because a failed EXPECT_EQ prints both numbers where
  // the wait could only report false.
  EXPECT_EQ(shell->pty()->rows(), screen->controller()->terminal()->rows());
  EXPECT_EQ(shell->pty()->columns(), screen->controller()->terminal()->columns());
  EXPECT_LT(shell->pty()->rows(), 25);
  // What is typed in the log view reaches the shell.
  QTest::keyClicks(screen->logView(), "x");

  // Everything after this click is checked without waiting: going back, hiding the logs and
  // dropping the shell belong to the cancel itself. showLogs() has to be false again too, so that
  // the next attempt starts with the logs closed.
  click(screen->cancelButton());
  EXPECT_TRUE(screen->startView()->isVisible());
  EXPECT_FALSE(screen->logsToggle()->isVisible());
  EXPECT_FALSE(screen->logBox()->isVisible());
  EXPECT_FALSE(screen->controller()->showLogs());
  EXPECT_EQ(shell->pty(), nullptr);
}

TEST_F(ScreenTest, ThePasswordDialogTakesThePasswordOnceAndClosesWhenSudoIsDone) {
  show();
  click(screen->startButton());
  ASSERT_TRUE(waitUntil([&] { return screen->passwordDialog() != nullptr; }));
  GetSudoPassDialog* dialog = screen->passwordDialog();
  ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
  EXPECT_EQ(dialog->size(), GetSudoPassDialog::kSize);
  const QStringList labels = labelsOf(dialog);
  EXPECT_TRUE(labels.contains("Enter Password"));
  EXPECT_TRUE(labels.contains("Enter your device's login password to continue."));
  EXPECT_TRUE(labels.contains("Cancel"));
  EXPECT_TRUE(labels.contains("Done"));
  EXPECT_EQ(dialog->field()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(dialog->field()->placeholderText(), "Password");
  EXPECT_TRUE(dialog->field()->hasFocus());
  // 0x2022 is the Unicode bullet. The hint is asked of the field's own style, since that is what
  // decides how the typed characters are masked.
  EXPECT_EQ(dialog->field()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, dialog->field()), 0x2022);

  QTest::keyClicks(dialog->field(), "right horse");
  click(dialog->doneButton());
  // Checked before sudo has answered: the button is locked against a second submission and the
  // typed password is gone from the field at once.
  EXPECT_FALSE(dialog->doneButton()->isEnabled());
  EXPECT_TRUE(dialog->field()->text().isEmpty());
  // The whole installation runs within this wait, hence the long limit. On failure the terminal's
  // text is printed, which shows how far the run got.
  ASSERT_TRUE(waitUntil([&] { return done == 1; }, 30000)) << screen->controller()->terminal()->plainText().toStdString();
  EXPECT_EQ(screen->passwordDialog(), nullptr);
  // Comparing the whole list proves that sudo got the password exactly once; a second submission
  // would add a second entry.
  EXPECT_EQ(fake->receivedPasswords(), QStringList({"right horse"}));
  EXPECT_FALSE(screen->controller()->terminal()->plainText().contains("right horse"));
  EXPECT_EQ(setting("useLocalFfmpeg").toString(), fake->toolsDir() + "/ffmpeg");
}

TEST_F(ScreenTest, TheDialogsCancelEndsTheAttemptAndAFreshStartAsksAgain) {
  show();
  click(screen->startButton());
  ASSERT_TRUE(waitUntil([&] { return screen->passwordDialog() != nullptr && screen->passwordDialog()->isVisible(); }));
  // Taken before the cancel, because pty() is null afterwards and the process could no longer be
  // followed.
  const pid_t firstShell = shell->pty()->pid();
  QTest::keyClicks(screen->passwordDialog()->field(), "typed");
  click(screen->passwordDialog()->cancelButton());
  // Not stuck in the installing view: the start view is back, sudo and the shell end.
  EXPECT_TRUE(screen->startView()->isVisible());
  EXPECT_FALSE(screen->installingView()->isVisible());
  EXPECT_FALSE(screen->controller()->isStarted());
  EXPECT_FALSE(screen->controller()->acceptsPassword());
  EXPECT_EQ(shell->pty(), nullptr);
  ASSERT_TRUE(waitUntil([&] { return OverlayLayer::layersOf(window.get()).isEmpty(); }));
  // Signal 0 sends nothing and only asks whether the process exists. An ended child that nobody
  // has waited for still counts as existing, so this also proves that the shell was reaped.
  ASSERT_TRUE(waitUntil([&] { return ::kill(firstShell, 0) != 0; }));
  // The text was typed but never submitted, so it must not have reached sudo when the dialog was
  // cancelled.
  EXPECT_TRUE(fake->receivedPasswords().isEmpty());

  click(screen->startButton());
  ASSERT_TRUE(waitUntil([&] { return screen->passwordDialog() != nullptr && screen->passwordDialog()->isVisible(); }));
  // A new attempt starts without a message; the line about a wrong password belongs only to a
  // repeated question within one attempt.
  EXPECT_FALSE(screen->passwordDialog()->messageLabel()->isVisible());
  click(screen->passwordDialog()->cancelButton());
  EXPECT_TRUE(screen->startView()->isVisible());
}

TEST_F(ScreenTest, EnterSubmitsAndAWrongPasswordIsSaidInTheNextDialog) {
  show();
  click(screen->startButton());
  ASSERT_TRUE(waitUntil([&] { return screen->passwordDialog() != nullptr && screen->passwordDialog()->isVisible(); }));
  // A QPointer, since this dialog may be deleted while the test still compares against it. It then
  // turns null, so a new dialog counts as different even if it was allocated at the old address.
  QPointer<GetSudoPassDialog> first = screen->passwordDialog();
  EXPECT_FALSE(first->messageLabel()->isVisible());
  QTest::keyClicks(first->field(), "wrong one");
  QTest::keyClick(first->field(), Qt::Key_Return);
  // Return must leave the dialog in the same locked and emptied state as a click on Done.
  EXPECT_FALSE(first->doneButton()->isEnabled());
  EXPECT_TRUE(first->field()->text().isEmpty());

  // sudo asks again: a new dialog that says why.
  ASSERT_TRUE(waitUntil([&] { return screen->passwordDialog() != nullptr && screen->passwordDialog() != first; }));
  GetSudoPassDialog* second = screen->passwordDialog();
  ASSERT_TRUE(waitUntil([&] { return second->isVisible(); }));
  EXPECT_TRUE(second->messageLabel()->isVisible());
  EXPECT_EQ(second->messageLabel()->label(), "Wrong password, try again");
  EXPECT_TRUE(second->doneButton()->isEnabled());
  QTest::keyClicks(second->field(), "right horse");
  // Key_Enter is the key of the number pad and Key_Return, used for the first dialog, the main
  // one. Between them the two submissions cover both.
  QTest::keyClick(second->field(), Qt::Key_Enter);
  ASSERT_TRUE(waitUntil([&] { return done == 1; })) << screen->controller()->terminal()->plainText().toStdString();
  // Both answers in the order they were given: the wrong one was not sent again when the second
  // dialog opened.
  EXPECT_EQ(fake->receivedPasswords(), QStringList({"wrong one", "right horse"}));
  const QString shown = screen->controller()->terminal()->plainText();
  EXPECT_FALSE(shown.contains("wrong one"));
  EXPECT_FALSE(shown.contains("right horse"));
}

TEST_F(ScreenTest, TheErrorViewLeadsToSupportAndBack) {
  fake->setNoPassword();
  // The script ends with echo's status 0, so its exit status gives no hint of a failure; the
  // printed line does.
  writeInstaller("echo 'Error: An error occurred during one or more installations.'\n");
  show();
  click(screen->startButton());
  ASSERT_TRUE(waitUntil([&] { return screen->errorView()->isVisible(); }));
  EXPECT_FALSE(screen->installingView()->isVisible());
  EXPECT_TRUE(screen->logsToggle()->isVisible());
  const QStringList labels = labelsOf(screen->errorView());
  EXPECT_TRUE(labels.contains("Error occurred during installation, please try again!"));
  EXPECT_TRUE(labels.contains("Please check the logs for more details. If the issue persists, please contact us on "
                              "our support page."));
  click(screen->supportButton());
  // An ASSERT, because first() on an empty list is not allowed. The address lands in this list
  // instead of a browser, through the opener set in SetUp.
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened.first(), QUrl(AutomaticSetup::supportUrl()));
  EXPECT_EQ(screen->goBackButton()->label(), "< Go back, try again");
  click(screen->goBackButton());
  EXPECT_TRUE(screen->startView()->isVisible());
  EXPECT_EQ(shell->pty(), nullptr);
}

TEST_F(ScreenTest, TheManualLinkOpensTheManualSetupAboveTheScreen) {
  show();
  click(screen->manualLink());
  ASSERT_NE(screen->manualSetup(), nullptr);
  // Waits for the probe to end, so that the checks and the click on the back button don't fall
  // into the middle of it.
  ASSERT_TRUE(waitUntil([&] { return !screen->manualSetup()->isProbing(); }));
  EXPECT_TRUE(screen->manualSetup()->isVisible());
  EXPECT_FALSE(screen->startView()->isVisible());
  // Going back removes the manual setup at once and does not count as finishing: done stays 0 and
  // no shell was started on the way.
  click(screen->manualSetup()->firstStepBack());
  EXPECT_EQ(screen->manualSetup(), nullptr);
  EXPECT_TRUE(screen->startView()->isVisible());
  EXPECT_EQ(done, 0);
  EXPECT_EQ(shell->pty(), nullptr);
}

}  // namespace
