#include "widgets/folder_picker.h"

#include <QFileDialog>

namespace {

std::function<std::optional<QString>(QWidget*)>& testPicker() {
  static std::function<std::optional<QString>(QWidget*)> picker;
  return picker;
}

}  // namespace

std::optional<QString> pickFolder(QWidget* parent) {
  if (testPicker()) return testPicker()(parent);
  const QString folder = QFileDialog::getExistingDirectory(parent);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

void setFolderPickerForTesting(std::function<std::optional<QString>(QWidget*)> picker) {
  testPicker() = std::move(picker);
}
