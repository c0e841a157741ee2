// Renders the Converter and Compressor pages (three inputs, one with its own options open, one
// trimmed) and the two tools' output summaries in both colour sets, for looking at. Runs only
// when TERVIK_GALLERY_DIR names the folder to write to.

#include <chrono>
#include <memory>

#include <QDir>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "providers/task_provider.h"
#include "providers/tools/video/video_compressor_tasks.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "screens/video/video_compressor.h"
#include "screens/video/video_converter.h"
#include "screens/video/video_merger.h"
#include "support/media_fixtures.h"
#include "utils/task_helper/audio_stream.h"
#include "video/page_host.h"
#include "video/video_test_support.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"
#include "widgets/output_widgets/compressor_subtitle.h"
#include "widgets/output_widgets/converter_subtitle.h"

namespace {

using namespace std::chrono_literals;
using video_test::probedInput;
using video_test::spin;
using video_test::VideoTest;
using video_test::waitUntil;

QString galleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }
const char* setName(const Fh& set) { return set.isDark() ? "dark" : "light"; }

class Backdrop : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ThemeProvider::of(this).background);
  }
};

class VideoGallery : public VideoTest {
 protected:
  void SetUp() override {
    if (galleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
    VideoTest::SetUp();
    useFakeFfmpeg();
    provider = makeProvider();
    const QString dir = folder("media");
    const QStringList names = {"holiday_trip.mp4", "interview_take2.mkv", "screen_capture.mov"};
    for (int i = 0; i < names.size(); ++i) {
      const QString path = i == 1 ? fixtures::videoOnly(dir, names[i], 1.0, QSize(320, 180))
                                  : fixtures::videoWithTone(dir, names[i], 1.0 + i, QSize(320, 180));
      ASSERT_FALSE(path.isEmpty());
      auto input = probedInput(path);
      input->thumbnailPath = fixtures::stillImage(dir, QString("thumb%1.jpg").arg(i), QSize(200, 112));
      inputs << input;
    }
  }
  void TearDown() override {
    provider.reset();
    if (!galleryDir().isEmpty()) VideoTest::TearDown();
  }

  template <class Page>
  void render(const QString& screenId, const Fh& colours, const QString& name) {
    provider->openScreen(screenId);
    provider->inputVideos[screenId] = inputs;
    PageHost<Page> host(*provider, colours, 1040);
    ASSERT_TRUE(waitUntil([&] { return host.page->list()->builtRowCount() == 3; }));
    host.page->list()->tileAt(1)->setExpanded(true);
    spin(50);
    const QString path = QDir(galleryDir()).filePath(name + "_" + setName(colours) + ".png");
    ASSERT_TRUE(host.window->grab().save(path)) << path.toStdString();
  }

  std::unique_ptr<TaskProvider> provider;
  InputVideoList inputs;
};

TEST_F(VideoGallery, ConverterPageInBothColourSets) {
  inputs[1]->converterOptions.formatConvertTo = "webm";
  inputs[1]->converterOptions.videoCodec = "vp9";
  inputs[1]->converterOptions.quality = "720p";
  inputs[2]->converterOptions.start = 500ms;
  inputs[2]->converterOptions.end = 2500ms;
  provider->tool<VideoConverterTasks>()->selected = {inputs[0]};
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()})
    render<VideoConverter>("videoConverter", *set, "video_converter_page");
}

// The merger: the first input has two audio tracks and offers its track; the others offer no
// "Individual options".
TEST_F(VideoGallery, MergerPageInBothColourSets) {
  AudioStream second = inputs[0]->mediaInformation.audioStreams.begin()->second;
  inputs[0]->mediaInformation.audioStreams.begin()->second.tags = Json{{"language", "eng"}};
  second.tags = Json{{"language", "ger"}};
  inputs[0]->mediaInformation.audioStreams[99] = second;
  provider->openScreen("videoMerger");
  provider->inputVideos["videoMerger"] = inputs;
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    PageHost<VideoMerger> host(*provider, *set, 1040);
    ASSERT_TRUE(waitUntil([&] { return host.page->list()->builtRowCount() == 3; }));
    host.page->list()->tileAt(0)->setExpanded(true);
    spin(50);
    const QString path = QDir(galleryDir()).filePath(QString("video_merger_page_%1.png").arg(setName(*set)));
    ASSERT_TRUE(host.window->grab().save(path)) << path.toStdString();
  }
}

TEST_F(VideoGallery, CompressorPageInBothColourSets) {
  inputs[1]->compressorOptions.crf = "30";
  inputs[1]->compressorOptions.formatConvertTo = "webm";
  inputs[1]->compressorOptions.deleteOriginalFile = true;
  inputs[2]->compressorOptions.start = 500ms;
  inputs[2]->compressorOptions.end = 2500ms;
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    render<VideoCompressor>("videoCompressor", *set, "video_compressor_page");
  }
}

TEST_F(VideoGallery, SummariesInBothColourSets) {
  OutputFile converted(TaskFrom::videoConverter, inputs[1]->mediaInformation, inputs[1]->path, OutputStatus::success);
  converted.outputPath = inputs[1]->path + "_(1).mp4";
  converted.converterOptions = ConverterOptions{};
  converted.converterOptions->formatConvertTo = "mp4";
  converted.converterOptions->videoCodec = "h264";
  converted.converterOptions->quality = "720p";
  converted.converterOptions->start = 5s;
  converted.converterOptions->end = 80s;
  converted.outputInfo = inputs[0]->mediaInformation;
  converted.timeTook = 3500ms;
  OutputFile compressed(TaskFrom::videoCompressor, inputs[0]->mediaInformation, inputs[0]->path, OutputStatus::success);
  compressed.compressorOptions = CompressorOptions{};
  compressed.compressorOptions->formatConvertTo = "copy";
  compressed.outputInfo = inputs[0]->mediaInformation;
  compressed.outputInfo->fileFormatInfo.size = QString::number(inputs[0]->mediaInformation.fileSize() * 4 / 10);
  compressed.timeTook = 1200ms;
  OutputFile grown = compressed;
  grown.outputInfo->fileFormatInfo.size = QString::number(inputs[0]->mediaInformation.fileSize() * 9 / 8);
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    QWidget window;
    window.resize(520, 330);
    auto* theme = new ThemeProvider(*set, nullptr, &window);
    theme->setGeometry(window.rect());
    auto* frame = new Backdrop;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(18);
    column->addWidget(new ConverterSubtitle(converted, true));
    column->addWidget(new ConverterSubtitle(converted, false));
    column->addWidget(new CompressorSubtitle(compressed, true));
    column->addWidget(new CompressorSubtitle(compressed, false));
    column->addWidget(new CompressorSubtitle(grown, false));
    column->addStretch(1);
    theme->setChild(frame);
    window.show();
    spin(30);
    const QString path = QDir(galleryDir()).filePath(QString("video_summaries_%1.png").arg(setName(*set)));
    ASSERT_TRUE(window.grab().save(path)) << path.toStdString();
  }
}

}  // namespace
