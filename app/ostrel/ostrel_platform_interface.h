#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

using OstrelFileDroppedCallback = std::function<void(const QString& path)>;

// The App side of the file-open plug-in. One implementation serves the whole process; it is made
// on first use (a MethodChannelOstrel) unless another registered implementation was installed.
class OstrelPlatform {
 public:
  virtual ~OstrelPlatform();

  static OstrelPlatform* instance();
  // Installs `platform` as the process's implementation. Only an implementation built on this
  // class's constructor (which registers it with the private token) is accepted.
  static void setInstance(std::unique_ptr<OstrelPlatform> platform);

  // The last path handed to the plug-in ("no file" when none was), or nullopt for a null answer.
  // Throws when the plug-in does not answer.
  virtual QCoro::Task<std::optional<QString>> openedWithFile() = 0;
  // Replaces the callback for files opened later.
  virtual void setOnFileDroppedCallback(OstrelFileDroppedCallback callback) = 0;

 protected:
  OstrelPlatform();

 private:
  static const void* const _token;
  const void* _registeredToken;
};
