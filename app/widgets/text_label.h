#pragma once

#include <functional>

#include <QMargins>
#include <QWidget>

#include "theme.h"
#include "widgets/text_style.h"

// A text drawn in one style with a colour taken from the current colour set when painted, so
// a theme change needs no more than a repaint. One line cut with an ellipsis, or wrapped.
class TextLabel : public QWidget {
  Q_OBJECT

 public:
  using ColorOf = std::function<QColor(const Fh&)>;

  TextLabel(QString label, TextStyle style, ColorOf color, QWidget* parent = nullptr);

  const QString& label() const { return _label; }
  void setLabel(const QString& label);
  const TextStyle& style() const { return _style; }
  void setStyle(const TextStyle& style);
  void setColor(ColorOf color);
  // The colour the label is painted in now.
  QColor color() const;
  void setInset(QMargins inset);
  void setWordWrap(bool wrap);
  void setAlignment(Qt::Alignment alignment);
  // Caps the width the label asks for (the text is cut with an ellipsis beyond it).
  void setMaximumTextWidth(int width);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return _wordWrap; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _label;
  TextStyle _style;
  ColorOf _color;
  QMargins _inset;
  bool _wordWrap = false;
  Qt::Alignment _alignment = Qt::AlignLeft | Qt::AlignVCenter;
  int _maximumTextWidth = QWIDGETSIZE_MAX;
};
