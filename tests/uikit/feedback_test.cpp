/*
 * Drives loading cards, toasts, dialogs and sheets over a real window and checks who gets the
 * input while they are open. The fixture tests open layers through the public functions, send
 * clicks and keys to the window, then read the handles, the geometry and the page button's click
 * count. A handle reports a closed layer at once, while a dialog's result and a toast's timed end
 * arrive through the event loop and have to be waited for. Two table tests check a toast's reading
 * time and placement as plain calculations, with no window.
 */
#include <memory>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "engine/engine_test_host.h"
#include "providers/theme_provider.h"
#include "support/wait.h"
#include "uikit/kit_test_support.h"
#include "utils/window.h"
#include "widgets/dialog_box.h"
#include "widgets/loading_notification.h"
#include "widgets/overlay_layer.h"
#include "widgets/sheet.h"
#include "widgets/text_label.h"
#include "widgets/toast.h"

namespace {

// A shown window of the normal size with one button that counts its clicks.
class FeedbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    button = new QPushButton(QStringLiteral("Page button"), page);
    layout->addWidget(button);
    // The stretch keeps the button at the top of the page.
    layout->addStretch();
    QObject::connect(button, &QPushButton::clicked, [this]() { ++clicks; });
    window = std::make_unique<ThemeProvider>(Fh::darkSet(), page);
    window->resize(810, 620);
    window->show();
    // Clicks, focus and mapped positions need a window that is really on screen. A failure here is
    // fatal, so the test body does not run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // In window coordinates, because the clicks are sent to the window and not to the button itself.
  QPoint buttonCentre() const { return button->mapTo(window.get(), button->rect().center()); }
  int openLayers() const { return static_cast<int>(OverlayLayer::layersOf(window.get()).size()); }

  std::unique_ptr<ThemeProvider> window;
  // Lives in the page inside `window`, so this pointer is good only as long as the window is.
  QPushButton* button = nullptr;
  int clicks = 0;
};

// Counts the presses that reach the widget it watches.
class FeedbackPressCount : public QObject {
 public:
  int presses = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Only counts: returning false lets the event go on to the watched widget as usual.
    if (event->type() == QEvent::MouseButtonPress) ++presses;
    return false;
  }
};

}  // namespace

TEST_F(FeedbackTest, LoadingCardBlocksClicksToThePageUntilClosed) {
  // A first click proves that the button can be reached, so that an unchanged count later really
  // means the card blocked it.
  kit_test::clickAt(window.get(), buttonCentre());
  ASSERT_EQ(clicks, 1);
  const OverlayHandle card =
      showLoading(window.get(), QStringLiteral("Preparing..."), QStringLiteral("Adding files to the queue..."));
  EXPECT_TRUE(card.isOpen());
  kit_test::clickAt(window.get(), buttonCentre());
  // Space would press a focused button, so the keyboard path is tried as well as the mouse.
  QTest::keyClick(window->windowHandle(), Qt::Key_Space);
  EXPECT_EQ(clicks, 1) << "the page takes no input under the card";
  card.close();
  EXPECT_FALSE(card.isOpen());
  kit_test::clickAt(window.get(), buttonCentre());
  EXPECT_EQ(clicks, 2);
}

TEST_F(FeedbackTest, LoadingCardSitsAtTheTopRight) {
  const OverlayHandle card = showLoading(window.get(), QStringLiteral("Loading..."),
                                         QStringLiteral("Gathering metadata of 3 file(s)"));
  QWidget* content = card.layer()->content();
  // The card starts one pixel inside its content widget, so its corner is mapped from (1, 1). The
  // card is 300 wide and ends 20 before the right edge of 810, which gives x = 490.
  const QRect inWindow(content->mapTo(window.get(), QPoint(1, 1)), LoadingNotification::kCardSize);
  EXPECT_EQ(inWindow, QRect(810 - 20 - 300, 50, 300, 60));
  card.close();
}

