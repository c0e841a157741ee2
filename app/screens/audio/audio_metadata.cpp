#include "screens/audio/audio_metadata.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "providers/theme_provider.h"
#include "screens/audio/audio_metadata_form_page.h"
#include "widgets/icon_view.h"
#include "widgets/icons.h"
#include "widgets/overlay_layer.h"
#include "widgets/text_label.h"

namespace {

// "Change metadata" with a small forward arrow, in an outlined box.
class ChangeMetadataLink : public QWidget {
 public:
  explicit ChangeMetadataLink(std::function<void()> onTap, QWidget* parent = nullptr)
      : QWidget(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("changeMetadata"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 8, 4);
    row->setSpacing(4);
    row->addWidget(new TextLabel(QStringLiteral("Change metadata"), TextStyle{12, 500, 0, std::nullopt},
                                 [](const Fh& set) { return set.text; }));
    row->addWidget(new IconView(Icon::material(0xE5E1), 12, [](const Fh& set) { return set.secondaryText; }));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ThemeProvider::of(this).border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (rect().contains(event->position().toPoint()) && _onTap) _onTap();
  }

 private:
  std::function<void()> _onTap;
};

// The row under a file: the link at the left.
QWidget* belowRow(QWidget* link) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 4, 0, 0);
  layout->addWidget(link);
  layout->addStretch(1);
  return row;
}

}  // namespace

AudioMetadata::AudioMetadata(QWidget* parent) : AudioMetadata(TaskProvider::of(parent), parent) {}

AudioMetadata::AudioMetadata(TaskProvider* provider, QWidget* parent)
    : AudioToolPage(AudioMetadataTasks::kFrom, provider, parent) {
  setObjectName(QStringLiteral("audioMetadataPage"));
  rebuild();
}

AudioMetadataTasks* AudioMetadata::tasks() const {
  TaskProvider* state = provider();
  return state ? state->tool<AudioMetadataTasks>() : nullptr;
}

void AudioMetadata::adjustList(FileList::Params& list) {
  list.optionsPanelBuilder = nullptr;
  list.onOpenTrim = nullptr;
  list.trailingBuilder = nullptr;
  list.onClearOptions = [](const File&) {};
  list.hasOptions = [](const File&) { return false; };
  list.belowRowBuilder = [this](const File& file) {
    const std::weak_ptr<InputAudio> weak = file;
    return belowRow(new ChangeMetadataLink([this, weak] {
      if (const auto input = weak.lock()) openForm(input);
    }));
  };
}

OverlayLayer* AudioMetadata::openForm(const std::shared_ptr<InputAudio>& input) {
  QWidget* window = this->window();
  if (!input || !window) return nullptr;
  const QPointer<TaskProvider> state = provider();
  auto layerOf = std::make_shared<QPointer<OverlayLayer>>();
  // The form edits the input's own record; the dialog keeps the input alive while it is open.
  // "Done" stores that record as the input's (it is already) and closes the dialog.
  auto* form = new AudioMetadataFormPage(
      input->audioMetadataOptions,
      [layerOf](AudioMetadataOptions&) {
        if (*layerOf) (*layerOf)->close();
      },
      false, input->path);
  auto* layer = new OverlayLayer(window, OverlayLayer::Barrier::dismissible, form);
  *layerOf = layer;
  auto opacity = std::make_shared<double>(0.0);
  // 50 below the window's top and clear of its bottom edge: a window too low for every row
  // scrolls them, with "Done" always in view.
  layer->setContentPlacer([form = QPointer<AudioMetadataFormPage>(form)](QSize size) {
    const int width = std::min(500, size.width());
    const int room = std::max(0, size.height() - 50 - 20);
    const int height = form ? std::min(form->sizeHint().height(), room) : room;
    return QRect((size.width() - width) / 2, 50, width, height);
  });
  layer->setBarrierPainter([layer, opacity](QPainter& p, const QRect& area) {
    QColor shade = ThemeProvider::of(layer).text;
    shade.setAlphaF(0.4 * *opacity);
    p.fillRect(area, shade);
  });
  // The form fades in with its backdrop over 100 ms.
  auto* fade = new QGraphicsOpacityEffect(form);
  fade->setOpacity(0.0);
  form->setGraphicsEffect(fade);
  const QPointer<QGraphicsOpacityEffect> fading(fade);
  layer->animate(100, [layer, opacity, form, fading](double elapsed) {
    *opacity = std::min(1.0, elapsed / 100.0);
    if (fading) fading->setOpacity(*opacity);
    // Faded in: the form draws directly again.
    if (*opacity >= 1.0 && fading) form->setGraphicsEffect(nullptr);
    layer->update();
  });
  // Either way of closing keeps what was typed; the page shows it.
  QObject::connect(layer, &OverlayLayer::closed, layer, [input, state](const QVariant&) {
    if (state) state->notify({input->id, QStringLiteral("audioConverter")});
  });
  layer->open();
  return layer;
}
