/*
 * Holds the colour set in use and spreads it over a widget tree. AppThemeProvider picks a set from
 * the stored setting and flips it on request. ThemeProvider wraps a child widget, turns its set
 * into a QPalette and remembers which widgets asked for colours. A view calls ThemeProvider::of,
 * which finds the holder, registers the view and returns the set; a later rebuild with the other
 * brightness repaints the registered views and posts them an event.
 */
#include "providers/theme_provider.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPalette>
#include <QVBoxLayout>

#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"

AppThemeProvider::AppThemeProvider(QObject* parent)
    : AppThemeProvider(Cache::settingsBox().get(QStringLiteral("apptheme")), parent) {}

AppThemeProvider::AppThemeProvider(const QVariant& storedTheme, QObject* parent)
    : QObject(parent), _colorSet(&colorSetFor(storedTheme)) {}

const Fh& AppThemeProvider::colorSetFor(const QVariant& storedTheme) { return Fh::forStoredTheme(storedTheme); }

void AppThemeProvider::toggleTheme() {
  _colorSet = _colorSet->isDark() ? &Fh::lightSet() : &Fh::darkSet();
  emit changed();
}

void AppThemeProvider::notifyListeners() { emit changed(); }

namespace {

// Views keep a pointer to the set: always one of the two constants, never a caller's copy.
const Fh* canonical(const Fh& colorSet) {
  // Brightness alone decides, so an altered copy of the dark set still ends up as the plain dark
  // constant.
  return colorSet.isDark() ? &Fh::darkSet() : &Fh::lightSet();
}

}  // namespace

ThemeProvider::ThemeProvider(const Fh& colorSet, QWidget* child, QWidget* parent)
    : QWidget(parent), _colorSet(canonical(colorSet)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  applyTheme();
  if (child) setChild(child);
}

ThemeProvider::~ThemeProvider() {
  // Children are destroyed after this object's members: stop listening to them first.
  for (const QPointer<QWidget>& dependant : std::as_const(_dependants)) {
    // ~QWidget deletes the children, and their destroyed signal would run the lambda from
    // registerDependant on a hash that is already gone.
    if (dependant) disconnect(dependant, nullptr, this, nullptr);
  }
}

void ThemeProvider::setChild(QWidget* child) {
  if (_child == child) return;
  if (_child) {
    layout()->removeWidget(_child);
    // The holder disposes of the child it replaces. deleteLater waits for the event loop, so the
    // swap may be started from a handler of the old child.
    _child->deleteLater();
  }
  _child = child;
  if (child) layout()->addWidget(child);
}

void ThemeProvider::rebuild(const Fh& colorSet) {
  // Bound to the set itself and not to the pointer, so it still names the previous set after the
  // assignment below.
  const Fh& old = *_colorSet;
  _colorSet = canonical(colorSet);
  if (!updateShouldNotify(old, colorSet)) return;
  applyTheme();
  // Walking a copy keeps the iterator valid if a widget registers or is removed meanwhile.
  const auto dependants = _dependants;
  for (const QPointer<QWidget>& dependant : dependants) {
    if (!dependant) continue;
    dependant->update();
    // The event queue takes ownership of the event and delivers it later, so it has to be on the
    // heap.
    QCoreApplication::postEvent(dependant, new QEvent(themeChangedEventType()));
  }
  // Overlay layers live on the window beside the holder: repaint them too.
  if (QWidget* top = window(); top && top != this) top->update();
  emit colorSetChanged();
}

bool ThemeProvider::updateShouldNotify(const Fh& oldSet, const Fh& newSet) {
  return oldSet.isDark() != newSet.isDark();
}

// The walk starts at `context` itself, so a holder passed in finds itself; a null `context` gives
// null.
ThemeProvider* ThemeProvider::providerOf(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    if (auto* provider = qobject_cast<ThemeProvider*>(const_cast<QWidget*>(w))) return provider;
  }
  if (context) {
    if (QWidget* top = context->window()) return top->findChild<ThemeProvider*>();
  }
  return nullptr;
}

// Asking for the colours has a side effect: the widget is registered, which is what makes rebuild
// reach it later.
const Fh& ThemeProvider::of(const QWidget* context) {
  ThemeProvider* provider = providerOf(context);
  if (!provider) return Fh::darkSet();
  if (context && context != provider) provider->registerDependant(context);
  return provider->colorSet();
}

// ---- The colour set's lookups from a view (declared with Fh) ----

ThemeData Fh::getThemeData(const QWidget* context) const { return ThemeProvider::of(context).themeData(); }

QColor Fh::windowColor(const QWidget* context) { return withOpacity(ThemeProvider::of(context).window, 0.8); }

QColor Fh::getBgColor(const QWidget* context) { return ThemeProvider::of(context).background; }

QEvent::Type ThemeProvider::themeChangedEventType() {
  // registerEventType gives a new number per call; the static keeps the first, so sender and
  // receiver compare the same value.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void ThemeProvider::registerDependant(const QWidget* widget) {
  // Views may ask repeatedly; without this check each call would add another destroyed connection.
  if (_dependants.contains(widget)) return;
  auto* mutableWidget = const_cast<QWidget*>(widget);
  // The raw pointer is the key because the QPointer is already null when destroyed is emitted.
  _dependants.insert(widget, QPointer<QWidget>(mutableWidget));
  connect(mutableWidget, &QObject::destroyed, this,
          [this, widget]() { _dependants.remove(widget); });
}

void ThemeProvider::applyTheme() {
  const ThemeData data = _colorSet->themeData();
  QPalette palette;
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, data.background);
    palette.setColor(group, QPalette::WindowText, data.windowText);
    palette.setColor(group, QPalette::Base, data.base);
    palette.setColor(group, QPalette::AlternateBase, data.base);
    palette.setColor(group, QPalette::Text, data.windowText);
    palette.setColor(group, QPalette::Button, data.base);
    palette.setColor(group, QPalette::ButtonText, data.windowText);
    palette.setColor(group, QPalette::Highlight, data.selectionColor);
    palette.setColor(group, QPalette::HighlightedText, data.windowText);
    palette.setColor(group, QPalette::PlaceholderText, _colorSet->secondaryText);
    palette.setColor(group, QPalette::ToolTipBase, data.base);
    palette.setColor(group, QPalette::ToolTipText, data.windowText);
    palette.setColor(group, QPalette::Link, QColor::fromRgba(kAccentColor));
    palette.setColor(group, QPalette::Mid, _colorSet->border);
    palette.setColor(group, QPalette::Dark, _colorSet->border);
  }
  // Must follow the loop, which has just given the disabled group the normal text colour.
  palette.setColor(QPalette::Disabled, QPalette::Text, _colorSet->secondaryText);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, _colorSet->secondaryText);
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, _colorSet->secondaryText);
  setPalette(palette);
}
