// The metadata form as the user works it, key by key with the focus moving from field to field,
// and the tags ffprobe then reads from the file the metadata tool writes: a number is written
// with or without its total, a key that would leave no number is refused as every number field
// refuses it, and a tag the user tabs past is written back as the file had it.

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "models/audio_metadata_options.h"
#include "providers/tools/audio/audio_metadata_tasks.h"
#include "screens/audio/audio_metadata_form_page.h"
#include "support/media_fixtures.h"

namespace {

struct TypedTags {
  const char* name;
  // The file's track and disc tags as a tag editor wrote them (empty: none).
  const char* fileTrack;
  const char* fileDisc;
  // Keys typed into the Track No and Disk No fields (null: the field is only tabbed past).
  const char* trackKeys;
  const char* trackTotalKeys;
  const char* discKeys;
  // What ffprobe reads from the written file (empty: no such tag).
  const char* track;
  const char* disc;
};

void PrintTo(const TypedTags& c, std::ostream* os) { *os << c.name; }

class MetadataFormTags : public audio_test::AudioTest, public ::testing::WithParamInterface<TypedTags> {};

// Gives the field `name` the focus, as a click would, and types `keys` into it.
void typeInto(QWidget* form, const QString& name, const char* keys) {
  auto* line = form->findChild<QLineEdit*>(name);
  ASSERT_NE(line, nullptr) << name.toStdString();
  line->setFocus(Qt::MouseFocusReason);
  QTest::keyClicks(line, QString::fromUtf8(keys));
}

TEST_P(MetadataFormTags, TheWrittenFileHoldsWhatTheFormShows) {
  const TypedTags& c = GetParam();
  QStringList tags{"-metadata", "title=Song"};
  if (*c.fileTrack) tags << "-metadata" << QStringLiteral("track=") + QString::fromUtf8(c.fileTrack);
  if (*c.fileDisc) tags << "-metadata" << QStringLiteral("disc=") + QString::fromUtf8(c.fileDisc);
  const QString song = audio_test::tone(scratch(), "song.mp3", 22050, 1, 0.5, tags);
  ASSERT_FALSE(song.isEmpty());
  const auto input = audio_test::probedInput(song);
  AudioMetadataOptions record = AudioMetadataOptions::fromProbe(input->mediaInformation, input->path);

  std::optional<AudioMetadataOptions> saved;
  auto form = std::make_unique<AudioMetadataFormPage>(
      record, [&saved](AudioMetadataOptions& done) { saved = done; }, false, song);
  form->resize(520, 900);
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  if (c.trackKeys) typeInto(form.get(), "field_Track No_first", c.trackKeys);
  if (c.trackTotalKeys) typeInto(form.get(), "field_Track No_second", c.trackTotalKeys);
  if (c.discKeys) typeInto(form.get(), "field_Disk No_first", c.discKeys);
  // Then through every field from the first, up to the comments (where Tab is a character).
  auto* title = form->findChild<QLineEdit*>("field_Title");
  ASSERT_NE(title, nullptr);
  title->setFocus(Qt::TabFocusReason);
  std::vector<std::string> visited;
  for (int step = 0; step < 30 && !qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()); ++step) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    visited.push_back(focus->objectName().toStdString());
    QTest::keyClick(focus, Qt::Key_Tab);
  }
  EXPECT_NE(std::find(visited.begin(), visited.end(), "field_Disk No_second"), visited.end()) << "tabbed past all";
  form->done();
  ASSERT_TRUE(saved.has_value());

  input->audioMetadataOptions = *saved;
  const QString output = QDir(scratch()).filePath("song_(1).mp3");
  QString log;
  ASSERT_TRUE(fixtures::runFfmpeg(AudioMetadataTasks::_getCommand(*input, output), &log)) << log.toStdString();
  const audio_test::AudioFacts facts = audio_test::audioFacts(output, false);
  EXPECT_EQ(facts.tags.value("track").toStdString(), c.track);
  EXPECT_EQ(facts.tags.value("disc").toStdString(), c.disc);
  EXPECT_EQ(facts.tags.value("title"), "Song");
}

INSTANTIATE_TEST_SUITE_P(
    Typed, MetadataFormTags,
    ::testing::Values(TypedTags{"NumbersWithoutTheirTotals", "", "", "3", nullptr, "2", "3", "2"},
                      TypedTags{"NumbersWithTheirTotals", "", "", "3", "12", "1", "3/12", "1"},
                      TypedTags{"ALetterTypedInANumberIsRefused", "", "", "12a34", nullptr, "x7", "1234", "7"},
                      TypedTags{"FullWidthDigitsTabbedPast", "４/１２", "１", nullptr, nullptr, nullptr, "４/１２",
                                "１"},
                      TypedTags{"ArabicIndicDigitsTabbedPast", "٤/١٢", "٢/٣", nullptr, nullptr, nullptr, "٤/١٢", "٢/٣"},
                      TypedTags{"APlusTabbedPast", "+4/12", "+1", nullptr, nullptr, nullptr, "+4/12", "+1"}),
    [](const ::testing::TestParamInfo<TypedTags>& info) { return std::string(info.param.name); });

}  // namespace
