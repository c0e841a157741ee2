#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "models/input_video.h"

class TaskProvider;
class TaskProviderBase;

// The converter's panel for one input: its container, codec, resolution, folder and
// "delete original", each showing the file's own value or the tool-wide one. An edit writes
// only the file's record, calls `onChanged` and notifies the file's id and "videoConverter".
class VideoConverterInOptions : public QWidget {
  Q_OBJECT

 public:
  // Without `provider`, the state holder above `parent` (or, failing that, above the place the
  // panel is put into) is read once.
  explicit VideoConverterInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged = {},
                                   QWidget* parent = nullptr, TaskProvider* provider = nullptr);

  // The edits the controls make.
  void setFormat(const QString& format);
  void setCodec(const QString& codec);
  void setResolution(const QString& preset);
  void setOutputPath(const QString& folder);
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
