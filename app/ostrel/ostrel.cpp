/*
 * Forwards to the process's OstrelPlatform, looked up on each call, so one installed later takes
 * over.
 */
#include "ostrel/ostrel.h"

QCoro::Task<std::optional<QString>> Ostrel::getOpenedFile() {
  co_return co_await OstrelPlatform::instance()->openedWithFile();
}

void Ostrel::setOnFileDroppedCallback(OstrelFileDroppedCallback callback) {
  OstrelPlatform::instance()->setOnFileDroppedCallback(std::move(callback));
}
