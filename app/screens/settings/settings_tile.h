#pragma once

#include <QString>
#include <QWidget>

#include "widgets/icons.h"

class TextLabel;

// One row of the settings page: the icon (30, text colour), 20 points, the title (16) over the
// description (14, secondary colour), 8 points and the control at the right; under the row,
// after 10 points, the extra view indented by 50 (nothing when there is none). 12 points inside,
// 8 above and below, and a bottom line in the border colour.
class SettingsTile : public QWidget {
  Q_OBJECT

 public:
  SettingsTile(const QString& title, const QString& description, Icon icon, QWidget* control, QWidget* extra = nullptr,
               QWidget* parent = nullptr);

  QString title() const;
  QString description() const;
  QWidget* control() const { return _control; }
  QWidget* extra() const { return _extra; }
  // Shows or hides the extra view with the space above it.
  void setExtraShown(bool shown);
  bool isExtraShown() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TextLabel* _title;
  TextLabel* _description;
  QWidget* _control;
  QWidget* _extra;
  QWidget* _extraBox = nullptr;
};
