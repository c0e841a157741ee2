#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "models/task_enums.h"
#include "providers/options_model.h"
#include "providers/task_provider.h"
#include "widgets/option_bindings.h"

class QHBoxLayout;

// What every per-file panel of a tool shares. It finds the state holder once: the one given,
// else the one above `parent`, else the one above the place the panel is put into (the controls
// are built then). It follows the tool's options (OptionsModel): a write of the file's own
// record or of the tool-wide one reaches the controls that show the field in place; a change of
// a value the panel was built from (a choice that adds or removes controls) builds the panel
// anew, the field being typed in kept. An edit calls `onChanged` when given, then announces the
// write.
class InputOptionsPanel : public QWidget {
  Q_OBJECT

 protected:
  InputOptionsPanel(TaskFrom from, QString fileId, std::function<void()> onChanged, QWidget* parent,
                    TaskProvider* provider);

  TaskProvider* provider() const { return _provider.data(); }
  // Builds the controls unless they are built or the tool is out of reach; the panel's own
  // constructor calls it last.
  void buildOnce();
  // Adds the controls; false while the tool cannot be reached yet.
  virtual bool build() = 0;
  // After an edit of the file's record: of `field`, or of several.
  void changed(qsizetype field = OptionsModel::kAnyField);
  // The bindings of the controls; filled while they are built.
  OptionBindings& bindings() { return _bindings; }

  // A control under its label ("Format:"): the label at 12 in the secondary text colour; the
  // column at most `maxWidth` wide (no limit when 0).
  static QWidget* labelledColumn(const QString& label, QWidget* control, double maxWidth = 0);
  // A row of the panel, `spacing` between its items.
  static QHBoxLayout* panelRow(int spacing);

  bool event(QEvent* event) override;

 private:
  void optionsChanged(const QString& fileId, qsizetype field);
  // The controls anew; the old ones go once the event that led here is over.
  void rebuildControls();
  bool buildTracked();

  TaskFrom _from;
  QString _fileId;
  std::function<void()> _onChanged;
  QPointer<TaskProvider> _provider;
  QPointer<OptionsModel> _watched;
  OptionBindings _bindings;
  bool _built = false;
};

// The per-file panel of a tool whose task object `Tasks` (an OptionsToolTasks) keeps one
// options record per input (`record` of the input): each control shows the file's own value
// or the tool-wide one, and an edit writes only the file's record.
template <class Tasks>
class ToolOptionsPanel : public InputOptionsPanel {
 public:
  using Input = typename Tasks::InputList::value_type::element_type;
  using Options = std::remove_cvref_t<decltype(std::declval<Tasks&>().defaults)>;

 protected:
  ToolOptionsPanel(std::shared_ptr<Input> input, Options Input::*record, std::function<void()> onChanged,
                   QWidget* parent, TaskProvider* provider)
      : InputOptionsPanel(Tasks::kFrom, input ? input->id : QString(), std::move(onChanged), parent, provider),
        _input(std::move(input)),
        _record(record) {}

  // The tool, once reachable (null for a stand-in).
  Tasks* tasks() const { return provider() ? provider()->template tool<Tasks>() : nullptr; }
  Input& input() const { return *_input; }
  Options& own() const { return (*_input).*_record; }

  // The file's own value of `field`, else the tool's. The controls are built from both records:
  // a change of a field that no control shows (bind) builds them anew.
  template <class T>
  T valueOf(std::optional<T> Options::*field) const {
    return (own().*field).value_or(*(tasks()->defaults.*field));
  }
  // `control` shows the file's `field` (its own value, else the tool's): a write of either
  // reaches the control through `show`.
  template <class W, class T, class Show>
  W* bind(W* control, std::optional<T> Options::*field, Show show) {
    const QPointer<W> guard(control);
    _shownFields.push_back([field](Options& now, const Options& shown) { now.*field = shown.*field; });
    bindings().bind(OptionsModel::fieldOf(field), [this, guard, field, show] {
      Tasks* state = tasks();
      if (guard && state) show(guard.data(), (own().*field).value_or(*(state->defaults.*field)));
    });
    return control;
  }
  // The same for a control that takes the value with setValue.
  template <class W, class T>
  W* bind(W* control, std::optional<T> Options::*field) {
    return bind(control, field, [](W* shown, const T& value) { shown->setValue(value); });
  }
  // A field the controls show other than as one control's value (a record that only its
  // presence lays out): a write of it reaches `show` in place; a read of the panel's own
  // (bindings().read) says when the layout no longer holds.
  template <class M>
  void follow(M Options::*field, std::function<void()> show) {
    _shownFields.push_back([field](Options& now, const Options& shown) { now.*field = shown.*field; });
    bindings().bind(OptionsModel::fieldOf(field), std::move(show));
  }
  // Writes the file's own `field`, then reports the change.
  template <class T>
  void set(std::optional<T> Options::*field, T value) {
    own().*field = std::move(value);
    changed(OptionsModel::fieldOf(field));
  }
  // A control's callback that writes the file's own `field`.
  template <class T>
  std::function<void(const T&)> setter(std::optional<T> Options::*field) {
    return [this, field](const T& value) { set(field, value); };
  }

  // Builds through buildFor once both the tool and the input are there.
  bool build() override {
    Tasks* state = tasks();
    if (!state || !_input) return false;
    _shownFields.clear();
    buildFor(*state);
    _shownOwn = own();
    _shownDefaults = state->defaults;
    // The controls stay while every field that changed has a control that shows it.
    bindings().read(OptionsModel::kAnyField, [this] {
      Tasks* tool = tasks();
      if (!tool) return true;
      Options nowOwn = own();
      Options nowDefaults = tool->defaults;
      for (const auto& keep : _shownFields) {
        keep(nowOwn, _shownOwn);
        keep(nowDefaults, _shownDefaults);
      }
      if (!(nowOwn == _shownOwn) || !(nowDefaults == _shownDefaults)) return false;
      _shownOwn = own();
      _shownDefaults = tool->defaults;
      return true;
    });
    return true;
  }
  virtual void buildFor(Tasks& tool) = 0;

 private:
  std::shared_ptr<Input> _input;
  Options Input::*_record;
  // The records the controls show, and how to take a shown field's value over.
  Options _shownOwn{};
  Options _shownDefaults{};
  std::vector<std::function<void(Options&, const Options&)>> _shownFields;
};
