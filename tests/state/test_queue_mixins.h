#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "models/task_enums.h"
#include "models/video_editor_options.h"
#include "providers/task_base.h"
#include "providers/task_provider.h"

class Feedback;

// A stand-in for every tool: each origin queues one task per input whose ffmpeg run is
// `fakeArgs`, through the shared batch helper, and keeps what it was given. The input's
// converter options carry its folder and "delete original".
class FakeToolTasks : public virtual TaskProviderBase {
 public:
  FakeToolTasks();

  QString tvOutputPath = QStringLiteral("Same as input");
  QString tmOutputPath = QStringLiteral("Same as first input");
  QString chosenOutputPath = QStringLiteral("/chosen/folder");
  QStringList fakeArgs = {QStringLiteral("fake:sleep"), QStringLiteral("10")};

  QList<TaskFrom> receivedFrom;
  QList<QueueInputs> received;
  QList<VideoEditorOptions> projects;

  QCoro::Task<void> ftVideoAddToQueue(TaskFrom from, InputVideoList inputs);
  QCoro::Task<void> ftAudioAddToQueue(TaskFrom from, InputAudioList inputs);
  QCoro::Task<void> ftImageAddToQueue(TaskFrom from, InputImageList inputs);
  QCoro::Task<void> ftPlaygroundAddToQueue(VideoEditorOptions project);
};

// A real converter to H.264 in MP4, beside each input.
class H264Tasks : public virtual TaskProviderBase {
 public:
  H264Tasks();

  QString h264OutputPath = QStringLiteral("Same as input");

  QCoro::Task<void> h264AddToQueue(InputVideoList inputs);
};

// TaskProvider with a test tool mixed in ahead of it, as the real tools will be.
class FakeToolProvider : public FakeToolTasks, public TaskProvider {
 public:
  explicit FakeToolProvider(std::shared_ptr<Feedback> feedback);
};

class H264Provider : public H264Tasks, public TaskProvider {
 public:
  explicit H264Provider(std::shared_ptr<Feedback> feedback);
};
