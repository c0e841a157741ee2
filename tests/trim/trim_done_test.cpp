// Leaving the trim editors: Done on a range that is the whole file reports no trim (also when
// the player finds the file a little longer than the probe did), a moved handle reports its
// range; Close takes the page away at once, before the window's size is given back; and at its
// least zoom the audio timeline spreads the whole file over the window's width.

#include <chrono>
#include <memory>
#include <optional>

#include <QDir>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include "models/waveform_data.h"
#include "providers/theme_provider.h"
#include "screens/trim/audio_trim_editor.h"
#include "screens/trim/video_trim_editor.h"
#include "support/fake_players.h"
#include "support/wait.h"
#include "trim/trim_test_support.h"
#include "widgets/overlay_layer.h"
#include "widgets/trim/audio_trim_provider.h"
#include "widgets/trim/trim_editor_parts.h"
#include "widgets/trim/video_trim_provider.h"

namespace {

using namespace std::chrono_literals;
using test_support::waitUntil;
using Duration = std::chrono::microseconds;
using Reported = std::optional<TrimRange::Range>;

using trim_test::makeEditor;
using trim_test::providerOf;
using trim_test::ready;

TEST(TrimDone, AWholeFileRangeIsNoTrimAndAMovedHandleIsOne) {
  const struct {
    const char* name;
    bool video;
    Duration probed;
    Duration played;
    // Pixels the start handle is dragged before Done (0: untouched).
    double startDrag;
    Reported expected;
  } cases[] = {
      {"audio of 1.5 s, untouched", false, 1500ms, 1500ms, 0, std::nullopt},
      {"video of 1.5 s, untouched", true, 1500ms, 1500ms, 0, std::nullopt},
      {"audio the player finds longer, untouched", false, 1500ms, 1520ms, 0, std::nullopt},
      {"video the player finds longer, untouched", true, 1500ms, 1520ms, 0, std::nullopt},
      {"audio of 20 s, start moved", false, 20s, 20s, 90, TrimRange::Range{2s, 20s}},
      {"video of 20 s, start moved", true, 20s, 20s, 90, TrimRange::Range{2s, 20s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reported report = TrimRange::Range{-1s, -1s};
    bool reported = false;
    TrimEditorPage* page = makeEditor(c.video, c.probed, c.played, &report, &reported);
    ThemeProvider host(Fh::darkSet(), page);
    host.resize(900, 680);
    host.show();
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    TrimProviderBase* provider = providerOf(page);
    if (c.startDrag != 0) {
      // 45 pixels a second at this zoom: 90 pixels are two seconds.
      ASSERT_DOUBLE_EQ(provider->pixelsPerSecond(), 45);
      provider->dragStartHandle(c.startDrag);
    }
    auto* done = page->findChild<QWidget*>("trimDone");
    ASSERT_NE(done, nullptr);
    QTest::mouseClick(done, Qt::LeftButton, {}, done->rect().center());
    ASSERT_TRUE(reported);
    EXPECT_EQ(report, c.expected);
  }
}

TEST(TrimDone, CloseTakesThePageAwayBeforeTheWindowsSizeIsGivenBack) {
  for (bool video : {false, true}) {
    SCOPED_TRACE(video ? "video" : "audio");
    // The window's size comes back only when the test opens the gate.
    QObject gate;
    bool restored = false;
    auto restoreSize = [&gate, &restored]() -> QCoro::Task<void> {
      co_await qCoro(&gate, &QObject::objectNameChanged);
      restored = true;
    };
    Reported report;
    bool reported = false;
    QPointer<TrimEditorPage> page = makeEditor(video, 20s, 20s, &report, &reported, restoreSize);
    ThemeProvider host(Fh::darkSet());
    host.resize(810, 620);
    host.show();
    auto* layer = new OverlayLayer(&host, OverlayLayer::Barrier::blocking, page);
    layer->setContentPlacer([](QSize size) { return QRect(QPoint(0, 0), size); });
    layer->open();
    ASSERT_TRUE(waitUntil([&] { return page && page->isVisible() && ready(page); }));

    auto* close = page->findChild<QWidget*>("trimClose");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    // The resize is still held, and the editor is already gone from sight.
    EXPECT_FALSE(restored);
    EXPECT_TRUE(!page || !page->isVisible());
    const QString gallery = qEnvironmentVariable("TERVIK_GALLERY_DIR");
    if (!gallery.isEmpty()) {
      QDir().mkpath(gallery);
      host.grab().save(QDir(gallery).filePath(video ? "trim_closing_video.png" : "trim_closing_audio.png"));
    }
    gate.setObjectName(QStringLiteral("open"));
    EXPECT_TRUE(waitUntil([&] { return restored && !page; }));
    EXPECT_FALSE(reported);
  }
}

TEST(TrimDone, AtItsLeastZoomTheAudioTimelineFillsTheWindowsWidth) {
  for (int width : {900, 1300}) {
    SCOPED_TRACE(width);
    Reported report;
    bool reported = false;
    TrimEditorPage* page = makeEditor(false, 20s, 20s, &report, &reported);
    ThemeProvider host(Fh::lightSet(), page);
    host.resize(width, 680);
    host.show();
    ASSERT_TRUE(waitUntil([&] { return ready(page); }));
    TrimProviderBase* provider = providerOf(page);
    ASSERT_TRUE(waitUntil([&] { return provider->viewWidth() == width; }));
    EXPECT_DOUBLE_EQ(provider->pixelsPerSecond(), provider->lowerPixelPerSecondBound());
    EXPECT_NEAR(provider->getWidth(provider->fileDuration()), width, 1);

    // A window made narrower again keeps the zoom at its least, and that fits the new width.
    host.resize(width - 200, 680);
    ASSERT_TRUE(waitUntil([&] { return provider->viewWidth() == width - 200; }));
    EXPECT_NEAR(provider->getWidth(provider->fileDuration()), width - 200, 1);
  }
}

}  // namespace
