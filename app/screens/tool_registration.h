#pragma once

#include <QString>

#include "models/output_file.h"
#include "models/task_enums.h"
#include "providers/screen_registry.h"
#include "widgets/output_widgets/output_summary_registry.h"

// What each folder's registration function does for one tool: its page under the screen id and
// its summary for the outputs page.
template <typename Page>
void registerToolPage(const char* screenId) {
  ScreenRegistry::instance().registerPage(QString::fromLatin1(screenId),
                                          [](QWidget* parent) { return new Page(parent); });
}

template <typename Summary>
void registerToolSummary(TaskFrom from) {
  OutputSummaryRegistry::instance().registerSummary(
      from, [](const OutputFile& file, bool pending, QWidget* parent) -> QWidget* {
        return new Summary(file, pending, parent);
      });
}
