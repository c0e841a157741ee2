/*
 * Hands the output page to the screen registry directly and leaves the other pages to one register
 * function per area, called one after another.
 */
#include "register_screens.h"

#include "providers/screen_registry.h"
#include "screens/audio/register_audio_tools.h"
#include "screens/image/register_image_tools.h"
#include "screens/opened_file/register_opened_file.h"
#include "screens/output_list/output_list_page.h"
#include "screens/settings/register_settings.h"
#include "screens/setup/automatic_setup.h"
#include "screens/trim/register_trim_editors.h"
#include "screens/video/register_video_tools.h"
#include "screens/video_editor/register_video_editor.h"
#include "screens/viewers/register_viewers.h"

void registerScreens() {
  // What is passed is a factory, not a page: each call of it makes a new OutputListPage under the
  // parent it is given.
  ScreenRegistry::instance().registerPage(QStringLiteral("output"),
                                          [](QWidget* parent) { return new OutputListPage(parent); });
  registerAutomaticSetup();
  registerViewers();
  registerVideoTools();
  registerVideoEditor();
  registerImageTools();
  registerImageEditor();
  registerAudioTools();
  registerTrimEditors();
  registerSettingsPage();
  registerOpenedFileDialog();
}
