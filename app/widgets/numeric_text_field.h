#pragma once

#include <functional>
#include <optional>

#include <QPointF>
#include <QString>
#include <QWidget>

#include "utils/option_bounds.h"

class AccentLineEdit;

// A whole-number entry, typed (digits, "." and a leading "-"; any other key is refused and the rest
// stays) or changed by dragging sideways (one logical pixel per unit). What is typed is the value
// at once: every text that reads as a number is reported as typed, rounded to the nearest whole
// number and brought into the range (a number past an int's reach counts as the range's edge
// it lies beyond). While the user types, the text stays as typed, whatever the owner makes of it;
// once the field is left (Enter or focus loss) it shows the owner's number, reporting again only
// when the leave settles on another one (an emptied field: 0 brought into the range). The owner stores the numbers and
// hands the value back (setValue).
class NumericTextField : public QWidget {
  Q_OBJECT

 public:
  NumericTextField(double value, std::function<void(int)> onChanged, const QString& hint, QWidget* parent = nullptr);

  // The owner's rebuild: a value other than the last one given or reported (NaN always counts as
  // other) replaces the field's value and text; an equal one keeps what the field has, typed text
  // and drag fraction included.
  void setValue(double value);
  // The range every reported number is brought into (none: any whole number). The field is at
  // least as wide as the range's widest number needs.
  void setRange(WholeRange range);
  // Fixes the field's size to `box`, widened where the range's widest number needs more.
  void setBoxSize(QSize box);
  // The least width that shows the range's widest number whole (0 without a range).
  int leastWidth() const;

  double value() const { return _value; }
  const std::optional<WholeRange>& range() const { return _range; }
  QString text() const;
  QString hint() const;
  AccentLineEdit* editor() const { return _editor; }

  // One sideways movement of `dx` logical pixels.
  void dragBy(double dx);

  // The whole number `text` reads as: rounded to the nearest, brought into `range` (else into an
  // int's reach); none for a text that is no number ("", "-", ".", "1.2.3").
  static std::optional<int> parseWhole(const QString& text, const std::optional<WholeRange>& range = std::nullopt);
  // Whether a text may stand in the field (digits and ".", after an optional leading "-"); an edit
  // that would leave any other is refused.
  static bool isAcceptedEdit(const QString& text);
  // `text` without its spaces (any kind: tabs, line ends, no-break and thin spaces).
  static QString withoutSpaces(const QString& text);
  // The whole-number part of `value` as text ("30" for 30.0).
  static QString wholeText(double value);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Hands on `number` unless it is the one last given or reported.
  void report(int number);
  // What typing left: reported at once when it reads as a number.
  void typed(const QString& text);
  // Enter or focus loss: the field shows the number it stands for.
  void leave();
  void applyColors();
  void fitBox();
  // Pointer handling shared by the field and its editor; true when the event was a drag's.
  bool pointerPressed(const QPointF& globalPos);
  bool pointerMoved(const QPointF& globalPos);
  bool pointerReleased();

  double _value = 0;
  double _builtWith = 0;  // the owner's number: the last one given or reported
  std::optional<int> _lastTyped;  // reported as typed since the field was last left
  std::optional<WholeRange> _range;
  std::optional<QSize> _box;
  std::function<void(int)> _onChanged;
  AccentLineEdit* _editor;
  bool _pressed = false;
  bool _dragging = false;
  QPointF _pressPos;
  QPointF _lastPos;
};
