#pragma once

#include <functional>

#include <QString>

#include "screens/home/hover_area.h"
#include "widgets/icons.h"

class DemoAnimation;
class QVariantAnimation;

// The home page's cards; each keeps its own hover flag (HoverArea).

// A category card: a squircle of radius 26 with the icon (30) over the title (12). Hovered: the
// accent fill, white content and a 2-wide accent outline; otherwise the surface colour, the
// text colour and, in the dark set, a 1.5-wide outline in the border colour. The change of look
// animates over 200 ms.
class HomeCategoryCard : public HoverArea {
  Q_OBJECT

 public:
  HomeCategoryCard(std::function<void()> onTap, QString title, Icon icon, QWidget* parent = nullptr);

  const QString& title() const { return _title; }
  // 0 plain, 1 hovered; between while the look animates.
  double hoverProgress() const { return _progress; }

  QSize sizeHint() const override;

 protected:
  void hoverChanged() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _title;
  Icon _icon;
  double _progress = 0;
  QVariantAnimation* _animation;
};

// A quick card: corner radius 10, an icon box 55 by 50 at its left (icon 28), then the title (13).
class RecentCard : public HoverArea {
  Q_OBJECT

 public:
  RecentCard(QString title, Icon icon, std::function<void()> onTap, QWidget* parent = nullptr);

  const QString& title() const { return _title; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _title;
  Icon _icon;
};

// "Explore all the tools": 40 high, corner radius 10, the text centred.
class ExploreAllButton : public HoverArea {
  Q_OBJECT

 public:
  explicit ExploreAllButton(std::function<void()> onTap, QWidget* parent = nullptr);

  static inline const QString kLabel = QStringLiteral("Explore all the tools");

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The highlight card of the video editor: the demonstration animation (corner radius 10), the
// title and a line of text, on the surface colour with an inner margin of 8. No hover look.
class HighlightCard : public HoverArea {
  Q_OBJECT

 public:
  explicit HighlightCard(std::function<void()> onTap, QWidget* parent = nullptr);

  static inline const QString kTitle = QStringLiteral("Video Playground");
  static inline const QString kLine = QStringLiteral("Cut, trim, merge and crop video files clip by clip with super ease.");

  DemoAnimation* animation() const { return _animation; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRectF pictureRect() const;

  DemoAnimation* _animation;
};
