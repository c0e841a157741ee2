#pragma once

#include <memory>

#include <QString>

#include "providers/feedback.h"

class QWidget;

// The UI kit's busy card and toast, over the window of the context.
class WidgetFeedback : public Feedback {
 public:
  std::unique_ptr<LoadingCard> showLoading(QWidget* context, const QString& title,
                                           const QString& subtitle) override;
  void showErrorMessage(QWidget* context, const QString& message) override;
};
