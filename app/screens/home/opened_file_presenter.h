#pragma once

#include <functional>

#include <QString>

class QWidget;

// How the home window offers a file opened with the program: the opened-file dialog registers
// its presenter (registerOpenedFileDialog); without one the file is not offered.
class OpenedFilePresenter {
 public:
  // Shows the offer for `filepath` over `context`'s window and returns at once.
  using Presenter = std::function<void(QWidget* context, const QString& filepath)>;

  OpenedFilePresenter() = delete;

  static void registerPresenter(Presenter presenter);
  static bool hasPresenter();
  static void present(QWidget* context, const QString& filepath);
};
