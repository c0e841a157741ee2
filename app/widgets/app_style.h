#pragma once

#include <QProxyStyle>

// The application's look for the toolkit's own widgets, from the current colour set: no hover
// tints of the toolkit's own, thin scrollbars with their track always shown, the slider of the
// theme, squircle popup menus. The kit's controls paint themselves and use none of this.
class AppStyle : public QProxyStyle {
  Q_OBJECT

 public:
  AppStyle();

  // Makes it the application's style (once).
  static void install();

  // A line edit with this property paints its own accent-coloured cursor.
  static constexpr const char* kOwnCursorProperty = "tervikOwnCursor";

  void polish(QWidget* widget) override;
  void unpolish(QWidget* widget) override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                       SubControl subControl, const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