// The expected values fit 2000 ms plus 60 ms a character, held between 4000 and 15000. The 59
// characters of the third message give 2000 + 3540 = 5540, while the 15 of the first would give
// 2900 and are raised to 4000. The 400 of the last would give 26000 and are cut to 15000.
TEST(ToastLife, LongEnoughToReadTheMessage) {
  const struct {
    QString message;
    int lifeMs;
  } cases[] = {
      {"File not found!", 4000},  // never less than 4 s
      {"Something went wrong", 4000},
      {"1 file is not an image file: holiday in the mountains.heic.", 5540},
      {"3 files are not image files: a very long name of a first file.mp3, another rather long "
       "name.flac, and a third one.wav and 2 more.",
       9740},
      {QString(400, QLatin1Char('x')), 15000},  // never more than 15 s
  };
  int before = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(Toast::lifeFor(c.message), c.lifeMs) << c.message.toStdString();
    // The cases must stay ordered from short to long, since each one is compared with the one
    // before it.
    EXPECT_GE(Toast::lifeFor(c.message), before) << "a longer text never stays shorter";
    before = Toast::lifeFor(c.message);
  }
}

TEST_F(FeedbackTest, ToastClosesItselfAfterItsReadingTime) {
  const QString message = QStringLiteral("2 files are not image files: first.mp3, second.wav.");
  const OverlayHandle toast = showErrorMessage(window.get(), message);
  auto* card = qobject_cast<Toast*>(toast.layer()->content());
  ASSERT_NE(card, nullptr);
  // No colour was passed, so the card has to use the default one.
  EXPECT_EQ(card->color().rgba(), Toast::kDefaultColor);
  // The timer is looked up by its object name among the layer's children, so renaming it breaks
  // the toast tests that shorten its life.
  auto* life = toast.layer()->findChild<QTimer*>(QStringLiteral("toastLife"));
  ASSERT_NE(life, nullptr);
  EXPECT_TRUE(life->isActive());
  EXPECT_EQ(life->interval(), Toast::lifeFor(message));
  // Its time is up (the test does not wait it out).
  life->start(0);
  // The timer fires from the event loop, so the toast is still open right after the restart and
  // its end has to be waited for.
  EXPECT_TRUE(test_support::waitUntil([&] { return !toast.isOpen(); }));
}

TEST_F(FeedbackTest, ALongMessageMakesTheCardTallerToShowItWhole) {
  const OverlayHandle shortOne = showErrorMessage(window.get(), QStringLiteral("File not found!"));
  const OverlayHandle longOne = showErrorMessage(
      window.get(), QStringLiteral("3 files are not image files: a very long name of a first file.mp3, another "
                                   "rather long name.flac, a third one.wav and 2 more."));
  auto* small = qobject_cast<Toast*>(shortOne.layer()->content());
  auto* tall = qobject_cast<Toast*>(longOne.layer()->content());
  // A short message keeps the standard size; the long one may only grow in height, with the width
  // unchanged.
  EXPECT_EQ(small->cardSize(), Toast::kCardSize);
  EXPECT_EQ(tall->cardSize().width(), Toast::kCardSize.width());
  EXPECT_GT(tall->cardSize().height(), Toast::kCardSize.height());
  auto* text = tall->findChild<TextLabel*>(QStringLiteral("message"));
  ASSERT_NE(text, nullptr);
  // The label must be at least as high as its wrapped text needs at the width it was given.
  EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "no line is cut";
  shortOne.close();
  longOne.close();
}

// Unlike the loading card, a toast lets the press through: one click both closes it and reaches
// the page's button.
TEST_F(FeedbackTest, ToastColourIsTheCallersAndAClickOutsideClosesItAndStillActs) {
  const OverlayHandle toast = showErrorMessage(window.get(), QStringLiteral("Good job, you are all set!"),
                                               QColor::fromRgba(Toast::kSuccessColor));
  EXPECT_EQ(qobject_cast<Toast*>(toast.layer()->content())->color().rgba(), Toast::kSuccessColor);
  kit_test::clickAt(window.get(), buttonCentre());
  EXPECT_FALSE(toast.isOpen());
  EXPECT_EQ(clicks, 1) << "the toast takes no click meant for what is beside it";
}

