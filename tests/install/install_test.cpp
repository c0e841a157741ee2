// Installs this build tree with the real `cmake --install` into a temporary DESTDIR, under a
// prefix with a space in it, and checks what the desktop needs: the program and every library
// it loads, the command link, a valid desktop entry that starts the installed program with a
// file, the icons, the installer the setup runs, an install from a build tree that cannot be
// written, and `make uninstall` taking all of it away again, the folders it made included.

#include <string>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "support/media_fixtures.h"
#include "support/read_only_mount.h"

namespace {

const QString kPrefix = QStringLiteral("/opt/Tervik Test");

struct Outcome {
  int exitCode = -1;
  QString output;
};

Outcome run(const QString& program, const QStringList& args, const QProcessEnvironment& environment =
                                                              QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, args);
  if (!process.waitForFinished(240000)) return {-1, QStringLiteral("did not finish: ") + program};
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAll())};
}

QProcessEnvironment withDestDir(const QString& destDir) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DESTDIR", destDir);
  return environment;
}

// The arguments of an Exec value: the value's own escapes undone, then the quoting rules of
// the desktop entry format (double quotes, with \ escaping ", `, $ and \ inside them).
QStringList execArguments(QString value) {
  QString unescaped;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const QChar next = value[++i];
      unescaped += next == 's' ? QChar(' ') : next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : next;
    } else {
      unescaped += value[i];
    }
  }
  QStringList args;
  QString current;
  bool quoted = false;
  bool any = false;
  for (qsizetype i = 0; i < unescaped.size(); ++i) {
    const QChar c = unescaped[i];
    if (quoted) {
      if (c == '\\' && i + 1 < unescaped.size()) {
        current += unescaped[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ' ') {
      if (any || !current.isEmpty()) args << current;
      current.clear();
      any = false;
    } else {
      current += c;
    }
  }
  if (any || !current.isEmpty()) args << current;
  return args;
}

QString entryValue(const QString& entryText, const QString& key) {
  for (const QString& line : entryText.split('\n')) {
    if (line.startsWith(key + '=')) return line.mid(key.size() + 1);
  }
  return {};
}

QString readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList iconSizes() { return QStringLiteral(TERVIK_ICON_SIZES).split(','); }

class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stage = new QTemporaryDir;
    installed = install(stage->path());
  }
  static void TearDownTestSuite() {
    delete stage;
    stage = nullptr;
  }

  static Outcome install(const QString& destDir) {
    return run(QStringLiteral(TERVIK_CMAKE_COMMAND),
               {"--install", QStringLiteral(TERVIK_BUILD_DIR), "--prefix", kPrefix}, withDestDir(destDir));
  }

  void SetUp() override { ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString(); }

  // Where a final path lies in the staged tree.
  static QString staged(const QString& finalPath) { return stage->path() + finalPath; }
  static QString inPrefix(const QString& relative) { return staged(kPrefix + '/' + relative); }

  static QTemporaryDir* stage;
  static Outcome installed;
};

QTemporaryDir* InstallTest::stage = nullptr;
Outcome InstallTest::installed;

}  // namespace

TEST_F(InstallTest, PutsTheProgramItsLibrariesTheEntryAndTheIconsInPlace) {
  QStringList expected = {"lib/tervik/Tervik",     "lib/tervik/libApp.so",
                          "lib/tervik/libtervik_screens.so", "lib/tervik/libtervik_widgets.so",
                          "lib/tervik/libtervik_state.so", "lib/tervik/libtervik_core.so",
                          "lib/tervik/libengine.so", "lib/tervik/libostrel.so",
                          "bin/tervik",             "share/applications/tervik.desktop",
                          "share/icons/hicolor/scalable/apps/tervik.svg"};
  expected << "lib/tervik/install-tools.sh";
  for (const QString& size : iconSizes()) expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/tervik.png").arg(size);
  for (const QString& relative : expected) {
    EXPECT_TRUE(QFileInfo::exists(inPrefix(relative))) << relative.toStdString();
  }
  EXPECT_TRUE(QFileInfo(inPrefix("lib/tervik/Tervik")).isExecutable());
  // The setup runs the installed copy of the installer, unchanged.
  EXPECT_TRUE(QFileInfo(inPrefix("lib/tervik/install-tools.sh")).isExecutable());
  EXPECT_EQ(readText(inPrefix("lib/tervik/install-tools.sh")),
            readText(QStringLiteral(TERVIK_SOURCE_DIR "/setup/install-tools.sh")));
}

