/*
 * Asks for one folder through Qt's dialog, or through the function held in testFolderPicker when
 * one is set. The dialog's empty answer on cancel is turned into nullopt.
 */
#include "widgets/folder_picker.h"

#include <QFileDialog>

namespace {

std::function<std::optional<QString>(QWidget*)>& testFolderPicker() {
  static std::function<std::optional<QString>(QWidget*)> picker;
  return picker;
}

}  // namespace

std::optional<QString> pickFolder(QWidget* parent) {
  if (testFolderPicker()) return testFolderPicker()(parent);
  const QString folder = QFileDialog::getExistingDirectory(parent);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

void setFolderPickerForTesting(std::function<std::optional<QString>(QWidget*)> picker) {
  testFolderPicker() = std::move(picker);
}
