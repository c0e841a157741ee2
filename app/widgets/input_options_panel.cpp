/*
 * Keeps a panel's controls in step with the options model of its tool. Building goes through
 * buildTracked, which refills the bindings and follows the model in use. An edit travels out
 * through changed, which announces it on the model, and the model's signal comes back through
 * optionsChanged, where the bindings either update the controls in place or ask for a rebuild.
 */
#include "widgets/input_options_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QList>
#include <QVBoxLayout>

#include "models/tool_catalogue.h"
#include "providers/tool_tasks.h"
#include "widgets/text_label.h"

InputOptionsPanel::InputOptionsPanel(TaskFrom from, QString fileId, std::function<void()> onChanged, QWidget* parent,
                                     TaskProvider* provider)
    : QWidget(parent),
      _from(from),
      _fileId(std::move(fileId)),
      _onChanged(std::move(onChanged)),
      _provider(provider ? provider : TaskProvider::of(parent)) {}

void InputOptionsPanel::buildOnce() {
  // A failed build leaves _built false, so a later parent change or show event tries again.
  if (!_built) _built = buildTracked();
}

bool InputOptionsPanel::buildTracked() {
  _bindings.clear();
  if (!build()) return false;
  ToolTasks* tool = _provider ? _provider->tool(_from) : nullptr;
  OptionsModel* model = tool ? &tool->options() : nullptr;
  // Connects only when the model is a different one, so repeated rebuilds do not pile up
  // connections that would each call optionsChanged.
  if (model != _watched.data()) {
    if (_watched) disconnect(_watched, nullptr, this, nullptr);
    _watched = model;
    if (model) connect(model, &OptionsModel::changed, this, &InputOptionsPanel::optionsChanged);
  }
  return true;
}

bool InputOptionsPanel::event(QEvent* event) {
  if (!_built && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) {
    _provider = TaskProvider::of(this);
    buildOnce();
  }
  return QWidget::event(event);
}

void InputOptionsPanel::changed(qsizetype field) {
  // `onChanged` may delete this panel: keep what is needed first.
  const QPointer<TaskProvider> state = _provider;
  const QString id = _fileId;
  const TaskFrom from = _from;
  if (_onChanged) {
    const std::function<void()> onChanged = _onChanged;
    onChanged();
  }
  // Works from the locals alone, as the members may be gone by now.
  if (ToolTasks* tool = state ? state->tool(from) : nullptr) tool->options().announce(id, field);
}

void InputOptionsPanel::optionsChanged(const QString& fileId, qsizetype field) {
  // An empty id marks a tool-wide write, which concerns this panel whatever its file; a write for
  // another file is dropped.
  if (!_built || (!fileId.isEmpty() && fileId != _fileId)) return;
  if (!_bindings.update(field)) rebuildControls();
}

void InputOptionsPanel::rebuildControls() {
  FocusKeeper focus(this);
  // Collected before buildTracked runs, so that the list holds none of the new controls.
  QList<QWidget*> old;
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!child->isWindow()) old << child;
  }
  // A widget holds one layout at a time, so the old one must go before build() can install its
  // own; deleting it leaves the arranged widgets alive.
  delete layout();
  buildTracked();
  focus.restore(old);
  // The old controls may hold the one whose edit led here: they go once that event is over, and
  // stay in this window until then (a colour swatch hands its overlay to its successor).
  for (QWidget* child : std::as_const(old)) {
    child->hide();
    child->deleteLater();
  }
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
