#pragma once

#include <functional>
#include <optional>

#include <QString>

class QWidget;

// The system's folder picker: the chosen folder, or nothing when the user cancels.
std::optional<QString> pickFolder(QWidget* parent);

// Tests: answers instead of the picker (an empty function restores it).
void setFolderPickerForTesting(std::function<std::optional<QString>(QWidget*)> picker);
