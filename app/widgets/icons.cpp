/*
 * Turns glyph numbers into text and draws them with the icon font. The font file is loaded once,
 * by whichever call needs the family name first: hasGlyph() and paint() both reach family()
 * through font().
 */
#include "widgets/icons.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>

#include "models/tool_catalogue.h"

namespace {

// Installed with the project (fonts-material-design-icons-iconfont).
const char* const kIconFontPath =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
const char* const kFallbackFamily = "Material Icons";

}  // namespace

QString Icon::text() const {
  if (isNull()) return {};
  return QString::fromUcs4(&_glyph, 1);
}

namespace IconFont {

QString family() {
  // The static keeps the outcome of the first call, including the fallback name, so a failed load
  // is neither retried nor warned about again.
  static const QString name = [] {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kIconFontPath));
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) {
      qWarning("Icon font not found at %s", kIconFontPath);
      return QString::fromLatin1(kFallbackFamily);
    }
    return families.first();
  }();
  return name;
}

QFont font(double pixelSize) {
  QFont f(family());
  // Qt refuses pixel sizes of zero or less, so 0.3, which rounds to 0, becomes 1.
  f.setPixelSize(std::max(1, qRound(pixelSize)));
  // Without merging, a glyph missing from this font is not borrowed from another one.
  f.setStyleStrategy(QFont::NoFontMerging);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

bool hasGlyph(Icon icon) {
  if (icon.isNull()) return false;
  const QRawFont raw = QRawFont::fromFont(font(24));
  return raw.isValid() && raw.supportsCharacter(static_cast<uint>(icon.glyph()));
}

void paint(QPainter& painter, const QRectF& box, Icon icon, double pixelSize, const QColor& color) {
  if (icon.isNull()) return;
  painter.save();
  painter.setFont(font(pixelSize));
  painter.setPen(color);
  // The glyphs are drawn on a square em: centre that square in the box.
  const QRectF square(box.center().x() - pixelSize / 2, box.center().y() - pixelSize / 2, pixelSize,
                      pixelSize);
  painter.drawText(square, Qt::AlignCenter, icon.text());
  painter.restore();
}

}  // namespace IconFont

// A material value is already a glyph number; any other goes through kIconTable and gives a null
// icon when it is not listed there.
Icon iconOf(const ToolIcon& icon) { return icon.material ? Icon::material(icon.value) : Icon::code(icon.value); }
