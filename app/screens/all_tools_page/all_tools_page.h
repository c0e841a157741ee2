#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "screens/home/hover_area.h"
#include "widgets/icons.h"

class TaskProviderBase;

// One tool on the all-tools page.
struct ToolItem {
  QString title;
  QString description;
  QString toolId;
  QString section;
  Icon icon;
};

// A card of the all-tools page: icon (26), title (16, semi-bold) and description, corner radius
// 12 and a 1-wide outline; hovered it is filled and outlined in the accent with white content.
class AllToolsCard : public HoverArea {
  Q_OBJECT

 public:
  explicit AllToolsCard(ToolItem item, QWidget* parent = nullptr);

  const ToolItem& item() const { return _item; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ToolItem _item;
};

// Three columns of cards whose width is 10/9 of their height, 10 apart; as tall as its rows.
class AllToolsGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumns = 3;
  static constexpr int kSpacing = 10;

  explicit AllToolsGrid(const QList<ToolItem>& items, QWidget* parent = nullptr);

  QList<AllToolsCard*> cards() const { return _cards; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QList<AllToolsCard*> _cards;
};

// The all-tools section's page: every tool and the video editor as cards in three grids
// (video, audio, image). A click selects the card's tool and shows its section.
class AllToolsPage : public QWidget {
  Q_OBJECT

 public:
  explicit AllToolsPage(QWidget* parent = nullptr);

  // The cards under one heading ("Video Tools", "Audio Tools", "Image Tools"), from the tool
  // catalogue, in their order on the page.
  static QList<ToolItem> itemsOf(const QString& heading);
  // openScreen with the tool, then changeShowenScreen with its section.
  static void follow(TaskProviderBase& provider, const ToolItem& item);

  QList<AllToolsGrid*> grids() const { return _grids; }

 private:
  QList<AllToolsGrid*> _grids;
};
