// Reading the installer's output: markers to phases, the closing lines, the path lines, and the
// lines typed into the shell.

#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "screens/setup/automatic_setup_controller.h"
#include "utils/task_helper/setup_shell.h"

namespace {

using Controller = AutomaticSetupController;

TEST(InstallerOutputTest, EachPhaseHasItsLine) {
  // Compared whole, so a change of one character fails here. The init and checking phases carry no
  // task count, and no phase shows 3/4.
  const QList<std::pair<InstallPhase, QString>> lines = {
      {InstallPhase::init, "Checking for the required tools..."},
      {InstallPhase::ffmpeg, "1/4 tasks completed, Installing FFmpeg..."},
      {InstallPhase::magick, "2/4 tasks completed, Installing ImageMagick..."},
      {InstallPhase::checking, "Checking installed tools..."},
      {InstallPhase::done, "4/4 tasks completed, Finishing up..."},
  };
  for (const auto& [phase, line] : lines) EXPECT_EQ(Controller::phaseText(phase), line);
}

TEST(InstallerOutputTest, TheMostAdvancedMarkerGivesThePhase) {
  struct Case {
    QString output;
    // Empty when no marker was found, which is not the same as the init phase.
    std::optional<InstallPhase> phase;
  };
  // The order of the phases decides, not the order of the lines: in the last case the ImageMagick
  // line stands before the package manager line and the result is still checking. The opening
  // "Checking for the required tools..." is no marker, so output with only that line gives no
  // phase.
  const QList<Case> cases = {
      {"", std::nullopt},
      {"Checking for the required tools...\r\n", std::nullopt},
      {"Package manager is ready.\r\n", InstallPhase::ffmpeg},
      {"Package manager is ready.\r\nffmpeg installation completed.\r\n", InstallPhase::magick},
      {"ffmpeg installation completed.\r\nImageMagick installation completed.\r\n", InstallPhase::checking},
      // The "already installed" line wins wherever it stands.
      {"Both ffmpeg and ImageMagick are already installed.\r\nffmpeg installation completed.\r\n", InstallPhase::done},
      {"ImageMagick installation completed.\r\nPackage manager is ready.\r\n", InstallPhase::checking},
  };
  for (const Case& c : cases) EXPECT_EQ(Controller::phaseOf(c.output), c.phase) << c.output.toStdString();
}

TEST(InstallerOutputTest, AsTheOutputGrowsThePhaseNeverGoesBack) {
  // Two markers come a second time. After "ffmpeg installation completed." has given magick, the
  // repeated "Package manager is ready." would lead back to ffmpeg if only the newest line
  // counted.
  const QStringList lines = {"Checking for the required tools...",
                             "Package manager is ready.",
                             "Installing FFmpeg...",
                             "ffmpeg installation completed.",
                             "Installing ImageMagick...",
                             "Package manager is ready.",
                             "ImageMagick installation completed.",
                             "ffmpeg installation completed.",
                             "Checking installed tools..."};
  QString output;
  int last = -1;
  for (const QString& line : lines) {
    output += line + "\r\n";
    const std::optional<InstallPhase> phase = Controller::phaseOf(output);
    // -1 stands for no phase yet, so the first phase found counts as a step forward. Comparing as
    // integers needs the enumerators to be declared in the order of the install.
    const int now = phase ? static_cast<int>(*phase) : -1;
    EXPECT_GE(now, last) << line.toStdString();
    last = now;
  }
  // Without this check a phaseOf that found nothing would pass, since last would stay at -1
  // throughout.
  EXPECT_EQ(last, static_cast<int>(InstallPhase::checking));
}

TEST(InstallerOutputTest, AWrongPasswordIsSaidWithTheAttemptsLeftWhereSudoPrintsThem) {
  // Without a printed count the message has no number. Both "remaining" and "tries left" are
  // understood, one attempt takes the singular, and with 3 and then 2 printed the message says 2.
  const QList<std::pair<QString, QString>> cases = {
      {"\r\nSorry, try again.\r\nPassword:", "Wrong password, try again"},
      {"", "Wrong password, try again"},
      {"\r\nSorry, try again. 2 attempts left\r\nPassword:", "Wrong password, try again (2 attempts left)"},
      {"\r\n(1 attempt remaining)\r\nPassword:", "Wrong password, try again (1 attempt left)"},
      {"\r\n3 more tries left\r\n2 tries left\r\nPassword:", "Wrong password, try again (2 attempts left)"},
  };
  for (const auto& [output, message] : cases) {
    EXPECT_EQ(Controller::wrongPasswordMessage(output), message) << output.toStdString();
  }
}

TEST(InstallerOutputTest, PathLinesOnRealOutput) {
  // The FFmpeg line stands twice and the first is expected. Its folder holds blanks, so a path
  // runs to the end of its line, not to the first blank.
  const QString output = QStringLiteral(
      "Checking installed tools...\r\n"
      "FFmpeg path: /home/tester/Tööls and more/ffmpeg\r\n"
      "ImageMagick path: /usr/bin/convert\r\n"
      "FFmpeg path: /second/ffmpeg\r\n"
      "All checks and installations are completed successfully.\r\n");
  EXPECT_EQ(Controller::pathAfter(output, "FFmpeg path: "), QStringLiteral("/home/tester/Tööls and more/ffmpeg"));
  EXPECT_EQ(Controller::pathAfter(output, "ImageMagick path: "), QStringLiteral("/usr/bin/convert"));
  // Taken as printed: blanks at the end are kept, a line feed alone also ends it.
  EXPECT_EQ(Controller::pathAfter("FFmpeg path: /a b /ffmpeg \nnext", "FFmpeg path: "), QStringLiteral("/a b /ffmpeg "));
  // An empty path counts as no path at all, and the prefix must match in letter case too.
  EXPECT_EQ(Controller::pathAfter("FFmpeg path: \r\n", "FFmpeg path: "), std::nullopt);
  EXPECT_EQ(Controller::pathAfter("ffmpeg path: /x", "FFmpeg path: "), std::nullopt);
  EXPECT_EQ(Controller::pathAfter("no path here", "ImageMagick path: "), std::nullopt);
}

TEST(InstallerOutputTest, TheTypedLinesNeverReadAsTheirOwnMarkers) {
  // A terminal echoes what is typed, so the command itself turns up in the output that is
  // searched. If it held the marker as plain text, the echo would pass for the answer before sudo
  // had run.
  EXPECT_FALSE(Controller::checkCommand().contains(Controller::kNoPasswordLine));
  EXPECT_TRUE(Controller::checkCommand().contains("sudo -n true"));
  EXPECT_TRUE(Controller::passwordCommand().startsWith("sudo -p 'Password:' -v "));
  EXPECT_FALSE(Controller::passwordCommand().contains(Controller::kPasswordAcceptedLine));
  EXPECT_FALSE(Controller::passwordCommand().contains(Controller::kPasswordRefusedLine));
  // The prompt text does stand inside the command, as the value of -p, so the echoed line must at
  // least not end with it.
  EXPECT_FALSE(Controller::passwordCommand().endsWith(Controller::kPasswordPrompt));
}

TEST(InstallerOutputTest, TheInstallLineQuotesAnyPath) {
  EXPECT_EQ(SetupShell::installCommand("/opt/Tervik/install-tools.sh"), "/bin/bash '/opt/Tervik/install-tools.sh'");
  // Nothing is expanded inside single quotes, but a single quote cannot be escaped there. So the
  // quotes are closed, an escaped quote is added and they are opened again: it's becomes
  // 'it'\''s'.
  EXPECT_EQ(SetupShell::installCommand("/home/a b/it's here/x.sh"), "/bin/bash '/home/a b/it'\\''s here/x.sh'");
  EXPECT_EQ(SetupShell::shellQuote("$(rm -rf ~)`x`"), "'$(rm -rf ~)`x`'");
}

TEST(InstallerOutputTest, TheShellGetsItsEnvironmentWithoutTypedHome) {
  QProcessEnvironment own;
  own.insert("HOME", "/home/tester");
  own.insert("PATH", "/usr/bin:/bin");
  own.insert("USER", "tester");
  // The shell gets a chosen set of variables, not a copy of the program's own, so this one must
  // not come through.
  own.insert("SECRET_TOKEN", "x");
  const QStringList environment = SetupShell::shellEnvironment(own);
  EXPECT_TRUE(environment.contains("TERM=xterm-256color"));
  EXPECT_TRUE(environment.contains("HOME=/home/tester"));
  EXPECT_TRUE(environment.contains("PATH=/usr/bin:/bin"));
  EXPECT_TRUE(environment.contains("USER=tester"));
  EXPECT_EQ(environment.filter("SECRET_TOKEN").size(), 0);
  // The input holds no LANG, yet exactly one UTF-8 entry is expected.
  EXPECT_EQ(environment.filter(QRegularExpression("^LANG=.+UTF-8$")).size(), 1);
  for (const QString& line : SetupShell::startLines("/home/tester")) {
    EXPECT_FALSE(line.contains("export HOME")) << line.toStdString();
  }
  // Even with an empty home the last line typed turns bash's history off, so later lines are not
  // kept in a file.
  EXPECT_EQ(SetupShell::startLines("").last(), "unset HISTFILE; set +o history");
}

}  // namespace
