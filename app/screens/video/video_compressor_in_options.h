#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "models/input_video.h"

class TaskProvider;
class TaskProviderBase;

// The compressor's panel for one input: its folder, container, quality and "delete original",
// each showing the file's own value or the tool-wide one. An edit writes only the file's record,
// calls `onChanged` and notifies the file's id and "videoCompressor".
class VideoCompressorInOptions : public QWidget {
  Q_OBJECT

 public:
  explicit VideoCompressorInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged = {},
                                    QWidget* parent = nullptr, TaskProvider* provider = nullptr);

  void setOutputPath(const QString& folder);
  void setFormat(const QString& format);
  void setQuality(const QString& crf);
  void setDeleteOriginal(bool value);

 protected:
  bool event(QEvent* event) override;

 private:
  void build();
  void changed();

  std::shared_ptr<InputVideo> _video;
  std::function<void()> _onChanged;
  QPointer<TaskProviderBase> _provider;
  bool _built = false;
};
