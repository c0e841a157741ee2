#include "providers/tools/audio/audio_metadata_tasks.h"

#include <utility>

#include "models/output_file.h"
#include "models/tool_catalogue.h"
#include "providers/tools/audio/audio_encoder_rules.h"
#include "providers/tools/queue_batch.h"
#include "utils/task_helper/media_information.h"
#include "worker/run_task_args.h"

namespace {

// Containers that hold their comments on the audio stream: a tag set only on the file would
// be hidden behind the stream's old one.
bool keepsTagsOnStream(const QString& path) {
  const QString extension = ToolCatalogue::extensionOf(path);
  return extension == QLatin1String("ogg") || extension == QLatin1String("opus") || extension == QLatin1String("oga");
}

}  // namespace

AudioMetadataTasks::AudioMetadataTasks(TaskProviderBase& provider) : AudioToolTasks(provider, kFrom) {}

bool AudioMetadataTasks::canCarryArtwork(const QString& path) {
  return AudioEncoderRules::holdsCover(ToolCatalogue::extensionOf(path));
}

QString AudioMetadataTasks::artworkRefusedText(const QString& path) {
  return QStringLiteral("%1 files cannot hold artwork; only MP3, M4A and FLAC files can.")
      .arg(ToolCatalogue::extensionOf(path).toUpper());
}

PlannedTask AudioMetadataTasks::plan(const std::shared_ptr<InputAudio>& input) const {
  // No format: the new file keeps the input's extension.
  return {input->path, QStringLiteral("Same as input"), OutputPathOptions{},
          [input](QueueBatch& batch, const QString& out) {
            const QStringList args = _getCommand(*input, out);
            const auto duration = QueueBatch::expectedDuration(input->mediaInformation, std::nullopt, std::nullopt);
            OutputFile record(kFrom, input->mediaInformation, input->path, OutputStatus::inQueue);
            record.outputPath = out;
            record.thumbnailPath = input->coverPath;
            record.audioMetadataOptions = input->audioMetadataOptions;
            batch.add(std::move(record), {RunTaskArgs(args, duration, out)}, {input->path}, false);
          }};
}

QStringList AudioMetadataTasks::_getCommand(const InputAudio& input, const QString& outputPath) {
  const AudioMetadataOptions& options = input.audioMetadataOptions;
  QStringList tags;
  const auto props = options.allProps();
  for (const auto& [key, value] : props) tags << QStringLiteral("-metadata") << key + QLatin1Char('=') + value;
  if (keepsTagsOnStream(input.path)) {
    for (const auto& [key, value] : props) tags << QStringLiteral("-metadata:s:a") << key + QLatin1Char('=') + value;
  }
  // The input's other tags are kept (no "-map_metadata -1"); an emptied field removes its tag.
  const QStringList copy = {QStringLiteral("-c"), QStringLiteral("copy")};
  const QStringList tail = {QStringLiteral("-flush_packets"), QStringLiteral("0"), outputPath};

  const bool removed = options.artworkPath == QLatin1String(kRemovedArtwork);
  // A picture path on a container that cannot carry one leaves the file's streams as they are.
  const bool attach = options.artworkPath && !removed && canCarryArtwork(input.path);
  QStringList args{QStringLiteral("-i"), input.path};
  if (attach) {
    args << QStringLiteral("-i") << *options.artworkPath << QStringLiteral("-y");
    args << QStringLiteral("-map") << QStringLiteral("0:a") << QStringLiteral("-map") << QStringLiteral("1");
    args << tags << copy << QStringLiteral("-disposition:v") << QStringLiteral("attached_pic") << tail;
    return args;
  }
  args << QStringLiteral("-y");
  // A picture kept in a container that holds none as a cover would be copied as a video stream,
  // or refused (Ogg): it is left out like a removed one.
  const bool dropped = !canCarryArtwork(input.path) && input.mediaInformation.hasVideo();
  if (removed || dropped) args << QStringLiteral("-map") << QStringLiteral("0:a");
  args << tags << copy << tail;
  return args;
}
