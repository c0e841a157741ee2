#pragma once

// Puts the video player, the audio player and the image viewer into the editor registry, so
// the thumbnails and output rows open them. Called once by the program's entry.
void registerViewers();
