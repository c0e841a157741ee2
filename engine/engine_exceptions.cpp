/*
 * Builds each exception's text in its constructor, so the noexcept what() has nothing left to do
 * but return a pointer into a string the exception owns.
 */
#include "engine/engine_exceptions.h"

EnginePlatformException::EnginePlatformException(QString code, QString message, EngineValue details)
    : _code(std::move(code)), _message(std::move(message)), _details(std::move(details)) {
  // Uses the members because the parameters were moved from above.
  _what = QString("%1: %2").arg(_code, _message).toStdString();
}

EngineMissingPluginException::EngineMissingPluginException(QString channel, QString method)
    : _channel(std::move(channel)), _method(std::move(method)) {
  _what = QString("no implementation found for method \"%1\" on channel \"%2\"").arg(_method, _channel).toStdString();
}
