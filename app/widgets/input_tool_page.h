#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "models/task_enums.h"
#include "providers/options_model.h"
#include "providers/task_provider.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/input_file_list.h"
#include "widgets/option_bindings.h"
#include "widgets/trim/trim_range.h"

class InputListSliverAppBar;
class MyPage;
class QHBoxLayout;
struct ToolInfo;

// The page of a tool over one input kind: the tool's option rows, then "File location:", the
// delete-original switch and a divider above the list of its inputs; the header with select
// all and remove selected; the per-file panel in each tile; the action that queues the
// selection (else every input). Title, subtitle and action labels come from the tool's
// catalogue row. The page keeps no state: it rebuilds from the state holder whenever the
// tool's screen id is notified (inputs, selection), and shows nothing while its tool is not
// installed. A write of the tool's options reaches it through the tool's OptionsModel: the rows
// showing the field follow in place; only a change of a value the rows were built from (a
// choice that adds or removes rows) builds the rows anew, the field being typed in kept.
class InputToolPage : public QWidget {
  Q_OBJECT

 public:
  ~InputToolPage() override;

  // The tool's catalogue row.
  const ToolInfo& tool() const { return *_tool; }
  TaskProvider* provider() const;
  MyPage* page() const { return _page; }
  InputListSliverAppBar* header() const { return _header; }

  // The page's controls, callable without a click.
  virtual void runAction() = 0;
  virtual void toggleSelectAll() = 0;
  virtual void removeSelected() = 0;
  void dropFiles(const QStringList& paths);

  // Builds everything anew from the state holder.
  void rebuild();

  // The action's label: with n selected (n above 0) and a label for a selection, that label's
  // start, n and ")"; else the label for all.
  static QString actionLabel(const ToolInfo& tool, int selectedCount);

 protected:
  // The page of the catalogue's tool `from`.
  InputToolPage(TaskFrom from, TaskProvider* provider, QWidget* parent);

  // A control wrote the tool-wide option `field` (kAnyField: several): the tool's options
  // announce it, and every view of them follows.
  void notifyTool(qsizetype field = OptionsModel::kAnyField);
  // What the page is made of changed (its inputs, their order, the selection): a rebuild.
  void notifyStructure();
  // The bindings of the option rows; filled while they are built.
  OptionBindings& bindings() { return _bindings; }
  // A file's own options were written: its tile shows or hides the clear link.
  virtual void fileOptionsChanged(const QString& /*fileId*/) {}
  // Binds the delete-original switch to the tool-wide choice.
  virtual void bindDeleteOriginal(QWidget* /*toggle*/) {}
  // Around the build of the rows: what an options page notes of the options they show.
  virtual void beginRows() {}
  virtual void endRows() {}
  // The label of an option row: 14-point SubTitleText in a box `width` wide, or wider where the
  // text needs it to keep a gap before what follows.
  static QWidget* optionLabel(const QString& text, double width = 100);
  // An option row: left to right, with 10 of space below.
  static QWidget* optionRow(QHBoxLayout** layout);

  // Whether the tool this page shows is installed.
  virtual bool hasTool() const = 0;
  // The tool's rows above "File location:".
  virtual QList<QWidget*> buildOptionRows() = 0;
  // Whether the page has "File location:", the delete-original switch and the divider (a tool
  // that rewrites its inputs in place has none).
  virtual bool hasOutputOptions() const { return true; }
  // The tool-wide delete-original choice (the page notifies after a write).
  virtual bool deleteOriginal() const = 0;
  virtual void setDeleteOriginal(bool value) = 0;
  virtual int inputCount() const = 0;
  virtual int selectedCount() = 0;
  // The list with new parameters (made at the first call).
  virtual QWidget* syncList() = 0;
  // Whether the action button is drawn disabled (the merger's below two inputs).
  virtual bool actionDisabled() const { return false; }
  // "File location:" and the folder picker; a tool may add its own controls to the row.
  virtual QWidget* locationRow();

 private:
  void build();
  QList<QWidget*> buildOptions();
  // Follows the options of the tool installed now.
  void watchOptions();
  void optionsChanged(const QString& fileId, qsizetype field);
  // The option rows anew, the rest of the page kept.
  void rebuildRows();

  const ToolInfo* _tool;
  QPointer<TaskProvider> _provider;
  QPointer<OptionsModel> _watched;
  QMetaObject::Connection _watchConnection;
  OptionBindings _bindings;
  MyPage* _page = nullptr;
  InputListSliverAppBar* _header = nullptr;
};

// The tool page over the input record `Input` (InputVideo, InputAudio, InputImage): its list,
// its selection rules, and the trim range of the kinds whose tools trim.
template <class Input>
class InputToolPageOf : public InputToolPage {
 public:
  using File = std::shared_ptr<Input>;
  using List = QList<File>;
  using FileList = InputFileListOf<Input>;
  using Duration = std::chrono::microseconds;
  // The editor's report of a chosen range (none: the whole file).
  using OnTrimmed = std::function<void(std::optional<TrimRange::Range> range)>;
  // A tool record's trim range.
  struct TrimFields {
    std::optional<Duration>* start = nullptr;
    std::optional<Duration>* end = nullptr;
  };

  FileList* list() const { return _list; }
  // The tool's inputs (empty while it has none).
  List inputs() const;

  void runAction() override;
  void toggleSelectAll() override;
  void removeSelected() override;

  // Opens the kind's trim editor for `input` when one is available.
  void openTrim(const File& input);
  // The trim-range row of one input: nothing while it is not trimmed.
  QWidget* buildTrimRange(const File& input);

 protected:
  using InputToolPage::InputToolPage;

