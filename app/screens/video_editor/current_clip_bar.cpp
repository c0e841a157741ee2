/*
 * Shows the current clip's start, length and end below a thin top line, and passes edits of the
 * two time fields to ClipDrag. refresh fills all three from the provider and hides them when
 * currentIndex names no clip. The constructor calls it once but connects no provider signal, so
 * later changes show only when it is called again. LengthLabel measures and paints the text
 * between the fields itself.
 */
#include "screens/video_editor/current_clip_bar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/clip_drag.h"
#include "utils/helpers.h"
#include "widgets/accent_line_edit.h"
#include "widgets/duration_text_field.h"
#include "widgets/text_style.h"

namespace PlaygroundUi {

namespace {

const TextStyle kLengthStyle{12, 400, 0.8, std::nullopt};
constexpr double kLengthPadX = 8;
constexpr double kLengthPadY = 6;
constexpr double kLengthRadius = 8;

}  // namespace

CurrentClipBar::CurrentClipBar(VideoEditorProvider& provider, QWidget* parent) : QWidget(parent), _provider(provider) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The fields may report a commit or a focus loss while the page is being torn down.
  QPointer<VideoEditorProvider> state(&provider);
  // Both fields share this callback: gaining focus calls fieldFocused() on the provider, losing it
  // calls focus(). The guarded pointer makes it do nothing once the provider is gone.
  auto focusBack = [state](bool focused) {
    if (!state) return;
    if (focused) {
      state->fieldFocused();
    } else {
      state->focus();
    }
  };
  _startField = new DurationTextField(
      QString(),
      [state](const QString& text) {
        if (state) ClipDrag::commitStartField(*state, text);
      },
      focusBack, this);
  _startField->setObjectName(QStringLiteral("clipStartField"));
  _startField->setFixedSize(100, 20);
  _length = new LengthLabel(this);
  _endField = new DurationTextField(
      QString(),
      [state](const QString& text) {
        if (state) ClipDrag::commitEndField(*state, text);
      },
      focusBack, this);
  _endField->setObjectName(QStringLiteral("clipEndField"));
  _endField->setFixedSize(100, 20);
  _endField->editor()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(30, 4, 30, 4);
  row->setSpacing(0);
  row->addStretch(1);
  row->addWidget(_startField, 0, Qt::AlignVCenter);
  row->addWidget(_length, 0, Qt::AlignVCenter);
  row->addWidget(_endField, 0, Qt::AlignVCenter);
  row->addStretch(1);
  for (QWidget* part :
       {static_cast<QWidget*>(_startField), static_cast<QWidget*>(_length), static_cast<QWidget*>(_endField)}) {
    // refresh changes visibility only when hasClip differs from _showsClip, so the parts are
    // hidden first to start from the state without a clip.
    part->hide();
  }
  // Runs last because it uses all three child widgets; the fields were created with empty text and
  // get their first values here.
  refresh();
}

// With no current clip the old texts stay in place, hidden, and are overwritten before the parts
// are shown again.
void CurrentClipBar::refresh() {
  const int i = _provider.currentIndex;
  const bool hasClip = i >= 0 && i < _provider.clipsManager.size();
  if (hasClip) {
    const ClipModel& clip = _provider.clipsManager.at(i);
    _startField->setValue(DurationExtension::fmt(clip.begin));
    _endField->setValue(DurationExtension::fmt(clip.end));
    // The length is worked out from the edges: a clip from 2 s to 5 s shows 3 s. The three spaces
    // on each side are part of the text, so they count in its width and lengthText returns them
    // too.
    _length->setText(QStringLiteral("   ") + DurationExtension::fmt(clip.end - clip.begin) + QStringLiteral("   "));
  }
  if (hasClip != _showsClip) {
    _showsClip = hasClip;
    _startField->setVisible(hasClip);
    _length->setVisible(hasClip);
    _endField->setVisible(hasClip);
  }
}

QString CurrentClipBar::lengthText() const { return _length->text(); }

void CurrentClipBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const Fh& set = ThemeProvider::of(this);
  p.fillRect(rect(), set.background);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(set.border, 0.6));
  // A pen of 0.6 centred at 0.3 covers 0 to 0.6, so none of the line falls above the widget.
  p.drawLine(QPointF(0, 0.3), QPointF(width(), 0.3));
}

LengthLabel::LengthLabel(QWidget* parent) : QWidget(parent) {
  setFont(kLengthStyle.font());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LengthLabel::setText(const QString& text) {
  if (text == _text) return;
  _text = text;
  // The size policy is fixed, so the layout takes the width from sizeHint and has to be told to
  // ask again when the text changes. update alone would paint the new text in the old width.
  updateGeometry();
  update();
}

// Rounded up so the text is not cut: an advance of 70.2 plus 8 on each side is 86.2, which gives
// 87.
QSize LengthLabel::sizeHint() const {
  const QFontMetricsF metrics(font());
  return QSize(int(std::ceil(metrics.horizontalAdvance(_text) + 2 * kLengthPadX)),
               int(std::ceil(metrics.height() + 2 * kLengthPadY)));
}

void LengthLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  p.setPen(Qt::NoPen);
  p.setBrush(set.surface);
  p.drawRoundedRect(QRectF(rect()), kLengthRadius, kLengthRadius);
  p.setPen(set.text);
  // Only the sides are inset; the vertical centring already leaves the padding that sizeHint added
  // to the height.
  p.drawText(QRectF(rect()).adjusted(kLengthPadX, 0, -kLengthPadX, 0), Qt::AlignCenter, _text);
}

}  // namespace PlaygroundUi
