#pragma once

#include <functional>
#include <map>

#include <QString>
#include <QStringList>

class QWidget;

// The pages the home shell can open, by page id. Each page's own subsystem registers its
// factory when it is built; until then, and for any id that names no page, the shell gets an
// empty view.
class ScreenRegistry {
 public:
  using PageFactory = std::function<QWidget*(QWidget* parent)>;

  static ScreenRegistry& instance();

  // Every tool's page id (from the tool catalogue) and "output".
  static const QStringList& pageIds();
  static bool isPageId(const QString& id);

  // Throws std::invalid_argument for an id that is not a page id or an empty factory.
  void registerPage(const QString& id, PageFactory factory);
  void unregisterPage(const QString& id);
  bool hasPage(const QString& id) const;

  // A new page for `id`, or an empty view with the object name "emptyScreen".
  QWidget* create(const QString& id, QWidget* parent = nullptr) const;

 private:
  ScreenRegistry() = default;

  std::map<QString, PageFactory> _factories;
};
