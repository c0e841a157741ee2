#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "models/audio_metadata_options.h"
#include "screens/audio/metadata_form_controller.h"

class QLabel;
class QVBoxLayout;
class TextLabel;

// The panel that edits one audio file's tags and cover picture, shown inside a dialog (the
// caller gives the width; its size hint is the height that shows every row, and a lower one
// scrolls the rows under the bar that holds "Done"). Every edit lands in `options` at once (the same record, not a
// copy); "Done" calls `onSave` with it and leaves closing to the caller. `inputPath` names the
// file, so that artwork is refused for a container that cannot carry it.
class AudioMetadataFormPage : public QWidget {
  Q_OBJECT

 public:
  AudioMetadataFormPage(AudioMetadataOptions& options, std::function<void(AudioMetadataOptions&)> onSave,
                        bool albumFieldsOnly = false, QString inputPath = {}, QWidget* parent = nullptr);

  MetadataFormController& controller() { return _controller; }
  // "Done", "Add/Change" (the file picker), "Remove artwork", callable without a click.
  void done();
  void addOrChangeArtwork();
  void removeArtwork();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QWidget* buildBar();
  QWidget* buildPictureRow();
  QWidget* buildLabelledField(const QString& label, MetadataFormController::Field field, int maxLines = 1);
  QWidget* buildLabelledRowField(const QString& label, MetadataFormController::Field first,
                                 MetadataFormController::Field second);
  void showPreview();
  // The editors' text in the colour set the form is shown under.
  void applyTextColour();

  MetadataFormController _controller;
  std::function<void(AudioMetadataOptions&)> _onSave;
  QWidget* _bar = nullptr;
  QWidget* _body = nullptr;
  QWidget* _preview = nullptr;
  TextLabel* _refusal = nullptr;
};
