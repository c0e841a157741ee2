#pragma once

#include <QLayout>
#include <QList>

class QBoxLayout;
class QString;

// Lays its items out left to right and starts a new line when the next one would not fit;
// `spacing` apart in both directions (the format chips of the converter).
class WrapLayout : public QLayout {
 public:
  explicit WrapLayout(int spacing, QWidget* parent = nullptr);
  ~WrapLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int doLayout(const QRect& rect, bool testOnly) const;

  QList<QLayoutItem*> _items;
  int _gap;
};

// A box named `objectName` that takes the rest of an option row and wraps the chips added to the
// returned layout to the row's width, 8 apart.
WrapLayout* addChipBox(QBoxLayout* row, const QString& objectName);
