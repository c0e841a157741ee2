#pragma once

#include <QLabel>
#include <QPointer>

#include "widgets/text_label.h"

// The small facts of the output rows ("MP4", "→", "128 kbps"): `secondaryText` at 12 with letter
// spacing -0.1. A selectable one can be selected with the mouse and copied.
class SubtitleText : public TextLabel {
  Q_OBJECT

 public:
  explicit SubtitleText(const QString& label, bool selectable = false, QWidget* parent = nullptr);

  static TextStyle textStyle() { return TextStyle{12, 400, -0.1, std::nullopt}; }
  bool isSelectable() const { return _selectable != nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void updateSelectableColors();

  QPointer<QLabel> _selectable;
};
