#pragma once

#include <functional>
#include <optional>

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "utils/task_helper/statistics.h"

class SidebarItem;
class TaskProviderBase;

// The sidebar's "Outputs" entry. While a batch runs and the outputs page is not open it shows
// the batch's progress as a green fill and a "done / queued" badge that stands out above its top
// edge; otherwise it is a plain sidebar entry. It follows every change of the state holder it
// finds above its parent.
class OutputSidebarItem : public QWidget {
  Q_OBJECT

 public:
  // The room above the entry for the badge.
  static constexpr int kBadgeOverhang = 8;
  static constexpr QRgb kProgressColor = 0xFF1D9965;

  // `parent` must lie inside the state holder's scope. `title` is not shown: the entry always
  // reads "Outputs".
  OutputSidebarItem(QString title, bool selected, std::function<void()> onTap, QWidget* parent);
  ~OutputSidebarItem() override;

  void setSelected(bool selected);
  bool isSelected() const { return _selected; }

  // Re-reads the state holder (on every change of it).
  void rebuild();

  // The batch's progress in per cent: round((done + percentage / 100) / queued × 100), halves
  // away from zero; the kept value when no sample arrived yet or nothing is queued.
  static int progressOf(int doneCount, std::optional<double> percentage, int queuedCount, int lastShown);

  bool showsProgress() const { return _showsProgress; }
  int lastShownProgress() const { return _lastShown; }
  // "done / queued" while the badge shows, else empty.
  QString badgeText() const;
  // The plain entry (hidden while the progress shows).
  SidebarItem* plainItem() const { return _plain; }
  // The box of the entry below the badge room.
  QRect entryRect() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void onSample(const Statistics& sample);
  void recompute();

  bool _selected;
  std::function<void()> _onTap;
  QPointer<TaskProviderBase> _provider;
  SidebarItem* _plain;
  int _lastShown = 0;
  bool _showsProgress = false;
  std::optional<double> _lastPercentage;
  QMetaObject::Connection _samples;
  bool _pressed = false;
};