TEST_F(FeedbackTest, ClosingAToastEarlyClosesNothingElseLater) {
  const OverlayHandle card = showLoading(window.get(), QStringLiteral("Preparing..."), QString());
  QWidget* dialogContent = new QWidget;
  dialogContent->setFixedSize(100, 100);
  OverlayLayer* dialog = openDialogFrame(window.get(), dialogContent, false);
  const OverlayHandle toast = showErrorMessage(window.get(), QStringLiteral("File not found!"));
  // The card, the dialog and the toast, each in a layer of its own.
  ASSERT_EQ(openLayers(), 3);
  // Closing the toast may delete its layer and the timer with it; QPointer then turns null instead
  // of dangling, and the restart below is skipped.
  QPointer<QTimer> life = toast.layer()->findChild<QTimer*>(QStringLiteral("toastLife"));
  ASSERT_FALSE(life.isNull());
  toast.close();
  // Were its timer still to fire, it would find only its own closed layer.
  if (life) life->start(0);
  test_support::settle();  // the timer has fired and what it queued has run
  EXPECT_TRUE(card.isOpen());
  // A temporary handle only looks at the layer: it goes away here and the dialog is still counted
  // as open on the next line.
  EXPECT_TRUE(OverlayHandle(dialog).isOpen());
  EXPECT_EQ(openLayers(), 2);
  OverlayHandle(dialog).close();
  card.close();
}

TEST_F(FeedbackTest, StackedToastsEachKeepTheirOwnLife) {
  const OverlayHandle first = showErrorMessage(window.get(), QStringLiteral("1 file(s) is not a video file."));
  const OverlayHandle second = showErrorMessage(window.get(), QStringLiteral("2 file(s) doesn't have audio."));
  // The layers are listed from bottom to top, so the last one is the topmost.
  const QList<OverlayLayer*> layers = OverlayLayer::layersOf(window.get());
  ASSERT_EQ(layers.size(), 2);
  EXPECT_EQ(layers.last(), second.layer()) << "the newest on top";
  // Toasts do not make way for each other: the newer one lies exactly over the older one.
  EXPECT_EQ(first.layer()->content()->geometry(), second.layer()->content()->geometry());
  // Only the first toast's timer is cut short, so the second one closing as well would mean that
  // they share a life.
  first.layer()->findChild<QTimer*>(QStringLiteral("toastLife"))->start(0);
  EXPECT_TRUE(test_support::waitUntil([&] { return !first.isOpen(); }));
  EXPECT_TRUE(second.isOpen()) << "the first one's time is its own";
  second.layer()->findChild<QTimer*>(QStringLiteral("toastLife"))->start(0);
  EXPECT_TRUE(test_support::waitUntil([&] { return !second.isOpen(); }));
}

// A card in the way moves down until it is clear. The button ends at y = 40 + 30 = 70, so the card
// starts at 70. The dialog's header ends at 155 and its rows start at 190; that gap of 35 is too
// small for a card of 60, so it goes below the rows, at 190 + 310 = 500. Only when the right side
// has no clear place is the left side tried, at x = 20.
TEST(ToastPlacement, TheTopRightUnlessThatCoversAControl) {
  const QSize window(810, 620);
  const QSize card(300, 60);
  // The usual place: x = 810 - 20 - 300 = 490 and y = 50.
  const QRect topRight(490, 50, 300, 60);
  const struct {
    const char* name;
    QList<QRect> controls;
    QRect place;
  } cases[] = {
      {"nothing there", {}, topRight},
      {"controls elsewhere", {QRect(12, 84, 176, 32), QRect(620, 570, 160, 36)}, topRight},
      {"a button at the top right goes over: just under it", {QRect(700, 40, 90, 30)}, QRect(490, 70, 300, 60)},
      {"a dialog's header and rows: under them",
       {QRect(225, 45, 360, 110), QRect(225, 190, 350, 310)},
       QRect(490, 500, 300, 60)},
      {"the whole right side taken: the left side", {QRect(400, 0, 410, 620)}, QRect(20, 50, 300, 60)},
      // Nowhere clear: the least covered place.
      {"everything taken", {QRect(0, 0, 810, 560), QRect(330, 560, 480, 60)}, QRect(20, 540, 300, 60)},
  };
  // With everything taken, the card at (20, 540) overlaps the upper control by just 20 rows, 540
  // to 560. It ends at x = 320, short of the lower control that starts at 330.
  for (const auto& c : cases) EXPECT_EQ(Toast::placeCard(window, card, c.controls), c.place) << c.name;
}