TEST_F(InstallTest, TheCommandIsARelativeLinkToTheProgram) {
  const QFileInfo command(inPrefix("bin/tervik"));
  ASSERT_TRUE(command.isSymLink());
  EXPECT_EQ(command.canonicalFilePath(), QFileInfo(inPrefix("lib/tervik/Tervik")).canonicalFilePath());
  // Relative: the staged tree works wherever it is moved to.
  EXPECT_EQ(run("readlink", {command.filePath()}).output.trimmed(), "../lib/tervik/Tervik");
}

TEST_F(InstallTest, EveryLibraryTheProgramLoadsIsFoundInTheInstalledFolder) {
  const QString folder = inPrefix("lib/tervik");
  QDirIterator it(folder, {"Tervik", "*.so", "*.so.*"}, QDir::Files);
  int checked = 0;
  while (it.hasNext()) {
    const QString file = it.next();
    SCOPED_TRACE(file.toStdString());
    ++checked;
    // Only the installed folder itself: no path of the build tree may remain.
    const Outcome dynamic = run("readelf", {"-d", file});
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.output.toStdString();
    static const QRegularExpression origin(QStringLiteral(R"(\((RUNPATH|RPATH)\)\s+Library r(un)?path: \[\$ORIGIN\])"));
    EXPECT_TRUE(origin.match(dynamic.output).hasMatch()) << dynamic.output.toStdString();
    EXPECT_FALSE(dynamic.output.contains(QStringLiteral(TERVIK_BUILD_DIR)));

    const Outcome libraries = run("ldd", {file});
    ASSERT_EQ(libraries.exitCode, 0) << libraries.output.toStdString();
    EXPECT_FALSE(libraries.output.contains("not found")) << libraries.output.toStdString();
    EXPECT_FALSE(libraries.output.contains(QStringLiteral(TERVIK_BUILD_DIR))) << libraries.output.toStdString();
    // Our own libraries come from beside the program.
    for (const QString& line : libraries.output.split('\n')) {
      const QString name = line.trimmed().section(' ', 0, 0);
      if (!name.isEmpty() && QFileInfo(QStringLiteral(TERVIK_BUILD_DIR "/bin/") + name).isFile()) {
        EXPECT_TRUE(line.contains(folder + '/' + name)) << line.toStdString();
      }
    }
  }
  EXPECT_GE(checked, 4);
}

TEST_F(InstallTest, TheDesktopEntryValidatesAndNamesTheInstalledProgram) {
  const QString entry = inPrefix("share/applications/tervik.desktop");
  const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
  ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate (desktop-file-utils) is not installed";
  const Outcome validation = run(validator, {entry});
  EXPECT_EQ(validation.exitCode, 0) << validation.output.toStdString();
  EXPECT_FALSE(validation.output.contains("error")) << validation.output.toStdString();

  const QString text = readText(entry);
  const QStringList exec = execArguments(entryValue(text, "Exec"));
  EXPECT_EQ(exec, QStringList({kPrefix + "/bin/tervik", "%F"})) << entryValue(text, "Exec").toStdString();
  EXPECT_EQ(entryValue(text, "TryExec"), kPrefix + "/bin/tervik");
  EXPECT_EQ(entryValue(text, "Icon"), "tervik");
  EXPECT_EQ(entryValue(text, "Type"), "Application");
  const QStringList types = entryValue(text, "MimeType").split(';', Qt::SkipEmptyParts);
  for (const char* type : {"video/mp4", "video/x-matroska", "audio/mpeg", "image/png"}) {
    EXPECT_TRUE(types.contains(type)) << type;
  }
}

