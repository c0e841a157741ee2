#pragma once

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ActivityIndicator;
class IconView;
class TextLabel;
class VideoEditorProvider;

namespace PlaygroundUi {

// The card the preview shows while the playground has no clips: pressing it picks video files
// and adds them one after the other, showing "Importing media..." meanwhile.
class ImportCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSize = 300;

  explicit ImportCard(VideoEditorProvider& provider, QWidget* parent = nullptr);

  bool isImporting() const { return _importing; }
  QString text() const;
  // The card given way to a clip starts afresh when it is shown again.
  void reset();
  // Adds `paths` in order, each awaited (what a pick does).
  QCoro::Task<void> importFiles(QStringList paths);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void setImporting(bool importing);
  void updateSpinnerColor();

  QPointer<VideoEditorProvider> _provider;
  bool _importing = false;
  int _generation = 0;
  IconView* _icon = nullptr;
  ActivityIndicator* _spinner = nullptr;
  QColor _spinnerColor;
  TextLabel* _label = nullptr;
};

}  // namespace PlaygroundUi
