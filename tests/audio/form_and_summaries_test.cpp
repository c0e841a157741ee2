/*
 * Checks the text side of the audio screens on made-up inputs, without running a conversion. Probe
 * tags become an AudioMetadataOptions record, MetadataFormController edits that record in place,
 * and the subtitle helpers turn an OutputFile into the words of a row. The form tests read the
 * record directly after each call, since what the field shows and what is stored can differ.
 * Typing goes through editNumber or setText first, and leaveNumber then brings the result into
 * range.
 */
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "models/audio_metadata_options.h"
#include "screens/audio/metadata_form_controller.h"
#include "widgets/output_widgets/audio_converter_subtitle.h"
#include "widgets/output_widgets/audio_merger_subtitle.h"

namespace {

using namespace std::chrono_literals;
using audio_test::fakeInput;
using Field = MetadataFormController::Field;

TEST(MetadataTagsFromTheFile, StandardNamesFirstThenTheOldOnesAndTheTitleFromTheFile) {
  auto input = fakeInput("/music/Some Song.mp3");
  // A reference, so each refill below changes the very probe that fromProbe reads; a copy would
  // leave it with the old tags.
  Json& tags = input->mediaInformation.fileFormatInfo.tags;
  tags = Json::object();
  tags["TITLE"] = "Real title";
  tags["date"] = "2001";
  tags["year"] = "1999";
  tags["TCM"] = "Old composer";
  tags["disc"] = "1/2";
  tags["track"] = "3";
  tags["TRACKTOTAL"] = "12";
  // "date" wins over "year", giving 2001 and not 1999, and TCM serves because no composer tag is
  // there. "1/2" splits into disk 1 of 2, while the track's total comes from a key of its own.
  // Upper-case keys are found too.
  AudioMetadataOptions read = AudioMetadataOptions::fromProbe(input->mediaInformation, input->path);
  EXPECT_EQ(read.title, "Real title");
  EXPECT_EQ(read.year, "2001");
  EXPECT_EQ(read.tcm, "Old composer");
  EXPECT_EQ(read.tpaDiskNo, "1");
  EXPECT_EQ(read.tpaTotalDisks, "2");
  EXPECT_EQ(read.track, "3");
  EXPECT_EQ(read.totalTrackNo, "12");

  // Starting from an empty object removes "date" and "disc", so the fallbacks are reached: "year"
  // gives 1999 and the "2/3" of TPA gives disk 2.
  tags = Json::object();
  tags["year"] = "1999";
  tags["TPA"] = "2/3";
  read = AudioMetadataOptions::fromProbe(input->mediaInformation, input->path);
  EXPECT_EQ(read.title, "Some Song");  // no title tag: the file's name
  EXPECT_EQ(read.year, "1999");
  EXPECT_EQ(read.tpaDiskNo, "2");
  // A tag the file lacks stays unset, which is not the same as the empty text of a field the user
  // has cleared.
  EXPECT_FALSE(read.album.has_value());

  // Ogg keeps its comments on the stream.
  tags = Json::object();
  // The file's own tags were emptied just above, so both values can come only from the stream.
  input->mediaInformation.audioStreams[0].tags = Json::object({{"ARTIST", "Ada"}, {"composer", "Clara"}});
  read = AudioMetadataOptions::fromProbe(input->mediaInformation, input->path);
  EXPECT_EQ(read.artist, "Ada");
  EXPECT_EQ(read.tcm, "Clara");
}

// Typed key by key, as every number field of the program takes them: a key that would leave no
// number (nor one on its way) is refused, and the field keeps what it held.
TEST(MetadataForm, NumberFieldsTakeOnlyKeysThatKeepANumber) {
  const struct {
    const char* keys;
    const char* shown;  // what the field shows
    // An empty text means the field shows something that is not a number yet, such as "-" or "1.".
    // No value means the record was never written: the only key of "a" was refused.
    std::optional<QString> stored;  // what the record takes
  } cases[] = {{"12", "12", "12"},  {"12a34", "1234", "1234"}, {"-", "-", ""},         {"-3", "-3", "-3"},
               {"1.", "1.", ""},    {"1.5", "1.5", "1.5"},     {" 1", "1", "1"},       {"1.2.", "1.2", "1.2"},
               {"--1", "-1", "-1"}, {"+4", "4", "4"},          {"a", "", std::nullopt}};
  for (const auto& c : cases) {
    AudioMetadataOptions record;
    MetadataFormController form(record, false);
    QString shown;
    // Each call offers the text shown so far plus one key, and its answer is the base for the
    // next. With "12a34", "12a" is refused and gives back "12", then "123" and "1234" are taken.
    for (const QChar key : QString::fromUtf8(c.keys)) shown = form.editNumber(Field::track, shown + key);
    EXPECT_EQ(shown, c.shown) << c.keys;
    EXPECT_EQ(record.track, c.stored) << c.keys;
  }
  AudioMetadataOptions record;
  // With a value already in the record, a refused edit must fall back to "10" and not to an empty
  // field.
  record.tpaTotalDisks = "10";
  MetadataFormController form(record, false);
  EXPECT_EQ(form.editNumber(Field::tpaTotalDisks, "10x"), "10") << "the record's text until the field is edited";
  EXPECT_EQ(record.tpaTotalDisks, "10");
  EXPECT_EQ(form.editNumber(Field::tpaTotalDisks, "1"), "1");
  EXPECT_EQ(record.tpaTotalDisks, "1");
}

// Leaving a number drops its fraction and holds it between 1 and 9999, and a track or disk number
// also within its total: 3.7 of 5 becomes 3, 9999 of 5 becomes 5. Leaving a total can pull the
// number down but not up: total 5 turns track 9 into 5, total 12 leaves it at 9.
TEST(MetadataForm, LeavingANumberKeepsItACountWithinItsTotal) {
  using Tags = std::optional<QString> AudioMetadataOptions::*;
  const struct {
    const char* name;
    Field field;
    const char* typed;
    std::optional<QString> number;  // track or disc number before
    // A total too large for any whole-number type must not overflow into a small or negative
    // limit: track 3 stays 3 and the total keeps its text. Only when that total is itself edited
    // and left does it become 9999.
    std::optional<QString> total;   // its total before
    const char* shown;              // the field left
    std::optional<QString> numberAfter;
    std::optional<QString> totalAfter;
  } cases[] = {
      {"track below zero", Field::track, "-5", std::nullopt, std::nullopt, "1", "1", std::nullopt},
      {"track 0", Field::track, "0", std::nullopt, std::nullopt, "1", "1", std::nullopt},
      {"track past its total", Field::track, "9999", std::nullopt, "5", "5", "5", "5"},
      {"track within its total", Field::track, "3.7", std::nullopt, "5", "3", "3", "5"},
      {"disc past its total", Field::tpaDiskNo, "4", std::nullopt, "2", "2", "2", "2"},
      {"total lowered below its track", Field::totalTrackNo, "5", "9", std::nullopt, "5", "5", "5"},
      {"total raised above its track", Field::totalTrackNo, "12", "9", std::nullopt, "12", "9", "12"},
      {"total below zero", Field::tpaTotalDisks, "-2", "3", std::nullopt, "1", "1", "1"},
      {"a lone minus is emptied", Field::track, "-", "3", "5", "", "", "5"},
      {"no total: any count", Field::track, "123456", std::nullopt, std::nullopt, "9999", "9999", std::nullopt},
      // A total read from a file may pass every whole-number type.
      {"total past 2^63", Field::track, "3", std::nullopt, "99999999999999999999", "3", "3", "99999999999999999999"},
      {"total left past 2^63", Field::totalTrackNo, "99999999999999999999", "3", std::nullopt, "9999", "3", "9999"},
  };
  for (const auto& c : cases) {
    AudioMetadataOptions record;
    MetadataFormController form(record, false);
    const bool disc = c.field == Field::tpaDiskNo || c.field == Field::tpaTotalDisks;
    // Pointers to members let one loop body fill and check either pair, the track with its total
    // or the disk with its total.
    const Tags number = disc ? &AudioMetadataOptions::tpaDiskNo : &AudioMetadataOptions::track;
    const Tags total = disc ? &AudioMetadataOptions::tpaTotalDisks : &AudioMetadataOptions::totalTrackNo;
    // Set after the form was built, which works because the form reads the record at the time of
    // each call.
    record.*number = c.number;
    record.*total = c.total;
    // The edit has to come before leaveNumber, because a field nobody edited is handed back
    // untouched, whatever its range.
    form.editNumber(c.field, c.typed);
    EXPECT_EQ(form.leaveNumber(c.field), c.shown) << c.name;
    EXPECT_EQ(record.*number, c.numberAfter) << c.name;
    EXPECT_EQ(record.*total, c.totalAfter) << c.name;
  }
  // A field left as the file has it keeps the file's tag, whatever it holds.
  for (const char* tag : {"+4", "４", "٤", "3/", "12a"}) {
    AudioMetadataOptions record;
    record.track = QString::fromUtf8(tag);
    record.totalTrackNo = QString::fromUtf8(tag);
    // No edit is made here, so even "12a" must come back whole, and neither field may correct the
    // other although both hold the same odd text.
    MetadataFormController form(record, false);
    EXPECT_EQ(form.leaveNumber(Field::track), QString::fromUtf8(tag)) << tag;
    EXPECT_EQ(form.leaveNumber(Field::totalTrackNo), QString::fromUtf8(tag)) << tag;
    EXPECT_EQ(record.track, QString::fromUtf8(tag)) << tag;
    EXPECT_EQ(record.totalTrackNo, QString::fromUtf8(tag)) << tag;
  }
  // The year is brought into the same range when it is a number; a date stays as typed.
  const std::pair<const char*, const char*> years[] = {{"-5", "1"}, {"2024", "2024"}, {"2024-05-01", "2024-05-01"}};
  for (const auto& [typed, kept] : years) {
    AudioMetadataOptions record;
    MetadataFormController form(record, false);
    // setText takes the date whole. leaveNumber then finds no number in "2024-05-01" and leaves
    // it, while "-5" is one and is raised to 1.
    form.setText(Field::year, typed);
    EXPECT_EQ(form.leaveNumber(Field::year), kept) << typed;
    EXPECT_EQ(record.year, QString(kept)) << typed;
  }
}

TEST(MetadataForm, AlbumFieldsOnlyShowsSixRowsAndLeavesTheOthersAlone) {
  AudioMetadataOptions record;
  record.title = "T";
  record.track = "1";
  MetadataFormController full(record, false);
  QStringList labels;
  for (const auto& row : full.rows()) labels << row.label;
  EXPECT_EQ(labels, QStringList({"Title", "Artist", "Album", "Album Artist", "Genre", "Year", "Track No", "Disk No",
                                 "Composers", "Comments"}));
  // Both controllers work on the same record. The album form drops Title, Artist, Track No and
  // Disk No, so it must not write those fields either: "T" and "1" have to survive its edits.
  MetadataFormController album(record, true);
  labels.clear();
  for (const auto& row : album.rows()) labels << row.label;
  EXPECT_EQ(labels, QStringList({"Album", "Album Artist", "Genre", "Year", "Composers", "Comments"}));
  album.setText(Field::album, "");
  EXPECT_EQ(record.album, "");  // an emptied field holds an empty text
  EXPECT_EQ(record.title, "T");
  EXPECT_EQ(record.track, "1");
}

TEST(MetadataForm, ArtworkIsReplacedRemovedOrRefusedForContainersThatCannotHoldIt) {
  AudioMetadataOptions record;
  MetadataFormController mp3(record, false, "/music/a.mp3");
  mp3.removeArtwork();
  // "removed" is a marker kept in the place of a path, so previewPath must not offer it as a
  // picture to load.
  EXPECT_EQ(record.artworkPath, "removed");
  EXPECT_FALSE(mp3.previewPath().has_value());
  mp3.setArtwork("/pictures/cover.png");
  EXPECT_EQ(mp3.previewPath(), "/pictures/cover.png");
  mp3.setArtwork("");  // a cancelled picker changes nothing
  EXPECT_EQ(record.artworkPath, "/pictures/cover.png");

  // A fresh record, so its artwork starts unset. That it is still unset at the end shows that
  // setArtwork itself refuses, and does not rely on the caller asking canChangeArtwork first.
  AudioMetadataOptions oggRecord;
  MetadataFormController ogg(oggRecord, false, "/music/a.ogg");
  EXPECT_FALSE(ogg.canChangeArtwork());
  EXPECT_EQ(ogg.artworkRefusedText(), "OGG files cannot hold artwork; only MP3, M4A and FLAC files can.");
  ogg.setArtwork("/pictures/cover.png");
  EXPECT_FALSE(oggRecord.artworkPath.has_value());
}

// "copy" has no number to show, so the row takes the input's own rate and cuts it to whole
// thousands: 1411200 becomes 1411 kbps.
TEST(AudioSummaries, ConverterShowsFormatsRatesAndTheInputsOwnValuesForCopy) {
  const struct {
    const char* bitRate;
    const char* shown;
  } rates[] = {{"128000", "128 kbps"}, {"96000", "96 kbps"}, {"1411200", "1411 kbps"}, {"999", nullptr}, {"", nullptr}};
  for (const auto& r : rates) {
    auto input = fakeInput("/in/song.wav", r.bitRate, "44100");
    OutputFile file(TaskFrom::audioConverter, input->mediaInformation, input->path, OutputStatus::inQueue);
    AudioConverterOptions options;
    options.formatConvertTo = "mp3";
    options.biterate = "copy";
    options.sampleRate = "copy";
    file.audioConverterOptions = options;
    QStringList expected{"WAV", "→", "MP3"};
    // A rate under 1000 or an empty one adds no text at all, so the list is one entry shorter
    // instead of showing "0 kbps".
    if (r.shown) expected << r.shown;
    expected << "44.1 kHz";
    EXPECT_EQ(AudioConverterSubtitle::formatTexts(file, true), expected) << r.bitRate;
  }
  auto input = fakeInput("/in/song.wav");
  OutputFile done(TaskFrom::audioConverter, input->mediaInformation, input->path, OutputStatus::success);
  AudioConverterOptions chosen;
  chosen.formatConvertTo = "alac";
  chosen.biterate = "192";
  chosen.sampleRate = "48000";
  done.audioConverterOptions = chosen;
  // A finished row shows the output's own rates, not the asked ones (ALAC ignores the bit rate).
  done.outputInfo = fakeInput("/in/song_(1).m4a", "530000", "44100")->mediaInformation;
  // The label is M4A, although the chosen format was "alac", and both rates differ from the 192
  // and 48000 asked for.
  EXPECT_EQ(AudioConverterSubtitle::formatTexts(done, false), QStringList({"WAV", "→", "M4A", "530 kbps", "44.1 kHz"}));
}

// While pending, the inputs' lengths are added up: 30 s and 90 s give 02:00. Afterwards the
// output's own length counts, and its 119.5 s lose the fraction and read 01:59.
TEST(AudioSummaries, MergerCountsLengthsWhilePendingAndTheOutputsAfter) {
  auto a = fakeInput("/in/a.mp3", "128000", "44100", "30.000000");
  auto b = fakeInput("/in/b.mp3", "128000", "44100", "90.000000");
  OutputFile file(TaskFrom::audioMerger, a->mediaInformation, a->path, OutputStatus::inQueue);
  std::vector<AudioMergerOptions> entries(2);
  for (int i = 0; i < 2; ++i) {
    entries[i].format = "mp3";
    entries[i].bitrate = "192";
    entries[i].sampleRate = "copy";
    entries[i].inputInfo = (i == 0 ? a : b)->mediaInformation;
  }
  file.audioMergerOptions = entries;
  EXPECT_EQ(AudioMergerSubtitle::summaryTexts(file, true), QStringList({"2 Audio file(s)", "02:00", "MP3"}));
  // No output exists to read rates from yet, so none are shown, not even the 192 that was asked
  // for.
  EXPECT_TRUE(AudioMergerSubtitle::rateTexts(file, true).isEmpty());
  file.outputInfo = fakeInput("/o.mp3", "192000", "48000", "119.5")->mediaInformation;
  // The status is still inQueue, so it is the false passed here, and not the status, that goes
  // with the output's values.
  EXPECT_EQ(AudioMergerSubtitle::summaryTexts(file, false), QStringList({"2 Audio file(s)", "01:59", "MP3"}));
  EXPECT_EQ(AudioMergerSubtitle::rateTexts(file, false), QStringList({"48 kHz", "192 kbps"}));
}

}  // namespace
