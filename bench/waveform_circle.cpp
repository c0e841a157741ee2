// Measures what the waveform video's circle costs against its line form: the same tone (5 s by
// default, the first argument in seconds) made into a 400 by 400 video by each of the four
// builders, and by the per-pixel circle graph the tool first used. Prints the user + sys CPU
// seconds of each ffmpeg run and the circle/line ratios (target: at most 5).
// Run by hand: build/bin/bench_waveform_circle [seconds]
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/resource.h>

#include "models/image_with_size.h"
#include "models/input_audio.h"
#include "providers/tools/audio/audio_waveform_tasks.h"
#include "utils/task_helper/media_information.h"

namespace {

double childrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One ffmpeg run; its user + sys seconds, or -1 when it failed.
double timedRun(const QStringList& args) {
  const double before = childrenCpuSeconds();
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start("/usr/bin/ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
  if (!p.waitForFinished(-1) || p.exitCode() != 0) {
    std::fprintf(stderr, "ffmpeg failed: %s\n", p.readAll().constData());
    return -1;
  }
  return childrenCpuSeconds() - before;
}

QString perPixelCircleGraph() {
  return "[0:a]compand,showwaves=size=400x400:colors=#ffffff:draw=full:mode=cline[v];"
         "[v]format=rgba,geq='p(mod((2*W/(2*PI))*(PI+atan2(0.5*H-Y,X-W/2)),W), H-2*hypot(0.5*H-Y,X-W/2))'"
         ":a='1*alpha(mod((2*W/(2*PI))*(PI+atan2(0.5*H-Y,X-W/2)),W), H-2*hypot(0.5*H-Y,X-W/2))'[vout];"
         "[1:v][vout]overlay=format=auto:shortest=1,format=yuv420p[outv]";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const double seconds = argc > 1 ? QString(argv[1]).toDouble() : 5.0;
  QTemporaryDir dir;
  const QString audio = dir.filePath("tone.mp3");
  const QString picture = dir.filePath("bg.png");
  if (timedRun({"-f", "lavfi", "-i", QString("sine=f=440:d=%1").arg(seconds), "-f", "lavfi", "-i",
                QString("sine=f=660:d=%1").arg(seconds), "-filter_complex", "amix=inputs=2", audio}) < 0 ||
      timedRun({"-f", "lavfi", "-i", "testsrc=s=640x360:d=1", "-frames:v", "1", picture}) < 0) {
    return 1;
  }
  InputAudio input(MediaInformation(), audio);
  AudioStream stream;
  stream.codec_name = "mp3";
  input.mediaInformation.audioStreams[0] = stream;

  // The tool's defaults: 400 by 400, a white "cline" wave over #007AFF.
  AudioWaveformOptions defaults;
  defaults.width = 400;
  defaults.height = 400;
  defaults.waveFormColors = QString("#ffffff");
  defaults.waveformMode = QString("cline");
  defaults.background = QString("#007AFF");
  defaults.useImageSize = false;
  const auto run = [&](const char* type, bool withPicture) {
    AudioWaveformOptions options = defaults;
    options.waveformType = QString(type);
    if (withPicture) {
      options.background = picture;
      options.backgroundImage = ImageWithSize{picture, 640, 360};
    }
    return timedRun(AudioWaveformTasks::_getFFmpegCommand(input, options, dir.filePath("out.mp4")));
  };
  const double lineColour = run("horizontal", false);
  const double circleColour = run("circle", false);
  const double linePicture = run("horizontal", true);
  const double circlePicture = run("circle", true);
  const double perPixel =
      timedRun({"-i", audio, "-f", "lavfi", "-i", "color=c=#007AFF:s=400x400", "-filter_complex", perPixelCircleGraph(),
                "-map", "[outv]", "-map", "0:a", "-c:v", "libx264", "-c:a", "copy", dir.filePath("geq.mp4")});
  std::printf("%.1f s of audio at 400x400, user+sys CPU seconds of each ffmpeg run\n", seconds);
  std::printf("line over colour      %7.2f\n", lineColour);
  std::printf("circle over colour    %7.2f   (%.2fx the line)\n", circleColour, circleColour / lineColour);
  std::printf("line over picture     %7.2f\n", linePicture);
  std::printf("circle over picture   %7.2f   (%.2fx the line)\n", circlePicture, circlePicture / linePicture);
  std::printf("per-pixel circle      %7.2f   (%.2fx the line over colour)\n", perPixel, perPixel / lineColour);
  return (circleColour / lineColour <= 5 && circlePicture / linePicture <= 5) ? 0 : 2;
}
