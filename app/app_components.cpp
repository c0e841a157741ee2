/*
 * Joins the layers at start-up: function pointers go to Cache and AppShell, and two installers do
 * the rest.
 */
#include "app_components.h"

#include "models/app_database.h"
#include "register_screens.h"
#include "screens/app_shell.h"
#include "tervik_app.h"
#include "utils/cache/cache.h"
#include "widgets/ui_kit.h"

void installAppComponents() {
  Cache::setDatabaseOpener(&AppDatabase::openIn);
  installUiKit();
  AppShell::setSetupAgainHandler(&TervikApp::setupAgain);
  registerScreens();
}
