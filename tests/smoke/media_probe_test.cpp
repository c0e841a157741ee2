/*
 * Makes small media files with the fixture helpers and checks that fixtures::probeReport gives the
 * same JSON for them as a fresh run of ffprobe. A table pairs a label with a maker;
 * expectSameReports makes the file of a row in a temporary folder, asks both readers and compares
 * the two reports as text. The table tests differ only in the kinds of file they list. The last
 * test takes the other road: a file ffprobe refuses must give a null report and raise a test
 * failure.
 */
#include <functional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/camera_media.h"
#include "support/media_fixtures.h"
#include "support/media_probe.h"
#include "support/phone_media.h"
#include "support/sound_files.h"

namespace {

using Maker = std::function<QString(const QString& dir)>;

// The maker runs only when expectSameReports reaches its row and writes into the folder it is
// handed; the name serves to label failures.
struct Row {
  const char* name;
  Maker make;
};

// What ffprobe itself prints of `path`, run as the program under test runs it.
Json ffprobeReport(const QString& path) {
  QProcess p;
  p.start("/usr/bin/ffprobe",
          {"-v", "quiet", "-print_format", "json", "-show_format", "-show_streams", "-show_chapters", path});
  // Every failure comes back as a null Json, so a caller has to test is_null() before comparing.
  // The exit status is looked at first because QProcess gives a meaningful exit code only after a
  // normal exit.
  if (!fixtures::awaitEnd(p) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return Json();
  const QByteArray out = p.readAllStandardOutput();
  return Json::parse(out.constBegin(), out.constEnd());
}

// Every key, value and order of ffprobe's report, for each file of the table.
void expectSameReports(const std::vector<Row>& rows) {
  // Shared by all rows of the table and deleted on return, so a report has to be read while this
  // function still runs.
  QTemporaryDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString path = row.make(dir.path());
    // A fatal assertion leaves the function, so the rows after a file that was not made, or that
    // ffprobe refused, are not tried. A mere difference below lets the loop go on.
    ASSERT_FALSE(path.isEmpty());
    const Json expected = ffprobeReport(path);
    ASSERT_FALSE(expected.is_null()) << "ffprobe refused " << path.toStdString();
    const Json read = fixtures::probeReport(path);
    // The indented form spreads a report over many lines, so a mismatch is shown as a line by line
    // difference and not as two long strings.
    EXPECT_EQ(read.dump(2), expected.dump(2));
  }
}

// A podcast's tags and chapters, in ID3 (`ending` "mp3") or in Ogg's comments ("opus").
Maker chaptersAndTags(const char* ending) {
  return [ending](const QString& dir) {
    // The artist has a letter outside ASCII and a pair of double quotes, so the comparison also
    // covers UTF-8 and the escapes JSON needs.
    return sound_files::taggedTalk(dir, QString("talk.") + ending, 24000, 48, 3.0,
                                   {{"title", "Talk"}, {"artist", "Åsa \"Q\""}},
                                   {{0, 1000, "Intro"}, {1000, 3000, "Main"}});
  };
}

}  // namespace

TEST(MediaProbe, CamcorderAndBroadcastFilesReadAsFfprobeReadsThem) {
  expectSameReports({
      {"DV tape in AVI", [](const QString& d) { return fixtures::dvTape(d, "tape.avi", 0.2); }},
      {"raw DV",
       [](const QString& d) {
         // PAL DV has a fixed frame of 720 by 576, so this row cannot use the tiny pictures of the
         // others.
         return fixtures::recordedAs(d, "tape.dv", QSize(720, 576), 0.2, {"-target", "pal-dv", "-f", "dv"});
       }},
      {"AVCHD transport stream",
       [](const QString& d) {
         // The m2ts mode makes ffmpeg write packets of 192 bytes, the usual 188 with a 4-byte time
         // stamp in front, as AVCHD has them.
         return fixtures::recordedAs(
             d, "00001.mts", QSize(96, 64), 0.4,
             {"-c:v", "libx264", "-flags", "+ilme+ildct", "-c:a", "ac3", "-f", "mpegts", "-mpegts_m2ts_mode", "1"});
       }},
      {"broadcast MPEG-2",
       [](const QString& d) { return fixtures::unflaggedBroadcast(d, "air.mpg", QSize(96, 64), 0.4); }},
      {"interlaced MPEG-2 in TS",
       [](const QString& d) {
         return fixtures::interlacedClip(d, "field.ts", QSize(96, 64), 50, 0.4, false,
                                         {"-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-f", "mpegts"});
       }},
      {"anamorphic",
       [](const QString& d) { return fixtures::anamorphicDisc(d, "wide.mp4", QSize(72, 48), "32:27", 0.4, true); }},
  });
}

