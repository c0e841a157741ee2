/*
 * Keeps one page factory for the whole process and falls back to a named empty widget when none is
 * set or the factory returns null.
 */
#include "screens/home/section_pages.h"

#include <QWidget>

namespace {

// The static is created on first use, so registration may happen during static initialisation.
SectionPages::PageFactory& settingsFactory() {
  static SectionPages::PageFactory factory;
  return factory;
}

}  // namespace

void SectionPages::registerSettingsPage(PageFactory factory) { settingsFactory() = std::move(factory); }

bool SectionPages::hasSettingsPage() { return static_cast<bool>(settingsFactory()); }

QWidget* SectionPages::createSettingsPage(QWidget* parent) {
  if (settingsFactory()) {
    if (QWidget* page = settingsFactory()(parent)) return page;
  }
  auto* empty = new QWidget(parent);
  empty->setObjectName(QStringLiteral("emptyScreen"));
  return empty;
}
