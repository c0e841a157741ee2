// Renders every kit widget in the dark and the light colour set to PNG files, for looking at.
// Runs only when TERVIK_GALLERY_DIR names the folder to write to.

#include <functional>
#include <vector>

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "models/compressor_options.h"
#include "utils/task_helper/media_information.h"
#include "utils/task_helper/video_stream.h"
#include "providers/theme_provider.h"
#include "widgets/color_picker.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/dialog_box.h"
#include "widgets/dotted_border.h"
#include "widgets/heading.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icon_view.h"
#include "widgets/loading_notification.h"
#include "widgets/my_back_button.h"
#include "widgets/my_color_picker.h"
#include "widgets/my_popup_menu.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/my_text_field.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/compress_pop_up.h"
#include "widgets/resolution_text.h"
#include "widgets/sheet.h"
#include "widgets/small_heading.h"
#include "widgets/squircle_border.h"
#include "widgets/sub_title_text.h"
#include "widgets/subtitle_text.h"
#include "widgets/text_label.h"
#include "widgets/time_and_date.h"
#include "widgets/toast.h"
#include "widgets/trim_text.h"
#include "uikit/kit_test_support.h"

namespace {

// Empty when the variable is not set, which SetUp takes as the sign to skip.
QString galleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }

// One video stream of 1920 by 1080 is all the resolution label gets to work with.
MediaInformation media() {
  MediaInformation info;
  VideoStream stream;
  stream.width = 1920;
  stream.height = 1080;
  info.videoStreams.emplace(0, stream);
  return info;
}

// Goes into the picture names, so that the runs for the two sets do not overwrite each other.
const char* setName(const Fh& set) { return set.isDark() ? "dark" : "light"; }

// A page-coloured frame around one widget.
class Page : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The set is looked up through the parents at paint time, so the page needs a ThemeProvider
    // above it but no set of its own.
    p.fillRect(rect(), ThemeProvider::of(this).background);
  }
};

void save(QWidget* widget, const QString& name) {
  const QString path = QDir(galleryDir()).filePath(name + ".png");
  // A failed save marks the test as failed but leaves only this helper; the caller goes on to its
  // next picture.
  ASSERT_TRUE(widget->grab().save(path)) << path.toStdString();
}

// Shows `build`'s widget on a page of the given set and saves it.
void renderWidget(const Fh& set, const QString& name, const std::function<QWidget*()>& build) {
  auto* page = new Page;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(16, 16, 16, 16);
  // Aligned to the top left, the widget keeps its own size instead of being stretched over the
  // page. It is built before the provider exists, so it comes under the colour set only when the
  // page is put inside the provider below.
  layout->addWidget(build(), 0, Qt::AlignLeft | Qt::AlignTop);
  ThemeProvider provider(set, page);
  // Fits the provider to its content, which therefore has to be in the layout by now.
  provider.adjustSize();
  provider.show();
  // Runs the event loop briefly so that showing, layout and painting are done before the picture
  // is taken.
  QTest::qWait(20);
  save(&provider, QStringLiteral("%1_%2").arg(name, setName(set)));
}

// Takes over the given widgets and returns a parentless one, which the caller has to put into a
// layout. Each child keeps its own width because it is aligned to the left.
QWidget* column(std::initializer_list<QWidget*> widgets) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(10);
  for (QWidget* child : widgets) l->addWidget(child, 0, Qt::AlignLeft);
  return w;
}

// The horizontal counterpart of column(). No alignment is set here, so a child that can grow may
// be stretched to fill its cell.
QWidget* row(std::initializer_list<QWidget*> widgets) {
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(10);
  for (QWidget* child : widgets) l->addWidget(child);
  return w;
}

