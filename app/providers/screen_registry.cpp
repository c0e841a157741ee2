/*
 * Maps page ids to the factories that build their widgets, in one registry shared by the process.
 * Registration is strict and throws on a bad id or factory, while create() falls back to an empty
 * widget.
 */
#include "providers/screen_registry.h"

#include <stdexcept>
#include <utility>

#include <QWidget>

#include "models/tool_catalogue.h"

ScreenRegistry& ScreenRegistry::instance() {
  static ScreenRegistry registry;
  return registry;
}

const QStringList& ScreenRegistry::pageIds() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const QStringList ids = [] {
    QStringList list;
    for (const ToolInfo& tool : ToolCatalogue::all()) list << tool.screenId;
    list << QStringLiteral("output");
    return list;
  }();
  return ids;
}

bool ScreenRegistry::isPageId(const QString& id) { return pageIds().contains(id); }

void ScreenRegistry::registerPage(const QString& id, PageFactory factory) {
  if (!isPageId(id)) throw std::invalid_argument("Not a page id: " + id.toStdString());
  if (!factory) throw std::invalid_argument("No page factory for " + id.toStdString());
  // A second registration under the same id replaces the first.
  _factories[id] = std::move(factory);
}

void ScreenRegistry::unregisterPage(const QString& id) { _factories.erase(id); }

bool ScreenRegistry::hasPage(const QString& id) const { return _factories.count(id) > 0; }

QWidget* ScreenRegistry::create(const QString& id, QWidget* parent) const {
  const auto found = _factories.find(id);
  if (found != _factories.end()) {
    // A factory that returns null falls through to the empty view, so the caller gets a widget in
    // either case.
    if (QWidget* page = found->second(parent)) return page;
  }
  auto* empty = new QWidget(parent);
  empty->setObjectName(QStringLiteral("emptyScreen"));
  return empty;
}
