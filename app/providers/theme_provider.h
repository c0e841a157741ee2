#pragma once

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "theme.h"

// Keeps the current colour set for the whole run. It reads the setting "apptheme" once, when it
// is made, and changes only through toggleTheme (which does not write the setting: the settings
// page writes "apptheme" first, then toggles).
class AppThemeProvider : public QObject {
  Q_OBJECT

 public:
  // Reads "apptheme" from the settings store.
  explicit AppThemeProvider(QObject* parent = nullptr);
  // Takes the stored value as given (an invalid QVariant when the key is absent).
  explicit AppThemeProvider(const QVariant& storedTheme, QObject* parent = nullptr);

  // "dark" (or no value at all) selects the dark set; anything else, the light set.
  static const Fh& colorSetFor(const QVariant& storedTheme);

  const Fh& colorSet() const { return *_colorSet; }
  void toggleTheme();
  // Tells the listeners without changing the set (the root rebuilds, e.g. after a re-setup).
  void notifyListeners();

 signals:
  void changed();

 private:
  const Fh* _colorSet;
};

// Hands the current colour set down the widget tree. Views read it with ThemeProvider::of,
// which also registers them for a theme-change event when the holder's brightness changes.
class ThemeProvider : public QWidget {
  Q_OBJECT

 public:
  explicit ThemeProvider(const Fh& colorSet, QWidget* child = nullptr, QWidget* parent = nullptr);
  ~ThemeProvider() override;

  const Fh& colorSet() const { return *_colorSet; }
  QWidget* child() const { return _child; }
  void setChild(QWidget* child);

  // The root made a new holder with `colorSet`: the dependants are told only when
  // updateShouldNotify says so.
  void rebuild(const Fh& colorSet);
  static bool updateShouldNotify(const Fh& oldSet, const Fh& newSet);

  // The set of the nearest enclosing holder. Overlay layers sit on the top-level window above
  // the holder, so a view without an enclosing holder takes the one inside its window; a view
  // with none at all is a programming error and gets the dark set.
  static const Fh& of(const QWidget* context);
  static ThemeProvider* providerOf(const QWidget* context);

  // Sent to every dependant when the brightness changes (besides a repaint).
  static QEvent::Type themeChangedEventType();

 signals:
  void colorSetChanged();

 private:
  void registerDependant(const QWidget* widget);
  void applyTheme();

  const Fh* _colorSet;
  QPointer<QWidget> _child;
  QHash<const QWidget*, QPointer<QWidget>> _dependants;
};
