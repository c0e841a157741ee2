#include "screens/setup/enter_path_text_field.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "screens/home/shell_button.h"
#include "screens/home/themed_selectable_text.h"
#include "widgets/accent_line_edit.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icon_view.h"
#include "widgets/outlined_box.h"
#include "widgets/text_label.h"

namespace {

constexpr QRgb kVerifiedGreen = 0xFF4CAF50;
const Icon kCopyIcon = Icon::material(0xE14D);      // content copy
const Icon kVerifiedIcon = Icon::material(0xEF76);  // verified

}  // namespace

EnterPathTextField::EnterPathTextField(Params params, QWidget* parent)
    : QWidget(parent), _params(std::move(params)) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  // "Run the command to know the path:" and the command with its copy button.
  auto* commandRow = new QHBoxLayout;
  commandRow->setContentsMargins(0, 0, 0, 0);
  commandRow->setSpacing(8);
  commandRow->addWidget(new TextLabel(QStringLiteral("Run the command to know the path:"), TextStyle{13, 400, 0, {}},
                                      [](const Fh& set) { return set.text; }));
  auto* commandBox = new OutlinedBox;
  auto* commandBoxRow = new QHBoxLayout(commandBox);
  commandBoxRow->setContentsMargins(8, 2, 4, 2);
  commandBoxRow->setSpacing(4);
  QFont mono(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  auto* command = new ThemedSelectableText(_params.command, TextStyle{12, 400, 0, {}},
                                     [](const Fh& set) { return set.text; });
  mono.setPixelSize(12);
  command->setFont(mono);
  commandBoxRow->addWidget(command);
  const QString commandText = _params.command;
  HoverIconButton::Options copy;
  copy.icon = kCopyIcon;
  copy.iconSize = 13;
  copy.height = 20;
  copy.width = 20;
  copy.onTap = [commandText] { QGuiApplication::clipboard()->setText(commandText); };
  commandBoxRow->addWidget(new HoverIconButton(copy));
  commandRow->addWidget(commandBox);
  commandRow->addStretch(1);
  column->addLayout(commandRow);

  // The field line, 30 high.
  auto* fieldLine = new QHBoxLayout;
  fieldLine->setContentsMargins(0, 0, 0, 0);
  fieldLine->setSpacing(8);
  _fieldBox = new OutlinedBox;
  _fieldBox->setFixedHeight(30);
  auto* fieldRow = new QHBoxLayout(_fieldBox);
  fieldRow->setContentsMargins(8, 0, 8, 0);
  fieldRow->setSpacing(6);
  _verified = new IconView(kVerifiedIcon, 18, [](const Fh&) { return QColor::fromRgba(kVerifiedGreen); });
  fieldRow->addWidget(_verified);
  _field = new AccentLineEdit;
  _field->setPlaceholderText(_params.hint);
  _field->setText(_params.value);
  _field->setFont(TextStyle{14, 400, 0, {}}.font());
  fieldRow->addWidget(_field, 1);
  fieldLine->addWidget(_fieldBox, 1);
  _button = new ShellButton(QString(), nullptr);
  _button->setFixedHeight(30);
  fieldLine->addWidget(_button);
  column->addLayout(fieldLine);

  // Every edit and a submit hand the text on; a submit does not check the path.
  connect(_field, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (_params.onChanged) _params.onChanged(text);
  });
  connect(_field, &QLineEdit::returnPressed, this, [this] {
    if (_params.onChanged) _params.onChanged(_field->text());
  });

  auto* example = new TextLabel(QStringLiteral("Example: ") + _params.example, TextStyle{12, 400, 0, {}},
                                [](const Fh& set) { return set.secondaryText; });
  column->addWidget(example);
  apply();
}

void EnterPathTextField::setParams(Params params) {
  const bool newValue = params.value != _params.value;
  _params = std::move(params);
  if (newValue && _field->text() != _params.value) _field->setText(_params.value);
  apply();
}

void EnterPathTextField::apply() {
  _verified->setVisible(_params.isValid);
  _field->setEnabled(!_params.isValid);
  if (_params.isValid) {
    _button->setLook(ShellButton::outlinedLook());
    _button->setLabel(QStringLiteral("Change"));
    _button->setOnTap([this] {
      if (_params.onChange) _params.onChange();
    });
  } else {
    _button->setLook(ShellButton::accentLook());
    _button->setLabel(QStringLiteral(" Check "));
    _button->setOnTap([this] {
      if (_params.onCheck) _params.onCheck();
    });
  }
}

QString EnterPathTextField::fieldText() const { return _field->text(); }
