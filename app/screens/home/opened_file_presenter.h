#pragma once

#include <functional>

#include <QString>

class QObject;
class QWidget;

// How the home window offers a file opened with the program: the opened-file dialog registers
// its presenter (registerOpenedFileDialog); without one the file is not offered.
class OpenedFilePresenter {
 public:
  // Shows the offer for `filepath` over `context`'s window and returns at once, with the object
  // whose destruction closes the offer (null when none stays open).
  using Presenter = std::function<QObject*(QWidget* context, const QString& filepath)>;

  OpenedFilePresenter() = delete;

  static void registerPresenter(Presenter presenter);
  static bool hasPresenter();
  static QObject* present(QWidget* context, const QString& filepath);
};
