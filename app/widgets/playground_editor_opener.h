#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "models/video_editor_options.h"

class QWidget;
class VideoEditorProvider;

// Where the playground editor page joins the playgrounds page. The editor registers a factory
// here; until then opening or creating a playground shows a sheet that says the editor is not
// built yet.
class PlaygroundEditorOpener {
 public:
  // The editor asks for an export of this document (its page is still open).
  using OnExport = std::function<void(VideoEditorOptions document)>;
  // The editor page closed without an export.
  using OnClose = std::function<void()>;
  // A new full-window editor page over `provider`; the page owns it and disposes it when it goes.
  using Factory = std::function<QWidget*(std::unique_ptr<VideoEditorProvider> provider, OnExport onExport,
                                         OnClose onClose)>;

  // An empty factory removes the editor.
  static void setFactory(Factory factory);
  static bool isAvailable();
  // A new editor page, or null while no editor is registered.
  static QWidget* create(std::unique_ptr<VideoEditorProvider> provider, OnExport onExport, OnClose onClose);
  // The text of the sheet shown meanwhile.
  static QString notAvailableText();
  // That sheet: the text and a "Close" link that closes it and restores the normal size.
  static QWidget* notAvailablePage();
};
