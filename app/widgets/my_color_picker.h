#pragma once

#include <functional>

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class ColorPanel;
class MyPopupMenuButton;

// Chooses how empty space around a picture is filled: "blur" or a colour code "#RRGGBB". A swatch
// opens a menu of "Blur" and "Solid color"; "Solid color" takes at once (over "blur" with the
// colour last picked in a chooser, black before any) and opens the floating colour panel
// (ColorPanel) beside the swatch on it, or closes the panel when it is open. The tool pages and the
// playground's export dialog use this one chooser; they differ only in where the panel opens.
class MyColorPicker : public QWidget {
  Q_OBJECT

 public:
  enum class Placement {
    leftOfSwatch,  // the tool pages: 200 to the left of the swatch, kept inside the window
    underSwatch,  // the export dialog: 35 to the left and 30 down from the swatch
  };

  MyColorPicker(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                QWidget* parent = nullptr, Placement placement = Placement::leftOfSwatch);

  static constexpr QSize kPanelSize{200, 250};
  // The gap between the picker and the hex field under the swatch of the export dialog.
  static constexpr int kUnderSwatchGap = 14;
  // The panel's top-left corner for a swatch at `swatchTopLeft` (window coordinates).
  // leftOfSwatch: one swatch width further left when the swatch is near the right edge, up so
  // that it ends at the window's bottom, and 200 to the left, then kept 8 inside the window.
  // underSwatch: one swatch width further left near the right edge, lifted when 200 below it
  // would pass the bottom, then 35 left and 30 down.
  static QPoint panelPosition(QPoint swatchTopLeft, QSize swatchSize, QSize windowSize,
                              Placement placement = Placement::leftOfSwatch);
  // What a committed hex text gives: "#RRGGBB" (three digits doubled, an alpha dropped), or
  // the accent "#007AFF" for anything else.
  static QString valueFromText(const QString& text);

  const QString& value() const { return _value; }
  // The parent's new value: the swatch shows it.
  void setValue(const QString& value);
  bool isPanelOpen() const { return panel() != nullptr; }
  // The panel this chooser opened, while it is open.
  ColorPanel* panel() const;
  MyPopupMenuButton* button() const { return _button; }
  QWidget* swatch() const;
  // The word the swatch shows: "Blur" for "blur", nothing for a colour.
  QString swatchText() const;

  // A choice of the menu: "blur" or "Solid" (see above).
  void choose(const QString& entry);
  // Opens the floating panel, or closes it when it is open.
  void onTap(QSize windowSize);
  void closePanel();

 private:
  QString _value;
  std::function<void(const QString&)> _onChanged;
  bool _compact;
  Placement _placement;
  MyPopupMenuButton* _button;
  class ColorSwatch* _swatch;
  QPointer<ColorPanel> _overlayEntry;
};
