#include "utils/os_open.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroDBusPendingCall>

namespace {

// A file manager that is started on demand may take a moment; past this we open the folder.
constexpr int kShowItemsTimeoutMs = 5000;

}  // namespace

QCoro::Task<OsOpenResult> openFileByOS(QString path) {
  const QFileInfo file(path);
  // A launcher would start and fail out of our sight; say so while we still can.
  if (!file.exists()) co_return OsOpenResult::notFound;
  // False when no launcher (xdg-open or the desktop's own) could be started.
  const bool started = QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
  co_return started ? OsOpenResult::done : OsOpenResult::failed;
}

QCoro::Task<OsOpenResult> showFileinExplorer(QString path) {
  const QFileInfo file(path);
  if (!file.exists()) co_return OsOpenResult::notFound;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)} << QString();
    const QDBusMessage reply = co_await bus.asyncCall(call, kShowItemsTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) co_return OsOpenResult::done;
  }
  const bool started = QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
  co_return started ? OsOpenResult::done : OsOpenResult::failed;
}
