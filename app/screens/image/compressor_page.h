#pragma once

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "screens/image/image_page_parts.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/input_options_panel.h"
#include "widgets/input_tool_page.h"
#include "widgets/numeric_text_field.h"
#include "widgets/pick_directory.h"
#include "widgets/squircle_checkbox.h"

// What the image and the GIF compressor's pages share over their options records (`quality`,
// `preserveMetadata`, `outputPath`, `deleteOriginalFile`): the quality row and the metadata box.
template <class Tasks>
class CompressorPage : public OptionsToolPage<InputToolPageOf<InputImage>, Tasks> {
 protected:
  using Base = OptionsToolPage<InputToolPageOf<InputImage>, Tasks>;
  using Options = typename Base::Options;
  using Base::Base;

  // "Quality:", the field and "%", then room for what the page puts at the row's right end.
  QWidget* qualityRow(QHBoxLayout** layout) {
    QWidget* row = this->optionRow(layout);
    row->setObjectName(QStringLiteral("qualityRow"));
    (*layout)->addWidget(this->optionLabel(QStringLiteral("Quality:"), 108));
    QWidget* quality = ImagePageParts::qualityField(this->defaultOf(&Options::quality),
                                                    this->defaultSetter(&Options::quality), 60, 30);
    this->bindDefault(static_cast<NumericTextField*>(quality), &Options::quality);
    (*layout)->addWidget(quality);
    (*layout)->addSpacing(4);
    (*layout)->addWidget(ImagePageParts::text(QStringLiteral("%")));
    (*layout)->addStretch(1);
    return row;
  }
  QWidget* metadataBox() {
    QWidget* box = ImagePageParts::checkbox(this->defaultOf(&Options::preserveMetadata),
                                            this->defaultSetter(&Options::preserveMetadata), 24,
                                            QStringLiteral("Preserve Metadata"));
    this->bindDefault(box->findChild<SquircleCheckbox*>(), &Options::preserveMetadata);
    return box;
  }
};

// The compressors' per-file panel: quality, the tool's own columns (addColumns), the metadata
// box; under them the location and the delete switch.
template <class Tasks>
class CompressorInOptions : public ToolOptionsPanel<Tasks> {
 protected:
  using Base = ToolOptionsPanel<Tasks>;
  using Options = typename Base::Options;
  using Base::Base;

  // Columns between the quality and the metadata box (the row keeps them 14 points apart).
  virtual void addColumns(QHBoxLayout*) {}

  void buildFor(Tasks&) override {
    using O = Options;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QHBoxLayout* first = this->panelRow(14);
    QWidget* quality = ImagePageParts::qualityField(this->valueOf(&O::quality), this->setter(&O::quality), 50, 24);
    this->bind(static_cast<NumericTextField*>(quality), &O::quality);
    first->addWidget(this->labelledColumn(QStringLiteral("Quality:"), quality, 100), 0, Qt::AlignBottom);
    addColumns(first);
    first->addSpacing(2);
    QWidget* metadata =
        ImagePageParts::checkbox(this->valueOf(&O::preserveMetadata), this->setter(&O::preserveMetadata), 20,
                                 QStringLiteral("Preserve Metadata"));
    this->bind(metadata->findChild<SquircleCheckbox*>(), &O::preserveMetadata);
    first->addWidget(metadata, 0, Qt::AlignBottom);
    first->addStretch(1);
    column->addLayout(first);
    QHBoxLayout* second = this->panelRow(20);
    auto* folder = new PickDirectory(this->valueOf(&O::outputPath), this->setter(&O::outputPath), true, 120, false);
    this->bind(folder, &O::outputPath);
    folder->setObjectName(QStringLiteral("folderMenu"));
    second->addWidget(this->labelledColumn(QStringLiteral("Location:"), folder, 150), 0, Qt::AlignBottom);
    auto* remove = new DeleteOriginalFileSwitch(this->valueOf(&O::deleteOriginalFile),
                                                this->setter(&O::deleteOriginalFile), 20, true);
    this->bind(remove, &O::deleteOriginalFile);
    remove->setObjectName(QStringLiteral("deleteOriginal"));
    remove->setMinimumWidth(remove->sizeHint().width());
    second->addWidget(remove, 0, Qt::AlignBottom);
    second->addStretch(1);
    column->addLayout(second);
  }
};