TEST_F(InstallTest, EachIconHasItsSize) {
  for (const QString& size : iconSizes()) {
    SCOPED_TRACE(size.toStdString());
    const QImage icon(inPrefix(QStringLiteral("share/icons/hicolor/%1x%1/apps/tervik.png").arg(size)));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(size.toInt(), size.toInt()));
    EXPECT_TRUE(icon.hasAlphaChannel());
  }
  EXPECT_TRUE(readText(inPrefix("share/icons/hicolor/scalable/apps/tervik.svg")).contains("<svg"));
}

TEST_F(InstallTest, TheEntrysCommandStartsTheInstalledProgramWithAFile) {
  QTemporaryDir scratch;
  const QString video = fixtures::videoOnly(scratch.path(), "holiday clip.mp4");
  ASSERT_FALSE(video.isEmpty());

  // The entry's Exec with %F expanded, run from the staged tree.
  QStringList args = execArguments(entryValue(readText(inPrefix("share/applications/tervik.desktop")), "Exec"));
  ASSERT_FALSE(args.isEmpty());
  const QString program = staged(args.takeFirst());
  args.replaceInStrings("%F", video);

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString home = scratch.path() + "/home";
  const QString runtime = scratch.path() + "/run";
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  environment.insert("HOME", home);
  environment.insert("XDG_DATA_HOME", home + "/.local/share");
  environment.insert("XDG_CONFIG_HOME", home + "/.config");
  environment.insert("XDG_RUNTIME_DIR", runtime);
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.remove("LD_LIBRARY_PATH");

  QProcess first;
  first.setProcessEnvironment(environment);
  first.setProcessChannelMode(QProcess::MergedChannels);
  first.start(program, args);
  ASSERT_TRUE(first.waitForStarted(5000));
  // Up and listening for later launches: the application library and the host both run.
  // The lock in the data folder names the socket once the program listens.
  auto socketNamed = [&] {
    QFile lock(home + "/.local/share/Tervik/data/tervik-instance.lock");
    const QByteArray line = lock.open(QIODevice::ReadOnly) ? lock.readAll() : QByteArray();
    return line.startsWith(QFile::encodeName(runtime + "/tervik-instance-")) && line.endsWith('\n') &&
           QFileInfo::exists(QFile::decodeName(line.chopped(1)));
  };
  const bool listening = QTest::qWaitFor([&] { return first.state() != QProcess::Running || socketNamed(); }, 60000);
  ASSERT_TRUE(listening && first.state() == QProcess::Running) << QString::fromUtf8(first.readAll()).toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(home + "/.local/share/Tervik").isDir(); }, 30000))
      << "the application library made its data folder";

  // A second start from the entry hands its file to the running program and ends.
  QProcess second;
  second.setProcessEnvironment(environment);
  second.start(program, args);
  EXPECT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);

  first.terminate();
  if (!first.waitForFinished(5000)) first.kill();
  EXPECT_FALSE(QString::fromUtf8(first.readAll()).contains("cannot start"));
}

