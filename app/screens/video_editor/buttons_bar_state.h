#pragma once

#include <QString>
#include <QStringList>

class MediaInformation;
class VideoEditorProvider;

namespace PlaygroundUi {

// What the tool bar shows, read from the editor state without widgets.
struct ButtonsBarState {
  QString positionText;  // the playhead
  QString durationText;  // " / " and the total length
  QString speedText;  // "1.0x"
  // One entry per audio stream of the current clip's file; empty (no menu) below two streams.
  QStringList audioTracks;
  bool hasClip = false;
  bool playing = false;
  // The crop toggle: pressable while paused; lit while the current clip has a crop size.
  bool cropEnabled = true;
  bool cropOn = false;

  static ButtonsBarState of(const VideoEditorProvider& provider);
  // The preview speed with at least one decimal and an "x": 1.0x, 0.25x, 2.0x.
  static QString speedLabel(double speed);
  // Each audio stream's "language" tag in capitals, "UND" for a stream without one.
  static QStringList audioTrackLabels(const MediaInformation& info);
};

}  // namespace PlaygroundUi
