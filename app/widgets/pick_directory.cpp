/*
 * Shows the chosen output folder on a chip that opens a menu for changing it. buildEntries()
 * supplies the menu, and the picked entry comes back to choose(), which passes on either the
 * entry's label or a folder from the folder picker through _onChanged. choose() does not touch
 * _value or the chip: after construction these change through setValue(), so whoever receives the
 * callback decides what is shown.
 */
#include "widgets/pick_directory.h"

#include <cmath>

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "widgets/folder_picker.h"
#include "widgets/icons.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/squircle_border.h"
#include "widgets/text_label.h"

namespace {

// These texts are also the values: the menu shows them, _onChanged receives the first three, and
// displayText() and choose() compare against them. Rewording one changes what callers get and what
// a stored value has to match.
const QString kDefault = QStringLiteral("Default");
const QString kSameAsInput = QStringLiteral("Same as input");
const QString kSameAsFirstInput = QStringLiteral("Same as first input");
const QString kPickDirectory = QStringLiteral("Pick directory");

}  // namespace

// The chooser's face: name and folder icon in a bordered chip.
class PickDirectoryChip : public QWidget {
 public:
  PickDirectoryChip(bool compact, double maxWidth, QWidget* parent) : QWidget(parent), _compact(compact), _maxWidth(maxWidth) {
    setAttribute(Qt::WA_NoSystemBackground);
    // Set on the widget so that sizeHint() and paintEvent() measure with the same font.
    setFont(TextStyle{compact ? 12.0 : 13.0, 400, 0, std::nullopt}.font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  void setText(const QString& text) {
    _text = text;
    updateGeometry();
    update();
  }

  QSize sizeHint() const override {
    const QFontMetricsF metrics(font());
    const double inner = metrics.horizontalAdvance(_text) + 6 + iconSize();
    // In the compact form a text 50 wide needs 50 + 6 + 14 = 70 and 8 for the insets, 78 in all.
    // With a maximum width of 60 the chip stays at 60 and paintEvent() shortens the text.
    const double width = std::min(_maxWidth, inner + 2 * hInset());
    const double height = std::max(metrics.height(), iconSize()) + 2 * vInset();
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Fh& set = ThemeProvider::of(this);
    const QRectF box(rect());
    const SquircleBorder shape(BorderSide{set.border, 1, BorderSide::Style::solid, BorderSide::strokeAlignInside},
                               BorderRadius::circular(6));
    p.fillPath(shape.getOuterPath(box), set.surface);
    shape.paint(p, box);
    const QRectF inner = box.adjusted(hInset(), vInset(), -hInset(), -vInset());
    // What is left for the text after the gap and the icon: a compact chip 60 wide has 52 inside
    // the insets and 32 for text. A box too narrow for the icon would give a negative width, hence
    // the floor of 0.
    const double textRoom = std::max(0.0, inner.width() - 6 - iconSize());
    const QFontMetricsF metrics(font());
    const QString shown = metrics.elidedText(_text, Qt::ElideRight, textRoom);
    // The icon follows the text as shown, not the end of the room, so it stays close to a short or
    // shortened name.
    const double textWidth = std::min(textRoom, metrics.horizontalAdvance(shown));
    p.setFont(font());
    p.setPen(set.text);
    p.drawText(QRectF(inner.left(), inner.top(), textRoom, inner.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    IconFont::paint(p, QRectF(inner.left() + textWidth + 6, inner.top(), iconSize(), inner.height()),
                    Icon::code(62114), iconSize(), set.text);
  }

 private:
  double hInset() const { return _compact ? 4 : 10; }
  double vInset() const { return _compact ? 2 : 4; }
  double iconSize() const { return _compact ? 14 : 16; }

  bool _compact;
  double _maxWidth;
  QString _text;
};

PickDirectory::PickDirectory(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                             double maxWidth, bool firstInput, QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)), _compact(compact), _firstInput(firstInput) {
  _chip = new PickDirectoryChip(compact, maxWidth, nullptr);
  _chip->setText(displayText(value));
  _button = new MyPopupMenuButton(
      MyPopupMenuButton::Options{
          .itemBuilder = [this]() { return buildEntries(); },
          .initialValue = QVariant(),
          .onSelected = [this](const QVariant& choice) { choose(choice.toString()); },
          .child = _chip,
      },
      this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_button, 0, Qt::AlignLeft);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString PickDirectory::displayText(const QString& value) {
  if (value == kDefault || value == kSameAsInput || value == kSameAsFirstInput) return value;
  // Cleaning removes a trailing slash, after which fileName() would be empty: "/data/videos/"
  // becomes "videos". A root such as "/" has no name even then and is shown as it is.
  const QString name = QFileInfo(QDir::cleanPath(value)).fileName();
  return name.isEmpty() ? value : name;
}

void PickDirectory::setValue(const QString& value) {
  _value = value;
  _chip->setText(displayText(value));
  // The chip sits inside the button and the button inside this widget, so a new text width has to
  // be announced at each level.
  _button->updateGeometry();
  updateGeometry();
}

QList<MyPopupMenuEntry*> PickDirectory::buildEntries() const {
  const auto entry = [](const QString& label) {
    auto* face = new TextLabel(label, TextStyle{14, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; });
    return new MyPopupMenuItem(label, {}, true, 28, face);
  };
  QList<MyPopupMenuEntry*> entries;
  // Read anew on each call, so "Default" is offered only while an output folder is stored in the
  // settings.
  if (!Cache::settingsBox().get(QStringLiteral("outputDir")).isNull()) entries.append(entry(kDefault));
  entries.append(entry(_firstInput ? kSameAsFirstInput : kSameAsInput));
  entries.append(entry(kPickDirectory));
  return entries;
}

void PickDirectory::choose(const QString& choice) {
  // Every entry but the last is its own value and is passed on as it stands.
  if (choice != kPickDirectory) {
    if (_onChanged) _onChanged(choice);
    return;
  }
  // This widget may be deleted before pickFolder() returns, so the guard is tested before any
  // member is used. Without a folder the callback is not called and the old value stays.
  QPointer<PickDirectory> guard(this);
  const std::optional<QString> folder = pickFolder(window());
  if (!guard || !folder) return;
  if (_onChanged) _onChanged(*folder);
}
