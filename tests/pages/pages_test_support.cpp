/*
 * Supplies what the page tests start from: media facts and input files made up in memory, a themed
 * window shown around a widget, and a fixture with a state holder. Input builders return shared
 * pointers, so a test and the page it drives can hold the same record. A test makes its widget,
 * hands it to Window and then works on it; the fixture's SetUp has opened the settings store by
 * then.
 */
#include "pages/pages_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "utils/cache/cache.h"
#include "utils/task_helper/audio_stream.h"
#include "utils/task_helper/video_stream.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"

namespace pages_test {

void ensureCache() {
  // Set only after init has finished, so later calls in the same process return at once.
  static bool done = false;
  if (done) return;
  QCoro::waitFor(Cache::init());
  done = true;
}

void hover(QWidget* widget) {
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(widget, &enter);
}

MediaInformation videoInfo(double seconds, int width, int height, qint64 bytes, std::optional<qint64> bitRate) {
  MediaInformation info;
  info.fileFormatInfo.filename = "clip.mp4";
  info.fileFormatInfo.format_name = "mov,mp4,m4a,3gp,3g2,mj2";
  info.fileFormatInfo.format_long_name = "QuickTime / MOV";
  // Numbers go in as text: 65 seconds becomes "65.000000".
  info.fileFormatInfo.duration = QString::number(seconds, 'f', 6);
  info.fileFormatInfo.size = QString::number(bytes);
  if (bitRate) info.fileFormatInfo.bit_rate = QString::number(*bitRate);
  // A width of 0 leaves the stream map empty, which is how a test gets a file without a picture
  // size.
  if (width > 0) {
    VideoStream stream;
    stream.codec_name = "h264";
    stream.codec_type = "video";
    stream.width = width;
    stream.height = height;
    info.videoStreams.emplace(0, stream);
  }
  return info;
}

MediaInformation audioInfo(double seconds, qint64 bytes, std::optional<QString> bitRate, std::optional<int> sampleRate) {
  MediaInformation info;
  info.fileFormatInfo.filename = "song.mp3";
  info.fileFormatInfo.format_name = "mp3";
  info.fileFormatInfo.format_long_name = "MP2/3 (MPEG audio layer 2/3)";
  info.fileFormatInfo.duration = QString::number(seconds, 'f', 6);
  info.fileFormatInfo.size = QString::number(bytes);
  info.fileFormatInfo.bit_rate = bitRate;
  if (sampleRate) {
    AudioStream stream;
    stream.codec_name = "mp3";
    stream.codec_type = "audio";
    stream.sample_rate = QString::number(*sampleRate);
    info.audioStreams.emplace(0, stream);
  }
  return info;
}

std::shared_ptr<InputVideo> video(const QString& path, MediaInformation info) {
  return std::make_shared<InputVideo>(std::move(info), path);
}

std::shared_ptr<InputAudio> audio(const QString& path, MediaInformation info) {
  return std::make_shared<InputAudio>(std::move(info), path);
}

std::shared_ptr<InputImage> image(const QString& path, qint64 bytes, int width, int height, const QString& extension) {
  return std::make_shared<InputImage>(path, bytes, width, height, extension);
}

Window::Window(QWidget* content, QSize size, const Fh& set, TaskProvider* provider) : _content(content) {
  _theme = std::make_unique<ThemeProvider>(set, content);
  if (provider) TaskProviderBase::provide(_theme.get(), provider);
  _theme->resize(size);
  _theme->show();
  QTest::qWait(10);
}

// Defaulted here, where ThemeProvider is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
Window::~Window() = default;

QWidget* Window::root() const { return _theme.get(); }

bool openTwoPanels(const Window& window, const QWidget* page, InputFileTile* (&tiles)[2]) {
  window.root()->activateWindow();
  if (!QTest::qWaitForWindowActive(window.root())) return false;
  auto* list = page->findChild<InputFileList*>();
  if (!list || !waitUntil([&] { return list->tileAt(0) && list->tileAt(1); })) return false;
  for (int i : {0, 1}) {
    InputFileTile* tile = list->tileAt(i);
    // Each panel must be visible before the next row is touched. After a false return tiles may be
    // filled only in part.
    tile->setExpanded(true);
    if (!waitUntil([&] { return tile->optionsPanel() && tile->optionsPanel()->isVisible(); })) return false;
    tiles[i] = tile;
  }
  return true;
}

void PagesTest::SetUp() {
  ensureCache();
}

void PagesTest::TearDown() { _provider.reset(); }

TaskProvider& PagesTest::provider() {
  // Made on first use, so a test without state skips it. It gets the fixture's feedback object,
  // through which a test can read the toasts.
  if (!_provider) _provider = std::make_unique<TaskProvider>(feedback);
  return *_provider;
}

}  // namespace pages_test
