// Renders the three audio pages (three inputs each), the metadata form with artwork and the
// summaries in both colour sets, for looking at. Runs only when TERVIK_GALLERY_DIR names the
// folder to write to.

#include <chrono>
#include <memory>

#include <QDir>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "providers/task_provider.h"
#include "providers/tools/audio/audio_converter_tasks.h"
#include "providers/tools/audio/audio_merger_tasks.h"
#include "screens/audio/audio_converter.h"
#include "screens/audio/audio_merger.h"
#include "screens/audio/audio_metadata.h"
#include "screens/audio/audio_metadata_form_page.h"
#include "video/page_host.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"
#include "widgets/output_widgets/audio_converter_subtitle.h"
#include "widgets/output_widgets/audio_merger_subtitle.h"
#include "widgets/output_widgets/audio_metadata_subtitle.h"
#include "widgets/overlay_layer.h"

namespace {

using namespace std::chrono_literals;
using audio_test::AudioTest;
using audio_test::probedInput;
using audio_test::spin;
using audio_test::waitUntil;

// Empty when the variable is unset or set to nothing; SetUp and TearDown both use that as the
// switch for the whole gallery.
QString galleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }
// Ends each picture's name, so the dark and the light run do not overwrite each other.
const char* setName(const Fh& set) { return set.isDark() ? "dark" : "light"; }

// Gives every gallery test its own provider and three probed sound files, which the test then
// dresses up with options before drawing them in both colour sets.
class AudioGallery : public AudioTest {
 protected:
  void SetUp() override {
    // The skip returns from here before the base SetUp has run. GoogleTest then leaves out the
    // test body but still calls TearDown, which therefore has to check the same variable.
    if (galleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
    AudioTest::SetUp();
    provider = makeProvider();
    const QString dir = folder("music");
    cover = audio_test::picture(dir, "cover.png");
    const QStringList names = {"morning_walk.mp3", "field_recording.wav", "interview.ogg"};
    for (int i = 0; i < names.size(); ++i) {
      // The files differ on purpose: 44.1 kHz stereo for 1 s, 96 kHz stereo for 2 s and 44.1 kHz
      // mono for 3 s. The trims set in the tests must fit within these lengths.
      const QString path =
          audio_test::tone(dir, names[i], i == 1 ? 96000 : 44100, i == 2 ? 1 : 2, 1.0 + i,
                           {"-metadata", "title=Track " + QString::number(i + 1), "-metadata", "artist=Ada"});
      ASSERT_FALSE(path.isEmpty());
      auto input = probedInput(path);
      input->audioMetadataOptions = AudioMetadataOptions::fromProbe(input->mediaInformation, path);
      // Only the first input gets a cover, so rows with and without one appear in the same
      // picture.
      if (i == 0) input->coverPath = cover;
      inputs << input;
    }
  }
  void TearDown() override {
    // The provider goes while the base fixture is still up. After a skip it is null and the reset
    // does nothing.
    provider.reset();
    if (!galleryDir().isEmpty()) AudioTest::TearDown();
  }

  // Draws the host's window into a PNG, opening the row at `expanded` first; -1 leaves all rows
  // closed. The returned page belongs to the host and must not be used after it.
  template <class Page>
  Page* render(PageHost<Page>& host, const QString& name, const Fh& colours, int expanded = -1) {
    // Rows have to exist before tileAt can reach one. The 3 is the number of inputs made in SetUp
    // and has to change with it.
    EXPECT_TRUE(waitUntil([&] { return host.page->list()->builtRowCount() == 3; }));
    if (expanded >= 0) host.page->list()->tileAt(expanded)->setExpanded(true);
    spin(50);
    const QString path = QDir(galleryDir()).filePath(name + "_" + setName(colours) + ".png");
    // Saving does not create the folder, so a missing one shows up as a failure here.
    EXPECT_TRUE(host.window->grab().save(path)) << path.toStdString();
    return host.page;
  }

  std::unique_ptr<TaskProvider> provider;
  InputAudioList inputs;
  QString cover;
};

TEST_F(AudioGallery, ConverterPage) {
  inputs[1]->converterOptions.formatConvertTo = "flac";
  inputs[1]->converterOptions.sampleRate = "96000";
  inputs[2]->converterOptions.start = 500ms;
  // Keeps 2 s out of the third file's 3 s.
  inputs[2]->converterOptions.end = 2500ms;
  provider->openScreen("audioConverter");
  provider->inputAudios["audioConverter"] = inputs;
  // One selected file beside two others puts both states into one picture.
  provider->tool<AudioConverterTasks>()->selected = {inputs[0]};
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    PageHost<AudioConverter> host(*provider, *set, 900);
    // Opens row 1, the one given the FLAC format and the 96000 rate above.
    render(host, "audio_converter_page", *set, 1);
  }
}

