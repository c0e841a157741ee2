#include <exception>

#include <QDebug>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "engine/engine_app_entry.h"
#include "engine/engine_binding.h"
#include "theme.h"
#include "utils/window_manager.h"

namespace {

// Shows the window at its normal size around an empty root view of the dark set's window colour.
QCoro::Task<void> showEmptyWindow(QWidget* rootView) {
  auto* content = new QWidget(rootView);
  QPalette palette = content->palette();
  palette.setColor(QPalette::Window, Fh::darkSet().window);
  content->setPalette(palette);
  content->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(rootView);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  try {
    co_await WindowManager::setTitleBarHidden(true);
    co_await WindowManager::setFullScreen(false);
    co_await WindowManager::setSize(QSize(810, 620));
    co_await WindowManager::center();
    co_await WindowManager::setMinimumSize(QSize(810, 620));
    co_await WindowManager::setMaximumSize(QSize(810, 620));
    co_await WindowManager::setBackgroundTransparent();
    co_await WindowManager::show();
    co_await WindowManager::focus();
  } catch (const std::exception& e) {
    qWarning().noquote() << "start-up: the window could not be set up:" << e.what();
  }
}

}  // namespace

// The App's entry: the engine hands over the App side's messenger and the root view to fill.
ENGINE_APP_ENTRY void tervikAppMain(EngineBinaryMessenger* messenger, QWidget* rootView) {
  EngineBinding::bind(messenger, rootView);
  showEmptyWindow(rootView);
}
