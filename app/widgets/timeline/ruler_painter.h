#pragma once

class Fh;
class QPainter;

// Paints the visible part of the time axis: a major tick and its label every step, a minor tick
// halfway between. Nothing scrolls: the offset says which part of the axis is visible.
class RulerPainter {
 public:
  struct Geometry {
    double pixelsPerSecond = 20;
    double offset = 0;
    double width = 0;
    double labelTop = 16;
  };

  static void paint(QPainter& painter, const Fh& set, const Geometry& geometry);
};
