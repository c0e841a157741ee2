#pragma once

#include <optional>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QWidget>

#include "theme.h"
#include "widgets/shape_border.h"

class QGraphicsOpacityEffect;
class QVariantAnimation;

// The four sides of a box's border; a side of style none draws nothing.
struct BoxBorder {
  BorderSide top = BorderSide::none();
  BorderSide right = BorderSide::none();
  BorderSide bottom = BorderSide::none();
  BorderSide left = BorderSide::none();

  static BoxBorder bottomOnly(BorderSide side);
  bool operator==(const BoxBorder&) const = default;
};

// The large-title header at the top of a scrolling page. At the top of the page it shows a top
// row with `leading` (the title) and below it the large-title area with `largeTitle` (the
// subtitle); as the page scrolls it shrinks to the top row. Its height and looks are a function
// of the shrink offset that its scroll view (SliverScrollView) sets: extent = max(maxExtent - s,
// minExtent); while s < 48 the large title shows, the title is 28 and the top row sits 8 lower;
// from 48 on the large title fades out over 150 ms, the title is 22 and the row moves up.
class MySliverNavigationBar : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    QWidget* largeTitle = nullptr;
    QWidget* leading = nullptr;
    // The toolkit's default bar colour (translucent) when absent.
    std::optional<ThemedColor> backgroundColor;
    BoxBorder barBorder;
  };

  static constexpr double kRowHeight = 44;
  static constexpr double kLargeTitleHeight = 58;
  static constexpr double kCollapseThreshold = 10;
  static constexpr int kFadeMs = 150;
  // A TextLabel inside `leading` with this property set to true takes the bar's font size.
  static constexpr const char* kTakesBarFontSize = "takesBarFontSize";

  explicit MySliverNavigationBar(Params params, QWidget* parent = nullptr);

  // The top system inset; 0 in our windows.
  void setTopInset(double inset);
  double topInset() const { return _topInset; }
  // 44 plus the top system inset.
  double persistentHeight() const { return kRowHeight + _topInset; }
  double minExtent() const { return persistentHeight(); }
  double maxExtent() const { return persistentHeight() + kLargeTitleHeight; }
  // The height the header takes at shrink offset `s`.
  double extentAt(double shrinkOffset) const;
  static bool showLargeTitleAt(double shrinkOffset);

  void setShrinkOffset(double shrinkOffset);
  double shrinkOffset() const { return _shrinkOffset; }
  bool showLargeTitle() const { return _showLargeTitle; }
  double titleFontSize() const { return _showLargeTitle ? 28 : 22; }
  // Where the top row sits now (8 while the large title shows, else 0).
  int topRowY() const;
  // The large title's opacity now (animated) and the one it moves to.
  double largeTitleOpacity() const;
  double largeTitleTargetOpacity() const { return _showLargeTitle ? 1 : 0; }

  void setBackgroundColor(std::optional<ThemedColor> color);
  void setBarBorder(BoxBorder border);
  // The background colour for the current set; a translucent one turns opaque where the window
  // is not translucent (no compositor), since the bar then shows the rows under its title
  // instead of a blur of them.
  QColor resolvedBackgroundColor() const;
  // A translucent background blurs (sigma 10) what scrolls under the bar; an opaque one does not.
  bool drawsBlur() const;
  // The blur is made once and kept while what lies under the bar stays put: it is made again
  // after a scroll, a resize, a change of colour set or of the widgets under the bar (added,
  // removed, moved, shown, hidden), or after this call. A repaint of a row in place (progress)
  // keeps it: the bar is almost opaque, so a blur a few frames old looks the same.
  void invalidateBackdrop();
  // How many times the blurred backdrop has been made (for checks of the cache).
  int backdropRenderCount() const { return _backdropRenders; }
  // The toolkit's own bar colour, used when no background colour is given.
  static QColor defaultBackgroundColor(const Fh& set);

  // Whether the bar may take part in a page transition: false inside dialogs, popups and other
  // overlays (a full-window sheet counts as a page).
  bool isTransitionable() const;

  // The large-title layout's scale factor for a child of `childSize` in an area of at most
  // `maxSize`: growth 1 + 0.03 (h - 50) / 50, at least 1 and at most the width limit (1.1, or
  // the area's width over the child's width when that lies between 1 and 1.1).
  static double computeTitleScale(QSizeF childSize, QSizeF maxSize);

  QWidget* leading() const { return _leading; }
  QWidget* largeTitle() const { return _largeTitle; }
  QWidget* largeTitleArea() const { return _largeArea; }
  QWidget* topRow() const { return _topRow; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void relayout();
  void applyLeadingFontSize();
  // What the cached backdrop was made from: where the bar is and what lies under it.
  struct BackdropKey {
    QRect area;
    qreal dpr = 1;
    QRgb background = 0;
    bool dark = false;
    std::vector<std::pair<const QWidget*, QRect>> under;
    bool operator==(const BackdropKey&) const = default;
  };
  QRect backdropArea() const;
  BackdropKey backdropKey(QRgb background) const;
  QImage blurredBackdrop() const;
  const QImage& cachedBackdrop(QRgb background);

  QPointer<QWidget> _largeTitle;
  QPointer<QWidget> _leading;
  std::optional<ThemedColor> _backgroundColor;
  BoxBorder _barBorder;
  double _topInset = 0;
  double _shrinkOffset = 0;
  bool _showLargeTitle = true;
  QWidget* _largeArea;
  QWidget* _topRow;
  QGraphicsOpacityEffect* _largeOpacity;
  QVariantAnimation* _fade;
  QImage _backdrop;
  std::optional<BackdropKey> _backdropKey;
  int _backdropRenders = 0;
};
