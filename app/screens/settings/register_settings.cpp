/*
 * Gives SectionPages a factory that makes a new SettingsPage under the parent it receives.
 */
#include "screens/settings/register_settings.h"

#include "screens/home/section_pages.h"
#include "screens/settings/settings_page.h"

void registerSettingsPage() {
  SectionPages::registerSettingsPage([](QWidget* parent) { return new SettingsPage(parent); });
}
