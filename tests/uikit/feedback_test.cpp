#include <memory>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "engine/engine_test_host.h"
#include "providers/theme_provider.h"
#include "uikit/kit_test_support.h"
#include "utils/window.h"
#include "widgets/dialog_box.h"
#include "widgets/loading_notification.h"
#include "widgets/overlay_layer.h"
#include "widgets/sheet.h"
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
    layout->addStretch();
    QObject::connect(button, &QPushButton::clicked, [this]() { ++clicks; });
    window = std::make_unique<ThemeProvider>(Fh::darkSet(), page);
    window->resize(810, 620);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  QPoint buttonCentre() const { return button->mapTo(window.get(), button->rect().center()); }
  int openLayers() const { return static_cast<int>(OverlayLayer::layersOf(window.get()).size()); }

  std::unique_ptr<ThemeProvider> window;
  QPushButton* button = nullptr;
  int clicks = 0;
};

}  // namespace

TEST_F(FeedbackTest, LoadingCardBlocksClicksToThePageUntilClosed) {
  kit_test::clickAt(window.get(), buttonCentre());
  ASSERT_EQ(clicks, 1);
  const OverlayHandle card = showLoading(window.get(), QStringLiteral("Preparing..."),
                                         QStringLiteral("Adding Files to the queue..."));
  EXPECT_TRUE(card.isOpen());
  kit_test::clickAt(window.get(), buttonCentre());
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
  const QRect inWindow(content->mapTo(window.get(), QPoint(1, 1)), LoadingNotification::kCardSize);
  EXPECT_EQ(inWindow, QRect(810 - 20 - 300, 50, 300, 60));
  card.close();
}

TEST_F(FeedbackTest, ToastClosesItselfAfterTwoSeconds) {
  const OverlayHandle toast = showErrorMessage(window.get(), QStringLiteral("Something went wrong"));
  auto* card = qobject_cast<Toast*>(toast.layer()->content());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->color().rgba(), Toast::kDefaultColor);
  QTest::qWait(1800);
  EXPECT_TRUE(toast.isOpen());
  QTRY_VERIFY_WITH_TIMEOUT(!toast.isOpen(), 600);
}

TEST_F(FeedbackTest, ToastColourIsTheCallersAndAClickOutsideClosesIt) {
  const OverlayHandle toast = showErrorMessage(window.get(), QStringLiteral("Good job, you are all set!"),
                                               QColor::fromRgba(Toast::kSuccessColor));
  EXPECT_EQ(qobject_cast<Toast*>(toast.layer()->content())->color().rgba(), Toast::kSuccessColor);
  kit_test::clickAt(window.get(), buttonCentre());
  EXPECT_FALSE(toast.isOpen());
  EXPECT_EQ(clicks, 0) << "the barrier takes the click that closes the toast";
}

TEST_F(FeedbackTest, ClosingAToastEarlyClosesNothingElseLater) {
  const OverlayHandle card = showLoading(window.get(), QStringLiteral("Preparing..."), QString());
  QWidget* dialogContent = new QWidget;
  dialogContent->setFixedSize(100, 100);
  OverlayLayer* dialog = openDialogFrame(window.get(), dialogContent, false);
  const OverlayHandle toast = showErrorMessage(window.get(), QStringLiteral("File not found!"));
  ASSERT_EQ(openLayers(), 3);
  QTest::qWait(1000);
  toast.close();
  QTest::qWait(1500);
  EXPECT_TRUE(card.isOpen());
  EXPECT_TRUE(OverlayHandle(dialog).isOpen());
  EXPECT_EQ(openLayers(), 2);
  OverlayHandle(dialog).close();
  card.close();
}

TEST_F(FeedbackTest, StackedToastsEachKeepTheirOwnLife) {
  const OverlayHandle first = showErrorMessage(window.get(), QStringLiteral("1 file(s) is not a video file."));
  QTest::qWait(700);
  const OverlayHandle second = showErrorMessage(window.get(), QStringLiteral("2 file(s) doesn't have audio."));
  const QList<OverlayLayer*> layers = OverlayLayer::layersOf(window.get());
  ASSERT_EQ(layers.size(), 2);
  EXPECT_EQ(layers.last(), second.layer()) << "the newest on top";
  EXPECT_EQ(first.layer()->content()->geometry(), second.layer()->content()->geometry());
  QTRY_VERIFY_WITH_TIMEOUT(!first.isOpen(), 2000);
  EXPECT_TRUE(second.isOpen());
  QTRY_VERIFY_WITH_TIMEOUT(!second.isOpen(), 1500);
}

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
  std::optional<std::optional<bool>> outcome;
  QCoro::connect(showDialogBox(window.get(), content), window.get(),
                 [&outcome](std::optional<bool> result) { outcome = result; });
  kit_test::clickAt(window.get(), QPoint(5, 5));
  QTest::qWait(10);
  EXPECT_FALSE(outcome.has_value());
  EXPECT_EQ(openLayers(), 1);
  closeDialog(content, true);
  QTRY_VERIFY(outcome.has_value());
  EXPECT_EQ(*outcome, std::optional<bool>(true));
  EXPECT_EQ(clicks, 0);
}

TEST_F(FeedbackTest, AlertClosesWithoutResultOnAClickOutside) {
  auto* alert = new QWidget;
  alert->setMinimumSize(500, 500);
  std::optional<std::optional<bool>> outcome;
  QCoro::connect(showDialogBoxL(window.get(), alert), window.get(),
                 [&outcome](std::optional<bool> result) { outcome = result; });
  OverlayLayer* layer = OverlayLayer::enclosing(alert);
  ASSERT_NE(layer, nullptr);
  auto* card = qobject_cast<DialogCard*>(layer->content());
  EXPECT_LE(card->cardRect().width(), 300);
  EXPECT_LE(card->cardRect().height(), 300);
  kit_test::clickAt(window.get(), QPoint(5, 5));
  QTRY_VERIFY(outcome.has_value());
  EXPECT_EQ(*outcome, std::nullopt);
}

// Presses Escape the way the keyboard does: to whatever has the focus in the window.
void pressEscape(QWidget* window) { QTest::keyClick(window->windowHandle(), Qt::Key_Escape); }

// Content with something that takes the focus, as a panel with a scrolling text does.
QWidget* focusableContent() {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  auto* text = new QPlainTextEdit(QStringLiteral("/videos/a.mp4"));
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
    QWidget* content = focusableContent();
    std::optional<std::optional<bool>> outcome;
    QCoro::Task<std::optional<bool>> shown =
        c.alert ? showDialogBoxL(window.get(), content) : showDialogBox(window.get(), content);
    QCoro::connect(std::move(shown), window.get(), [&outcome](std::optional<bool> result) { outcome = result; });
    ASSERT_EQ(openLayers(), 1);
    if (c.focusOnThePage) button->setFocus();
    pressEscape(window.get());
    ASSERT_TRUE(QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 2000));
    EXPECT_EQ(*outcome, std::nullopt);
    EXPECT_EQ(openLayers(), 0);
    EXPECT_EQ(clicks, 0);
  }
}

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
  pressEscape(window.get());
  EXPECT_TRUE(card.isOpen());
  EXPECT_TRUE(dialog.isOpen());
  card.close();
  pressEscape(window.get());
  EXPECT_FALSE(dialog.isOpen());

  auto* page = new QWidget;
  auto* layer = new OverlayLayer(window.get(), OverlayLayer::Barrier::blocking, page);
  layer->setObjectName(QStringLiteral("sheetLayer"));
  const OverlayHandle sheet(layer);
  layer->open();
  pressEscape(window.get());
  EXPECT_TRUE(sheet.isOpen());
  sheet.close();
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
  window->setMinimumSize(kNormalWindowSize);
  window->setMaximumSize(kNormalWindowSize);
  QTest::qWait(20);
  const QPoint centre = window->geometry().center();
  EngineTestHost host(window.get());
  auto* page = new QWidget;
  bool done = false;
  std::optional<QSize> sizeWhenShown;
  QCoro::connect(showSheet(window.get(), page, true), window.get(), [&done]() { done = true; });
  QTRY_VERIFY_WITH_TIMEOUT(OverlayLayer::enclosing(page) != nullptr, 3000);
  sizeWhenShown = window->size();
  EXPECT_EQ(*sizeWhenShown, kVideoEditorWindowSize);
  EXPECT_LE((window->geometry().center() - centre).manhattanLength(), 1);
  EXPECT_EQ(page->size(), kVideoEditorWindowSize);
  EXPECT_FALSE(done);
  closeDialog(page);
  QTRY_VERIFY(done);
}
