#pragma once

#include <QString>
#include <QWidget>

#include "widgets/text_style.h"

// A file name in the text colour over at most `maxLines` lines, wrapped anywhere (names seldom
// have spaces) and cut with an ellipsis at the end of the last line.
class FileNameLabel : public QWidget {
  Q_OBJECT

 public:
  FileNameLabel(QString text, TextStyle style, int maxLines, QWidget* parent = nullptr);

  const QString& text() const { return _text; }
  // The lines drawn at `width`, the last one cut when the name is longer.
  QStringList linesFor(int width) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _text;
  TextStyle _style;
  int _maxLines;
};
