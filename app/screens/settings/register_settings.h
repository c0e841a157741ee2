#pragma once

// Hands the settings page to the home shell's settings section.
void registerSettingsPage();
