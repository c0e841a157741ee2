#pragma once

// The five image tools' pages and output summaries.
void registerImageTools();
// The image editor behind the image tiles' "Edit" chip.
void registerImageEditor();
