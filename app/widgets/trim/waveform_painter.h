#pragma once

#include <chrono>
#include <memory>

#include <QColor>
#include <QSizeF>

class QPainter;
class WaveformStore;

// Paints the waveform bars of the visible part of the timeline on the timeline's own time axis
// (the ruler's and the handles'): each sample's bar spans its block, from its time to the next
// sample's (the last one to the end of the file). Two nearest-sample lookups find the first and
// the last visible sample; only those (and the partly visible blocks either side) are drawn.
// Bars outside the range are idle, those after the playhead upcoming, the rest played.
class WaveformPainter {
 public:
  struct Inputs {
    std::shared_ptr<const WaveformStore> store;
    QColor idleColor;
    QColor upcomingColor;
    QColor playedColor;
    double pixelsPerSecond = 20;
    double offset = 0;
    double viewWidth = 0;
    std::chrono::microseconds position{0};
    std::chrono::microseconds start{0};
    std::chrono::microseconds end{0};
    // The file's length: where the last block ends.
    std::chrono::microseconds duration{0};
  };

  explicit WaveformPainter(Inputs inputs) : _inputs(std::move(inputs)) {}

  void paint(QPainter& painter, QSizeF canvas) const;

 private:
  Inputs _inputs;
};
