/*
 * Checks the audio pop-up menus without opening them: the text on the button face, the rows in the
 * menu and what a choice reports back. A helper turns the built entries into plain rows of value,
 * texts and highlight, which the tests then compare by column. Choices are made by calling
 * `select` directly, and a recording callback shows whether and with what it was answered.
 */
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <gtest/gtest.h>

#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/popup_menus/audio_bitrate_popup.h"
#include "widgets/popup_menus/audio_format_popup.h"
#include "widgets/popup_menus/audio_sample_rate_popup.h"
#include "widgets/popup_menus/audio_tracks_pop_up.h"
#include "widgets/text_label.h"

namespace {

// One menu row as shown: its value, its texts top to bottom, whether it reads white (current).
struct ShownRow {
  QString value;
  QStringList texts;
  bool white = false;
};

// Takes over the entries and deletes each one after reading it, so the pointers are dead
// afterwards and every check needs a fresh `buildEntries` call.
QList<ShownRow> shownRows(const QList<MyPopupMenuEntry*>& entries) {
  QList<ShownRow> rows;
  for (MyPopupMenuEntry* entry : entries) {
    auto* item = dynamic_cast<MyPopupMenuItem*>(entry);
    ShownRow row{entry->value().toString(), {}, false};
    QList<TextLabel*> labels;
    // A row with one text may have the label itself as its child. `findChildren` returns only
    // descendants, never the object it is called on, so that label is added by hand.
    if (auto* single = qobject_cast<TextLabel*>(item->child())) labels << single;
    labels << item->child()->findChildren<TextLabel*>();
    for (TextLabel* label : labels) row.texts << label->label();
    // The first label stands for the row; a row without labels never counts as white.
    row.white = !labels.isEmpty() && labels.first()->color() == QColor(Qt::white);
    rows << row;
    delete entry;
  }
  return rows;
}

// A negative line picks the values, otherwise the text at that position in each row. A row with
// fewer texts gives an empty string, so it shows up as a mismatch.
QStringList column(const QList<ShownRow>& rows, int line) {
  QStringList out;
  for (const ShownRow& row : rows) out << (line < 0 ? row.value : row.texts.value(line));
  return out;
}

TEST(AudioFormatPopup, FaceReadsTheNameAndTheMenuListsElevenFormats) {
  QString chosen;
  AudioFormatPopup menu(
      "opus", [&](const QString& v) { chosen = v; }, false);
  EXPECT_EQ(menu.faceText(), "Opus");
  const QList<ShownRow> rows = shownRows(menu.buildEntries());
  EXPECT_EQ(column(rows, -1),
            QStringList({"mp3", "aac", "flac", "wav", "ogg", "opus", "wma", "alac", "aiff", "ac3", "dts"}));
  EXPECT_EQ(column(rows, 0),
            QStringList({"MP3", "AAC", "FLAC", "WAV", "OGG", "Opus", "WMA", "ALAC", "AIFF", "AC3", "DTS"}));
  // Exactly the current format may read white, so the other ten are checked as well.
  for (const ShownRow& row : rows) EXPECT_EQ(row.white, row.value == "opus") << row.value.toStdString();
  menu.select(QString("alac"));
  EXPECT_EQ(chosen, "alac");
  menu.select(QString("mp2"));  // not offered
  // The earlier choice is still there, which shows that the callback was not called for an unknown
  // value.
  EXPECT_EQ(chosen, "alac");
}

TEST(AudioRatePopups, CopyReadsSameAsInputOutsideTheMergerAndAutoInIt) {
  const struct {
    bool bitrate;
    bool forMerger;
    const char* face;
    QStringList firstRow;
  } cases[] = {
      {true, false, "Same as input", {"Same as input", "Keep the same, no conversion"}},
      {false, false, "Same as input", {"Same as input", "Keep the same, no conversion"}},
      {true, true, "Auto", {"Auto", "Highest value from the input files"}},
      {false, true, "Auto", {"Auto", "Highest value from the input files"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bitrate ? "bitrate" : "sample rate") + (c.forMerger ? " merger" : ""));
    // Both menus share this base class, so the same checks run on either. No choice is made here,
    // so the null callback is never needed.
    std::unique_ptr<AudioRatePopup> menu;
    if (c.bitrate) {
      menu = std::make_unique<AudioBitratePopup>("copy", nullptr, false, c.forMerger);
    } else {
      menu = std::make_unique<AudioSampleRatePopup>("copy", nullptr, false, c.forMerger);
    }
    EXPECT_EQ(menu->faceText(), c.face);
    const QList<ShownRow> rows = shownRows(menu->buildEntries());
    EXPECT_EQ(rows.first().texts, c.firstRow);
    EXPECT_TRUE(rows.first().white);
  }
}

TEST(AudioRatePopups, RowsInTableOrderAndTheChoiceGoesOnAsText) {
  QStringList chosen;
  // Both menus write to the same list, so it also shows the order in which the choices arrived.
  const auto record = [&](const QString& v) { chosen << v; };
  AudioBitratePopup bitrate("128", record, false);
  AudioSampleRatePopup sampleRate("44100", record, true);
  EXPECT_EQ(bitrate.faceText(), "128 kbps");
  EXPECT_EQ(sampleRate.faceText(), "44.1 kHz");
  const QList<ShownRow> bitrates = shownRows(bitrate.buildEntries());
  EXPECT_EQ(column(bitrates, -1), QStringList({"copy", "32", "64", "96", "128", "160", "192", "224", "256", "320"}));
  EXPECT_EQ(bitrates[4].texts, QStringList({"128 kbps", "Standard MP3 quality"}));
  EXPECT_TRUE(bitrates[4].white);
  const QList<ShownRow> rates = shownRows(sampleRate.buildEntries());
  EXPECT_EQ(column(rates, -1),
            QStringList({"copy", "22050", "32000", "44100", "48000", "88200", "96000", "176400", "192000"}));
  // Skips the "copy" row and checks how a rate is written: 22050 keeps its decimals, while 32000
  // reads without any.
  EXPECT_EQ(column(rates, 0).mid(1, 2), QStringList({"22.05 kHz", "32 kHz"}));
  // 128 is already the current value, yet choosing it again must still be reported.
  bitrate.select(QString("128"));
  sampleRate.select(QString("192000"));
  bitrate.select(QString("128 kbps"));  // a name is no value
  EXPECT_EQ(chosen, QStringList({"128", "192000"}));
}

// The third argument asks for the compact form. The format and rate menus get lower with it, while
// the track picker must keep the same size hint either way.
TEST(AudioPickers, CompactTakesTheSmallerFaceExceptForTheTrackPicker) {
  AudioFormatPopup formatBig("mp3", nullptr, false);
  AudioFormatPopup formatSmall("mp3", nullptr, true);
  EXPECT_LT(formatSmall.sizeHint().height(), formatBig.sizeHint().height());
  AudioBitratePopup rateBig("copy", nullptr, false);
  AudioBitratePopup rateSmall("copy", nullptr, true);
  EXPECT_LT(rateSmall.sizeHint().height(), rateBig.sizeHint().height());
  const QList<QVariantMap> tracks = {{{"index", 0}, {"name", "eng"}}};
  AudioTracksPopUp trackBig(0, nullptr, false, tracks);
  AudioTracksPopUp trackSmall(0, nullptr, true, tracks);
  EXPECT_EQ(trackSmall.sizeHint(), trackBig.sizeHint());
}

TEST(AudioTracksPopUp, LowerCaseNamesReadInCapitalsAndTheChoiceIsTheTrackItself) {
  QVariantMap chosen;
  const QList<QVariantMap> tracks = {{{"index", 0}, {"name", "eng"}}, {{"index", 1}, {"name", "fre"}}};
  AudioTracksPopUp menu(
      1, [&](const QVariantMap& track) { chosen = track; }, true, tracks);
  // The current track is given by its index: 1 picks "fre", which the face shows in capitals.
  EXPECT_EQ(menu.faceText(), "FRE");
  const QList<ShownRow> rows = shownRows(menu.buildEntries());
  EXPECT_EQ(column(rows, 0), QStringList({"ENG", "FRE"}));
  EXPECT_FALSE(rows[0].white);
  EXPECT_TRUE(rows[1].white);
  // The choice is made by index, but the callback receives the track's whole map. Its name is
  // still in lower case, so the capitals are for display only and never reach the data.
  menu.select(0);
  EXPECT_EQ(chosen.value("index").toInt(), 0);
  EXPECT_EQ(chosen.value("name").toString(), "eng");
}

}  // namespace