TEST_F(FeedbackTest, AToastKeepsClearOfTheControlsOfWhatItLiesOver) {
  // A button where a toast usually goes.
  auto* corner = new QPushButton(QStringLiteral("Corner"), window.get());
  // Overlaps the usual card place, which spans 490 to 790 across and 50 to 110 down, so the toast
  // has to move.
  corner->setGeometry(600, 60, 150, 30);
  corner->show();
  const OverlayHandle toast = showErrorMessage(window.get(), QStringLiteral("Something went wrong"));
  // cardRect() is in the content's own coordinates, so it is shifted into the window's before it
  // is compared with the button.
  const QRect shown = qobject_cast<Toast*>(toast.layer()->content())
                          ->cardRect()
                          .translated(toast.layer()->content()->mapTo(window.get(), QPoint(0, 0)));
  EXPECT_FALSE(shown.intersects(corner->geometry()));
  EXPECT_FALSE(shown.intersects(QRect(buttonCentre() - QPoint(1, 1), QSize(2, 2))));
  toast.close();
  // Over a dialog only the dialog's controls count: the page's button lies under its barrier.
  auto* content = new QWidget;
  content->setFixedSize(400, 400);
  auto* inside = new QPushButton(QStringLiteral("Inside"), content);
  inside->setGeometry(0, 0, 400, 60);
  // The corner button stays on the page at the usual toast place. Were it still counted, the next
  // toast could not sit at (490, 50).
  OverlayLayer* dialog = openDialogFrame(window.get(), content, false);
  const OverlayHandle over = showErrorMessage(window.get(), QStringLiteral("Something went wrong"));
  const QRect overRect = qobject_cast<Toast*>(over.layer()->content())
                             ->cardRect()
                             .translated(over.layer()->content()->mapTo(window.get(), QPoint(0, 0)));
  EXPECT_FALSE(overRect.intersects(QRect(inside->mapTo(window.get(), QPoint(0, 0)), inside->size())));
  EXPECT_EQ(overRect.topLeft(), QPoint(490, 50)) << "the page's own button does not count under a dialog";
  over.close();
  OverlayHandle(dialog).close();
}

// A null context gives back handles that are already closed, and closing such a handle again does
// no harm.
TEST_F(FeedbackTest, WithoutAContextNothingIsShown) {
  const OverlayHandle card = showLoading(nullptr, QStringLiteral("Loading..."), QString());
  const OverlayHandle toast = showErrorMessage(nullptr, QStringLiteral("Something went wrong"));
  EXPECT_FALSE(card.isOpen());
  EXPECT_FALSE(toast.isOpen());
  card.close();
  toast.close();
}

TEST_F(FeedbackTest, DialogIgnoresOutsideClicksAndCompletesWithTheContentsResult) {
  auto* content = new QWidget;
  content->setFixedSize(200, 160);
  // The outer optional tells whether the dialog has ended, the inner one holds its result. An
  // ended dialog without a result is therefore different from one that is still open.
  std::optional<std::optional<bool>> outcome;
  QCoro::connect(showDialogBox(window.get(), content), window.get(),
                 [&outcome](std::optional<bool> result) { outcome = result; });
  // A point near the window's corner, well outside the content of 200 by 160.
  kit_test::clickAt(window.get(), QPoint(5, 5));
  test_support::settle();  // a close of the dialog would have come by now
  EXPECT_FALSE(outcome.has_value());
  EXPECT_EQ(openLayers(), 1);
  // The dialog is found from its content, and the value passed here becomes the result of the
  // awaited task.
  closeDialog(content, true);
  ASSERT_TRUE(test_support::waitUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, std::optional<bool>(true));
  EXPECT_EQ(clicks, 0);
}

TEST_F(FeedbackTest, AlertClosesWithoutResultOnAClickOutside) {
  auto* alert = new QWidget;
  // Asks for more than an alert may have, so that the limit of 300 by 300 is really put to the
  // test.
  alert->setMinimumSize(500, 500);
  std::optional<std::optional<bool>> outcome;
  QCoro::connect(showDialogBoxL(window.get(), alert), window.get(),
                 [&outcome](std::optional<bool> result) { outcome = result; });
  // The layer is there as soon as the call returns; only the result comes later.
  OverlayLayer* layer = OverlayLayer::enclosing(alert);
  ASSERT_NE(layer, nullptr);
  auto* card = qobject_cast<DialogCard*>(layer->content());
  EXPECT_LE(card->cardRect().width(), 300);
  EXPECT_LE(card->cardRect().height(), 300);
  // The same click that a dialog ignores closes an alert and completes it with an empty result.
  kit_test::clickAt(window.get(), QPoint(5, 5));
  ASSERT_TRUE(test_support::waitUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, std::nullopt);
}

