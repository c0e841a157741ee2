#include "screens/home/opened_file_presenter.h"

#include <QColor>
#include <QFileInfo>

#include "theme.h"
#include "widgets/toast.h"

namespace {

OpenedFilePresenter::Presenter& registered() {
  static OpenedFilePresenter::Presenter presenter;
  return presenter;
}

}  // namespace

void OpenedFilePresenter::registerPresenter(Presenter presenter) { registered() = std::move(presenter); }

bool OpenedFilePresenter::hasPresenter() { return static_cast<bool>(registered()); }

void OpenedFilePresenter::present(QWidget* context, const QString& filepath) {
  if (registered()) {
    registered()(context, filepath);
    return;
  }
  // Not an error: the accent colour, not the toast's red.
  showErrorMessage(context, QFileInfo(filepath).fileName(), QColor::fromRgba(kAccentColor));
}
