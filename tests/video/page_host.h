#pragma once

#include <memory>

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include "providers/task_provider.h"
#include "providers/theme_provider.h"

// The page area of the home window: the colour set's background behind the page.
class PageBackdrop : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ThemeProvider::of(this).background);
  }
};

// A window of the pages' size (610 by 620 beside the sidebar, or `height` high) holding one
// tool page under a colour set and a state holder.
template <class Page>
class PageHost {
 public:
  explicit PageHost(TaskProvider& provider, const Fh& colours = Fh::darkSet(), int height = 620) {
    window = std::make_unique<QWidget>();
    window->resize(610, height);
    TaskProviderBase::provide(window.get(), &provider);
    theme = new ThemeProvider(colours, nullptr, window.get());
    theme->setGeometry(0, 0, 610, height);
    auto* backdrop = new PageBackdrop;
    theme->setChild(backdrop);
    auto* layout = new QVBoxLayout(backdrop);
    layout->setContentsMargins(0, 0, 0, 0);
    page = new Page(&provider, backdrop);
    layout->addWidget(page);
    window->show();
  }

  std::unique_ptr<QWidget> window;
  ThemeProvider* theme = nullptr;
  Page* page = nullptr;
};
