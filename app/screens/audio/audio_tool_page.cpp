/*
 * Shared base of the audio tool pages: it rebuilds the page on a tool's second key and answers the
 * base page's trim questions through AudioTrimOpener.
 */
#include "screens/audio/audio_tool_page.h"

#include <utility>

#include "models/tool_catalogue.h"
#include "widgets/trim_opener.h"

AudioToolPage::AudioToolPage(TaskFrom from, TaskProvider* provider, QWidget* parent)
    : InputToolPageOf<InputAudio>(from, provider, parent) {
  // The merger and metadata pages also follow the audio tools' shared key, which queueing
  // notifies.
  if (provider && tool().rebuildKey != tool().screenId) {
    provider->connectKeyedView(this, tool().rebuildKey, [this] { rebuild(); });
  }
}

QWidget* AudioToolPage::createTrimEditor(const File& input, Duration start, Duration end, OnTrimmed onTrimmed) {
  // The opener takes the end before the start, the reverse of this method's own parameters;
  // swapping them would still compile.
  return AudioTrimOpener::create(QStringLiteral("Trim audio"), input->path, input->mediaInformation.duration(), end,
                                 start, std::move(onTrimmed), input->coverPath);
}

bool AudioToolPage::trimAvailable() const { return AudioTrimOpener::isAvailable(); }

QString AudioToolPage::trimUnavailableText() const { return AudioTrimOpener::notAvailableText(); }
