#pragma once

// Registers the audio tools' pages and their output summaries.
void registerAudioTools();
