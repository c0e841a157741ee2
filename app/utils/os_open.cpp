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

QCoro::Task<void> openFileByOS(QString path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
  co_return;
}

QCoro::Task<void> showFileinExplorer(QString path) {
  const QFileInfo file(path);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)} << QString();
    const QDBusMessage reply = co_await bus.asyncCall(call, kShowItemsTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) co_return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
}
