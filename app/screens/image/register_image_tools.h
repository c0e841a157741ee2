#pragma once

// The five image tools' pages and output summaries, and the image editor behind the tiles'
// "Edit" chip.
void registerImageTools();
