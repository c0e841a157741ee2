#pragma once

#include <functional>
#include <optional>

#include <QPointF>
#include <QString>
#include <QWidget>

#include "utils/option_bounds.h"

class AccentLineEdit;

// A whole-number entry: typed (digits, "." and a leading "-" only), committed on Enter and on focus loss, or
// changed by dragging sideways (one logical pixel per unit). It reports whole numbers; the owner
// stores them and hands the value back (setValue). With a range, a commit or a drag first brings
// the number into it and the field shows the number it reports.
class NumericTextField : public QWidget {
  Q_OBJECT

 public:
  NumericTextField(double value, std::function<void(int)> onChanged, const QString& hint, QWidget* parent = nullptr);

  // The owner's rebuild: a value other than the last one given (NaN always counts as other)
  // replaces the field's value and text; an equal one keeps what the field has, drag fraction
  // included.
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

  // What a commit reports for `text`: the whole number it reads as, else 0.
  static int parseWhole(const QString& text);
  // Whether a typed text is kept (digits and ".", after an optional leading "-"); any other is
  // replaced by the empty text.
  static bool isAcceptedEdit(const QString& text);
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
  void commit();
  void applyColors();
  void fitBox();
  // Pointer handling shared by the field and its editor; true when the event was a drag's.
  bool pointerPressed(const QPointF& globalPos);
  bool pointerMoved(const QPointF& globalPos);
  bool pointerReleased();

  double _value = 0;
  double _builtWith = 0;
  std::optional<WholeRange> _range;
  std::optional<QSize> _box;
  std::function<void(int)> _onChanged;
  AccentLineEdit* _editor;
  bool _pressed = false;
  bool _dragging = false;
  QPointF _pressPos;
  QPointF _lastPos;
};
