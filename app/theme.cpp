/*
 * Keeps the two fixed colour sets, picks one from a stored setting and turns a set into toolkit
 * values. forStoredTheme returns a reference to one of two shared constants, each built on first
 * use. themeData then spreads that set's colours, joined by the accent colour, over the fields for
 * widgets.
 */
#include "theme.h"

#include <cmath>

#include <QVariant>

QColor withOpacity(const QColor& color, double opacity) {
  QColor result = color;
  // The new alpha replaces the old one and does not scale it. An opacity of 0.25 gives 63.75 and
  // so 64, where the cast alone would give 63.
  result.setAlpha(static_cast<int>(std::lround(255.0 * opacity)));
  return result;
}

Fh::Fh(QRgb background, QRgb border, QRgb secondaryText, QRgb text, QRgb surface, QRgb window,
       Brightness brightness)
    : background(QColor::fromRgba(background)),
      border(QColor::fromRgba(border)),
      secondaryText(QColor::fromRgba(secondaryText)),
      text(QColor::fromRgba(text)),
      surface(QColor::fromRgba(surface)),
      window(QColor::fromRgba(window)),
      brightness(brightness) {}

const Fh& Fh::darkSet() {
  static const Fh set(0xFF1E1E1E, 0xFF373232, 0xFF909191, 0xFFDFDFDF, 0xFF2A2A2A, 0xFF282A2A,
                      Brightness::dark);
  return set;
}

const Fh& Fh::lightSet() {
  static const Fh set(0xFFFFFFFF, 0xFFE6E6E6, 0xFF9F9F9F, 0xFF000000, 0xFFF4F4F4, 0xFFFFFFFF,
                      Brightness::light);
  return set;
}

const Fh& Fh::forStoredTheme(const QVariant& storedTheme) {
  // Tested first, or a missing value would fall through to the light set.
  if (!storedTheme.isValid() || storedTheme.isNull()) return darkSet();
  // Only the exact text "dark" is dark; "Dark", "light" and values that are not text are light.
  if (storedTheme.typeId() == QMetaType::QString && storedTheme.toString() == QLatin1String("dark")) {
    return darkSet();
  }
  return lightSet();
}

ThemeData Fh::themeData() const {
  // Sizes, radii and elevations keep the defaults of ThemeData, so they are the same for both
  // sets.
  ThemeData data;
  data.brightness = brightness;
  data.highlightColor = QColor(Qt::transparent);
  data.splashColor = QColor(Qt::transparent);
  data.hoverColor = QColor(Qt::transparent);
  data.cursorColor = QColor::fromRgba(kAccentColor);
  data.selectionColor = QColor::fromRgba(kAccentColor);
  data.popupMenuColor = surface;
  data.popupMenuBorderColor = border;
  data.sliderActiveTrackColor = QColor::fromRgba(kAccentColor);
  data.sliderInactiveTrackColor = border;
  data.sliderThumbColor = text;
  data.sliderValueIndicatorTextColor = text;
  data.scrollbarThumbColor = secondaryText;
  data.scrollbarTrackColor = surface;
  data.windowText = text;
  data.base = surface;
  data.background = background;
  return data;
}