TEST_F(AudioGallery, MergerPage) {
  inputs[1]->audioMergerOptions.start = 200ms;
  inputs[1]->audioMergerOptions.end = 1500ms;
  provider->openScreen("audioMerger");
  provider->inputAudios["audioMerger"] = inputs;
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    PageHost<AudioMerger> host(*provider, *set, 700);
    render(host, "audio_merger_page", *set);
  }
}

TEST_F(AudioGallery, MetadataPageAndForm) {
  provider->openScreen("audioMetadata");
  provider->inputAudios["audioMetadata"] = inputs;
  // The provider already has the list, but its entries are pointers, so these edits still reach
  // the page.
  inputs[0]->audioMetadataOptions.artworkPath = cover;
  inputs[0]->audioMetadataOptions.album = "Walks";
  inputs[0]->audioMetadataOptions.track = "3";
  inputs[0]->audioMetadataOptions.totalTrackNo = "12";
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    PageHost<AudioMetadata> host(*provider, *set, 700);
    render(host, "audio_metadata_page", *set);
    OverlayLayer* layer = host.page->openForm(inputs[0]);
    ASSERT_NE(layer, nullptr);
    // The overlay gets a longer wait than a plain page, so that the picture shows the form fully
    // open.
    spin(600);
    EXPECT_TRUE(host.window->grab().save(
        QDir(galleryDir()).filePath(QString("audio_metadata_form_") + setName(*set) + ".png")));
    // Closed before the next form opens, or the two would lie over each other in the second
    // picture.
    layer->close();
    spin(50);
    // The third input is the Ogg file, whose container cannot hold artwork, so this form shows the
    // refusal.
    OverlayLayer* refused = host.page->openForm(inputs[2]);
    spin(600);
    EXPECT_TRUE(host.window->grab().save(
        QDir(galleryDir()).filePath(QString("audio_metadata_form_ogg_") + setName(*set) + ".png")));
    refused->close();
    spin(50);
  }
}

TEST_F(AudioGallery, Summaries) {
  OutputFile converted(TaskFrom::audioConverter, inputs[1]->mediaInformation, inputs[1]->path, OutputStatus::success);
  converted.audioConverterOptions = AudioConverterOptions{};
  converted.audioConverterOptions->formatConvertTo = "mp3";
  converted.audioConverterOptions->biterate = "copy";
  converted.audioConverterOptions->sampleRate = "48000";
  // These times lie past the end of the 2 s source, which does no harm here: nothing is converted
  // and they serve only as text.
  converted.audioConverterOptions->start = 5s;
  converted.audioConverterOptions->end = 80s;
  // Another input's probe stands in for the output, so the pending and the finished summary have
  // different values to show.
  converted.outputInfo = inputs[0]->mediaInformation;
  converted.timeTook = 1500ms;
  OutputFile merged(TaskFrom::audioMerger, inputs[0]->mediaInformation, inputs[0]->path, OutputStatus::success);
  std::vector<AudioMergerOptions> entries(3);
  for (int i = 0; i < 3; ++i) {
    entries[i].format = "flac";
    entries[i].bitrate = "192";
    entries[i].sampleRate = "44100";
    entries[i].inputInfo = inputs[i]->mediaInformation;
  }
  merged.audioMergerOptions = entries;
  merged.outputInfo = inputs[2]->mediaInformation;
  merged.timeTook = 900ms;
  OutputFile tagged(TaskFrom::audioMetadata, inputs[0]->mediaInformation, inputs[0]->path, OutputStatus::success);
  tagged.timeTook = 300ms;
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    QWidget window;
    window.resize(520, 330);
    // The window owns the theme as its parent and takes it down at the end of each round.
    auto* theme = new ThemeProvider(*set, nullptr, &window);
    // The window has no layout of its own, so the theme must be sized by hand to fill it.
    theme->setGeometry(window.rect());
    auto* frame = new PageBackdrop;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(18);
    column->addWidget(new AudioConverterSubtitle(converted, true));
    // Each pair draws the same record twice, first as pending and then as finished.
    column->addWidget(new AudioConverterSubtitle(converted, false));
    column->addWidget(new AudioMergerSubtitle(merged, true));
    column->addWidget(new AudioMergerSubtitle(merged, false));
    column->addWidget(new AudioMetadataSubtitle(tagged, false));
    column->addStretch(1);
    theme->setChild(frame);
    window.show();
    spin(50);
    EXPECT_TRUE(window.grab().save(QDir(galleryDir()).filePath(QString("audio_summaries_") + setName(*set) + ".png")));
  }
}

}  // namespace
