#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/task_enums.h"
#include "models/video_editor_options.h"
#include "providers/task_provider.h"
#include "providers/tool_tasks.h"

class Feedback;

// A state holder whose every tool is a stand-in: each origin queues one task per input whose
// ffmpeg run is `fakeArgs`, through the shared queueing loop, and keeps what it was given. The
// input's converter options carry its folder and "delete original". Three stand-ins have an
// output folder: the converter (`tvOutputPath`), the merger (`tmOutputPath`, beside the first
// input) and the GIF maker (`chosenOutputPath`, a fixed folder).
class FakeToolProvider : public TaskProvider {
 public:
  explicit FakeToolProvider(std::shared_ptr<Feedback> feedback);

  QString tvOutputPath = QStringLiteral("Same as input");
  QString tmOutputPath = QStringLiteral("Same as first input");
  QString chosenOutputPath = QStringLiteral("/chosen/folder");
  QStringList fakeArgs = {QStringLiteral("fake:sleep"), QStringLiteral("10")};

  QList<TaskFrom> receivedFrom;
  QList<QueueInputs> received;
  QList<VideoEditorOptions> projects;
};

// A real converter to H.264 in MP4, beside each input, in the video converter's place.
class H264Tasks : public VideoToolTasks {
 public:
  explicit H264Tasks(TaskProviderBase& provider);

  QString outputPath = QStringLiteral("Same as input");
  QString* outputFolder() override { return &outputPath; }

 protected:
  PlannedTask plan(const std::shared_ptr<InputVideo>& input) const override;
};

class H264Provider : public TaskProvider {
 public:
  explicit H264Provider(std::shared_ptr<Feedback> feedback);
};
