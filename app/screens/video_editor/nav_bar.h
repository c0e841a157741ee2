#pragma once

#include <functional>

#include <QPointer>
#include <QString>
#include <QWidget>

class HoverIconButton;
class MyBackButton;
class VideoEditorProvider;
class VideoRatioPopUp;

namespace PlaygroundUi {

class ExportButton;

// The editor's top bar, 70 high: "Close", the title "Videos Playground", the aspect-ratio menu
// ("Auto" listed but disabled), the ratio lock and "Export". The ratio group follows every
// change of the editor state.
class NavBar : public QWidget {
  Q_OBJECT

 public:
  NavBar(VideoEditorProvider& editor, std::function<void()> onExport, std::function<void()> onClose,
         QWidget* parent = nullptr);

  static constexpr int kHeight = 70;
  // The lock's tooltip for a state.
  static QString lockTooltip(bool locked);

  MyBackButton* closeButton() const { return _close; }
  VideoRatioPopUp* ratioMenu() const;
  HoverIconButton* lockButton() const { return _lock; }
  ExportButton* exportButton() const { return _export; }
  // A row of the ratio menu, by name.
  void chooseRatio(const QString& name);
  // Shows the editor state's ratio and lock.
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _placeRatioMenu();

  VideoEditorProvider& _editor;
  MyBackButton* _close = nullptr;
  QWidget* _ratioSlot = nullptr;
  QPointer<VideoRatioPopUp> _ratio;
  QString _shownRatio;
  bool _shownLock = false;
  HoverIconButton* _lock = nullptr;
  ExportButton* _export = nullptr;
};

}  // namespace PlaygroundUi
