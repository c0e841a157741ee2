// Renders a tool page made of the page parts, with real generated inputs, in the dark and the
// light colour set, to PNG files for looking at: at the top of the page and scrolled (bar
// collapsed, header pinned). Runs only when TERVIK_GALLERY_DIR names the folder to write to.

#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "models/output_file.h"
#include "pages/pages_test_support.h"
#include "providers/task_base.h"
#include "providers/theme_provider.h"
#include "support/media_fixtures.h"
#include "support/media_probe.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/dialog_box.h"
#include "widgets/get_output_info.h"
#include "widgets/input_file_list.h"
#include "widgets/input_list_sliver_app_bar.h"
#include "widgets/my_page.h"
#include "widgets/my_scaffold.h"
#include "widgets/my_sliver_navigation_bar.h"
#include "widgets/overlay_layer.h"
#include "widgets/sliver_scroll_view.h"
#include "widgets/small_heading.h"
#include "widgets/sub_title_text.h"
#include "widgets/text_label.h"
#include "widgets/video_file_dropper_wrapper.h"

namespace {

using namespace pages_test;

// An unset variable and one set to nothing both read as an empty string, and SetUp takes either as
// the signal to skip.
QString galleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }
// Goes into the picture names, so the dark and the light run of one test write separate files
// instead of the second replacing the first.
const char* setName(const Fh& set) { return set.isDark() ? "dark" : "light"; }

// A null report gives an empty MediaInformation and never reaches fromJson, so a page can still be
// built around a file that could not be probed.
MediaInformation probe(const QString& path) {
  const Json report = fixtures::probeReport(path);
  if (report.is_null()) return MediaInformation();
  return MediaInformation::fromJson(report);
}

// The generated files live in the temporary folder and go away with this object. Each test that
// needs them keeps one as a function static, so the dark and the light run of that test share a
// single, slow generation.
struct Media {
  QTemporaryDir dir;
  QString video;
  QString videoThumb;
  QString audio;
  QString cover;
  QString image;

  // Order matters here: the thumbnail is cut from the finished video and the cover is taken out of
  // the finished audio file, so each source has to be written before the tool call that reads it.
  Media() {
    video = fixtures::videoWithTone(dir.path(), "Holiday clip from the beach at sunset.mp4", 3, QSize(640, 360));
    videoThumb = dir.path() + "/thumb.jpg";
    // Takes a single frame one second into the three second clip. The width is set to 160 and the
    // height follows the aspect ratio, so 640x360 becomes 160x90.
    fixtures::runTool("ffmpeg", {"-y", "-v", "error", "-ss", "1", "-i", video, "-frames:v", "1", "-vf", "scale=160:-1",
                                 videoThumb});
    audio = fixtures::mp3WithCover(dir.path(), "Evening song.mp3", 3);
    cover = dir.path() + "/cover.jpg";
    // Drops the sound and copies the embedded picture stream as it is, without encoding it again.
    fixtures::runTool("ffmpeg", {"-y", "-v", "error", "-i", audio, "-an", "-c:v", "copy", cover});
    image = fixtures::stillImage(dir.path(), "Mountain view.png", QSize(1920, 1080));
  }
};

// The stretch at the end keeps label and value together on the left, and the fixed vertical policy
// stops the row from growing when its parent has height to spare. The value's colour is a function
// of the colour set, so the same row serves both sets.
QWidget* optionRow(const QString& label, const QString& value) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 6, 0, 6);
  layout->addWidget(new SubTitleText(label));
  layout->addSpacing(10);
  layout->addWidget(new TextLabel(value, TextStyle{14, 400, 0, std::nullopt}, [](const Fh& s) { return s.text; }));
  layout->addStretch(1);
  row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return row;
}

// Returns a new widget on each call because a widget has one parent at a time; the scaffolds below
// cannot share a single sidebar.
QWidget* sidebar() {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  for (const char* entry : {"Home", "Video tools", "Audio tools", "Image tools", "Outputs", "Settings"}) {
    layout->addWidget(new TextLabel(entry, TextStyle{14, 400, 0, std::nullopt}, [](const Fh& s) { return s.text; }));
  }
  layout->addStretch(1);
  return column;
}

// Called from the lists' panel builders, once per request, so that no two rows are handed the same
// panel widget.
QWidget* panel() {
  auto* p = new QWidget;
  auto* layout = new QHBoxLayout(p);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(optionRow("Quality:", "Medium"));
  return p;
}

struct Shot {
  std::unique_ptr<Window> window;
  MyPage* page = nullptr;
};

// The wait runs the event loop, so layouts and repaints asked for just before are done by the time
// the widget is grabbed. A failed assertion here returns from this helper only: the test is marked
// as failed but goes on to its next picture.
void save(QWidget* root, const QString& name) {
  QTest::qWait(120);
  const QString path = QDir(galleryDir()).filePath(name + ".png");
  ASSERT_TRUE(root->grab().save(path)) << path.toStdString();
}

}  // namespace

