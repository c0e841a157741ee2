/*
 * Installs the application style and registers a factory making a new WidgetFeedback per call.
 */
#include "widgets/ui_kit.h"

#include <memory>

#include "providers/feedback.h"
#include "widgets/app_style.h"
#include "widgets/widget_feedback.h"

void installUiKit() {
  AppStyle::install();
  setDefaultFeedbackFactory([] { return std::make_shared<WidgetFeedback>(); });
}
