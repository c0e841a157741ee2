/*
 * Stores the new number before emitting, so a listener that reads value() already sees it.
 */
#include "utils/cache/refresh_notifier.h"

void RefreshNotifier::setValue(int value) {
  if (value == _value) return;
  _value = value;
  emit valueChanged(_value);
}