// A window of the normal size with a page, for overlays.
struct Window {
  explicit Window(const Fh& set) : root(new Page) {
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->addWidget(new Heading(QStringLiteral("Settings"), {}, 28));
    layout->addWidget(new SmallHeading(QStringLiteral("Reduce file size while maintaining quality"), {}, 17));
    for (int i = 0; i < 6; ++i) {
      layout->addWidget(new SubTitleText(QStringLiteral("Quality: option row %1").arg(i + 1)));
    }
    layout->addStretch();
    provider = std::make_unique<ThemeProvider>(set, root);
    provider->resize(810, 620);
    // The window is already shown when the constructor returns, so overlays opened afterwards find
    // it at its full size of 810 by 620.
    provider->show();
    QTest::qWait(20);
  }
  // The page, passed as the context when an overlay is opened. Pictures are taken of `provider`
  // instead, so that they include the layers lying over the page.
  QWidget* root;
  std::unique_ptr<ThemeProvider> provider;
};

}  // namespace

// Runs each picture test once for each colour set; the parameter is true for dark and false for
// light.
class Gallery : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The skip leaves SetUp at once, so no folder is created, and the test body does not run.
    if (galleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
    // Creates missing parent folders as well and does nothing when the folder exists.
    QDir().mkpath(galleryDir());
    kit_test::ensureCache();
  }
  const Fh& set() const { return GetParam() ? Fh::darkSet() : Fh::lightSet(); }
};

TEST_P(Gallery, Labels) {
  renderWidget(set(), "labels", [] {
    // A trimmed stretch from 5 s to 80 s, so TrimText has both ends to show.
    CompressorOptions trimmed;
    trimmed.start = std::chrono::seconds(5);
    trimmed.end = std::chrono::seconds(80);
    auto* timeRow = new QWidget;
    auto* timeLayout = new QHBoxLayout(timeRow);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->addWidget(new SubtitleText(QStringLiteral("MP4")));
    timeLayout->addWidget(new SubtitleText(QStringLiteral("→")));
    timeLayout->addWidget(new SubtitleText(QStringLiteral("128 kbps"), true));
    // Returns several widgets, which join the row in the order given. The 75300 ms are 1 minute
    // and 15.3 seconds.
    for (QWidget* w : getTimeAndDate(std::chrono::milliseconds(75300), timeRow, false)) timeLayout->addWidget(w);
    timeRow->setMinimumWidth(360);
    return column({new Heading(QStringLiteral("Settings"), {}, 28),
                   new Heading(QStringLiteral("Your all-in-one media toolkit"), {}, 24),
                   new SmallHeading(QStringLiteral("Explore tools"), {}, 20),
                   new SmallHeading(QStringLiteral("Currently Running"), {}, 17),
                   new SubTitleText(QStringLiteral("Quality:")), new TrimText(trimmed), timeRow,
                   new ResolutionText(media())});
  });
}

