/*
 * Builds the about page as a scrolling column of rows and opens a row's value when its button is
 * clicked. AboutPageX makes the rows once in its constructor, taking the version from the error
 * catcher's facts at that moment, and keeps them in a list for lookup by label. Each AboutRow
 * holds the full value, shows a shortened form of it and passes the full one to the URL launcher.
 * Colours come from the theme, through the functions given to the child widgets and in the row's
 * own painting.
 */
#include "screens/about_page/about_page_x.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "build_config.h"
#include "providers/theme_provider.h"
#include "screens/home/themed_selectable_text.h"
#include "screens/home/url_launcher.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/heading.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icon_view.h"
#include "widgets/small_heading.h"
#include "widgets/text_label.h"

namespace {

// The project's own addresses: the web site and the contact address are fixed at build time;
// the community pages live under the web site, which forwards them.
QString site(const char* path) { return QStringLiteral(TERVIK_WEBSITE_URL) + QLatin1String(path); }

// A missing key gives an empty string. Text is taken as it is, because dump() would put it in
// quotes; other JSON types go through dump(), so the number 42 becomes "42".
QString factText(const Json& facts, const char* key) {
  const auto found = facts.find(key);
  if (found == facts.end()) return QString();
  if (found->is_string()) return QString::fromStdString(found->get<std::string>());
  return QString::fromStdString(found->dump());
}

}  // namespace

// ---- AboutRow ----

AboutRow::AboutRow(QString value, QString label, std::optional<Icon> icon, std::optional<QString> iconText,
                   QWidget* parent)
    : QWidget(parent), _value(std::move(value)), _label(std::move(label)) {
  setObjectName(QStringLiteral("aboutRow"));
  auto* row = new QHBoxLayout(this);
  // Side margins 24, 4 above and below; inside, 10 above and below.
  row->setContentsMargins(24, 14, 24, 14);
  row->setSpacing(0);
  row->addSpacing(5);
  // An icon wins over an icon text if both are given. With neither, nothing fills the 26-wide slot
  // and the label starts that much further left than in the other rows.
  if (icon) {
    row->addWidget(new IconView(*icon, 26, [](const Fh& set) { return set.text; }));
  } else if (iconText) {
    auto* text = new TextLabel(*iconText, TextStyle{24, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; });
    text->setAlignment(Qt::AlignCenter);
    // The same width as the icon above, so that the labels of both kinds of row start at the same
    // x.
    text->setFixedWidth(26);
    row->addWidget(text);
  }
  row->addSpacing(16);
  row->addWidget(new TextLabel(_label, TextStyle{14, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; }));
  // The stretch takes the spare width, which pushes the value and its button to the right edge.
  row->addStretch(1);
  row->addWidget(new ThemedSelectableText(displayValue(_value), TextStyle{14, 400, 0, std::nullopt},
                                    [](const Fh& set) { return set.secondaryText; }));
  row->addSpacing(6);
  HoverIconButton::Options open;
  open.icon = Icon::code(62849);
  open.iconSize = 14;
  open.inset = QMargins(4, 4, 4, 4);
  open.height = 22;
  open.width = 22;
  const QString target = _value;
  // The opener's outcome is not waited for; nothing on the page changes.
  open.onTap = [target] { UrlLauncher::open(UrlLauncher::linkFor(target)); };
  _open = new HoverIconButton(open);
  row->addWidget(_open);
}

QString AboutRow::displayValue(const QString& value) {
  QString shown = value;
  shown.remove(QStringLiteral("https://"));
  return shown;
}

void AboutRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const Fh& set = ThemeProvider::of(this);
  // A 0.5-wide line in the border colour along the bottom, within the side margins.
  p.setPen(QPen(set.border, 0.5));
  // The pen is centred on y, so half its width, 0.25, is taken off to keep the line just above the
  // 4-high outer margin. At a height of 54, y is 49.75 and the line covers 49.5 to 50.
  const double y = height() - 4 - 0.25;
  p.drawLine(QPointF(24, y), QPointF(width() - 24, y));
}

// ---- AboutPageX ----

QString AboutPageX::versionText() {
  // Version "1.2.0" with build number 7 gives "1.2.0 (7)". Missing facts leave their places empty,
  // but the space and brackets remain.
  const Json& facts = ErrorCatcher::instance().applicationParameters();
  return factText(facts, "version") + QStringLiteral(" (") + factText(facts, "buildNumber") + QStringLiteral(")");
}

// The label has to match exactly, case included, and an unknown label gives nullptr. Labels should
// stay unique, since the first match in page order is returned.
AboutRow* AboutPageX::row(const QString& label) const {
  for (AboutRow* r : _rows) {
    if (r->label() == label) return r;
  }
  return nullptr;
}

AboutPageX::AboutPageX(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("aboutPage"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll);

  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(0);
  column->addSpacing(20);
  column->addWidget(new Heading(QStringLiteral("About"), QMargins(22, 0, 22, 0), 28));
  column->addSpacing(26);

  // Puts a row both in the list that row() searches and in the column, which also makes it a child
  // of the content widget. A row added to the column alone would be shown but not found.
  auto add = [&](AboutRow* r) {
    _rows << r;
    column->addWidget(r);
  };
  add(new AboutRow(QStringLiteral(TERVIK_WEBSITE_URL), QStringLiteral("Website"), Icon::code(62425)));
  add(new AboutRow(QStringLiteral(TERVIK_CONTACT_EMAIL), QStringLiteral("Support Email"), Icon::code(59297)));
  // This row uses a character in place of an icon. It lies outside the 16-bit range, so the
  // QString holds it as two code units.
  add(new AboutRow(site("/x"), QStringLiteral("Twitter/X account"), std::nullopt, QString::fromUtf8("\U0001D54F")));
  add(new AboutRow(site("/discord"), QStringLiteral("Discord server"), StockIcon::discord));
  add(new AboutRow(site("/releases"), QStringLiteral("GitHub"), StockIcon::code));
  add(new AboutRow(site("/docs"), QStringLiteral("Docs"), Icon::code(58583)));
  add(new AboutRow(versionText(), QStringLiteral("App Version"), Icon::code(62626)));
  column->addSpacing(20);
  column->addWidget(new SmallHeading(QStringLiteral("Powered by"), QMargins(28, 0, 28, 0), 17));
  column->addSpacing(20);
  add(new AboutRow(QStringLiteral("https://ffmpeg.org"), QStringLiteral("FFmpeg"), Icon::code(62626)));
  add(new AboutRow(QStringLiteral("https://imagemagick.org"), QStringLiteral("ImageMagick"), Icon::code(62626)));
  // Takes the height left over in a tall window; without it the rows would be spread apart.
  column->addStretch(1);
  // Set last, once the content has its layout and rows. The scroll area takes ownership of the
  // content.
  scroll->setWidget(content);
}
