#include "widgets/input_options_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "models/tool_catalogue.h"
#include "widgets/text_label.h"

InputOptionsPanel::InputOptionsPanel(TaskFrom from, QString fileId, std::function<void()> onChanged, QWidget* parent,
                                     TaskProvider* provider)
    : QWidget(parent),
      _screenId(ToolCatalogue::screenIdOf(from)),
      _fileId(std::move(fileId)),
      _onChanged(std::move(onChanged)),
      _provider(provider ? provider : TaskProvider::of(parent)) {}

void InputOptionsPanel::buildOnce() {
  if (!_built) _built = build();
}

bool InputOptionsPanel::event(QEvent* event) {
  if (!_built && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) {
    _provider = TaskProvider::of(this);
    buildOnce();
  }
  return QWidget::event(event);
}

void InputOptionsPanel::changed() {
  // The notification may rebuild the tile that holds this panel: keep what is needed first.
  const QPointer<TaskProvider> state = _provider;
  const QString id = _fileId;
  const QString screenId = _screenId;
  if (_onChanged) {
    const std::function<void()> onChanged = _onChanged;
    onChanged();
  }
  if (state) state->notify({id, screenId});
}

QWidget* InputOptionsPanel::labelledColumn(const QString& label, QWidget* control, double maxWidth) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* text = new TextLabel(label, TextStyle{12, 400, 0, std::nullopt}, [](const Fh& set) { return set.secondaryText; });
  // A crowded row keeps every label whole.
  text->setMinimumWidth(text->sizeHint().width());
  layout->addWidget(text);
  layout->addWidget(control, 0, Qt::AlignLeft);
  if (maxWidth > 0) column->setMaximumWidth(static_cast<int>(maxWidth));
  column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return column;
}

QHBoxLayout* InputOptionsPanel::panelRow(int spacing) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  return row;
}