// Presses Escape the way the keyboard does: to whatever has the focus in the window.
void pressEscape(QWidget* window) { QTest::keyClick(window->windowHandle(), Qt::Key_Escape); }

// Content with something that takes the focus, as a panel with a scrolling text does.
QWidget* focusableContent() {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  auto* text = new QPlainTextEdit(QStringLiteral("/videos/a.mp4"));
  // Read-only text still takes the keyboard focus, which is what these tests need from it.
  text->setReadOnly(true);
  layout->addWidget(text);
  content->setFixedSize(300, 200);
  return content;
}

TEST_F(FeedbackTest, EscapeClosesADialogOrAlertWithoutAResult) {
  struct Case {
    const char* name;
    bool alert;
    bool focusOnThePage;  // the focus stayed behind the frame
  };
  const Case cases[] = {
      {"dialog, focus inside", false, false},
      {"alert, focus inside", true, false},
      {"dialog, focus on the page", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs new content, because the frame of the case before has been closed together
    // with its own.
    QWidget* content = focusableContent();
    // The callback holds a reference to this local, so each pass waits for the result before the
    // variable goes out of scope.
    std::optional<std::optional<bool>> outcome;
    QCoro::Task<std::optional<bool>> shown =
        c.alert ? showDialogBoxL(window.get(), content) : showDialogBox(window.get(), content);
    QCoro::connect(std::move(shown), window.get(), [&outcome](std::optional<bool> result) { outcome = result; });
    ASSERT_EQ(openLayers(), 1);
    // Puts the focus back on the page after the frame has opened; Escape must still close the
    // frame and not be lost to the button.
    if (c.focusOnThePage) button->setFocus();
    pressEscape(window.get());
    ASSERT_TRUE(QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 60000));
    EXPECT_EQ(*outcome, std::nullopt);
    EXPECT_EQ(openLayers(), 0);
    // The key must not press the page's button either, even when that button has the focus.
    EXPECT_EQ(clicks, 0);
  }
}

// One key press closes one frame: the upper one goes first, and only the next press reaches the
// one below.
TEST_F(FeedbackTest, EscapeClosesOnlyTheTopmostFrame) {
  QWidget* below = focusableContent();
  QWidget* above = focusableContent();
  const OverlayHandle first(openDialogFrame(window.get(), below, false));
  const OverlayHandle second(openDialogFrame(window.get(), above, false));
  pressEscape(window.get());
  EXPECT_FALSE(second.isOpen());
  EXPECT_TRUE(first.isOpen());
  pressEscape(window.get());
  EXPECT_FALSE(first.isOpen());
}

TEST_F(FeedbackTest, EscapeLeavesWhatCannotBeDismissed) {
  // A busy card over a dialog keeps the dialog; a sheet's page closes itself.
  const OverlayHandle dialog(openDialogFrame(window.get(), focusableContent(), false));
  const OverlayHandle card = showLoading(window.get(), QStringLiteral("Preparing..."), QStringLiteral("..."));
  // The card is on top and ignores Escape, and the key is not passed on to the dialog underneath.
  pressEscape(window.get());
  EXPECT_TRUE(card.isOpen());
  EXPECT_TRUE(dialog.isOpen());
  card.close();
  // With the card gone the dialog is topmost again, so the same key now closes it.
  pressEscape(window.get());
  EXPECT_FALSE(dialog.isOpen());

  auto* page = new QWidget;
  // A blocking layer with a sheet's object name takes the place of a real sheet, without the
  // window growing.
  auto* layer = new OverlayLayer(window.get(), OverlayLayer::Barrier::blocking, page);
  layer->setObjectName(QStringLiteral("sheetLayer"));
  const OverlayHandle sheet(layer);
  layer->open();
  pressEscape(window.get());
  EXPECT_TRUE(sheet.isOpen());
  sheet.close();
}

