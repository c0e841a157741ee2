/*
 * Lays out and paints one settings row. The constructor builds the whole layout once: icon, texts
 * and control side by side and, if an extra view was given, an indented box below them. That box
 * exists only with an extra view, so the methods that show it or ask about it check for null
 * first. The bottom line is not a widget; it is painted in the colour set looked up at each paint.
 */
#include "screens/settings/settings_tile.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "widgets/icon_view.h"
#include "widgets/text_label.h"

namespace {

constexpr int kOuter = 8;
constexpr int kInner = 12;

}  // namespace

SettingsTile::SettingsTile(const QString& title, const QString& description, Icon icon, QWidget* control,
                           QWidget* extra, QWidget* parent)
    : QWidget(parent), _control(control), _extra(extra) {
  setObjectName(QStringLiteral("settingsTile"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kInner, kOuter + kInner, kInner, kOuter + kInner);
  column->setSpacing(0);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(new IconView(icon, 30, [](const Fh& set) { return set.text; }), 0, Qt::AlignTop);
  row->addSpacing(20);

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(0);
  _title = new TextLabel(title, TextStyle{16, 400, -0.2, std::nullopt}, [](const Fh& set) { return set.text; });
  _title->setObjectName(QStringLiteral("settingsTitle"));
  _title->setWordWrap(true);
  texts->addWidget(_title);
  texts->addSpacing(3);
  _description =
      new TextLabel(description, TextStyle{14, 400, 0, std::nullopt}, [](const Fh& set) { return set.secondaryText; });
  _description->setObjectName(QStringLiteral("settingsDescription"));
  _description->setWordWrap(true);
  texts->addWidget(_description);
  row->addLayout(texts, 1);

  row->addSpacing(8);
  if (_control) row->addWidget(_control, 0, Qt::AlignVCenter);
  column->addLayout(row);

  if (_extra) {
    _extraBox = new QWidget(this);
    auto* indented = new QHBoxLayout(_extraBox);
    // 50 is the icon's 30 plus the 20 points after it, so the extra view starts right below the
    // title.
    indented->setContentsMargins(50, 10, 0, 0);
    indented->setSpacing(0);
    indented->addWidget(_extra);
    column->addWidget(_extraBox);
  }
}

void SettingsTile::setExtraShown(bool shown) {
  if (_extraBox) _extraBox->setVisible(shown);
}

// Asks isHidden() and not isVisible(), so the answer stays right while the page itself is not on
// screen.
bool SettingsTile::isExtraShown() const { return _extraBox && !_extraBox->isHidden(); }

QString SettingsTile::title() const { return _title->label(); }

QString SettingsTile::description() const { return _description->label(); }

void SettingsTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const Fh& set = ThemeProvider::of(this);
  // The row's bottom border, inside its outer space.
  p.setPen(QPen(set.border, 1));
  // At a height of 100, y is 100 - 8 - 0.5 = 91.5, and the 1-point pen then covers exactly 91 to
  // 92.
  const double y = height() - kOuter - 0.5;
  p.drawLine(QPointF(0, y), QPointF(width(), y));
}