// In the two HDR rows smpte2084 and arib-std-b67 are ffmpeg's names for the PQ and HLG transfer
// curves.
TEST(MediaProbe, PhoneFilesReadAsFfprobeReadsThem) {
  expectSameReports({
      {"rotated",
       [](const QString& d) { return fixtures::rotatedClip(d, "turned.mp4", QSize(64, 36), 90, 0.4, true); }},
      {"HDR PQ",
       [](const QString& d) { return fixtures::highRangePhoneClip(d, "pq.mov", "smpte2084", QSize(64, 36), 0.2); }},
      {"HDR HLG",
       [](const QString& d) { return fixtures::highRangePhoneClip(d, "hlg.mp4", "arib-std-b67", QSize(64, 36), 0.2); }},
      {"variable frame rate",
       [](const QString& d) { return fixtures::variableRateClip(d, "vfr.mp4", QSize(32, 18), true); }},
      {"3GP",
       [](const QString& d) { return fixtures::phone3gpClip(d, "phone.3gp", "24000/1001", 8000, QSize(64, 48), 0.5); }},
      {"late sound", [](const QString& d) { return fixtures::lateSoundClip(d, "late.mp4", 0.5, 0.3, 0.2); }},
      {"5.1", [](const QString& d) { return fixtures::clipWithLayout(d, "six.mp4", "5.1", 0.3); }},
  });
}

TEST(MediaProbe, SoundFilesReadAsFfprobeReadsThem) {
  expectSameReports({
      {"MP3 with cover", [](const QString& d) { return fixtures::mp3WithCover(d, "song.mp3", 0.5); }},
      {"chapters and tags in MP3", chaptersAndTags("mp3")},
      {"chapters and tags in Opus", chaptersAndTags("opus")},
      {"Ogg with cover", [](const QString& d) { return fixtures::vorbisWithCover(d, "song.ogg", 0.5); }},
      {"Opus in WebM", [](const QString& d) { return fixtures::opusInWebm(d, "voice.webm", 0.5); }},
      {"24-bit WAV",
       [](const QString& d) {
         return sound_files::studioSound(d, "take.wav", 96000, 2, 0.2, {"-c:a", "pcm_s24le"});
       }},
      {"7.1 FLAC",
       [](const QString& d) {
         // ffmpeg's FLAC encoder takes sound deeper than 16 bits as s32 samples.
         return sound_files::studioSound(d, "room.flac", 48000, 8, 0.2, {"-sample_fmt", "s32"});
       }},
      {"8 kHz", [](const QString& d) { return fixtures::toneAt(d, "line.wav", 8000); }},
      {"MP3 without an index",
       [](const QString& d) { return sound_files::streamedVbrMp3(d, "stream.mp3", 0.3, 0.3, 44100, 2); }},
  });
}

TEST(MediaProbe, OtherFilesReadAsFfprobeReadsThem) {
  expectSameReports({
      {"subtitles", [](const QString& d) { return fixtures::videoWithSubtitle(d, "subtitled.mkv", 0.5); }},
      {"data stream", [](const QString& d) { return fixtures::videoWithDataStream(d, "data.mov", 0.3); }},
      {"still PNG", [](const QString& d) { return fixtures::stillImage(d, "still.png", QSize(40, 30)); }},
      {"animated GIF",
       [](const QString& d) {
         // The test picture has no end of its own; the limit of 4 frames stops the run, which at
         // 10 frames a second gives 0.4 s.
         return fixtures::ffmpegMade(d, "moving.gif",
                                     {"-f", "lavfi", "-i", "testsrc2=size=32x24:rate=10", "-frames:v", "4"});
       }},
      {"truncated", [](const QString& d) { return fixtures::truncatedMedia(d, "cut.mp4", 1.0, 0.6); }},
      {"odd name", [](const QString& d) { return fixtures::videoOnly(d, "clip ü 'x' #1.mkv", 0.3); }},
  });
}

// A file ffprobe refuses is refused here too, as a test failure.
TEST(MediaProbe, AFileFfprobeRefusesFails) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath("notes.mp4");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // 17 characters and a line feed make the 18 bytes expected.
  ASSERT_EQ(file.write("not a film at all\n"), 18);
  file.close();
  // Makes sure first that ffprobe itself refuses the file; otherwise the check below would prove
  // nothing about agreement.
  ASSERT_TRUE(ffprobeReport(path).is_null());
  Json read;
  // The macro passes only if the statement raises exactly one non-fatal failure with this text in
  // it, and it swallows that failure so the test itself can pass.
  EXPECT_NONFATAL_FAILURE(read = fixtures::probeReport(path), "would not read");
  EXPECT_TRUE(read.is_null());
}