TEST_F(InstallTest, UninstallRemovesEverythingTheInstallPut) {
  QTemporaryDir other;
  const Outcome again = install(other.path());
  ASSERT_EQ(again.exitCode, 0) << again.output.toStdString();
  const QString root = other.path() + kPrefix;
  const QStringList listed = readText(root + "/lib/tervik/installed-files.txt").split('\n', Qt::SkipEmptyParts);
  EXPECT_TRUE(listed.contains(kPrefix + "/bin/tervik"));
  EXPECT_TRUE(listed.contains(kPrefix + "/share/applications/tervik.desktop"));
  EXPECT_TRUE(listed.contains(kPrefix + "/lib/tervik/libApp.so"));
  // Something of the user's beside ours stays.
  QDir().mkpath(root + "/share/applications");
  QFile mine(root + "/share/applications/other.desktop");
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.close();

  QProcessEnvironment environment = withDestDir(other.path());
  const Outcome removed = run("make", {"-s", "-C", QStringLiteral(TERVIK_SOURCE_DIR), "uninstall", "PREFIX=" + kPrefix,
                                   "DESTDIR=" + other.path()},
                          environment);
  ASSERT_EQ(removed.exitCode, 0) << removed.output.toStdString();
  QStringList left;
  QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) left << it.next().mid(root.size());
  QDirIterator links(root, QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (links.hasNext()) {
    const QString path = links.next();
    if (QFileInfo(path).isSymLink()) left << path.mid(root.size());
  }
  left.removeDuplicates();
  EXPECT_EQ(left, QStringList{"/share/applications/other.desktop"});
  // The folders the install made go too, unless something else lives in them.
  QStringList folders;
  QDirIterator dirs(other.path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (dirs.hasNext()) folders << dirs.next().mid(other.path().size());
  folders.sort();
  EXPECT_EQ(folders, QStringList({"/opt", kPrefix, kPrefix + "/share", kPrefix + "/share/applications"}));
}

// Everything an install needs from the build tree is read, nothing written there: an install
// from a tree that cannot be written ends well, into a prefix of its own whose entry names that
// prefix, and leaves the other install's entry alone. Uninstalling it leaves nothing behind.
TEST_F(InstallTest, ABuildTreeThatCannotBeWrittenInstallsAndUninstalls) {
  QTemporaryDir other;
  const QString prefix = QStringLiteral("/srv/Other Tervik");
  QProcess install;
  install.setProcessEnvironment(withDestDir(other.path()));
  install.setProcessChannelMode(QProcess::MergedChannels);
  test_support::startWithReadOnlyPaths(install, {QStringLiteral(TERVIK_BUILD_DIR)});
  install.start(QStringLiteral(TERVIK_CMAKE_COMMAND),
                {"--install", QStringLiteral(TERVIK_BUILD_DIR), "--prefix", prefix});
  ASSERT_TRUE(install.waitForFinished(240000));
  const QString output = QString::fromUtf8(install.readAll());
  ASSERT_NE(install.exitCode(), 125) << "no read-only view of the build tree: " << output.toStdString();
  ASSERT_EQ(install.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(install.exitCode(), 0) << output.toStdString();

  const QString root = other.path() + prefix;
  for (const char* relative : {"lib/tervik/Tervik", "lib/tervik/libApp.so", "lib/tervik/install-tools.sh", "bin/tervik",
                               "share/applications/tervik.desktop", "share/icons/hicolor/scalable/apps/tervik.svg"}) {
    EXPECT_TRUE(QFileInfo::exists(root + "/" + relative)) << relative;
  }
  const QString entry = readText(root + "/share/applications/tervik.desktop");
  EXPECT_EQ(execArguments(entryValue(entry, "Exec")), QStringList({prefix + "/bin/tervik", "%F"}));
  EXPECT_EQ(execArguments(entryValue(readText(inPrefix("share/applications/tervik.desktop")), "Exec")),
            QStringList({kPrefix + "/bin/tervik", "%F"}))
      << "each install keeps the entry of its own prefix";

  const Outcome removed =
      run("make",
          {"-s", "-C", QStringLiteral(TERVIK_SOURCE_DIR), "uninstall", "PREFIX=" + prefix, "DESTDIR=" + other.path()},
          withDestDir(other.path()));
  ASSERT_EQ(removed.exitCode, 0) << removed.output.toStdString();
  EXPECT_FALSE(QFileInfo::exists(root)) << "the prefix the install made is gone with it";
  EXPECT_TRUE(QFileInfo(other.path() + "/srv").isDir()) << "what the install did not make stays";
}

// The installed program, started as a user starts it, runs its automatic setup: "Start Setup"
// (pressed by a preloaded helper) finds the installed installer script and runs it to the end.
// The tools are found on PATH, so nothing is installed.
TEST_F(InstallTest, TheInstalledProgramsAutomaticSetupFindsAndRunsItsInstaller) {
  QTemporaryDir scratch;
  const QString home = scratch.path() + "/home";
  const QString runtime = scratch.path() + "/run";
  const QString tools = scratch.path() + "/tools";
  QDir().mkpath(runtime);
  QDir().mkpath(tools);
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // ImageMagick by its full path: another convert may come first on this machine's PATH.
  ASSERT_TRUE(QFile::link("/usr/bin/convert", tools + "/convert"));
  ASSERT_TRUE(QFile::link(QStandardPaths::findExecutable("ffmpeg"), tools + "/ffmpeg"));

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home);
  environment.insert("XDG_DATA_HOME", home + "/.local/share");
  environment.insert("XDG_CONFIG_HOME", home + "/.config");
  environment.insert("XDG_RUNTIME_DIR", runtime);
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("PATH", tools + ":/usr/bin:/bin");
  environment.insert("LD_PRELOAD", QStringLiteral(TERVIK_START_SETUP_HOOK));
  environment.remove("LD_LIBRARY_PATH");

  QProcess program;
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(inPrefix("bin/tervik"), {});
  ASSERT_TRUE(program.waitForStarted(5000));
  // The setup is done when the program stores that it is: only after the installer's success line.
  auto setUp = [&] {
    QDirIterator it(home, {"settingsBox.json"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString text = readText(it.next()).simplified().remove(' ');
      if (text.contains("\"didSetup\":true")) return true;
    }
    return false;
  };
  const bool done = QTest::qWaitFor([&] { return program.state() != QProcess::Running || setUp(); }, 120000);
  const QString output = QString::fromUtf8(program.readAll());
  program.terminate();
  if (!program.waitForFinished(5000)) program.kill();
  EXPECT_TRUE(done && setUp()) << output.toStdString();
  EXPECT_FALSE(output.contains("installer script is missing")) << output.toStdString();
}

namespace {

// Every folder, file and link under `root` with what it holds (a file's bytes, a link's
// target), by path relative to `root`; empty when `root` does not exist.
QMap<QString, QByteArray> treeOf(const QString& root) {
  QMap<QString, QByteArray> tree;
  QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo entry(it.next());
    const QString relative = entry.filePath().mid(root.size());
    if (entry.isSymLink()) {
      tree.insert(relative, "-> " + entry.symLinkTarget().toUtf8());
    } else if (entry.isDir()) {
      tree.insert(relative + '/', QByteArray());
    } else {
      QFile file(entry.filePath());
      tree.insert(relative, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
  }
  return tree;
}

// The paths of a tree, a line each (readable in a failure message).
std::string pathsOf(const QMap<QString, QByteArray>& tree) { return tree.keys().join('\n').toStdString(); }

// A prefix that already holds another program's desktop entry and icon theme, with the
// desktop's caches made for them, as a user's ~/.local often does.
void fillWithAnotherProgram(const QString& prefix) {
  QDir().mkpath(prefix + "/share/applications");
  QFile entry(prefix + "/share/applications/viewer.desktop");
  ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
  entry.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %F\nMimeType=image/png;video/mp4;\n");
  entry.close();
  ASSERT_EQ(run("update-desktop-database", {prefix + "/share/applications"}).exitCode, 0);
  ASSERT_TRUE(QFileInfo::exists(prefix + "/share/applications/mimeinfo.cache"));
  QDir().mkpath(prefix + "/share/icons/hicolor/48x48/apps");
  QFile theme(prefix + "/share/icons/hicolor/index.theme");
  ASSERT_TRUE(theme.open(QIODevice::WriteOnly));
  theme.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\n");
  theme.close();
  QImage icon(48, 48, QImage::Format_ARGB32);
  icon.fill(Qt::darkCyan);
  ASSERT_TRUE(icon.save(prefix + "/share/icons/hicolor/48x48/apps/viewer.png"));
  const QString iconCache = QStandardPaths::findExecutable("gtk-update-icon-cache");
  if (!iconCache.isEmpty()) run(iconCache, {"-q", "-t", prefix + "/share/icons/hicolor"});
}

}  // namespace

// An install into a real prefix (no DESTDIR) also refreshes the desktop's caches there; the
// uninstall then leaves the prefix exactly as the install found it: the caches the refresh
// made go, the ones that were there are refreshed back, the folders it made go, twice over
// when one install followed another. The icon cache is rebuilt even when it looks newer than
// its folders (its up-to-date test counts whole seconds: a refresh in the second of the last
// one, or a clock behind the cache, would keep it as it was).
TEST(InstallIntoAPrefix, UninstallLeavesThePrefixAsTheInstallFoundIt) {
  ASSERT_FALSE(QStandardPaths::findExecutable("update-desktop-database").isEmpty())
      << "update-desktop-database (desktop-file-utils) is not installed";
  struct Case {
    const char* name;
    bool prefixExists;
    bool anotherProgram;
    int installs;
    bool iconCacheDatedAhead = false;  // each refresh finds the icon cache newer than its folders
  };
  const Case cases[] = {
      {"a new prefix", false, false, 1},
      {"an empty prefix", true, false, 1},
      {"a prefix with another program's entry and caches", true, true, 1},
      {"installed twice into a new prefix", false, false, 2},
      {"installed twice beside another program", true, true, 2},
      {"beside another program, its icon cache dated ahead", true, true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir scratch;
    const QString prefix = scratch.path() + "/user prefix";
    if (c.prefixExists) QDir().mkpath(prefix);
    if (c.anotherProgram) fillWithAnotherProgram(prefix);
    if (testing::Test::HasFatalFailure()) return;
    const QMap<QString, QByteArray> before = treeOf(prefix);
    const QString iconCache = prefix + "/share/icons/hicolor/icon-theme.cache";
    const auto dateIconCacheAhead = [&] {
      QFile cache(iconCache);
      ASSERT_TRUE(cache.open(QIODevice::ReadWrite));
      ASSERT_TRUE(cache.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
    };

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DESTDIR");
    for (int i = 0; i < c.installs; ++i) {
      if (c.iconCacheDatedAhead) dateIconCacheAhead();
      const Outcome installed = run(QStringLiteral(TERVIK_CMAKE_COMMAND),
                                    {"--install", QStringLiteral(TERVIK_BUILD_DIR), "--prefix", prefix}, environment);
      ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
    }
    ASSERT_TRUE(QFileInfo::exists(prefix + "/share/applications/mimeinfo.cache")) << "the install refreshed the cache";
    EXPECT_TRUE(readText(prefix + "/share/applications/mimeinfo.cache").contains("tervik.desktop"));
    if (c.anotherProgram) {
      EXPECT_TRUE(readText(iconCache).contains("tervik")) << "the install refreshed the icon cache";
    }
    if (c.iconCacheDatedAhead) dateIconCacheAhead();

    const Outcome removed =
        run("make", {"-s", "-C", QStringLiteral(TERVIK_SOURCE_DIR), "uninstall", "PREFIX=" + prefix}, environment);
    ASSERT_EQ(removed.exitCode, 0) << removed.output.toStdString();
    const QMap<QString, QByteArray> after = treeOf(prefix);
    EXPECT_EQ(pathsOf(after), pathsOf(before));
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
      EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString() << " holds what it held";
    }
    EXPECT_EQ(QFileInfo::exists(prefix), c.prefixExists) << "the prefix the install made goes with it";
  }
}