// A layer over the whole window (a sheet's page) takes every press meant for the page under it.
// A blocking layer hands the presses its content left on to the window itself, which moves by
// its top strip; a dismissible one closes on them.
TEST_F(FeedbackTest, PressesALayerLeavesReachTheWindowOnlyThroughABlockingLayer) {
  struct Case {
    OverlayLayer::Barrier barrier;
    int windowPresses;
    bool staysOpen;
  };
  for (const Case& c :
       {Case{OverlayLayer::Barrier::blocking, 2, true}, Case{OverlayLayer::Barrier::dismissible, 0, false}}) {
    SCOPED_TRACE(c.staysOpen ? "blocking" : "dismissible");
    // Declared inside the loop, so each case counts from zero.
    FeedbackPressCount atWindow;
    window->installEventFilter(&atWindow);
    auto* page = new QWidget;
    auto* layer = new OverlayLayer(window.get(), c.barrier, page);
    // The content fills the whole window, so its coordinates are the same as the window's.
    layer->setContentPlacer([](QSize size) { return QRect(QPoint(0, 0), size); });
    // With an empty hit area the content claims no point, so each press on it counts as left over.
    layer->setHitArea([] { return QRect(); });
    const OverlayHandle handle(layer);
    layer->open();
    // Over the page's button, and in the window's top strip (a dismissible layer is gone after one).
    for (const QPoint at : {buttonCentre(), QPoint(300, 10)}) {
      // The first press closes a dismissible layer, and its page must not be used after that.
      if (!handle.isOpen()) break;
      QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, at);
    }
    EXPECT_EQ(clicks, 0) << "the page under the layer gets no press";
    // A blocking layer passes on both presses, 2 in all; a dismissible one uses the first to close
    // and passes on none.
    EXPECT_EQ(atWindow.presses, c.windowPresses);
    EXPECT_EQ(handle.isOpen(), c.staysOpen);
    // The filter is a local of this pass, so it is taken off the window before it is destroyed.
    window->removeEventFilter(&atWindow);
    handle.close();
  }
}

TEST_F(FeedbackTest, EscapeOverAToastClosesTheToastFirst) {
  const OverlayHandle dialog(openDialogFrame(window.get(), focusableContent(), false));
  const OverlayHandle toast = showErrorMessage(window.get(), QStringLiteral("Something went wrong"));
  pressEscape(window.get());
  EXPECT_FALSE(toast.isOpen());
  EXPECT_TRUE(dialog.isOpen());
  pressEscape(window.get());
  EXPECT_FALSE(dialog.isOpen());
}

TEST_F(FeedbackTest, SheetGrowsTheWindowAroundItsCentreBeforeThePageShows) {
  window->move(100, 80);
  // Equal minimum and maximum sizes pin the window, so the sheet can only grow it by changing
  // these limits as well.
  window->setMinimumSize(kNormalWindowSize);
  window->setMaximumSize(kNormalWindowSize);
  // Gives the move and the new limits time to take effect before the centre is read as the
  // reference.
  QTest::qWait(20);
  const QPoint centre = window->geometry().center();
  EngineTestHost host(window.get());
  auto* page = new QWidget;
  bool done = false;
  std::optional<QSize> sizeWhenShown;
  QCoro::connect(showSheet(window.get(), page, true), window.get(), [&done]() { done = true; });
  // The page gets its layer only after some turns of the event loop, unlike a dialog's content, so
  // it is waited for.
  QTRY_VERIFY_WITH_TIMEOUT(OverlayLayer::enclosing(page) != nullptr, 3000);
  // Read as soon as the page has a layer: the full size at this point shows that the growth came
  // first.
  sizeWhenShown = window->size();
  EXPECT_EQ(*sizeWhenShown, kVideoEditorWindowSize);
  // Halving an odd size difference can shift the centre, so a distance of one pixel in all is
  // allowed.
  EXPECT_LE((window->geometry().center() - centre).manhattanLength(), 1);
  EXPECT_EQ(page->size(), kVideoEditorWindowSize);
  // The task stays pending while the sheet is open and ends only through closeDialog.
  EXPECT_FALSE(done);
  closeDialog(page);
  ASSERT_TRUE(test_support::waitUntil([&] { return done; }));
}
