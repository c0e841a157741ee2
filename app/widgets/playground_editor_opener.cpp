/*
 * Keeps one editor factory for the whole program and builds editor pages through it, or offers a
 * placeholder page for when none is registered. Callers are expected to check isAvailable() or
 * handle a null from create(), and then show notAvailablePage() themselves.
 */
#include "widgets/playground_editor_opener.h"

#include <utility>

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/window.h"
#include "widgets/dialog_box.h"
#include "widgets/my_back_button.h"
#include "widgets/text_label.h"

namespace {

// A static inside the function is built on first use, so a factory can be registered even during
// static initialization.
PlaygroundEditorOpener::Factory& registered() {
  static PlaygroundEditorOpener::Factory factory;
  return factory;
}

// The sheet's page, painted in the window colour as the editors' pages are.
class NotAvailablePage : public QWidget {
 public:
  NotAvailablePage() {
    setObjectName(QStringLiteral("playgroundEditorNotAvailable"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(16);
    // The callback holds a guarded pointer, so a click handled after the page is gone does
    // nothing.
    QPointer<QWidget> self(this);
    auto* back = new MyBackButton(QStringLiteral("Close"), [self] {
      if (!self) return;
      closeDialog(self);
      // Uses nothing of the page, so it can follow closeDialog whether or not that destroys it.
      runUnawaited(toNormalSize());
    });
    back->setObjectName(QStringLiteral("closeButton"));
    auto* title = new TextLabel(QStringLiteral("Videos Playground"), TextStyle{28, 700, -1, std::nullopt},
                                [](const Fh& set) { return set.text; });
    auto* text = new TextLabel(PlaygroundEditorOpener::notAvailableText(), TextStyle{15, 400, 0, std::nullopt},
                               [](const Fh& set) { return set.secondaryText; });
    text->setObjectName(QStringLiteral("notAvailableText"));
    column->addWidget(back, 0, Qt::AlignLeft);
    // Spare height is split 1 to 2 around the texts: of 300 pixels, 100 go above and 200 below.
    column->addStretch(1);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(2);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The colour is looked up at each paint, so a repaint picks up the current theme.
    p.fillRect(rect(), ThemeProvider::of(this).window);
  }
};

}  // namespace

void PlaygroundEditorOpener::setFactory(Factory factory) { registered() = std::move(factory); }

bool PlaygroundEditorOpener::isAvailable() { return static_cast<bool>(registered()); }

QWidget* PlaygroundEditorOpener::create(std::unique_ptr<VideoEditorProvider> provider, OnExport onExport,
                                        OnClose onClose) {
  // The provider was taken by value, so it is destroyed even when null is returned; the caller
  // cannot use it again.
  if (!registered()) return nullptr;
  return registered()(std::move(provider), std::move(onExport), std::move(onClose));
}

QString PlaygroundEditorOpener::notAvailableText() {
  return QStringLiteral("The playground editor is not built yet.");
}

QWidget* PlaygroundEditorOpener::notAvailablePage() { return new NotAvailablePage; }
