#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "models/task_enums.h"
#include "providers/task_provider.h"

class QHBoxLayout;

// What every per-file panel of a tool shares. It reads the state holder once, without listening
// to it: the one given, else the one above `parent`, else the one above the place the panel is
// put into (the controls are built then). An edit calls `onChanged` when given, then notifies
// the file's id and the tool's screen id.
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
  // After an edit of the file's record.
  void changed();

  // A control under its label ("Format:"): the label at 12 in the secondary text colour; the
  // column at most `maxWidth` wide (no limit when 0).
  static QWidget* labelledColumn(const QString& label, QWidget* control, double maxWidth = 0);
  // A row of the panel, `spacing` between its items.
  static QHBoxLayout* panelRow(int spacing);

  bool event(QEvent* event) override;

 private:
  QString _screenId;
  QString _fileId;
  std::function<void()> _onChanged;
  QPointer<TaskProvider> _provider;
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

  // The file's own value of `field`, else the tool's.
  template <class T>
  T valueOf(std::optional<T> Options::*field) const {
    return (own().*field).value_or(*(tasks()->defaults.*field));
  }
  // Writes the file's own `field`, then reports the change.
  template <class T>
  void set(std::optional<T> Options::*field, T value) {
    own().*field = std::move(value);
    changed();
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
    buildFor(*state);
    return true;
  }
  virtual void buildFor(Tasks& tool) = 0;

 private:
  std::shared_ptr<Input> _input;
  Options Input::*_record;
};
