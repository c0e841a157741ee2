/*
 * Keeps one presenter for the whole program and forwards each offer to it. Registering again
 * replaces the previous one.
 */
#include "screens/home/opened_file_presenter.h"

#include <QDebug>

namespace {

OpenedFilePresenter::Presenter& registered() {
  static OpenedFilePresenter::Presenter presenter;
  return presenter;
}

}  // namespace

void OpenedFilePresenter::registerPresenter(Presenter presenter) { registered() = std::move(presenter); }

bool OpenedFilePresenter::hasPresenter() { return static_cast<bool>(registered()); }

QObject* OpenedFilePresenter::present(QWidget* context, const QString& filepath) {
  // Calling an empty std::function would throw, so this case is logged and answered with null.
  if (!registered()) {
    qWarning().noquote() << "no opened-file dialog is registered; not offered:" << filepath;
    return nullptr;
  }
  return registered()(context, filepath);
}
