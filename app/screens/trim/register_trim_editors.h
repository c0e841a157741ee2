#pragma once

// Puts the video and the audio trim editor behind the trim openers of the tools.
void registerTrimEditors();
