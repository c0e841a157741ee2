/*
 * Builds the notice about a newer release and shows it as a dialog. The constructor stacks icon,
 * headline, optional title and a row of one or two buttons; isOpenableLink() decides whether there
 * is a second. Both buttons end in closeDialog(), and that lets the waiting showUpdateNotice()
 * complete.
 */
#include "screens/settings/update_notice.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "screens/home/shell_button.h"
#include "screens/home/url_launcher.h"
#include "widgets/dialog_box.h"
#include "widgets/icon_view.h"
#include "widgets/text_label.h"

UpdateNotice::UpdateNotice(const AppUpdate& update, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("updateNotice"));
  setFixedWidth(280);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  column->addWidget(new IconView(StockIcon::download, 30, [](const Fh& set) { return set.text; }), 0, Qt::AlignHCenter);
  column->addSpacing(10);
  auto* headlineText =
      new TextLabel(headline(update), TextStyle{16, 700, -0.5, std::nullopt}, [](const Fh& set) { return set.text; });
  headlineText->setObjectName(QStringLiteral("updateHeadline"));
  headlineText->setWordWrap(true);
  headlineText->setAlignment(Qt::AlignHCenter);
  column->addWidget(headlineText);
  // An empty title adds neither the label nor the space above it.
  if (!update.title.isEmpty()) {
    column->addSpacing(6);
    auto* title = new TextLabel(update.title, TextStyle{14, 400, 0, std::nullopt},
                                [](const Fh& set) { return set.secondaryText; });
    title->setObjectName(QStringLiteral("updateTitle"));
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
  }
  column->addSpacing(14);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(8);
  buttons->addStretch(1);
  // Checked once; the result sets the close button's text and look as well as whether the link
  // button exists.
  const bool openable = isOpenableLink(update.link);
  // With a page to open, closing is the quiet choice beside it; without one, the only button.
  ShellButton::Look closeLook = ShellButton::accentLook();
  closeLook.radius = 10;
  if (openable) {
    closeLook.fill = [](const Fh& set) { return set.surface; };
    closeLook.text = [](const Fh& set) { return set.text; };
    closeLook.outline = [](const Fh& set) { return set.border; };
  }
  auto* close = new ShellButton(
      openable ? QStringLiteral("Later") : QStringLiteral("Ok"), [this] { closeDialog(this); }, closeLook);
  close->setObjectName(QStringLiteral("updateClose"));
  buttons->addWidget(close);
  if (openable) {
    ShellButton::Look look = ShellButton::accentLook();
    look.radius = 10;
    // The handler keeps its own copy of the address, because `update` is a reference that need not
    // outlive the constructor.
    const QUrl link = update.link;
    auto* open = new ShellButton(
        QStringLiteral("Open Download Page"),
        [this, link] {
          UrlLauncher::open(link);
          closeDialog(this);
        },
        look);
    open->setObjectName(QStringLiteral("updateOpenLink"));
    _linkButton = open;
    buttons->addWidget(open);
  }
  buttons->addStretch(1);
  column->addLayout(buttons);
}

bool UpdateNotice::isOpenableLink(const QUrl& link) {
  // A file address without a host stops here; an ftp address with a host gets past this line and
  // fails on its scheme.
  if (!link.isValid() || link.host().isEmpty()) return false;
  const QString scheme = link.scheme().toLower();
  return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

QString UpdateNotice::headline(const AppUpdate& update) {
  return QStringLiteral("Version %1 is available").arg(update.version);
}

// `update` is taken by value, so it lives in the coroutine's own frame and does not depend on the
// caller's object. Without a context the task completes at once and shows nothing.
QCoro::Task<void> showUpdateNotice(AppUpdate update, QWidget* context) {
  if (!context) co_return;
  QCoro::Task<std::optional<bool>> shown = showDialogBoxL(context, new UpdateNotice(update));
  // The dialog's result is dropped: the caller learns only that the notice has closed.
  co_await std::move(shown);
}
