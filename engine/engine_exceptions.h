#pragma once

#include <exception>
#include <string>

#include <QString>

#include "engine/engine_value.h"

// An error answer to a method call, thrown by the App's awaiting helpers.
class EnginePlatformException : public std::exception {
 public:
  EnginePlatformException(QString code, QString message, EngineValue details = {});

  const QString& code() const { return _code; }
  const QString& message() const { return _message; }
  const EngineValue& details() const { return _details; }
  const char* what() const noexcept override { return _what.c_str(); }

 private:
  QString _code;
  QString _message;
  EngineValue _details;
  std::string _what;
};

// No handler on the other side implements the method (the empty reply).
class EngineMissingPluginException : public std::exception {
 public:
  EngineMissingPluginException(QString channel, QString method);

  const QString& channel() const { return _channel; }
  const QString& method() const { return _method; }
  const char* what() const noexcept override { return _what.c_str(); }

 private:
  QString _channel;
  QString _method;
  std::string _what;
};
