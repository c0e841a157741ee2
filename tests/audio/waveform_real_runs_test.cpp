/*
 * Runs the waveform commands through real ffmpeg and checks the files that come out. One suite
 * renders line and circle waves over a colour and a picture for each input format, and reads the
 * results back through videoFacts. The other renders the circle with the tool's own graph and with
 * a slow reference graph, then measures how far the two videos differ. Each test works in its own
 * AppFolder.
 */
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "models/image_with_size.h"
#include "providers/tools/audio/audio_waveform_tasks.h"
#include "support/app_folder.h"
#include "support/media_fixtures.h"

namespace {

using audio_test::probe;
using audio_test::probedInput;
using audio_test::tone;
using fixtures::runFfmpeg;

// The initial values stand when a file has no video stream, so the codec and size checks fail on
// it instead of reading a missing stream.
struct VideoFacts {
  QString videoCodec;
  int width = 0;
  int height = 0;
  int audioStreams = 0;
  double duration = 0;
};

VideoFacts videoFacts(const QString& path) {
  const MediaInformation info = probe(path);
  VideoFacts facts;
  if (const VideoStream* video = info.firstVideoStream()) {
    facts.videoCodec = video->codec_name;
    facts.width = static_cast<int>(video->width);
    facts.height = static_cast<int>(video->height);
  }
  facts.audioStreams = info.audioCount();
  facts.duration = std::chrono::duration<double>(info.duration()).count();
  return facts;
}

class WaveformRuns : public audio_test::AudioTest {};

// Returns a copy, which outlives the temporary provider and tool it is read from.
AudioWaveformOptions toolDefaults() {
  TaskProviderBase provider;
  return AudioWaveformTasks(provider).defaults;
}

// The four forms over four input formats (one entry per format), each a 1 s tone at a small
// size, checked with ffprobe: H.264 of the chosen size, one audio stream, the tone's length.
class WaveformFormRuns : public WaveformRuns, public ::testing::WithParamInterface<std::string> {};

TEST_P(WaveformFormRuns, EveryFormOverTheInputFormat) {
  test_support::AppFolder folder;
  const QString dir = folder.scratch();
  const QString background = fixtures::stillImage(dir, "bg.png", QSize(320, 180));
  ASSERT_FALSE(background.isEmpty());
  for (const QString& name : {QString("t.mp3"), QString("t.wav"), QString("t.flac"), QString("t.m4a")}) {
    // The parameter picks one file from the list: "wav" runs t.wav alone. A parameter without a
    // matching name here would render nothing and still pass, so the two lists must change
    // together.
    if (QFileInfo(name).suffix().toStdString() != GetParam()) continue;
    const QString audio = tone(dir, name, 44100, 2, 1.0);
    ASSERT_FALSE(audio.isEmpty());
    for (const bool circle : {false, true}) {
      for (const bool picture : {false, true}) {
        auto input = probedInput(audio);
        // Taken anew for each form, so a picture set for one does not carry over to the next.
        AudioWaveformOptions resolved = toolDefaults();
        resolved.width = 160;
        resolved.height = 120;
        resolved.waveformType = circle ? "circle" : "horizontal";
        resolved.waveformMode = circle ? "cline" : "p2p";
        resolved.waveFormColors = "#ffcc00";
        if (picture) {
          resolved.background = background;
          resolved.backgroundImage = ImageWithSize{background, 320, 180};
        }
        // Names such as mp3_circle_picture.mp4 keep the four outputs apart in one folder.
        const QString out = QDir(dir).filePath(QStringLiteral("%1_%2_%3.mp4")
                                                   .arg(QFileInfo(name).suffix(), circle ? "circle" : "line",
                                                        picture ? "picture" : "colour"));
        const QString label = QFileInfo(out).fileName();
        SCOPED_TRACE(label.toStdString());
        QString log;
        ASSERT_TRUE(runFfmpeg(AudioWaveformTasks::_getFFmpegCommand(*input, resolved, out), &log))
            << log.toStdString();
        const VideoFacts facts = videoFacts(out);
        EXPECT_EQ(facts.videoCodec, "h264");
        EXPECT_EQ(facts.width, 160);
        EXPECT_EQ(facts.height, 120);
        EXPECT_EQ(facts.audioStreams, 1);
        // Accepts 0.85 to 1.15 s, as coded audio and video come in whole frames and need not end
        // exactly on the second.
        EXPECT_NEAR(facts.duration, 1.0, 0.15);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(InputFormats, WaveformFormRuns, ::testing::Values("mp3", "wav", "flac", "m4a"));

// The circle drawn the slow way: geq evaluates the polar mapping per pixel and frame. The
// cheap graph must draw the same picture.
QString geqCircleGraph(int w, int h) {
  // The angle picks the column and the distance from the centre picks the row. At 400x400 the
  // pixel (200,100) lies straight above the centre: its angle gives column 600, which wraps to
  // 200, and its distance of 100 gives row 400-200=200. A full turn covers 800 columns, so the
  // wave appears twice around the circle. Alpha is read at the same point, which lets the
  // background show through.
  return QStringLiteral("[0:a]compand,showwaves=size=%1x%2:colors=#ffffff:draw=full:mode=cline[v];"
                        "[v]format=rgba,geq='p(mod((2*W/(2*PI))*(PI+atan2(0.5*H-Y,X-W/2)),W), "
                        "H-2*hypot(0.5*H-Y,X-W/2))':a='1*alpha(mod((2*W/(2*PI))*(PI+atan2(0.5*H-Y,X-W/2)),W), "
                        "H-2*hypot(0.5*H-Y,X-W/2))'[vout];"
                        "[1:v][vout]overlay=format=auto:shortest=1,format=yuv420p[outv]")
      .arg(w)
      .arg(h);
}

// Both graphs written losslessly, then compared frame by frame with ffmpeg's psnr filter.
TEST(WaveformRealRuns, CircleMatchesThePerPixelGraph) {
  test_support::AppFolder folder;
  const QString dir = folder.scratch();
  const QString audio = tone(dir, "c.mp3", 44100, 2, 1.5);
  ASSERT_FALSE(audio.isEmpty());
  // Both graphs get the same tone, background and encoder, so any difference comes from the graph.
  // A failure is only an EXPECT here because ASSERT cannot be used in a lambda that returns a
  // value.
  const auto render = [&](const QString& graph, const QString& name) {
    const QString out = QDir(dir).filePath(name);
    QString log;
    EXPECT_TRUE(runFfmpeg({"-i", audio, "-f", "lavfi", "-i", "color=c=#007AFF:s=400x400", "-filter_complex", graph,
                           "-map", "[outv]", "-c:v", "ffv1", out},
                          &log))
        << log.toStdString();
    return out;
  };
  // Size, colour and mode must match the reference, which has white and "cline" written into it.
  const QString cheap = render(AudioWaveformTasks::circleColorGraph(400, 400, "#ffffff", "cline"), "cheap.mkv");
  const QString slow = render(geqCircleGraph(400, 400), "geq.mkv");
  QProcess p;
  // ffmpeg writes the psnr summary to its error stream, so the channels are merged before reading.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start("/usr/bin/ffmpeg", {"-hide_banner", "-i", cheap, "-i", slow, "-lavfi", "psnr", "-f", "null", "-"});
  ASSERT_TRUE(fixtures::awaitSuccess(p));
  const QString log = QString::fromUtf8(p.readAll());
  // Identical frames give "inf" in place of a number; the pattern accepts it, and it passes the
  // limits below.
  const QRegularExpressionMatch m =
      QRegularExpression("PSNR y:[0-9.inf]+ u:[0-9.inf]+ v:[0-9.inf]+ average:([0-9.inf]+) min:([0-9.inf]+)")
          .match(log);
  ASSERT_TRUE(m.hasMatch()) << log.toStdString();
  const double average = m.captured(1).toDouble();
  const double minimum = m.captured(2).toDouble();
  std::cout << "circle PSNR against the per-pixel graph: average " << average << " dB, worst frame " << minimum
            << " dB\n";
  // 35 dB is a mean squared error of about 20.6 on the 0 to 255 scale, or roughly 4.5 levels. The
  // worst frame has its own check because a good average can hide it.
  EXPECT_GE(average, 35.0);
  EXPECT_GE(minimum, 35.0);
  EXPECT_EQ(videoFacts(cheap).duration, videoFacts(slow).duration);
}

}  // namespace
