#pragma once

#include <functional>

#include <QStringList>
#include <QWidget>

class HoverIconButton;
class SmallHeading;

// The pinned header row above an input list, 45 high on the page's background: the heading
// ("Input Files", or "Selected input files (n)" while selecting) and the bulk actions: remove
// the selected files (only while selecting), select or deselect all, and add files through the
// file picker. It keeps no state: the page hands it new parameters on every rebuild.
class InputListSliverAppBar : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    bool isSelecting = false;
    int selectedCount = 0;
    std::function<void(const QStringList& paths)> onAddFiles;
    QStringList allowedExtensions;
    bool allSelected = false;
    std::function<void()> onToggleSelectAll;
    std::function<void()> onRemoveSelected;
  };

  static constexpr int kToolbarHeight = 45;

  explicit InputListSliverAppBar(Params params, QWidget* parent = nullptr);

  void setParams(Params params);
  const Params& params() const { return _params; }

  // The heading's text for the flags.
  static QString headingText(bool isSelecting, int selectedCount);

  SmallHeading* heading() const { return _heading; }
  // Null while not selecting.
  HoverIconButton* removeButton() const { return _remove; }
  HoverIconButton* toggleButton() const { return _toggle; }
  HoverIconButton* addButton() const { return _add; }

  // The add-files flow: the picker, then onAddFiles once with the picked paths.
  void addFiles();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();

  Params _params;
  SmallHeading* _heading = nullptr;
  HoverIconButton* _remove = nullptr;
  HoverIconButton* _toggle = nullptr;
  HoverIconButton* _add = nullptr;
  QWidget* _row = nullptr;
};
