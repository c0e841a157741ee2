#pragma once

#include "screens/trim/trim_editor_page.h"

class AudioTrimProvider;

// The audio trim editor page: the cover, the rewind, play and skip buttons, the timeline with
// the waveform, the range box and markers, and the start and end fields.
class AudioTrimEditor : public TrimEditorPage {
  Q_OBJECT

 public:
  // Takes the state holder (it lives and goes with the page).
  AudioTrimEditor(OnTrimmed onTrimmed, AudioTrimProvider* provider, RestoreSize restoreSize = {},
                  QWidget* parent = nullptr);
  ~AudioTrimEditor() override;

  AudioTrimProvider* provider() const { return _provider; }

 protected:
  void rebuild() override;

 private:
  AudioTrimProvider* _provider;
  QWidget* _cover;
  QWidget* _waveform;
};
