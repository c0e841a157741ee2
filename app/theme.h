#pragma once

#include <functional>
#include <type_traits>

#include <QColor>
#include <QString>

class QVariant;
class QWidget;

// The accent colour: selected, focused, hovered and primary elements. It belongs to neither set.
inline constexpr QRgb kAccentColor = 0xFF007AFF;

enum class Brightness { dark, light };

// A colour at opacity `opacity`: red, green and blue kept, alpha the whole number nearest to
// 255 x opacity, halves going away from zero (0.4 -> 0x66, 0.5 -> 0x80, 0.7 -> 0xB3).
QColor withOpacity(const QColor& color, double opacity);

// What the colour set makes of the widget toolkit: the values the application style and the
// palette are built from (see ThemeProvider, AppStyle).
struct ThemeData {
  Brightness brightness = Brightness::dark;
  // The toolkit's own pressed, ripple and hover tints: all fully transparent.
  QColor highlightColor;
  QColor splashColor;
  QColor hoverColor;
  QColor cursorColor;
  QColor selectionColor;
  // Popup menus: surface fill, squircle of radius 12, a 2-wide line in `border`, elevation 1.
  QColor popupMenuColor;
  QColor popupMenuBorderColor;
  double popupMenuRadius = 12;
  double popupMenuBorderWidth = 2;
  double popupMenuElevation = 1;
  // Sliders.
  double sliderTrackHeight = 2;
  QColor sliderActiveTrackColor;
  QColor sliderInactiveTrackColor;
  QColor sliderThumbColor;
  double sliderThumbRadius = 4;
  double sliderThumbElevation = 1;
  double sliderPressedElevation = 6;
  double sliderOverlayRadius = 4;
  double sliderValueIndicatorFontSize = 12;
  QColor sliderValueIndicatorTextColor;
  // Scrollbars: the same in every state; the track is always shown.
  double scrollbarThickness = 4;
  bool scrollbarTrackVisible = true;
  QColor scrollbarThumbColor;
  QColor scrollbarTrackColor;
  // Everything else comes from these, for stock widgets that read the palette.
  QColor windowText;
  QColor base;
  QColor background;
};

// One of the application's two colour sets. There are exactly two instances, `darkSet()` and
// `lightSet()`; every view reads the current one through ThemeProvider::of.
class Fh {
 public:
  static const Fh& darkSet();
  static const Fh& lightSet();
  // The set a stored "apptheme" value selects: "dark" (or no value at all) the dark set,
  // anything else the light set.
  static const Fh& forStoredTheme(const QVariant& storedTheme);

  QColor background;
  QColor border;
  QColor secondaryText;
  QColor text;
  QColor surface;
  QColor window;
  Brightness brightness = Brightness::dark;

  bool isDark() const { return brightness == Brightness::dark; }
  bool operator==(const Fh& other) const = default;

  // Built directly from this set (what getThemeData ends in).
  ThemeData themeData() const;

  // The lookups of the current set from a view. They are defined beside ThemeProvider::of, in
  // the state holder's layer: the colour sets themselves know nothing of views.
  //
  // The toolkit theme for the set that ThemeProvider::of(context) finds; the receiver is the
  // same set in the one place this is called.
  ThemeData getThemeData(const QWidget* context) const;

  // `window` of the current set at 80 % opacity (0xCC282A2A dark, 0xCCFFFFFF light).
  static QColor windowColor(const QWidget* context);
  // `background` of the current set.
  static QColor getBgColor(const QWidget* context);

 private:
  Fh(QRgb background, QRgb border, QRgb secondaryText, QRgb text, QRgb surface, QRgb window,
     Brightness brightness);
};

// A colour given either as it is or as a choice from the current colour set, so a control that
// keeps it follows a theme change without being rebuilt.
class ThemedColor {
 public:
  ThemedColor(QColor color) : _fixed(color) {}  // NOLINT: implicit on purpose
  ThemedColor(Qt::GlobalColor color) : _fixed(color) {}  // NOLINT
  template <typename F, typename = std::enable_if_t<std::is_invocable_r_v<QColor, F, const Fh&>>>
  ThemedColor(F pick) : _pick(std::move(pick)) {}  // NOLINT

  QColor resolve(const Fh& set) const { return _pick ? _pick(set) : _fixed; }

 private:
  QColor _fixed;
  std::function<QColor(const Fh&)> _pick;
};