TEST_P(Gallery, Controls) {
  renderWidget(set(), "controls", [] {
    // The empty callbacks are enough, since nothing is typed or clicked here.
    auto* field = new MyTextField(QStringLiteral("#FF0000"), [](const QString&) {});
    field->setFixedSize(200, 30);
    auto* left = new MyTextField(QStringLiteral("my_export"), [](const QString&) {}, Qt::AlignLeft);
    left->setFixedSize(238, 30);
    // Designated initialisers have to follow the order in which the struct declares its members,
    // so a new one must go in at the matching place.
    auto* hovered = new HoverIconButton({.icon = Icon::code(61093), .onTap = {}, .iconSize = 18,
                                         .inset = QMargins(6, 6, 6, 6), .hoverColor = QColor(0xFFF44336u),
                                         .height = 20, .hoverIconColor = QColor(Qt::white), .tooltip = "Remove"});
    // The hover look is set without a real pointer, by sending an enter event straight to the
    // widget. sendEvent handles it before returning, so one event on the stack can serve both
    // widgets. They are not shown yet, so the hovered state has to last until the picture is
    // taken.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(hovered, &enter);
    auto* backHovered = new MyBackButton(QStringLiteral("Back"), {});
    QCoreApplication::sendEvent(backHovered, &enter);
    return column({row({new MyBackButton(std::nullopt, {}), backHovered}),
                   row({new HoverIconButton({.icon = Icon::code(61703), .onTap = {}, .iconSize = 18,
                                             .inset = QMargins(6, 6, 6, 6), .height = 20, .tooltip = "Add files"}),
                        new HoverIconButton({.icon = Icon::code(984249), .onTap = {}, .iconSize = 18,
                                             .inset = QMargins(6, 6, 6, 6),
                                             .backgroundColor = ThemedColor([](const Fh& s) { return s.background; }),
                                             .height = 20,
                                             .iconColor = ThemedColor([](const Fh& s) { return withOpacity(s.text, 0.5); }),
                                             .tooltip = "Select All"}),
                        hovered}),
                   row({new PickDirectory(QStringLiteral("Same as input"), {}, false, 200, false),
                        new PickDirectory(QStringLiteral("/home/user/Videos/Out"), {}, true, 200, false),
                        new PickDirectory(QStringLiteral("/home/user/a very long folder name that is cut"), {}, false, 160, false)}),
                   row({new DeleteOriginalFileSwitch(false, {}, 10, false), new DeleteOriginalFileSwitch(true, {}, 10, true)}),
                   field, left,
                   row({new MyColorPicker(QStringLiteral("blur"), {}, false), new MyColorPicker(QStringLiteral("#3366CC"), {}, false),
                        new MyColorPicker(QStringLiteral("#FF0000"), {}, true)})});
  });
}

