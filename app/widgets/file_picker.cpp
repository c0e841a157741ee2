/*
 * Asks the user for files through Qt's dialog, with the allowed extensions turned into a name
 * filter. A function stored in testPicker, when set, answers instead and no dialog opens.
 */
#include "widgets/file_picker.h"

#include <QFileDialog>

namespace {

std::function<std::optional<QStringList>(const QStringList&)>& testPicker() {
  static std::function<std::optional<QStringList>(const QStringList&)> picker;
  return picker;
}

}  // namespace

QString caseInsensitivePatterns(const QStringList& allowedExtensions) {
  QStringList patterns;
  for (const QString& extension : allowedExtensions) {
    QString pattern = QStringLiteral("*.");
    for (const QChar c : extension) {
      // Only characters with two cases get a bracket pair; digits, as the 4 in "mp4", are added as
      // they are.
      if (c.toLower() != c.toUpper()) {
        pattern += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
      } else {
        pattern += c;
      }
    }
    patterns << pattern;
  }
  return patterns.join(QLatin1Char(' '));
}

std::optional<QStringList> pickFiles(QWidget* parent, const QStringList& allowedExtensions) {
  if (testPicker()) return testPicker()(allowedExtensions);
  const QString filter = QStringLiteral("Files (%1)").arg(caseInsensitivePatterns(allowedExtensions));
  // The bracketed patterns are hard to read, so the dialog is asked to hide them.
  const QStringList picked = QFileDialog::getOpenFileNames(parent, QString(), QString(), filter, nullptr,
                                                           QFileDialog::HideNameFilterDetails);
  // A cancelled dialog gives an empty list, which becomes nullopt.
  if (picked.isEmpty()) return std::nullopt;
  return picked;
}

void setFilePickerForTesting(std::function<std::optional<QStringList>(const QStringList&)> picker) {
  testPicker() = std::move(picker);
}
