#pragma once

#include <functional>

#include <QString>
#include <QWidget>

// The one action button of a tool page: icon U+E131 at 20 and the label at 16 in a box with
// corner radius 6; the accent fill with white content, or, when `disabled`, the set's border
// fill with secondary-text content. A click calls `onAction` either way.
class PageActionButton : public QWidget {
  Q_OBJECT

 public:
  PageActionButton(QString label, std::function<void()> onAction, bool disabled, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  void setOnAction(std::function<void()> onAction) { _onAction = std::move(onAction); }
  void setDisabledLook(bool disabled);
  const QString& label() const { return _label; }
  bool isDisabledLook() const { return _disabled; }
  QColor fillColor() const;
  QColor contentColor() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString _label;
  std::function<void()> _onAction;
  bool _disabled;
  bool _pressed = false;
};
