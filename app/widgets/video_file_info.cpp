/*
 * Fills a column with rows, headings and sections from media information and records their texts
 * in a list. The constructor picks the input or the output side, build() walks through the format,
 * the container tags and the streams, and a small helper adds each text's widget and its line
 * together, so the two keep the same order.
 */
#include "widgets/video_file_info.h"

#include <QPainter>
#include <QVBoxLayout>

#include "models/output_file.h"
#include "providers/theme_provider.h"
#include "widgets/capital_case.h"
#include "widgets/output_info_tile.h"
#include "widgets/text_label.h"

namespace {

// A value of the information lists as text; an absent value reads as the word null.
QString valueText(const QVariant& value) {
  if (!value.isValid()) return QStringLiteral("null");
  return value.toString();
}

// Strings are taken as they are because dump() would put quotes around them; other values appear
// as JSON, so the number 3 reads 3 and a list reads [1,2].
QString jsonText(const Json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

// The capitals come from toUpper() and not from the font, so the label's own text is upper case.
TextLabel* smallCaps(const QString& text) {
  auto* label = new TextLabel(text.toUpper(), TextStyle{10, 400, 0, std::nullopt},
                              [](const Fh& set) { return set.secondaryText; });
  label->setObjectName(QStringLiteral("infoHeading"));
  return label;
}

// A 1-high line in the set's border colour.
class Divider : public QWidget {
 public:
  Divider() {
    setObjectName(QStringLiteral("infoDivider"));
    setFixedHeight(1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ThemeProvider::of(this).border);
  }
};

// Works on a layout and a line list it does not own, so it must not outlive either; build() uses
// it as a local. Widgets are created without a parent and get one from the layout, which therefore
// has to be installed on a widget already.
class Column {
 public:
  Column(QVBoxLayout* layout, QStringList& lines) : _layout(layout), _lines(lines) {}

  void tile(const QString& label, const QString& value) {
    const QString shown = capitalCase(label);
    _layout->addWidget(new OutputInfoTile(shown, value));
    _lines << shown + QStringLiteral(": ") + value;
  }
  void heading(const QString& text) {
    _layout->addWidget(smallCaps(text));
    _lines << text.toUpper();
  }
  void tags(const Json& tags) {
    // Tags that are missing or of another JSON type add no rows.
    if (!tags.is_object()) return;
    for (const auto& [name, value] : tags.items()) tile(QString::fromStdString(name), jsonText(value));
  }
  void gap() { _layout->addSpacing(10); }
  void section(const QString& title) {
    auto* label = new TextLabel(title, TextStyle{14, 400, 0, std::nullopt},
                                [](const Fh& set) { return set.secondaryText; });
    label->setObjectName(QStringLiteral("infoSection"));
    _layout->addWidget(label);
    _layout->addWidget(new Divider);
    _lines << title;
  }
  // A template, so that each kind of stream can have its own type. It needs a container of
  // position and stream pairs, whose streams offer infoList() and `tags`. An empty container
  // returns before the gap, leaving no trace of the section.
  template <class Streams>
  void streams(const QString& title, const Streams& streams) {
    if (streams.empty()) return;
    gap();
    section(title);
    for (const auto& [position, stream] : streams) {
      heading(QStringLiteral("Stream %1").arg(position));
      for (const auto& [label, value] : stream.infoList()) tile(label, valueText(value));
      if (stream.tags.is_object() && !stream.tags.empty()) {
        heading(QStringLiteral("Stream metadata"));
        tags(stream.tags);
      }
    }
  }

 private:
  QVBoxLayout* _layout;
  QStringList& _lines;
};

}  // namespace

VideoFileInfo::VideoFileInfo(const OutputFile& outputFile, bool isOutput, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  if (isOutput) {
    // Without output information the layout stays empty and lines() returns an empty list.
    if (outputFile.outputInfo) build(*outputFile.outputInfo);
  } else {
    build(outputFile.inputInfo);
  }
}

void VideoFileInfo::build(const MediaInformation& info) {
  // The cast relies on the constructor having installed a QVBoxLayout before calling here.
  Column column(static_cast<QVBoxLayout*>(layout()), _lines);
  for (const auto& [label, value] : info.formatInfoList()) column.tile(label, valueText(value));
  column.gap();
  // This heading appears even when the container has no tags, unlike the one for stream metadata.
  column.heading(QStringLiteral("metadata"));
  column.tags(info.fileFormatInfo.tags);
  column.streams(QStringLiteral("Video Streams"), info.videoStreams);
  column.streams(QStringLiteral("Audio Streams"), info.audioStreams);
  column.streams(QStringLiteral("Subtitle Streams"), info.subtitleStreams);
}
