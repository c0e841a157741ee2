#pragma once

#include <chrono>
#include <memory>

#include <QColor>
#include <QSizeF>

class QPainter;
class WaveformStore;

// Paints the waveform bars of the visible part of the timeline: two nearest-sample lookups find
// the first and the last visible sample, and only those between are drawn, spread evenly over
// the canvas. Bars outside the range are idle, those after the playhead upcoming, the rest played.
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
  };

  explicit WaveformPainter(Inputs inputs) : _inputs(std::move(inputs)) {}

  void paint(QPainter& painter, QSizeF canvas) const;

 private:
  Inputs _inputs;
};
