#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QColor>
#include <QList>
#include <QMargins>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "widgets/icons.h"

class MyPopupMenuEntry;
class ShapeBorder;

// A control that opens the application's popup menu at itself: either a face (`child`) that
// opens it on a click anywhere, or an icon button (a horizontal three-dot icon by default).
// The entries are built each time the menu opens; the chosen value reaches `onSelected` unless
// the button is gone by then.
class MyPopupMenuButton : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    std::function<QList<MyPopupMenuEntry*>()> itemBuilder{};
    QVariant initialValue{};  // invalid: no current choice
    std::function<void(const QVariant&)> onSelected{};
    std::optional<QString> tooltip{};
    std::optional<QColor> shadowColor{};
    std::optional<QColor> tintColor{};
    QMargins iconPadding = QMargins(8, 8, 8, 8);
    QWidget* child = nullptr;
    std::optional<Icon> icon{};
    std::shared_ptr<const ShapeBorder> shape{};
  };

  explicit MyPopupMenuButton(Options options, QWidget* parent = nullptr);

  QWidget* child() const { return _options.child; }
  void setInitialValue(const QVariant& value) { _options.initialValue = value; }

  // Opens the menu for this button; returns at once.
  void showButtonMenu();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Options _options;
  bool _pressed = false;
};
