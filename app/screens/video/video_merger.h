#pragma once

#include <QList>
#include <QVariantMap>

#include "providers/tools/video/video_merger_tasks.h"
#include "screens/video/video_tool_page.h"

// The Merger page: resolution, ratio, padding, folder and format over the merger's inputs,
// whose order (dragged rows) is the merge order. "Start" merges every input of the list,
// whatever is selected; below two inputs it is drawn disabled and a press is refused with a
// message. Instead of a per-file panel each input with several audio streams offers the choice
// of its track; the others offer no "Individual options".
class VideoMerger : public OptionsToolPage<VideoToolPage, VideoMergerTasks> {
  Q_OBJECT

 public:
  explicit VideoMerger(QWidget* parent = nullptr);
  VideoMerger(TaskProvider* provider, QWidget* parent);

  void runAction() override;
  // A dragged row: the input leaves `oldIndex` and goes in at `newIndex` (less one when moved
  // down, the list counting the moved row itself); then the page's key.
  void reorder(int oldIndex, int newIndex);
  // One entry per audio stream, in stream order: "index" (its place among the audio streams)
  // and "name" (its "language" tag, else "unknown").
  static QList<QVariantMap> audioTracksOf(const MediaInformation& info);
  // Whether `input` has a track to choose (more than one audio stream).
  static bool offersTrackChoice(const InputVideo& input);
  // A track chosen for `input`.
  void chooseTrack(const std::shared_ptr<InputVideo>& input, int index);

 protected:
  QList<QWidget*> buildOptionRows() override;
  QWidget* locationRow() override;
  QWidget* buildPanel(const std::shared_ptr<InputVideo>& input) override;
  bool hasOptions(const InputVideo&) const override { return false; }
  bool actionDisabled() const override { return inputCount() < 2; }
  void adjustList(FileList::Params& list) override;
};
