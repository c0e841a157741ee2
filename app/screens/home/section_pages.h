#pragma once

#include <functional>

class QWidget;

// The settings section's page, registered by the settings page when it is built. Until then the
// home shell shows an empty view (object name "emptyScreen") for that section.
class SectionPages {
 public:
  using PageFactory = std::function<QWidget*(QWidget* parent)>;

  SectionPages() = delete;

  static void registerSettingsPage(PageFactory factory);
  static bool hasSettingsPage();
  static QWidget* createSettingsPage(QWidget* parent = nullptr);
};
