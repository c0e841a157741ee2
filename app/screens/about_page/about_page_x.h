#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QWidget>

#include "widgets/icons.h"

class HoverIconButton;

// One row of the about page: the icon (or an icon text), the label, the value without its
// "https://", and a button that opens the value (a mail message for an e-mail address).
class AboutRow : public QWidget {
  Q_OBJECT

 public:
  AboutRow(QString value, QString label, std::optional<Icon> icon = std::nullopt,
           std::optional<QString> iconText = std::nullopt, QWidget* parent = nullptr);

  const QString& value() const { return _value; }
  const QString& label() const { return _label; }
  // The value as shown.
  static QString displayValue(const QString& value);
  HoverIconButton* openButton() const { return _open; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _value;
  QString _label;
  HoverIconButton* _open;
};

// The about section's page: the project's links, the version and the two programs it is built
// on. It has no state; the version is read from the error catcher's application facts.
class AboutPageX : public QWidget {
  Q_OBJECT

 public:
  explicit AboutPageX(QWidget* parent = nullptr);

  // "version (buildNumber)" from the application facts.
  static QString versionText();
  QList<AboutRow*> rows() const { return _rows; }
  AboutRow* row(const QString& label) const;

 private:
  QList<AboutRow*> _rows;
};
