#pragma once

#include <functional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "widgets/icons.h"

class IconView;
class QVBoxLayout;

// One expandable tool row: the tool's icon (20), its title as a small heading (16) and a chevron;
// a click on that line opens or closes the row. Open, it shows the tool's panel and a
// right-aligned "Start" (white on the accent) that is always enabled. A line in the border colour
// runs under the row. Each row keeps its own open state; it starts closed.
class Accordion : public QWidget {
  Q_OBJECT

 public:
  // Makes the panel anew each time the row opens or the panel is rebuilt.
  using ChildBuilder = std::function<QWidget*()>;

  Accordion(QString title, ChildBuilder child, Icon icon, std::function<void()> onStart, QWidget* parent = nullptr);

  const QString& title() const { return _title; }
  bool isOpen() const { return _isOpen; }
  // Flips the open state, as a click on the title line does.
  void toggle();
  // Replaces the panel with a new one from the builder; the old one goes once the event that led
  // here is over. (A panel follows its options itself: an edit in it needs no new one.)
  void rebuildChild();
  // "Start", as its button does.
  void start();

  // The parts shown now (null while closed).
  QWidget* child() const { return _child; }
  QWidget* startButton() const { return _startButton; }
  QWidget* titleLine() const { return _titleLine; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void sync();

  QString _title;
  ChildBuilder _childBuilder;
  Icon _icon;
  std::function<void()> _onStart;
  bool _isOpen = false;
  QWidget* _titleLine = nullptr;
  IconView* _chevron = nullptr;
  QWidget* _body = nullptr;
  QVBoxLayout* _bodyLayout = nullptr;
  QPointer<QWidget> _child;
  QWidget* _startButton = nullptr;
};
