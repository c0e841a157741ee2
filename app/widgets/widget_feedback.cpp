/*
 * Answers the feedback interface's two calls by passing them to the free functions for the loading
 * card and the toast, and wraps the handle of an opened card in an object that the caller owns.
 */
#include "widgets/widget_feedback.h"

#include <utility>

#include <QWidget>

#include "widgets/loading_notification.h"
#include "widgets/overlay_layer.h"
#include "widgets/toast.h"

namespace {

class OverlayCard : public LoadingCard {
 public:
  explicit OverlayCard(OverlayHandle handle) : _handle(std::move(handle)) {}
  void close() override { _handle.close(); }
  bool isOpen() const override { return _handle.isOpen(); }

 private:
  OverlayHandle _handle;
};

}  // namespace

std::unique_ptr<LoadingCard> WidgetFeedback::showLoading(QWidget* context, const QString& title,
                                                         const QString& subtitle) {
  // The leading :: selects the free function; a bare name would find this method.
  return std::make_unique<OverlayCard>(::showLoading(context, title, subtitle));
}

void WidgetFeedback::showErrorMessage(QWidget* context, const QString& message) {
  ::showErrorMessage(context, message);
}
