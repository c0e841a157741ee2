#pragma once

#include <QString>

class InputImage;
struct ImageEditorOptions;

// The image tile's summary of what the image editor applied to `image`: empty until the editor
// has completed once for it (its horizontal flip is still unset); otherwise "Applied: " when a
// crop, a flip or a rotation is set, then those of "Crop", "Flip" and "Rotate" that apply, joined
// by ", ", all in capitals (e.g. "APPLIED: CROP, ROTATE").
QString getEditInfo(const InputImage& image);
// The same text for an editor record (the summaries of queued and stored tasks).
QString getImageEditSubtitle(const ImageEditorOptions& options);
