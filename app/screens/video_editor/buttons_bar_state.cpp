/*
 * Turns provider state into the plain values the tool bar shows, without touching a widget. The
 * times, speed and play state are read on every call; the crop and the audio streams are looked at
 * only when currentIndex names an existing clip, and otherwise keep their defaults.
 */
#include "screens/video_editor/buttons_bar_state.h"

#include "providers/video_editor_provider.h"
#include "utils/helpers.h"
#include "utils/task_helper/media_information.h"

namespace PlaygroundUi {

QString ButtonsBarState::speedLabel(double speed) {
  QString number = QString::number(speed, 'g', 6);
  // The 'g' format drops trailing zeros, so 1 arrives as "1" and becomes "1.0x", while 0.25 has
  // its point already. A number in exponent form is left alone.
  if (!number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e'))) number += QStringLiteral(".0");
  return number + QLatin1Char('x');
}

QStringList ButtonsBarState::audioTrackLabels(const MediaInformation& info) {
  QStringList labels;
  for (const auto& [position, stream] : info.audioStreams) {
    QString language;
    // Tags that are not an object, and a language that is absent or not a string, leave the name
    // empty. The stream still gets a label, so positions in the list keep matching the streams.
    if (stream.tags.is_object()) {
      const auto found = stream.tags.find("language");
      if (found != stream.tags.end() && found->is_string()) {
        language = QString::fromStdString(found->get<std::string>()).trimmed();
      }
    }
    labels << (language.isEmpty() ? QStringLiteral("UND") : language.toUpper());
  }
  return labels;
}

ButtonsBarState ButtonsBarState::of(const VideoEditorProvider& provider) {
  ButtonsBarState state;
  state.positionText = DurationExtension::fmt(provider.currentPosition);
  state.durationText = QStringLiteral(" / ") + DurationExtension::fmt(provider.totalDuration);
  state.speedText = speedLabel(provider.playbackSpeed);
  state.playing = provider.isPlaying;
  const int index = provider.currentIndex;
  state.hasClip = !provider.clipsManager.isEmpty() && index >= 0 && index < provider.clipsManager.size();
  state.cropEnabled = !provider.isPlaying;
  if (state.hasClip) {
    const ClipModel& clip = provider.clipsManager.at(index);
    state.cropOn = clip.cropSize.has_value();
    const auto info = provider.infos.find(clip.videoFilePath);
    // A file without an entry in infos gets no menu, just like one with a single stream.
    if (info != provider.infos.end() && info->second.audioCount() >= 2) {
      state.audioTracks = audioTrackLabels(info->second);
    }
  }
  return state;
}

}  // namespace PlaygroundUi
