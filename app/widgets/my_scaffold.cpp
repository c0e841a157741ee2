/*
 * Lays a sidebar and a page side by side in two boxes that the frame owns and places itself, with
 * no outer layout. A resize sets both boxes' geometry, and the layout inside each box then
 * stretches its content. setPage swaps the content of the page box and leaves the box in place.
 */
#include "widgets/my_scaffold.h"

#include <algorithm>

#include <QPainter>
#include <QVBoxLayout>

#include "providers/theme_provider.h"

namespace {

// The page's box, filled with the set's background.
class PageBox : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ThemeProvider::of(this).background);
  }
};

}  // namespace

MyScaffold::MyScaffold(QWidget* sidebar, QWidget* page, QWidget* parent)
    : QWidget(parent), _sidebar(sidebar), _sidebarBox(new QWidget(this)), _pageBox(new PageBox(this)) {
  _sidebarBox->setObjectName(QStringLiteral("scaffoldSidebar"));
  _pageBox->setObjectName(QStringLiteral("scaffoldPage"));
  auto* sidebarLayout = new QVBoxLayout(_sidebarBox);
  sidebarLayout->setContentsMargins(4, 30, 4, 0);
  sidebarLayout->setSpacing(0);
  if (sidebar) sidebarLayout->addWidget(sidebar);
  auto* pageLayout = new QVBoxLayout(_pageBox);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->setSpacing(0);
  setPage(page);
}

void MyScaffold::setPage(QWidget* page) {
  if (_page == page) return;
  // Deferred deletion lets a page ask for its own replacement from one of its handlers.
  if (_page) _page->deleteLater();
  _page = page;
  if (page) {
    _pageBox->layout()->addWidget(page);
    // A widget added to a parent that is already visible stays hidden until shown.
    page->show();
  }
}

void MyScaffold::relayout() {
  _sidebarBox->setGeometry(0, 0, kSidebarWidth, height());
  _pageBox->setGeometry(kSidebarWidth, 0, std::max(0, width() - kSidebarWidth), height());
}

void MyScaffold::resizeEvent(QResizeEvent*) { relayout(); }

void MyScaffold::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Source replaces the pixels, alpha included, so repeated paints do not build up opacity.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(rect(), Fh::windowColor(this));
}
