#pragma once

#include <memory>
#include <vector>

#include <Qt>

#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "video_editor/timeline_fixture.h"

class QScrollBar;
class QWidget;

namespace PlaygroundUi {
class ClipWidget;
class Timeline;
}  // namespace PlaygroundUi

namespace editor_test {

// The editor's timeline section in a window of the editor's width, in a colour set.
class PlaygroundTimelineTest : public TimelineFixture {
 protected:
  // The section over clips of `ranges`, `width` wide under `set`, shown and exposed.
  void show(const std::vector<ClipRange>& ranges, int width = 1000, const Fh& set = Fh::darkSet());
  void TearDown() override;

  PlaygroundUi::ClipWidget* box(int i) const;
  QScrollBar* scrollBar() const;
  // Sent straight to `target` (a sent wheel event does not travel up to the parents).
  static void wheel(QWidget* target, int angleY, Qt::KeyboardModifiers modifiers);

  std::unique_ptr<VideoEditorProvider> editor;
  PlaygroundUi::Timeline* timeline = nullptr;
  std::unique_ptr<ThemeProvider> holder;
};

}  // namespace editor_test
