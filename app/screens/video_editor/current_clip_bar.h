#pragma once

#include <QWidget>

class DurationTextField;
class VideoEditorProvider;

namespace PlaygroundUi {

class LengthLabel;

// The bar under the playground timeline: the current clip's start field, its length and its end
// field, centred; empty without clips. A field commits on Return and when it loses the focus,
// and then hands the keyboard focus back to the editor.
class CurrentClipBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 38;

  explicit CurrentClipBar(VideoEditorProvider& provider, QWidget* parent = nullptr);

  // Shows the current clip's values (a field being typed in keeps its text).
  void refresh();

  DurationTextField* startField() const { return _startField; }
  DurationTextField* endField() const { return _endField; }
  QString lengthText() const;
  bool showsClip() const { return _showsClip; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VideoEditorProvider& _provider;
  DurationTextField* _startField;
  LengthLabel* _length;
  DurationTextField* _endField;
  bool _showsClip = false;
};

// The clip's length between the two fields: small spaced text in a rounded box.
class LengthLabel : public QWidget {
  Q_OBJECT

 public:
  explicit LengthLabel(QWidget* parent = nullptr);

  void setText(const QString& text);
  const QString& text() const { return _text; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _text;
};

}  // namespace PlaygroundUi
