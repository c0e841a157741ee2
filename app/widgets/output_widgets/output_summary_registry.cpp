/*
 * Maps each tool's origin to the function that builds its summary, in one instance shared by the
 * whole program. build returns a widget in every case, so the caller can add it to a layout
 * untested.
 */
#include "widgets/output_widgets/output_summary_registry.h"

#include <stdexcept>
#include <utility>

#include <QWidget>

OutputSummaryRegistry& OutputSummaryRegistry::instance() {
  static OutputSummaryRegistry registry;
  return registry;
}

void OutputSummaryRegistry::registerSummary(TaskFrom from, SummaryFactory factory) {
  if (from == TaskFrom::all) throw std::invalid_argument("TaskFrom.all has no summary");
  if (!factory) throw std::invalid_argument("No summary factory for " + taskFromName(from).toStdString());
  // Reached only after both checks, so a rejected call leaves the earlier factory in place.
  _factories[from] = std::move(factory);
}

void OutputSummaryRegistry::unregisterSummary(TaskFrom from) { _factories.erase(from); }

bool OutputSummaryRegistry::hasSummary(TaskFrom from) const { return _factories.count(from) > 0; }

QWidget* OutputSummaryRegistry::build(const OutputFile& outputFile, bool pending, QWidget* parent) const {
  const auto found = _factories.find(outputFile.from);
  if (found != _factories.end()) {
    // A factory may return null; the row then gets the empty box too.
    if (QWidget* summary = found->second(outputFile, pending, parent)) return summary;
  }
  auto* empty = new QWidget(parent);
  empty->setObjectName(QStringLiteral("emptySummary"));
  empty->setFixedHeight(0);
  return empty;
}
