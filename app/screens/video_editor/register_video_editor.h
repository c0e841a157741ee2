#pragma once

// The video editor's page, summary and players join their registries. Called once by
// registerScreens().
void registerVideoEditor();
