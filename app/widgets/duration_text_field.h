#pragma once

#include <functional>

#include <QString>
#include <QWidget>

#include "utils/helpers.h"

class AccentLineEdit;

// A time entry (01:30, 01:02:03). Typing is shaped into HH:MM:SS, at most 8 characters. Enter
// and focus loss hand the text to the owner; 100 ms later the field shows the owner's value
// again, so an entry the owner refused or corrected is replaced by what the owner keeps. The
// field neither parses nor clamps.
class DurationTextField : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 8;
  static constexpr int kRestoreDelayMs = 100;

  DurationTextField(const QString& value, std::function<void(const QString&)> onChanged,
                    std::function<void(bool)> onFocusChange = {}, QWidget* parent = nullptr);

  // The owner's value; a text other than the last one given is shown at once.
  void setValue(const QString& value);
  const QString& value() const { return _ownerValue; }
  QString text() const;
  AccentLineEdit* editor() const { return _editor; }

  // The typing rules, from the text before an edit to the text the edit made: a digit typed
  // inside a time of complete pairs takes the next digit's place; then the duration formatter,
  // only digits and ":", and the 8-character limit (typing at the end of a full field changes
  // nothing; a longer result of another edit is cut). The cursor stays after the digit it
  // followed.
  static DurationInputFormatter::EditValue formatEdit(const DurationInputFormatter::EditValue& oldValue,
                                                      bool oldSelectionCollapsed,
                                                      const DurationInputFormatter::EditValue& newValue);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void onEdited(const QString& text);
  void rememberState();
  void commit();
  void restoreOwnerValueLater();
  void applyColors();

  QString _ownerValue;
  std::function<void(const QString&)> _onChanged;
  std::function<void(bool)> _onFocusChange;
  AccentLineEdit* _editor;
  DurationInputFormatter::EditValue _last;
  bool _lastSelectionCollapsed = true;
  bool _formatting = false;
};
