#pragma once

#include <functional>

#include <QWidget>

#include "models/video_editor_options.h"

class DottedBorder;
class HoverIconButton;
class PlaygroundsListController;
class SquircleCheckbox;
class TextLabel;

// The dashed card "Create new Playground", highlighted under the pointer.
class CreatePlaygroundCard : public QWidget {
  Q_OBJECT

 public:
  explicit CreatePlaygroundCard(std::function<void()> onCreate, QWidget* parent = nullptr);
  bool isHovered() const { return _hovered; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _applyLook();

  std::function<void()> _onCreate;
  DottedBorder* _border = nullptr;
  TextLabel* _label = nullptr;
  bool _hovered = false;
};

// The pinned bar over the rows: the heading, "Delete Selected" while rows are ticked, "Select All".
class PlaygroundsBar : public QWidget {
  Q_OBJECT

 public:
  PlaygroundsBar(PlaygroundsListController* controller, std::function<void()> onDelete, QWidget* parent = nullptr);
  void refresh();
  TextLabel* heading() const { return _heading; }
  HoverIconButton* deleteButton() const { return _delete; }
  HoverIconButton* selectAllButton() const { return _selectAll; }
  QSize sizeHint() const override { return QSize(400, 50); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PlaygroundsListController* _controller;
  TextLabel* _heading = nullptr;
  HoverIconButton* _delete = nullptr;
  HoverIconButton* _selectAll = nullptr;
};

// The card shown while no playground is loaded: "No recent playgrounds found.".
class EmptyPlaygroundsCard : public QWidget {
  Q_OBJECT

 public:
  explicit EmptyPlaygroundsCard(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A small outlined text button ("Open").
class OutlinedTextButton : public QWidget {
  Q_OBJECT

 public:
  OutlinedTextButton(const QString& text, std::function<void()> onTap, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString _text;
  std::function<void()> _onTap;
  bool _hovered = false;
};

// One saved playground: checkbox, name, length, clips and last update, "Open", delete.
class PlaygroundRow : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void(bool ticked)> onToggle;
    std::function<void()> onOpen;
    std::function<void()> onDelete;
  };

  PlaygroundRow(const VideoEditorOptions& document, bool ticked, Actions actions, QWidget* parent = nullptr);

  // "03:20 · 2 clip(s) · Last updated: Dec 14, 2026 09:41 PM" as its three texts.
  static QStringList detailTexts(const VideoEditorOptions& document);
  const QString& playgroundId() const { return _id; }

 private:
  QString _id;
};