  // The tool's selection list in the state holder.
  virtual List& selection() = 0;
  // The per-file panel of one input.
  virtual QWidget* buildPanel(const File& input) = 0;
  virtual bool hasOptions(const Input& input) const = 0;
  virtual void clearOptions(Input& input) = 0;
  // Whether the tool trims, and its trim range on a record (both null for a tool that does not).
  virtual bool hasTrim() const { return false; }
  virtual TrimFields trimOf(Input&) { return {}; }
  // The kind's trim editor: a new page, or null while none is available (the "Trim" chips are
  // disabled then, with `trimUnavailableText` as their tooltip).
  virtual QWidget* createTrimEditor(const File&, Duration /*start*/, Duration /*end*/, OnTrimmed) { return nullptr; }
  virtual bool trimAvailable() const { return false; }
  virtual QString trimUnavailableText() const { return {}; }
  // A tool whose list departs from the frame's (the merger's reordering) changes it here.
  virtual void adjustList(typename FileList::Params&) {}

  int inputCount() const override;
  int selectedCount() override;
  QWidget* syncList() override;
  void fileOptionsChanged(const QString& fileId) override;

 private:
  void removeInputs(const List& inputs);

  FileList* _list = nullptr;
};

// A tool page whose tool is a task object with one options record per input (`Tasks` derives
// OptionsToolTasks<Input, Options>; each input holds its own Options as `record`): the
// selection, the delete-original switch, the clearing of a file's options and the trim range
// come from them. `Base` is the kind's page (InputToolPageOf<Input> or a form of it).
template <class Base, class Tasks>
class OptionsToolPage : public Base {
 public:
  using Input = typename Base::File::element_type;
  using Options = std::remove_cvref_t<decltype(std::declval<Tasks&>().defaults)>;

  // The tool this page shows; null when a stand-in holds its origin.
  Tasks* tasks() const {
    TaskProvider* state = this->provider();
    return state ? state->template tool<Tasks>() : nullptr;
  }

 protected:
  OptionsToolPage(TaskProvider* provider, QWidget* parent, Options Input::*record)
      : Base(Tasks::kFrom, provider, parent), _record(record) {}

  // Writes a tool-wide option and announces it.
  template <class T>
  void setDefault(std::optional<T> Options::*field, T value) {
    if (Tasks* state = tasks()) state->defaults.*field = std::move(value);
    this->notifyTool(OptionsModel::fieldOf(field));
  }
  // A control's callback that writes a tool-wide option.
  template <class T>
  std::function<void(const T&)> defaultSetter(std::optional<T> Options::*field) {
    return [this, field](const T& value) { setDefault(field, value); };
  }
  // A tool-wide option's value. The rows are built from the options: a change of a field that no
  // control shows (bindDefault) builds them anew.
  template <class T>
  const T& defaultOf(std::optional<T> Options::*field) const {
    return *(tasks()->defaults.*field);
  }
  // `control` shows the tool-wide `field`: a write of it reaches the control through `show`.
  template <class W, class T, class Show>
  W* bindDefault(W* control, std::optional<T> Options::*field, Show show) {
    const QPointer<W> guard(control);
    _shownFields.push_back([field](Options& now, const Options& shown) { now.*field = shown.*field; });
    this->bindings().bind(OptionsModel::fieldOf(field), [this, guard, field, show] {
      Tasks* state = tasks();
      if (guard && state) show(guard.data(), *(state->defaults.*field));
    });
    return control;
  }
  // The same for a control that takes the value with setValue.
  template <class W, class T>
  W* bindDefault(W* control, std::optional<T> Options::*field) {
    return bindDefault(control, field, [](W* shown, const T& value) { shown->setValue(value); });
  }

  bool hasTool() const override { return tasks() != nullptr; }
  typename Base::List& selection() override { return tasks()->selected; }
  bool deleteOriginal() const override { return defaultOf(&Options::deleteOriginalFile); }
  void setDeleteOriginal(bool value) override {
    if (Tasks* state = tasks()) state->defaults.deleteOriginalFile = value;
  }
  void bindDeleteOriginal(QWidget* toggle) override {
    bindDefault(toggle, &Options::deleteOriginalFile,
                [](QWidget* shown, bool value) { static_cast<DeleteOriginalFileSwitch*>(shown)->setValue(value); });
  }
  void beginRows() override { _shownFields.clear(); }
  void endRows() override {
    Tasks* state = tasks();
    if (!state) return;
    // The folder picker of "File location:" shows the tool's folder.
    if constexpr (requires(Options & options) { options.outputPath; }) {
      _shownFields.push_back([](Options& now, const Options& shown) { now.outputPath = shown.outputPath; });
    }
    _shown = state->defaults;
    // The rows stay while every field that changed has a control that shows it.
    this->bindings().read(OptionsModel::kAnyField, [this] {
      Tasks* tool = tasks();
      if (!tool) return true;
      Options now = tool->defaults;
      for (const auto& keep : _shownFields) keep(now, _shown);
      if (!(now == _shown)) return false;
      _shown = tool->defaults;
      return true;
    });
  }

  void clearOptions(Input& input) override {
    // A record without a per-file reset (the merger's) has nothing to clear.
    if constexpr (requires(Options& options) { options.clearOptions(); }) (input.*_record).clearOptions();
  }
  bool hasTrim() const override { return kTrims; }
  typename Base::TrimFields trimOf(Input& input) override {
    if constexpr (kTrims) {
      return {&(input.*_record).start, &(input.*_record).end};
    } else {
      return {};
    }
  }

 private:
  static constexpr bool kTrims = requires(Options& options) {
    options.start;
    options.end;
  };

  Options Input::*_record;
  // The tool-wide options the rows show, and how to take a shown field's value over.
  Options _shown{};
  std::vector<std::function<void(Options&, const Options&)>> _shownFields;
};
