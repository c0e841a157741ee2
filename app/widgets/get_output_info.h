#pragma once

#include <QWidget>

class OutputFile;

// The media information panel of a finished task, 500 by 500: the input on the left (its path
// and facts; for the mergers the number of inputs, for an editor export the number of clips),
// the output on the right (its path and facts). Which facts a side shows follows its path's
// extension, compared in lower case: audio and video extensions show the media facts, image
// extensions and "gif" the image facts (a GIF made by ffmpeg, which has media facts only, shows
// those). A click outside the panel closes the dialog frame it is shown in.
class GetOutputInfo : public QWidget {
  Q_OBJECT

 public:
  explicit GetOutputInfo(const OutputFile& outputFile, QWidget* parent = nullptr);

  static constexpr int kSize = 500;

  // Which facts a side with this path and these facts shows.
  enum class Facts { none, media, image };
  static Facts factsFor(const QString& path, bool hasMedia, bool hasImage);

  QWidget* inputColumn() const { return _input; }
  QWidget* outputColumn() const { return _output; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchOutside();

  QWidget* _input;
  QWidget* _output;
  bool _watching = false;
};
