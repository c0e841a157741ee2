/*
 * Has waitUntil repeat a search of the window's last overlay layer until its popup menu holds an
 * entry with the wanted value, then returns that entry, or null if the wait ended without one.
 */
#include "support/open_menu.h"

#include <QVariant>
#include <QWidget>

#include "support/wait.h"
#include "widgets/my_popup_menu.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/overlay_layer.h"

namespace test_support {

QWidget* openMenuEntry(QWidget* window, const QVariant& value) {
  MyPopupMenuEntry* found = nullptr;
  waitUntil([&] {
    const auto layers = OverlayLayer::layersOf(window);
    auto* menu = layers.isEmpty() ? nullptr : qobject_cast<MyPopupMenu*>(layers.last()->content());
    if (!menu) return false;
    for (MyPopupMenuEntry* entry : menu->entries()) {
      if (entry->value() == value) found = entry;
    }
    return found != nullptr;
  });
  return found;
}

}  // namespace test_support