TEST_P(Gallery, Shapes) {
  renderWidget(set(), "shapes", [this] {
    auto* shapes = new QLabel;
    // Wide enough for five shapes of 70 at steps of 82: the last one starts at 328 and ends at
    // 398.
    QImage image(420, 120, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn on it.
    image.fill(set().background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double radii[] = {6, 10, 12, 30, 40};
    double x = 0;
    for (double r : radii) {
      const QRectF rect(x, 0, 70, 70);
      const SquircleBorder border(BorderSide{set().border, 1, BorderSide::Style::solid, -1}, BorderRadius::circular(r));
      // The surface is filled first and the border painted after it, so that the fill cannot cover
      // the line.
      p.fillPath(border.getOuterPath(rect), set().surface);
      border.paint(p, rect);
      x += 82;
    }
    // The painter is still in scope, so it is ended by hand: drawing must be finished before the
    // image is turned into a pixmap.
    p.end();
    shapes->setPixmap(QPixmap::fromImage(image));
    auto* dropChild = new QLabel(QStringLiteral("Drop or click to add video files"));
    dropChild->setAlignment(Qt::AlignCenter);
    dropChild->setFixedSize(400, 76);
    // Draws its dashes along a squircle path, whereas the frame further down passes no path
    // function and gets the border's own rectangle.
    auto* drop = new DottedBorder(dropChild, set().secondaryText, {3, 7}, 16, 1.5, [](QSizeF size) {
      return SquircleBorder::getPath(RRect{QRectF(QPointF(0, 0), size), BorderRadius::circular(100)});
    });
    auto* frameChild = new QWidget;
    frameChild->setFixedSize(400, 60);
    auto* frame = new DottedBorder(frameChild, QColor::fromRgba(kAccentColor), {7, 5}, 8, 2);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(40);
    slider->setFixedWidth(200);
    auto* scroll = new QScrollBar(Qt::Horizontal);
    scroll->setRange(0, 300);
    // The handle takes the page step's share of range plus page step: 100 / (300 + 100), a quarter
    // of the bar.
    scroll->setPageStep(100);
    scroll->setValue(100);
    scroll->setFixedWidth(200);
    auto* icons = new QWidget;
    auto* iconRow = new QHBoxLayout(icons);
    iconRow->setContentsMargins(0, 0, 0, 0);
    // Draws the whole icon table in one row, so a glyph that the font lacks can be spotted in the
    // picture.
    for (const IconTableEntry& e : kIconTable) {
      iconRow->addWidget(new IconView(Icon::code(e.codePoint), 16, [](const Fh& s) { return s.text; }));
    }
    return column({shapes, drop, frame, slider, scroll, icons});
  });
}

TEST_P(Gallery, ColorPickerPanel) {
  renderWidget(set(), "color_picker", [] {
    auto* picker = new ColorPicker(QColor(0xFF3366CCu), [](const QColor&) {});
    // The panel is given a fixed size here because the page layout would otherwise decide it.
    picker->setFixedSize(184, 200);
    return picker;
  });
}

TEST_P(Gallery, Feedback) {
  Window w(set());
  // The returned handle is dropped, which does not close the card, so it is still there in the
  // pictures that follow.
  showLoading(w.root, QStringLiteral("Preparing..."), QStringLiteral("Adding files to the queue..."));
  // Keeps the event loop running so that timers and repaints started by opening the card are
  // handled before the picture.
  QTest::qWait(600);
  save(w.provider.get(), QStringLiteral("loading_%1").arg(setName(set())));
  showErrorMessage(w.root, QStringLiteral("Something went wrong"));
  QTest::qWait(600);
  save(w.provider.get(), QStringLiteral("toast_%1").arg(setName(set())));
  // Opened about 600 ms after the first toast, which stays for 4 seconds and so has not closed
  // yet.
  showErrorMessage(w.root, QStringLiteral("Good job, you are all set! And a long message that wraps inside the toast"),
                   QColor::fromRgba(Toast::kSuccessColor));
  QTest::qWait(600);
  save(w.provider.get(), QStringLiteral("toast_success_%1").arg(setName(set())));
}

TEST_P(Gallery, Dialogs) {
  Window w(set());
  auto* content = new QWidget;
  auto* l = new QVBoxLayout(content);
  l->setContentsMargins(16, 16, 16, 16);
  l->addWidget(new IconView(Icon::code(58119), 24, [](const Fh& s) { return s.text; }), 0, Qt::AlignHCenter);
  auto* message = new TextLabel(QStringLiteral("Cache cleared successfully!"), TextStyle{16, 700, -0.5, std::nullopt},
                                [](const Fh& s) { return s.text; });
  message->setWordWrap(true);
  message->setAlignment(Qt::AlignCenter);
  l->addWidget(message);
  content->setFixedSize(200, 160);
  // The last argument chooses the frame: false opens a dialog here, true the alert further down.
  openDialogFrame(w.root, content, false);
  QTest::qWait(600);
  save(w.provider.get(), QStringLiteral("dialog_%1").arg(setName(set())));
  // Closed before the alert opens, so that the second picture does not show both.
  closeDialog(content);
  auto* alert = new QWidget;
  // No size is set on this content, so the alert's size follows from its texts.
  auto* al = new QVBoxLayout(alert);
  al->addWidget(new Heading(QStringLiteral("Alert"), {}, 20));
  al->addWidget(new SubtitleText(QStringLiteral("An alert of at most 300 by 300.")));
  openDialogFrame(w.root, alert, true);
  QTest::qWait(600);
  save(w.provider.get(), QStringLiteral("alert_%1").arg(setName(set())));
}

TEST_P(Gallery, PopupMenus) {
  Window w(set());
  // Given the page as parent but not added to its layout, so it stays where move() puts it.
  auto* chooser = new PickDirectory(QStringLiteral("Same as input"), {}, false, 200, false, w.root);
  chooser->move(28, 200);
  // A child added to a window that is already visible stays hidden until it is shown explicitly.
  chooser->show();
  auto* colors = new MyColorPicker(QStringLiteral("#3366CC"), {}, false, w.root);
  colors->move(600, 200);
  colors->show();
  QTest::qWait(20);
  // Opens the menu through the button's own method, with no click to aim.
  chooser->button()->showButtonMenu();
  // A menu with a current choice, near the right edge.
  QList<MyPopupMenuEntry*> entries;
  for (const char* label : {"MP4", "MKV", "MOV", "WEBM"}) {
    entries.append(new MyPopupMenuItem(QString::fromLatin1(label), {}, true, 30,
                                       new TextLabel(QString::fromLatin1(label), TextStyle{14, 400, 0, std::nullopt},
                                                     [](const Fh& s) { return s.text; })));
  }
  // The value "MKV" matches the second entry and makes it the current choice. The anchor ends at
  // 650 + 120 = 770, only 40 from the right edge, and the size passed beside it has to match the
  // window's.
  openMenu(w.root, QStringLiteral("MKV"), entries,
           RelativeRect::fromRect(QRectF(650, 380, 120, 30), QSizeF(810, 620)), nullptr, std::nullopt);
  QTest::qWait(600);
  save(w.provider.get(), QStringLiteral("popup_menus_%1").arg(setName(set())));
}

TEST_P(Gallery, QualityMenuOpen) {
  // The compressor's quality menu, as on its page and in the per-file panel (compact).
  for (bool compact : {false, true}) {
    // Each variant gets a new window, so the menu of the first cannot appear in the picture of the
    // second.
    Window w(set());
    auto* quality = new CompressPopUp(QStringLiteral("17"), {}, compact, w.root);
    // The two variants sit at different places across the window, 520 for the compact one and 130
    // for the other.
    quality->move(compact ? 520 : 130, 150);
    quality->show();
    QTest::qWait(20);
    quality->button()->showButtonMenu();
    QTest::qWait(600);
    // Gives quality_menu_dark for the page's form and quality_menu_compact_dark for the compact
    // one.
    save(w.provider.get(), QStringLiteral("quality_menu%1_%2").arg(compact ? "_compact" : "", setName(set())));
  }
}

// Saves one picture with the panel open and one after Escape, to be compared by eye.
TEST_P(Gallery, InfoPanelClosedWithEscape) {
  Window w(set());
  auto* content = new QWidget;
  content->setFixedSize(300, 200);
  openDialogFrame(w.root, content, false);
  QTest::qWait(600);
  save(w.provider.get(), QStringLiteral("escape_before_%1").arg(setName(set())));
  // Sent to the native window, as a real key press would be, so it goes to whatever has the focus.
  QTest::keyClick(w.provider->windowHandle(), Qt::Key_Escape);
  QTest::qWait(50);
  save(w.provider.get(), QStringLiteral("escape_after_%1").arg(setName(set())));
}

TEST_P(Gallery, ColorPanelOpen) {
  Window w(set());
  auto* colors = new MyColorPicker(QStringLiteral("#3366CC"), {}, false, w.root);
  colors->move(500, 150);
  colors->show();
  QTest::qWait(20);
  // Called directly with the window's size in place of a click on the picker.
  colors->onTap(w.provider->size());
  QTest::qWait(50);
  save(w.provider.get(), QStringLiteral("color_panel_%1").arg(setName(set())));
}

TEST_P(Gallery, Sheet) {
  Window w(set());
  auto* page = new Page;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new MyBackButton(QStringLiteral("Close"), {}));
  layout->addWidget(new Heading(QStringLiteral("A full-window page"), {}, 24));
  layout->addStretch();
  // showSheet returns a task; connecting it with an empty callback lets it run on while the test
  // takes its picture.
  QCoro::connect(showSheet(w.root, page), w.provider.get(), []() {});
  QTest::qWait(500);
  save(w.provider.get(), QStringLiteral("sheet_%1").arg(setName(set())));
  // Closes the sheet while the window still exists; `w` is destroyed when the test ends.
  closeDialog(page);
}

// The name function gives readable test names such as BothSets/Gallery.Labels/Dark. The names have
// to be unique within the suite and contain no spaces.
INSTANTIATE_TEST_SUITE_P(BothSets, Gallery, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });
