/*
 * Checks one row of the output list and its menu, from the decisions behind them up to the
 * finished widgets. The first tests run tables through the row's static functions, which turn a
 * record's status, origin and paths into a look, a text or a picture, and several also build the
 * tile to see that it agrees. The menu tests swap the desktop's open and reveal actions for a
 * recorder, so no outside program is started. The last group gives the row a task provider, whose
 * running id decides whether progress is shown and whose sample signal moves the bar.
 */
#include <memory>
#include <vector>

#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include "outputs/outputs_test_support.h"
#include "providers/feedback.h"
#include "providers/task_provider.h"
#include "widgets/hover_icon_button.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/output_widgets/output_file_popup.h"
#include "widgets/output_widgets/output_list_tile.h"
#include "widgets/output_widgets/output_progress_bar.h"
#include "widgets/output_widgets/output_progress_view.h"
#include "widgets/output_widgets/output_summary_registry.h"
#include "widgets/overlay_layer.h"
#include "widgets/text_label.h"
#include "widgets/thumbnail_view.h"
#include "widgets/toast.h"

namespace {

using outputs_test::OutputsTest;
using Kind = OutputListTile::RowKind;
using Action = OutputListTile::RowAction;
using Thumb = OutputListTile::ThumbnailKind;

// Paths are plain strings that need not exist on disk. Pass std::nullopt for a record without an
// output; leaving the argument out gives one that has it.
OutputFile record(TaskFrom from, OutputStatus status, std::optional<QString> outputPath = QStringLiteral("/out/b.mp4")) {
  OutputFile file(from, MediaInformation(), QStringLiteral("/in/a.mov"), status);
  file.outputPath = std::move(outputPath);
  file.thumbnailPath = QStringLiteral("/thumbs/a.jpg");
  return file;
}

TEST(OutputRowTables, EachStatusGetsItsLookPendingFlagAndActions) {
  struct Case {
    OutputStatus status;
    Kind kind;
    // Pending covers more than waiting or running work: cancelled and failed rows count as well,
    // and success is the one status that does not.
    bool pending;
    bool onDelete;
    Action action;
  };
  const Case cases[] = {
      {OutputStatus::success, Kind::success, false, true, Action::menu},
      {OutputStatus::cancelled, Kind::cancelled, true, false, Action::retry},
      {OutputStatus::failed, Kind::failed, true, false, Action::retry},
      {OutputStatus::running, Kind::running, true, false, Action::none},
      {OutputStatus::inQueue, Kind::queued, true, false, Action::cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(outputStatusName(c.status).toStdString());
    // The status is first mapped to a kind, and the delete rule and the action are then derived
    // from that kind. The tile built below must show exactly the control the action names.
    EXPECT_EQ(OutputListTile::rowKindOf(c.status), c.kind);
    EXPECT_EQ(OutputListTile::isPending(c.status), c.pending);
    EXPECT_EQ(OutputListTile::passesOnDelete(c.kind), c.onDelete);
    EXPECT_EQ(OutputListTile::actionOf(c.kind), c.action);

    bool deleted = false;
    auto* leading = new QWidget;
    OutputListTile tile(record(TaskFrom::videoConverter, c.status), leading, [&] { deleted = true; });
    EXPECT_EQ(tile.leading(), leading);  // every row keeps its leading box
    EXPECT_EQ(tile.menu() != nullptr, c.action == Action::menu);
    EXPECT_EQ(tile.cancelButton() != nullptr, c.action == Action::cancel);
    EXPECT_EQ(tile.retryButton() != nullptr, c.action == Action::retry);
    if (tile.menu()) {
      EXPECT_TRUE(tile.menu()->hasDeleteCallback());
    }
    const auto* status = tile.findChild<TextLabel*>("outputStatusText");
    if (c.kind == Kind::cancelled) {
      ASSERT_NE(status, nullptr);
      EXPECT_EQ(status->label(), "Cancelled");
      // fromRgba() reads the value as alpha, red, green, blue, so the leading FF means fully
      // opaque.
      EXPECT_EQ(status->color(), QColor::fromRgba(0xFFDC8647));
    } else if (c.kind == Kind::failed) {
      ASSERT_NE(status, nullptr);
      EXPECT_EQ(status->label(), "Failed");
    } else {
      EXPECT_EQ(status, nullptr);
    }
    // Building the row must not run the delete callback, merely hand it on.
    EXPECT_FALSE(deleted);
  }
}

TEST(OutputRowTables, PercentagesPrintInShortestFormWithAtLeastOneDecimal) {
  // At most two decimals are kept and trailing zeros go, down to one decimal: 33.333 gives 33.33
  // and 7 gives 7.0. Rounding can carry, so 99.999 prints as 100.0, and values above 100 are not
  // clamped.
  const std::pair<double, const char*> cases[] = {
      {7, "7.0"},      {42.17, "42.17"}, {42.1, "42.1"},   {100, "100.0"},  {0, "0.0"},
      {0.05, "0.05"},  {12.5, "12.5"},   {33.333, "33.33"}, {99.999, "100.0"}, {104.2, "104.2"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(OutputListTile::percentText(value), text) << value;
}

TEST(OutputRowTables, TheActivityTextFollowsTheTool) {
  const std::pair<TaskFrom, const char*> cases[] = {
      {TaskFrom::videoConverter, "Converting..."},     {TaskFrom::videoCompressor, "Compressing..."},
      {TaskFrom::videoChangeSpeed, "Changing Speed..."}, {TaskFrom::audioExtractor, "Extracting..."},
      {TaskFrom::gifMaker, "Making GIF..."},           {TaskFrom::videoMerger, "Merging..."},
      {TaskFrom::videoResizer, "Resizing..."},         {TaskFrom::videoFlipRotate, "Flipping / Rotating..."},
  };
  for (const auto& [from, text] : cases) EXPECT_EQ(OutputListTile::statusMessageOf(from), text);
  // Walks every origin, so one added without a text of its own is expected to fall back to the
  // general message.
  for (TaskFrom from : allTaskFroms()) {
    bool listed = false;
    for (const auto& c : cases) listed = listed || c.first == from;
    if (!listed) {
      EXPECT_EQ(OutputListTile::statusMessageOf(from), "Processing...") << taskFromName(from).toStdString();
    }
  }
}

TEST(OutputRowTables, ThumbnailsFollowTheOrigin) {
  for (TaskFrom from : allTaskFroms()) {
    // `all` is the filter value for every tool, not the origin of a record.
    if (from == TaskFrom::all) continue;
    SCOPED_TRACE(taskFromName(from).toStdString());
    const OutputFile file = record(from, OutputStatus::success);
    // Video is the default, an image origin replaces it, and the four audio origins are tested
    // last so that they win over both.
    Thumb expected = Thumb::video;
    if (file.fromImage()) expected = Thumb::image;
    if (from == TaskFrom::audioConverter || from == TaskFrom::audioMerger || from == TaskFrom::audioMetadata ||
        from == TaskFrom::audioExtractor) {
      expected = Thumb::audio;
    }
    EXPECT_EQ(OutputListTile::thumbnailKindOf(file), expected);
    OutputListTile tile(file);
    // The tile must create the widget class that belongs to the kind, not just report the right
    // kind.
    switch (expected) {
      case Thumb::image:
        EXPECT_NE(qobject_cast<HoverImageThumbnail*>(tile.thumbnail()), nullptr);
        break;
      case Thumb::audio:
        EXPECT_NE(qobject_cast<HoverAudioThumbnail*>(tile.thumbnail()), nullptr);
        break;
      case Thumb::video:
        EXPECT_NE(qobject_cast<HoverThumbnail*>(tile.thumbnail()), nullptr);
        break;
    }
  }
  // Checked by itself because the name begins with audio, yet its row gets a video picture.
  EXPECT_EQ(OutputListTile::thumbnailKindOf(record(TaskFrom::audioWaveformVideo, OutputStatus::success)), Thumb::video);
}

TEST(OutputRowTables, PictureAndNameComeFromTheOutputOnceThereIsOne) {
  struct Case {
    OutputStatus status;
    std::optional<QString> output;
    const char* picture;
    const char* name;
  };
  // The picture uses the output path as soon as one is set, whatever the status. The name switches
  // later: a running or queued row with /out/b.mp4 still reads a.mov, while a failed one already
  // reads b.mp4.
  const Case cases[] = {
      {OutputStatus::success, QStringLiteral("/out/b.mp4"), "/out/b.mp4", "b.mp4"},
      {OutputStatus::success, std::nullopt, "/in/a.mov", "a.mov"},
      {OutputStatus::failed, QStringLiteral("/out/b.mp4"), "/out/b.mp4", "b.mp4"},
      {OutputStatus::running, QStringLiteral("/out/b.mp4"), "/out/b.mp4", "a.mov"},
      {OutputStatus::inQueue, QStringLiteral("/out/b.mp4"), "/out/b.mp4", "a.mov"},
  };
  for (const Case& c : cases) {
    const OutputFile file = record(TaskFrom::videoConverter, c.status, c.output);
    EXPECT_EQ(OutputListTile::picturePathOf(file), c.picture);
    EXPECT_EQ(OutputListTile::fileNameOf(file), c.name);
  }
}

// The row says why in its own text: the record's paths as short file names, so the cause that
// follows them stays in view; other words stay as the tool wrote them.
TEST(OutputRowTables, TheReasonNamesTheRecordsFilesShortly) {
  // This name has 68 characters. The expected text keeps 26 in front and 13 behind an ellipsis, 40
  // in all, so the number and the extension survive.
  const QString longName = QString(60, 'x') + "_(1).mp4";
  // Each of these letters takes two QString units. The front part stops at 25 units (1 + 12 * 2)
  // and the end at 12 (4 * 2 + 4), because one more unit on either side would cut a letter in
  // half.
  const QString emoji = "a" + QString("\U0001F600").repeated(30) + ".mp4";
  struct Case {
    const char* name;
    QString input;
    QString output;
    QString reason;
    QString shown;
  };
  const std::vector<Case> cases{
      {"a long output name", "/in/a.mov", "/out/" + longName, "/out/" + longName + ": File name too long",
       QString(26, 'x') + "…" + QString(5, 'x') + "_(1).mp4: File name too long"},
      {"a short input name, two lines", "/in/clip.mov", "/out/clip_(1).flv",
       "[flv] one audio stream\nError reading /in/clip.mov here", "[flv] one audio stream · Error reading clip.mov here"},
      {"a name of four-byte letters", "/in/a.mov", "/out/" + emoji, "/out/" + emoji + ": denied",
       "a" + QString("\U0001F600").repeated(12) + "…" + QString("\U0001F600").repeated(4) + ".mp4: denied"},
      {"other paths stay", "/in/a.mov", "/out/a_(1).mp4", "/tmp/else.mp4 is busy", "/tmp/else.mp4 is busy"},
  };
  for (const Case& c : cases) {
    OutputFile file(TaskFrom::videoConverter, MediaInformation(), c.input, OutputStatus::failed);
    file.outputPath = c.output;
    file.failReason = c.reason;
    EXPECT_EQ(OutputListTile::reasonTextOf(file), c.shown) << c.name;
  }
  // A record without a reason gives an empty text. Null and empty QStrings compare equal, so
  // either one passes.
  OutputFile none(TaskFrom::videoConverter, MediaInformation(), "/in/a.mov", OutputStatus::failed);
  EXPECT_EQ(OutputListTile::reasonTextOf(none), QString());
}

TEST(OutputRowSummary, ComesFromTheRegistryElseAnEmptyBox) {
  OutputSummaryRegistry::instance().unregisterSummary(TaskFrom::gifMaker);  // the tool's own summary
  OutputListTile plain(record(TaskFrom::gifMaker, OutputStatus::success));
  EXPECT_EQ(plain.summary()->objectName(), "emptySummary");
  // Starts as true so that the false expected after the first tile proves the builder really ran
  // with that value.
  bool seenPending = true;
  // The registry is shared by the whole process, and this builder captures a local variable by
  // reference, so it must be unregistered before the test returns.
  OutputSummaryRegistry::instance().registerSummary(
      TaskFrom::gifMaker, [&](const OutputFile& file, bool pending, QWidget* parent) -> QWidget* {
        seenPending = pending;
        auto* label = new QWidget(parent);
        label->setObjectName("summaryOf_" + taskFromName(file.from));
        return label;
      });
  OutputListTile done(record(TaskFrom::gifMaker, OutputStatus::success));
  EXPECT_EQ(done.summary()->objectName(), "summaryOf_gifMaker");
  EXPECT_FALSE(seenPending);
  OutputListTile queued(record(TaskFrom::gifMaker, OutputStatus::inQueue));
  EXPECT_TRUE(seenPending);
  OutputSummaryRegistry::instance().unregisterSummary(TaskFrom::gifMaker);
  // A summary belongs to one tool, so registering one for `all` is refused with an exception and
  // the builder is not called.
  EXPECT_THROW(OutputSummaryRegistry::instance().registerSummary(TaskFrom::all, [](const OutputFile&, bool, QWidget*) {
    return static_cast<QWidget*>(nullptr);
  }),
               std::invalid_argument);
}

// Stands in for the desktop: records each path and answers with `answer`.
class OpenerRecorder {
 public:
  OpenerRecorder() {
    // The first opener opens a file, the second reveals it. Both capture `this`, so the recorder
    // has to outlive any tap on a menu entry.
    OutputFilePopup::setOpeners({[this](const QString& p) { return record(opened, p); },
                                 [this](const QString& p) { return record(revealed, p); }});
  }
  // Takes the openers out again, since their captured pointer would dangle once the recorder is
  // gone.
  ~OpenerRecorder() { OutputFilePopup::setOpeners({}); }
  QStringList opened;
  QStringList revealed;
  // Read at the moment of a tap, so a test can set it any time before that.
  OsOpenResult answer = OsOpenResult::done;

 private:
  // A QCoro task starts running at once and this one has nothing to wait for, so the path is
  // recorded before the call returns and can be checked right after a tap. The path is taken by
  // value because a coroutine may outlive its caller's string. Inside this class the name hides
  // the free function record().
  QCoro::Task<OsOpenResult> record(QStringList& into, QString path) {
    into << path;
    co_return answer;
  }
};

QStringList toastsOver(const QWidget* window) {
  QStringList messages;
  for (OverlayLayer* layer : OverlayLayer::layersOf(window)) {
    // Layers with other content, such as the info panel, fail the cast and are skipped.
    if (auto* toast = qobject_cast<Toast*>(layer->content())) messages << toast->message();
  }
  return messages;
}

TEST(OutputMenu, HasItsFourEntriesAndTheFileActionsNeedAnOutputPath) {
  OpenerRecorder recorder;
  int deletes = 0;
  OutputFilePopup withPath(record(TaskFrom::videoConverter, OutputStatus::success), [&] { ++deletes; });
  const QList<MyPopupMenuEntry*> items = withPath.buildItems();
  // Fatal, because the entries are indexed below. The caller owns what buildItems() returns, hence
  // the qDeleteAll() at the end.
  ASSERT_EQ(items.size(), 4);
  const QStringList labels = {"Show in File Manager", "Open file", "Show info", "Remove from history"};
  for (int i = 0; i < 4; ++i) {
    auto* item = qobject_cast<MyPopupMenuItem*>(items[i]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->value().toString(), labels[i]);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->height(), 30);
  }
  // Entry 2, the info panel, is left out, as this popup has no window around it.
  qobject_cast<MyPopupMenuItem*>(items[0])->runOnTap();
  qobject_cast<MyPopupMenuItem*>(items[1])->runOnTap();
  qobject_cast<MyPopupMenuItem*>(items[3])->runOnTap();
  EXPECT_EQ(recorder.revealed, QStringList{"/out/b.mp4"});
  EXPECT_EQ(recorder.opened, QStringList{"/out/b.mp4"});
  EXPECT_EQ(deletes, 1);
  qDeleteAll(items);

  // Neither an output path nor a delete callback: the three taps must do nothing, so both recorded
  // lists stay at the single entry from the first popup.
  OutputFilePopup withoutPath(record(TaskFrom::videoConverter, OutputStatus::success, std::nullopt));
  const QList<MyPopupMenuEntry*> bare = withoutPath.buildItems();
  for (int i : {0, 1, 3}) qobject_cast<MyPopupMenuItem*>(bare[i])->runOnTap();  // no callback: nothing
  EXPECT_EQ(recorder.revealed.size(), 1);
  EXPECT_EQ(recorder.opened.size(), 1);
  qDeleteAll(bare);
  EXPECT_EQ(withPath.button()->toolTip(), "More");
}

TEST(OutputMenu, NoEntryNamesAProgramOfAnotherSystem) {
  OutputFilePopup popup(record(TaskFrom::videoConverter, OutputStatus::success));
  const QList<MyPopupMenuEntry*> items = popup.buildItems();
  for (MyPopupMenuEntry* entry : items) {
    const QString label = qobject_cast<MyPopupMenuItem*>(entry)->value().toString();
    EXPECT_FALSE(label.contains("Finder")) << label.toStdString();
    EXPECT_FALSE(label.contains("Explorer")) << label.toStdString();
  }
  qDeleteAll(items);
}

TEST(OutputMenu, AFileActionTheDesktopCouldNotDoIsToldWithAToast) {
  struct Case {
    const char* name;
    int entry;  // 0: show in the file manager, 1: open
    OsOpenResult answer;
    // Empty when the desktop did what was asked, as success is not announced.
    QStringList toasts;
  };
  const Case cases[] = {
      {"reveal done", 0, OsOpenResult::done, {}},
      {"open done", 1, OsOpenResult::done, {}},
      {"reveal without a file manager", 0, OsOpenResult::failed, {OutputFilePopup::revealFailedText()}},
      {"open without a launcher", 1, OsOpenResult::failed, {OutputFilePopup::openFailedText()}},
      {"reveal a deleted output", 0, OsOpenResult::notFound, {"File not found!"}},
      {"open a deleted output", 1, OsOpenResult::notFound, {"File not found!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the window and so destroyed after it, which keeps the openers in place for
    // as long as the popup exists.
    OpenerRecorder recorder;
    recorder.answer = c.answer;
    QWidget window;
    window.resize(600, 400);
    auto* popup = new OutputFilePopup(record(TaskFrom::videoConverter, OutputStatus::success), {}, &window);
    window.show();
    const QList<MyPopupMenuEntry*> items = popup->buildItems();
    qobject_cast<MyPopupMenuItem*>(items[c.entry])->runOnTap();
    // The toast may come after the tap returns, so both conditions are polled together. The two
    // checks that follow repeat them to print the actual values when the wait runs out.
    EXPECT_TRUE(outputs_test::waitUntil(
        [&] { return recorder.opened.size() + recorder.revealed.size() == 1 && toastsOver(&window) == c.toasts; }));
    EXPECT_EQ(recorder.opened.size() + recorder.revealed.size(), 1);
    EXPECT_EQ(toastsOver(&window), c.toasts);
    qDeleteAll(items);
  }
}

TEST(OutputMenu, AnAnswerAfterTheWindowHasGoneShowsNothing) {
  OpenerRecorder recorder;
  recorder.answer = OsOpenResult::failed;
  auto window = std::make_unique<QWidget>();
  auto* popup = new OutputFilePopup(record(TaskFrom::videoConverter, OutputStatus::success), {}, window.get());
  const QList<MyPopupMenuEntry*> items = popup->buildItems();
  // Deletes the popup along with its parent window, so `popup` must not be used from here on. The
  // entries remain, and tapping one still reaches the opener, whose failed answer then has no
  // window left for a toast.
  window.reset();
  qobject_cast<MyPopupMenuItem*>(items[1])->runOnTap();
  EXPECT_EQ(recorder.opened.size(), 1);
  qDeleteAll(items);
}

TEST(OutputMenu, EscapeClosesTheInfoPanel) {
  QWidget window;
  window.resize(810, 620);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  OutputFilePopup::showInfo(&window, record(TaskFrom::videoConverter, OutputStatus::success));
  ASSERT_EQ(OverlayLayer::layersOf(&window).size(), 1);
  // The key goes to the native window rather than to a chosen widget, so it takes the route of a
  // real key press. windowHandle() is null until the window has been shown.
  QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(OverlayLayer::layersOf(&window).isEmpty());
}

class RunningRowTest : public OutputsTest {
 protected:
  void SetUp() override {
    OutputsTest::SetUp();
    provider = std::make_unique<TaskProvider>(std::make_shared<RecordingFeedback>());
  }
  void TearDown() override {
    // The provider is released before the base fixture takes its environment down, the reverse of
    // SetUp().
    provider.reset();
    OutputsTest::TearDown();
  }
  // Builds a running record and also makes it the provider's current task, which the row needs to
  // show progress. Used as a constructor argument it has finished before the tile is built.
  // Without a percentage the record has no last sample at all, which is different from a sample of
  // 0.
  OutputFile running(std::optional<double> lastPercentage) {
    OutputFile file = record(TaskFrom::videoCompressor, OutputStatus::running);
    if (lastPercentage) {
      Statistics stats;
      stats.percentage = *lastPercentage;
      file.lastStats = stats;
    }
    provider->runningId = file.id;
    return file;
  }
  std::unique_ptr<TaskProvider> provider;
};

TEST_F(RunningRowTest, BeforeAnySampleItWaitsWithAnIndeterminateBar) {
  OutputListTile tile(running(std::nullopt), nullptr, {}, provider.get());
  ASSERT_NE(tile.progressView(), nullptr);
  EXPECT_NE(tile.runningCancelButton(), nullptr);
  EXPECT_TRUE(tile.progressView()->bar()->isIndeterminate());
  EXPECT_EQ(tile.progressView()->leftText(), "Waiting...");
  EXPECT_EQ(tile.progressView()->rightText(), "NA");
}

TEST_F(RunningRowTest, ARowRebuiltMidTaskStartsFromTheLastSampleAndFollowsNewOnes) {
  OutputListTile tile(running(42.17), nullptr, {}, provider.get());
  OutputProgressView* view = tile.progressView();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->bar()->isIndeterminate());
  // The bar works in fractions, so 42.17 percent is 0.4217, and the rebuilt row shows it at once
  // instead of moving up from zero.
  EXPECT_DOUBLE_EQ(view->bar()->shownValue(), 0.4217);
  EXPECT_EQ(view->leftText(), "Compressing...");
  EXPECT_EQ(view->rightText(), "42.17%");

  Statistics sample;
  sample.percentage = 50;
  emit provider->statsStream(sample);
  EXPECT_EQ(view->rightText(), "50.0%");
  // value() is the target and changes with the sample, while shownValue() moves there over time
  // and has to be awaited. The exact comparison works because 0.5 has an exact binary form.
  EXPECT_DOUBLE_EQ(*view->bar()->value(), 0.5);
  EXPECT_TRUE(outputs_test::waitUntil([&] { return view->bar()->shownValue() == 0.5; }));
}

TEST_F(RunningRowTest, TheFirstSampleMovesTheBarFromZeroWithoutALastSample) {
  OutputListTile tile(running(std::nullopt), nullptr, {}, provider.get());
  Statistics sample;
  sample.percentage = 7;
  emit provider->statsStream(sample);
  EXPECT_EQ(tile.progressView()->leftText(), "Compressing...");
  EXPECT_EQ(tile.progressView()->rightText(), "7.0%");
  // Read right after the sample: the bar may still be on its way but must not be past 7 / 100. The
  // small margin absorbs floating-point rounding.
  EXPECT_LT(tile.progressView()->bar()->shownValue(), 0.07 + 1e-9);
}

TEST_F(RunningRowTest, ARunningRecordWithAnotherIdHasNoProgressLine) {
  OutputFile file = running(10);
  // Replaces the id that running() has just set, so the record says running while the provider is
  // busy with another task. The row then has neither progress nor a button to cancel.
  provider->runningId = QStringLiteral("someone-else");
  OutputListTile tile(file, nullptr, {}, provider.get());
  EXPECT_EQ(tile.progressView(), nullptr);
  EXPECT_EQ(tile.runningCancelButton(), nullptr);
  EXPECT_EQ(tile.cancelButton(), nullptr);
}

}  // namespace
