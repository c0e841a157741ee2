#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

// Answers one message; an empty reply means "no handler" / "not implemented".
using EngineBinaryReply = std::function<void(const QByteArray& reply)>;
using EngineBinaryMessageHandler = std::function<void(const QByteArray& message, EngineBinaryReply reply)>;

// Sends encoded messages to the other side of the engine and receives theirs, by channel name.
// Every message and every reply arrives as a separate event of the UI thread, in the order sent.
class EngineBinaryMessenger {
 public:
  virtual ~EngineBinaryMessenger();

  // `reply` (optional) is called once with the other side's answer.
  virtual void send(const QString& channel, const QByteArray& message, EngineBinaryReply reply = {}) = 0;
  // Replaces the handler of `channel`; an empty handler removes it.
  virtual void setMessageHandler(const QString& channel, EngineBinaryMessageHandler handler) = 0;
};
