/*
 * Builds each popup menu and checks three things: the text on its closed face, the rows it lists,
 * and the value it passes to its callback. Menu rows are widgets, so rowsOf first turns them into
 * plain Row records and frees them, and the tests then compare strings and flags. Because of that,
 * anything a test needs from the live entries has to be read before rowsOf gets them. Choices go
 * through select with a value string, and a lambda records what comes out. The chip test sends
 * real mouse clicks instead.
 */
#include <memory>

#include <QTest>

#include <gtest/gtest.h>

#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/popup_menus/change_format_popup.h"
#include "widgets/popup_menus/codec_pop_up.h"
#include "widgets/popup_menus/compress_pop_up.h"
#include "widgets/popup_menus/my_chip.h"
#include "widgets/popup_menus/resolution_pop_up.h"
#include "widgets/text_label.h"

namespace {

// What a menu row shows: its texts, whether it can be chosen, whether it reads white.
struct Row {
  QString value;
  // Position 0 is the name and position 1 the subtitle, where a row has one.
  QStringList texts;
  bool enabled = true;
  bool white = false;
};

// Takes over the entries and deletes each one after reading it, so the caller's pointers are
// dangling once this returns.
QList<Row> rowsOf(const QList<MyPopupMenuEntry*>& entries) {
  QList<Row> rows;
  for (MyPopupMenuEntry* entry : entries) {
    auto* item = dynamic_cast<MyPopupMenuItem*>(entry);
    Row row;
    row.value = entry->value().toString();
    row.enabled = item && item->isEnabled();
    QList<TextLabel*> labels;
    // findChildren looks only below the widget it is called on, so a row whose child is itself the
    // label has to be picked up separately.
    if (auto* single = qobject_cast<TextLabel*>(item->child())) labels << single;
    labels << item->child()->findChildren<TextLabel*>();
    for (TextLabel* label : labels) row.texts << label->label();
    // The name label stands for the whole row. White is how these menus mark the current value.
    row.white = !labels.isEmpty() && labels.first()->color() == QColor(Qt::white);
    rows << row;
    delete entry;
  }
  return rows;
}

QStringList firstTexts(const QList<Row>& rows) {
  QStringList texts;
  // value(0) yields an empty string for a row without labels, where indexing would go out of
  // range.
  for (const Row& row : rows) texts << row.texts.value(0);
  return texts;
}

QStringList values(const QList<Row>& rows) {
  QStringList out;
  for (const Row& row : rows) out << row.value;
  return out;
}

TEST(CodecPopUp, FaceReadsCapitalsOrSameAsInputForCopy) {
  EXPECT_EQ(CodecPopUp("H264", "mp4", {}, false).faceText(), "H264");
  EXPECT_EQ(CodecPopUp("mpeg4", "avi", {}, true).faceText(), "MPEG4");
  EXPECT_EQ(CodecPopUp("copy", "mp4", {}, true).faceText(), "Same as input");
}

TEST(CodecPopUp, MenuListsTheContainersCodecsAsNameOverSubtitle) {
  const struct {
    const char* format;
    QStringList names;
  } cases[] = {
      {"avi", {"H264", "MPEG4", "MPEG2"}},
      {"webm", {"VP8", "VP9", "AV1"}},
      {"mov", {"H264", "H265", "MPEG4", "MPEG2", "ProRes"}},
      {"mp4", {"H264", "H265", "VP9", "AV1", "MPEG4", "MPEG2"}},
      {"flv", {"H264"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // The temporary menu lives until the end of this statement, so the rows are copied out before
    // it is destroyed.
    const QList<Row> rows = rowsOf(CodecPopUp("h264", c.format, {}, false).buildEntries());
    EXPECT_EQ(firstTexts(rows), c.names);
  }
  // "mpeg4" is the second AVI codec, so row 1 must be the white one and row 0 must not.
  const QList<Row> avi = rowsOf(CodecPopUp("mpeg4", "avi", {}, false).buildEntries());
  EXPECT_EQ(avi[1].texts, QStringList({"MPEG4", "Fast, lower compression"}));
  EXPECT_TRUE(avi[1].white);
  EXPECT_FALSE(avi[0].white);
}

TEST(CodecPopUp, DefaultKeyMarksNoRowBecauseItsCaseDiffers) {
  CodecPopUp menu("H264", "mp4", {}, false);
  const QList<MyPopupMenuEntry*> entries = menu.buildEntries();
  // Has to run before rowsOf, which deletes these entries.
  for (MyPopupMenuEntry* entry : entries) EXPECT_FALSE(entry->represents(QString("H264")));
  const QList<Row> rows = rowsOf(entries);
  for (const Row& row : rows) EXPECT_FALSE(row.white);
}

TEST(CodecPopUp, ChoosingHandsTheLowerCaseValueOn) {
  QString chosen;
  CodecPopUp menu("H264", "mkv", [&](const QString& v) { chosen = v; }, false);
  menu.select(QString("prores"));
  EXPECT_EQ(chosen, "prores");
}

TEST(ValueMenus, OnlyAValueTheMenuListsCanBeChosen) {
  QStringList chosen;
  const auto record = [&](const QString& v) { chosen << v; };
  CodecPopUp codec("h264", "avi", record, false);
  ResolutionPopUp resolution("720p", record, false);
  CompressPopUp quality("23", record, false);
  // The current value plays no part here: AVI lists only h264, mpeg4 and mpeg2, so "prores" must
  // not reach the callback. Likewise 999p and 51 are not among the presets of the other two menus.
  codec.select(QString("prores"));  // not offered for AVI
  resolution.select(QString("999p"));
  quality.select(QString("51"));
  EXPECT_TRUE(chosen.isEmpty());
  codec.select(QString("mpeg2"));
  resolution.select(QString("240p"));
  quality.select(QString("35"));
  // One shared list for the three menus also proves that each accepted choice is reported exactly
  // once and in order.
  EXPECT_EQ(chosen, QStringList({"mpeg2", "240p", "35"}));
}

TEST(ChangeFormatPopup, FaceReadsTheContainerName) {
  EXPECT_EQ(ChangeFormatPopup("webm", {}, false, false).faceText(), "WebM");
  EXPECT_EQ(ChangeFormatPopup("copy", {}, true, true).faceText(), "Same as input");
}

TEST(ChangeFormatPopup, CompressorMenuGreysFlvAndOffersSameAsInputFirst) {
  QString chosen;
  // The last argument names the values to grey out, here only "flv".
  ChangeFormatPopup menu("copy", [&](const QString& v) { chosen = v; }, true, true, {"flv"});
  const QList<Row> rows = rowsOf(menu.buildEntries());
  EXPECT_EQ(firstTexts(rows), QStringList({"Same as input", "MP4", "MKV", "AVI", "MOV", "FLV", "WebM"}));
  // Compares both ways: flv must be disabled and every other row must be enabled. The streamed
  // value tells which row failed.
  for (const Row& row : rows) EXPECT_EQ(row.enabled, row.value != "flv") << row.value.toStdString();
  menu.select(QString("flv"));
  EXPECT_TRUE(chosen.isEmpty());
  menu.select(QString("mkv"));
  EXPECT_EQ(chosen, "mkv");
}

TEST(ChangeFormatPopup, WithoutCopyTheSameAsInputRowIsGreyedAndCannotBeChosen) {
  QString chosen;
  ChangeFormatPopup menu("mp4", [&](const QString& v) { chosen = v; }, true, false);
  const QList<MyPopupMenuEntry*> entries = menu.buildEntries();
  // Entry 0 is the "Same as input" row. Its label is the row's direct child, which is why a plain
  // cast is enough here.
  auto* copyRow = dynamic_cast<MyPopupMenuItem*>(entries.first());
  auto* label = qobject_cast<TextLabel*>(copyRow->child());
  ASSERT_NE(label, nullptr);
  // Copied by value, so the comparison does not depend on the label staying alive.
  const QColor secondary = label->color();
  // Entry 2 is MKV, neither greyed nor current, since "mp4" at entry 1 is the current value. Its
  // colour is therefore the ordinary one to compare with.
  auto* mkvLabel = qobject_cast<TextLabel*>(dynamic_cast<MyPopupMenuItem*>(entries[2])->child());
  EXPECT_NE(secondary, mkvLabel->color());
  const QList<Row> rows = rowsOf(entries);
  EXPECT_FALSE(rows[0].enabled);
  EXPECT_TRUE(rows[1].white);  // the current row
  menu.select(QString("copy"));
  EXPECT_TRUE(chosen.isEmpty());
}

TEST(ResolutionPopUp, PresetsInOrderWithAutoOnlyWhenAsked) {
  const QList<Row> rows = rowsOf(ResolutionPopUp("720p", {}, false).buildEntries());
  EXPECT_EQ(values(rows), QStringList({"copy", "2160p", "1440p", "1080p", "720p", "480p", "360p", "240p"}));
  EXPECT_EQ(firstTexts(rows), QStringList({"Same as input", "4K (2160p)", "Quad HD (1440p)", "Full HD (1080p)",
                                           "HD (720p)", "SD (480p)", "360p", "240p"}));
  // Row 4 is 720p, the value the menu was built with: copy, 2160p, 1440p and 1080p come before it.
  EXPECT_TRUE(rows[4].white);
  EXPECT_EQ(ResolutionPopUp("copy", {}, false).faceText(), "Same as input");
  // With the fourth argument set, the "copy" value reads "Auto" on the face and in the first row,
  // in place of "Same as input".
  EXPECT_EQ(ResolutionPopUp("copy", {}, true, true).faceText(), "Auto");
  EXPECT_EQ(firstTexts(rowsOf(ResolutionPopUp("copy", {}, true, true).buildEntries())).first(), "Auto");
}

TEST(CompressPopUp, SixPresetsWithTheirLinesAndTheFaceShowsTheName) {
  const QList<Row> rows = rowsOf(CompressPopUp("27", {}, true).buildEntries());
  EXPECT_EQ(values(rows), QStringList({"10", "17", "23", "27", "30", "35"}));
  EXPECT_EQ(rows[2].texts, QStringList({"Default", "Balanced quality and file size"}));
  EXPECT_EQ(rows[5].texts, QStringList({"Very Low Quality", "Lowest quality with the smallest file size"}));
  // Row 3 holds "27", the current value.
  EXPECT_TRUE(rows[3].white);
  EXPECT_EQ(CompressPopUp("30", {}, false).faceText(), "Low Quality");
}

TEST(MyChip, TapChoosesAnUnselectedChipAndIgnoresTheSelectedOne) {
  QStringList chosen;
  MyChip avi("AVI", "avi", false, [&](const QString& v) { chosen << v; }, 100);
  MyChip mp4("MP4", "mp4", true, [&](const QString& v) { chosen << v; }, 100);
  // The chips are never put in a layout, so they get their size here. mouseClick without a
  // position aims at the centre of the widget.
  avi.resize(avi.sizeHint());
  mp4.resize(mp4.sizeHint());
  QTest::mouseClick(&avi, Qt::LeftButton);
  QTest::mouseClick(&mp4, Qt::LeftButton);
  EXPECT_EQ(chosen, QStringList({"avi"}));
  EXPECT_EQ(avi.sizeHint().width(), 100);
}

}  // namespace
