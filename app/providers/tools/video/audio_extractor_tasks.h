#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include "models/audio_extractor_options.h"
#include "models/input_video.h"
#include "providers/tool_tasks.h"

class MediaInformation;

// The audio extractor: one ffmpeg run per input that writes one of its audio streams (the
// file's track, counted from 0) to an audio file of the chosen format. A file's own
// AudioExtractorOptions win over the tool-wide `defaults`; the track is always the file's.
class AudioExtractorTasks : public OptionsToolTasks<InputVideo, AudioExtractorOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::audioExtractor;

  explicit AudioExtractorTasks(TaskProviderBase& provider);

  QCoro::Task<void> vcaAddToQueue(InputVideoList inputs) { return queueInputs(std::move(inputs)); }

  AudioExtractorOptions resolve(const InputVideo& input) const;

  // The extension the output of `format` gets: the format itself, except ALAC, which only the
  // MP4 family carries (".m4a").
  static QString extensionOf(const QString& format);
  // The argument list of one input; `format` is the tool-wide format (the file's own wins). The
  // file's cover goes along as the output's attached picture where the output holds one; the
  // track's channels and sample rate are brought to what the encoder takes where it does not.
  static QStringList _getAudioExtractorCommand(const InputVideo& input, const QString& outputPath,
                                               const QString& format);
  // "-vn", "-acodec" and the format's encoder (DTS adds "-strict -2"); nothing for a format
  // outside the table.
  static QStringList _getAudioEncodeArgs(const QString& format);
  // The track menu's entries: one per audio stream in probe order, "index" from 0 and "name"
  // the stream's language tag, else "unknown".
  static QList<QVariantMap> audioTracks(const MediaInformation& info);

 protected:
  PlannedTask plan(const std::shared_ptr<InputVideo>& input) const override;
};