class PagesGallery : public ::testing::TestWithParam<bool> {
 protected:
  // Skipping in SetUp also keeps the test body from running, so no media is generated without an
  // output folder. The bodies can count on the folder having been requested and the cache set up
  // before they build a page.
  void SetUp() override {
    if (galleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
    QDir().mkpath(galleryDir());
    ensureCache();
  }
  // True stands for the dark set; the suite's name generator at the end of the file has to agree
  // with this.
  const Fh& set() const { return GetParam() ? Fh::darkSet() : Fh::lightSet(); }
};

TEST_P(PagesGallery, ToolPages) {
  static Media media;
  ASSERT_FALSE(media.video.isEmpty());
  const QString suffix = setName(set());

  // A video page with several inputs (some selected, one with its panel open), scrolled twice.
  InputVideoList videos;
  // All six rows come from one video. The third gets its long path only after the probe, which
  // needs the real file, so it shows valid media details under a name that was never written to
  // disk.
  for (int i = 0; i < 6; ++i) {
    auto input = video(media.video, probe(media.video));
    if (i != 4) input->thumbnailPath = media.videoThumb;  // the fifth still waits for its picture
    if (i == 2) input->path = QFileInfo(media.video).absolutePath() + "/A very long file name that goes on and on "
                                                                     "and needs two lines to be shown at all.mp4";
    videos << input;
  }
  // The list is given a pointer to this selection, so it is declared ahead of the window and
  // outlives it. The header does not count it: its selectedCount of 2 is set by hand and must be
  // changed together with these two entries.
  InputVideoList selected{videos[0], videos[3]};
  InputVideoFileList::Params list;
  list.files = videos;
  list.selected = &selected;
  list.optionsPanelBuilder = [](const InputVideoFileList::File&) { return panel(); };
  list.trailingBuilder = [](const InputVideoFileList::File&) {
    return new TextLabel("  00:00 - 00:02", TextStyle{12, 400, -0.3, std::nullopt},
                         [](const Fh& s) { return s.secondaryText; });
  };
  // Captures the videos by reference, so they must stay alive as long as the list may ask. The
  // file itself is compared, which singles out the second row although the rows show the same
  // clip.
  list.hasOptions = [&](const InputVideoFileList::File& f) { return f == videos[1]; };
  InputListSliverAppBar::Params header;
  header.isSelecting = true;
  header.selectedCount = 2;
  MyPage::Params params;
  params.title = "Compressor";
  params.subtitle = "Reduce file size while maintaining quality";
  params.actionLabel = "Compress all";
  params.options = {optionRow("Quality:", "Medium"), optionRow("Location:", "Same as input"),
                    new DeleteOriginalFileSwitch(false, [](bool) {}, 50, false)};
  params.header = new InputListSliverAppBar(header);
  auto* videoList = new InputVideoFileList(list);
  params.list = videoList;
  auto* page = new MyPage(params);
  Window window(new MyScaffold(sidebar(), page), QSize(810, 620), set());
  // Rows are built as they come near the view, not all in the constructor, so tileAt(1) is touched
  // only once at least three of them exist.
  ASSERT_TRUE(waitUntil([&] { return videoList->builtRowCount() >= 3; }));
  videoList->tileAt(1)->setExpanded(true);
  save(window.root(), "page_video_top_" + suffix);
  page->scrollView()->setScrollOffset(60);
  save(window.root(), "page_video_collapsed_" + suffix);
  // The maximum is read at this point, after the second row's panel was opened, so the offset fits
  // the taller page.
  page->scrollView()->setScrollOffset(page->scrollView()->maxScrollOffset());
  save(window.root(), "page_video_end_" + suffix);

  // An audio page and an image page, one input each.
  InputAudioFileList::Params audioList;
  // Both entries use the same file; only the first is given a cover path, which puts a row with
  // and a row without one on the same page.
  auto audioInput = audio(media.audio, probe(media.audio));
  audioInput->coverPath = media.cover;
  auto noCover = audio(media.audio, probe(media.audio));
  audioList.files = {audioInput, noCover};
  audioList.optionsPanelBuilder = [](const InputAudioFileList::File&) { return panel(); };
  audioList.trailingBuilder = [](const InputAudioFileList::File&) { return new QWidget; };
  MyPage::Params audioPage;
  audioPage.title = "Audio converter";
  audioPage.subtitle = "Convert audio files to any format";
  audioPage.actionLabel = "Convert all";
  audioPage.header = new InputListSliverAppBar({});
  audioPage.list = new InputAudioFileList(audioList);
  audioPage.actionDisabled = true;
  Window audioWindow(new MyScaffold(sidebar(), new MyPage(audioPage)), QSize(810, 620), set());
  save(audioWindow.root(), "page_audio_" + suffix);

  InputImageFileList::Params imageList;
  // The dimensions are passed in by hand and match the 1920x1080 picture that Media generates;
  // only the byte size is read from the file.
  auto imageInput = image(media.image, QFileInfo(media.image).size(), 1920, 1080, "png");
  imageInput->editorOptions.flipX = false;
  imageInput->editorOptions.flipY = false;
  imageInput->editorOptions.rotateAngle = 90;
  // The second path names no generated file, so the page also shows a row whose picture cannot be
  // loaded.
  imageList.files = {imageInput, image("/nowhere/missing.jpg", 1000, 10, 10, "jpg")};
  imageList.optionsPanelBuilder = [](const InputImageFileList::File&) { return panel(); };
  MyPage::Params imagePage;
  imagePage.title = "Crop / Flip / Rotate";
  imagePage.subtitle = "Edit images with ease";
  imagePage.actionLabel = "Start all";
  imagePage.header = new InputListSliverAppBar({});
  imagePage.list = new InputImageFileList(imageList);
  Window imageWindow(new MyScaffold(sidebar(), new MyPage(imagePage)), QSize(810, 620), set());
  save(imageWindow.root(), "page_image_" + suffix);

  // An empty page while a drag is over it.
  MyPage::Params emptyPage;
  emptyPage.title = "Merger";
  emptyPage.subtitle = "Combine multiple video clips into a single file";
  emptyPage.actionLabel = "Start";
  emptyPage.header = new InputListSliverAppBar({});
  emptyPage.list = new InputVideoFileList({});
  emptyPage.actionDisabled = true;
  auto* empty = new MyPage(emptyPage);
  Window emptyWindow(new MyScaffold(sidebar(), empty), QSize(810, 620), set());
  // The event keeps a pointer to this data and does not copy it, so the object has to live until
  // the event has been handled.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(media.video)});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // Delivered synchronously. No leave or drop event follows, so the page is still in its dragging
  // state when the picture is taken.
  QCoreApplication::sendEvent(empty->dropWrapper(), &enter);
  save(emptyWindow.root(), "page_empty_dragging_" + suffix);
}

TEST_P(PagesGallery, InformationPanel) {
  static Media media;
  ASSERT_FALSE(media.video.isEmpty());
  auto* background = new QWidget;
  Window window(background, QSize(810, 620), set());
  // Input and output share the video's path, but the output details are probed from the audio
  // file, so the two halves of the panel have different values to show.
  OutputFile file(TaskFrom::videoConverter, probe(media.video), media.video, OutputStatus::success);
  file.outputPath = media.video;
  file.outputInfo = probe(media.audio);
  OverlayLayer* layer = openDialogFrame(background, new GetOutputInfo(file), false);
  ASSERT_NE(layer, nullptr);
  // Comes on top of save's own 120 ms, so the picture is taken about 720 ms after the dialog was
  // opened.
  QTest::qWait(600);
  save(window.root(), QStringLiteral("info_panel_") + setName(set()));
  layer->close();
}

TEST_P(PagesGallery, TranslucentBarBlursWhatScrollsUnderIt) {
  // The outputs page's bar: no background colour (the translucent default) and a hairline.
  auto* title = new TextLabel("Outputs", TextStyle{28, 700, -1, std::nullopt}, [](const Fh& s) { return s.text; });
  title->setInset(QMargins(16, 10, 0, 0));
  title->setProperty(MySliverNavigationBar::kTakesBarFontSize, true);
  MySliverNavigationBar::Params bar;
  bar.leading = title;
  bar.largeTitle = new SmallHeading("History & currently running tasks", QMargins(16, 0, 0, 16), 17);
  // The colour has to go through fromRgba to keep its alpha: the plain QColor constructor for an
  // RGB value would make it opaque. 0x4D is 77 of 255, about 30 percent black.
  bar.barBorder = BoxBorder::bottomOnly(BorderSide{QColor::fromRgba(0x4D000000), 0, BorderSide::Style::solid,
                                                   BorderSide::strokeAlignInside});
  auto* view = new SliverScrollView;
  view->setNavigationBar(new MySliverNavigationBar(bar));
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  const QColor colors[] = {QColor(0xE53935), QColor(0x43A047), QColor(0x1E88E5), QColor(0xFDD835)};
  // Sixteen rows of 40 pixels make 640 before spacing, more than the 620 pixel window, so there is
  // something to scroll. The four strong colours repeat, which makes the blur under the bar easy
  // to see.
  for (int i = 0; i < 16; ++i) {
    auto* row = new QLabel(QStringLiteral("Output row %1: a converted file.mp4").arg(i + 1));
    row->setFixedHeight(40);
    row->setStyleSheet(QStringLiteral("background:%1;color:white;padding-left:8px;").arg(colors[i % 4].name()));
    layout->addWidget(row);
  }
  view->setEntries({{content, QMarginsF(30.1, 0, 30.1, 0), false}});
  auto* page = new QWidget;
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->addWidget(view);
  Window window(page, QSize(610, 620), set());
  view->setScrollOffset(120);
  save(window.root(), QStringLiteral("bar_translucent_") + setName(set()));
}

// Names the runs Dark and Light instead of 0 and 1, so one colour set can be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Sets, PagesGallery, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });
