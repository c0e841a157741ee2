#pragma once

#include <functional>

#include <QWidget>

class MyBackButton;

// The viewers' "Close": the back link in a pill of the window colour, sized to fit it.
class ClosePill : public QWidget {
  Q_OBJECT

 public:
  explicit ClosePill(std::function<void()> onClose, QWidget* parent = nullptr);

  MyBackButton* button() const { return _button; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MyBackButton* _button;
};
