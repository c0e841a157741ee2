// What long animations cost through the image tools against the best program for the job run
// directly. Run by hand:
//   build/bin/bench_image_animations [rounds] [profile|hundredths|nodelay|webp|webp-profile|webp-notime]
//
// 1. A 200-frame 640x480 animated PNG (ffmpeg's moving test pattern) to GIF: the image
//    converter's command against ffmpeg writing a GIF plainly and ffmpeg with a generated palette.
// 2. A 1,000-frame 480x270 GIF through the GIF compressor's task (ffmpeg's GIF, then its rewrite
//    by gif-pack, the smaller kept) against `gifsicle -O3` (when installed) and `convert -layers
//    optimize`, which ImageMagick cannot finish at that length: it runs on the first 100 frames,
//    as does the compressor again, to compare their sizes.
//
// 3. The GIF compressor before and after ffmpeg's GIF was written again by Tervik's own
//    `tervik-pictures gif-pack` in place of ImageMagick's optimisation of the input (each beside
//    ffmpeg's GIF, the smaller kept), on the 100 frames and on a small sticker with transparency,
//    against `convert -layers optimize` and `gifsicle -O3` (when installed).
// 4. A 200-frame 640x480 GIF to multi-page TIFF through the image converter, before and after
//    ImageMagick's memory and map limits, against `convert` told nothing else.
//
// 5. Animations with a colour profile (a 640x480 GIF of ffmpeg's moving test pattern carrying a
//    Display P3 profile) through the image converter to GIF, WebP and TIFF pages: before,
//    ImageMagick (kept for the profile); after, ffmpeg with the picture program writing the
//    profile in. At 200 frames against `convert` run directly (which keeps the profile; its WebP
//    of a profiled animation comes out empty) and ffmpeg run directly (which drops it); at 1,000
//    frames, where ImageMagick fails, against ffmpeg alone.
// 6. A GIF whose frames show for a hundredth, to GIF: before ImageMagick (ffmpeg made the delays
//    10), after ffmpeg told that 1 is a delay; the same comparisons as 5.
//
// 7. An animated WebP of 640x480 (ffmpeg's moving pattern, written by libwebp as the web makes
//    them) through the image converter to GIF, WebP and TIFF pages, at 200 and 1,000 frames:
//    before, ImageMagick read it (the converter's command then, its memory and map limited);
//    after, the picture program decodes it with libwebp and feeds ffmpeg. Against `convert` run
//    directly, the one program here that reads an animated WebP (ffmpeg 5.1 reads none), and
//    against ffmpeg writing the same output from the pattern itself (what ffmpeg costs with no
//    WebP to read at all: the floor of any way through it).
//
// 8. A 640x480 GIF whose frames alternately show for no time and for 4 hundredths (as many web
//    GIFs store them), to GIF and WebP: before ImageMagick, after ffmpeg with the picture program
//    giving each frame its delay back; the same comparisons as 5.
// 9. Section 7's animated WebP with a Display P3 profile ("webp-profile") or every fourth frame of
//    no time ("webp-notime"): before ImageMagick, after the picture program and ffmpeg.
//
// `bench_image_animations [rounds] [profile|hundredths|nodelay|webp|webp-profile|webp-notime]` runs only
// section 5, 6, 7, 8 or 9.
// Each round runs every way once, in turn, so a busy machine weighs on each alike; every way's
// CPU time (user + system) and peak memory are those of its own process, measured at its end
// (for a task of two runs, their CPU added and the larger peak). Every round prints the tool's
// CPU against the cheapest direct way's, and the sizes written.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <vector>

#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <sys/wait.h>

#include "models/input_image.h"
#include "pictures/colour_profile.h"
#include "pictures/frame_delays.h"
#include "providers/tools/image/gif_compressor_tasks.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "providers/tools/image/image_tool_frame.h"
#include "utils/picture_frames.h"

extern char** environ;

namespace {

struct Cost {
  bool ok = false;
  double cpuSeconds = 0;
  double peakMegabytes = 0;
  qint64 bytes = 0;
};

// Runs `program` with `args` to its end and measures that one process.
Cost measure(const QString& program, const QStringList& args, const QString& output) {
  if (!output.isEmpty()) QFile::remove(output);
  std::vector<std::string> words{program.toStdString()};
  for (const QString& arg : args) words.push_back(arg.toStdString());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  Cost cost;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return cost;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  cost.cpuSeconds = seconds(use.ru_utime) + seconds(use.ru_stime);
  cost.peakMegabytes = double(use.ru_maxrss) / 1024.0;
  cost.bytes = QFileInfo(output).size();
  return cost;
}

// The program a task's command names by its first word; Tervik's own beside this program.
Cost measureCommand(QStringList command, const QString& output) {
  const QString word = command.takeFirst();
  const QString program = word == "ffmpeg"            ? QString("/usr/bin/ffmpeg")
                          : word == "tervik-pictures" ? QCoreApplication::applicationDirPath() + "/tervik-pictures"
                                                      : QString("/usr/bin/convert");
  return measure(program, command, output);
}

// The compressor's candidate before: ImageMagick's optimisation of the input, its first frame laid
// back on a transparent canvas when it has transparency.
QStringList imageMagickCandidate(const InputImage& input, const QString& candidate, bool transparentFirst) {
  QStringList args = ImageToolFrame::stripArguments();
  args << "-layers"
       << "Optimize";
  if (transparentFirst) {
    args << "("
         << "-clone"
         << "0"
         << "-set"
         << "option:benchDispose"
         << "%D"
         << "-set"
         << "background"
         << "none"
         << "-flatten"
         << "-set"
         << "dispose"
         << "%[benchDispose]"
         << ")"
         << "-swap"
         << "0"
         << "+delete";
  }
  return ImageToolFrame::command(input, args, candidate, true);
}

// The runs of one task in order, the first writing `output`, each later one a candidate at its own
// path, the smallest kept at `output` as the worker keeps it.
Cost measureTask(const QList<QPair<QStringList, QString>>& runs, const QString& output) {
  Cost total;
  total.ok = true;
  for (const auto& [command, path] : runs) {
    const Cost one = measureCommand(command, path);
    total.ok = total.ok && (one.ok || path != output);
    total.cpuSeconds += one.cpuSeconds;
    total.peakMegabytes = std::max(total.peakMegabytes, one.peakMegabytes);
    if (path != output) {
      if (one.ok && one.bytes > 0 && one.bytes < QFileInfo(output).size()) {
        QFile::remove(output);
        QFile::rename(path, output);
      }
      QFile::remove(path);
    }
  }
  total.bytes = QFileInfo(output).size();
  return total;
}

// The GIF compressor's task at quality 80: its output's command, then its candidate's (if any).
QList<QPair<QStringList, QString>> compressorRuns(const InputImage& input, const QString& out,
                                                  const QString& candidate) {
  QList<QPair<QStringList, QString>> runs{{GifCompressorTasks::_getGifCompressArgs(input, 80, out, false), out}};
  const QStringList second = GifCompressorTasks::_getGifCandidateArgs(input, out, candidate);
  if (!second.isEmpty()) runs.append({second, candidate});
  return runs;
}

// The command without ImageMagick's resource limits: what the tools ran before them.
QStringList withoutLimits(QStringList command) {
  for (qsizetype i = command.indexOf("-limit"); i >= 0; i = command.indexOf("-limit")) command.remove(i, 3);
  return command;
}

void print(const char* way, const Cost& cost) {
  std::printf("    %-34s %8.2f CPU-s %8.1f MB %10lld bytes%s\n", way, cost.cpuSeconds, cost.peakMegabytes,
              static_cast<long long>(cost.bytes), cost.ok ? "" : "  FAILED");
}

bool make(const QStringList& args) { return measure("/usr/bin/ffmpeg", args, QString()).ok; }

// A small sticker: a few frames of a face on a transparent ground.
QStringList stickerRecipe(const QString& path) {
  QStringList recipe{"-size", "64x64", "-delay", "10", "-dispose", "Background"};
  for (int i = 0; i < 8; ++i) {
    recipe << "("
           << "xc:none"
           << "-fill"
           << "orange"
           << "-draw" << QString("circle 32,32 32,%1").arg(8 + i * 2) << "-fill"
           << "black"
           << "-draw" << QString("circle %1,28 %2,28").arg(24 + i).arg(26 + i) << ")";
  }
  return recipe + QStringList{"-loop", "0", path};
}

// ffmpeg's moving test pattern at 640x480, `frames` long, each frame shown for `delay`
// hundredths, as ffmpeg writes a GIF; with `profiled`, the picture program writes a Display P3
// profile into it as a phone's editor would.
QString benchPattern(const QString& dir, const QString& name, int frames, int delay, bool profiled) {
  const QString path = QDir(dir).filePath(name);
  QStringList args{"-v",
                   "error",
                   "-y",
                   "-f",
                   "lavfi",
                   "-i",
                   "testsrc2=size=640x480:rate=25",
                   "-frames:v",
                   QString::number(frames),
                   "-vf",
                   QString("settb=1/100,setpts=%1*N").arg(delay),
                   "-fps_mode",
                   "passthrough",
                   "-f",
                   "gif",
                   path};
  if (!profiled) return make(args) ? path : QString();
  const QString icc = QDir(dir).filePath("display-p3.icc");
  QFile file(icc);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(QColorSpace(QColorSpace::DisplayP3).iccProfile());
  file.close();
  const QString carrier = QDir(dir).filePath("carrier.gif");
  if (!measure("/usr/bin/convert", {"-size", "8x8", "xc:red", "xc:blue", "-profile", icc, carrier}, carrier).ok) {
    return {};
  }
  const Cost made = measure(QCoreApplication::applicationDirPath() + "/tervik-pictures",
                            QStringList{"keep-profile", carrier, path, "--", "/usr/bin/ffmpeg"} + args, path);
  return made.ok ? path : QString();
}

// One row of a before/after table: the tool's way before and after against the direct ways, each
// run once in this round, the ratios printed.
void compareWays(const QString& what, const QStringList& before, const QStringList& after,
                 const QList<QPair<QString, QStringList>>& direct, const QString& out) {
  std::printf("  %s\n", qPrintable(what));
  Cost beforeCost;
  if (!before.isEmpty()) {
    beforeCost = measureCommand(before, out);
    print("before: ImageMagick", beforeCost);
  }
  const Cost afterCost = measureCommand(after, out);
  print("after: the ffmpeg route", afterCost);
  for (const auto& [name, command] : direct) {
    const Cost way = measureCommand(command, out);
    print(qPrintable(name), way);
    if (!way.ok) continue;
    // A way that writes its frames elsewhere leaves `out` empty; ImageMagick's WebP of a profiled
    // animation is empty too, which the note says.
    const char* note = way.bytes == 0 && !name.contains("one LZW TIFF") ? " (it wrote nothing)" : "";
    if (!before.isEmpty()) {
      std::printf("    against %s: before %.2f CPU %.2f peak, after %.2f CPU %.2f peak%s\n", qPrintable(name),
                  beforeCost.cpuSeconds / way.cpuSeconds, beforeCost.peakMegabytes / way.peakMegabytes,
                  afterCost.cpuSeconds / way.cpuSeconds, afterCost.peakMegabytes / way.peakMegabytes, note);
    } else {
      std::printf("    against %s: after %.2f CPU %.2f peak%s\n", qPrintable(name),
                  afterCost.cpuSeconds / way.cpuSeconds, afterCost.peakMegabytes / way.peakMegabytes, note);
    }
  }
  std::fflush(stdout);
}

// Sections 5 and 6: `frames` of `gif` into each format through the converter.
void compareConverterWays(const QString& gif, int frames, bool withBefore, const QStringList& formats,
                          const QString& dir) {
  const InputImage input(gif, QFileInfo(gif).size(), 640, 480, "gif");
  for (const QString& format : formats) {
    const QString out = QDir(dir).filePath("routes." + format);
    const QStringList before = withBefore ? ImageToolFrame::command(input, {}, out) : QStringList();
    const QStringList after = ImageConverterTasks::_getConvertArgs(input, out);
    QList<QPair<QString, QStringList>> direct;
    if (withBefore && format == "gif") direct.append({"convert", {"convert", gif, out}});
    if (withBefore && format != "gif") direct.append({"convert -coalesce", {"convert", gif, "-coalesce", out}});
    QStringList ffmpeg{"ffmpeg", "-v", "error", "-nostdin", "-y", "-i", gif, "-fps_mode", "passthrough"};
    if (format == "gif") {
      ffmpeg << "-filter_complex"
             << "[0]split[a][b];[a]palettegen[p];[b][p]paletteuse" << out;
      direct.append({"ffmpeg, generated palette", ffmpeg});
    } else if (format == "webp") {
      direct.append({"ffmpeg", ffmpeg + QStringList{"-c:v", "libwebp_anim", "-f", "webp", out}});
    } else {
      const QString frameDir = QDir(dir).filePath("frames");
      QDir(frameDir).removeRecursively();
      QDir().mkpath(frameDir);
      direct.append({"ffmpeg, one LZW TIFF a frame", ffmpeg + QStringList{"-c:v", "tiff", "-compression_algo", "lzw",
                                                                          "-f", "image2", frameDir + "/f%04d.tif"}});
    }
    compareWays(QString("%1 frames to %2").arg(frames).arg(format), before, after, direct, out);
  }
}

// `plain` as section 9 has it at `path`: a Display P3 profile in it ("profile"), or every fourth
// frame of `count` of no time ("notime").
bool webpVariant(const QString& plain, const QString& path, const QString& variant, int count) {
  std::string why;
  if (variant == "profile") {
    const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    return pictures::copyWithColourProfile(plain.toStdString(), path.toStdString(), icc.toStdString(), why);
  }
  std::vector<std::uint32_t> delays;
  for (int i = 0; i < count; ++i) delays.push_back(i % 4 == 0 ? 0 : i % 2 == 0 ? 40 : 80);
  return QFile::copy(plain, path) && pictures::setFrameDelays(path.toStdString(), delays).empty();
}

// 7. An animated WebP through the image converter, each way once. False when the animation could
// not be made.
bool webpRound(const QTemporaryDir& dir, const QString& variant) {
  qputenv("TERVIK_FFMPEG", "/usr/bin/ffmpeg");
  for (const int count : {200, 1000}) {
    const QString plain = dir.filePath(QString("pattern%1.webp").arg(count));
    const QString webp = variant.isEmpty() ? plain : dir.filePath(QString("pattern%1-%2.webp").arg(count).arg(variant));
    const QStringList pattern{"-f",
                              "lavfi",
                              "-i",
                              "testsrc2=size=640x480:rate=25",
                              "-frames:v",
                              QString::number(count),
                              "-vf",
                              "settb=1/1000,setpts=60*N-20*mod(N\\,2)",
                              "-fps_mode",
                              "passthrough",
                              "-enc_time_base",
                              "1/1000"};
    if (!QFileInfo::exists(plain) &&
        !make(QStringList{"-v", "error", "-y"} + pattern + QStringList{"-c:v", "libwebp_anim", "-loop", "0", plain})) {
      std::fprintf(stderr, "the animated WebP could not be made\n");
      return false;
    }
    if (!QFileInfo::exists(webp) && !webpVariant(plain, webp, variant, count)) {
      std::fprintf(stderr, "the animated WebP's %s could not be made\n", qPrintable(variant));
      return false;
    }
    const InputImage webpInput(webp, QFileInfo(webp).size(), 640, 480, "webp");
    for (const char* format : {"gif", "webp", "tiff"}) {
      const QString target = dir.filePath(QString("out-webp.%1").arg(format));
      const QString other = dir.filePath(QString("other.%1").arg(format));
      std::printf("  %d-frame 640x480 animated WebP to %s through the image converter\n", count, format);
      // A variant's "before" is the plain WebP through the same tool: what its profile or delays
      // add. ImageMagick's cost for it is the plain one's (section 7), and it fails at 1,000 frames.
      const InputImage plainInput(plain, QFileInfo(plain).size(), 640, 480, "webp");
      const Cost before = variant.isEmpty()
                              ? measureCommand(ImageToolFrame::command(webpInput, {}, target), target)
                              : measureCommand(ImageConverterTasks::_getConvertArgs(plainInput, target), target);
      const int beforeFrames = before.ok ? PictureFrames::read(target).count : 0;
      print(variant.isEmpty() ? "before: ImageMagick, limits" : "the plain WebP through the tool", before);
      const QStringList afterCommand = ImageConverterTasks::_getConvertArgs(webpInput, target);
      const Cost after = measureCommand(afterCommand, target);
      const int afterFrames = after.ok ? PictureFrames::read(target).count : 0;
      print("after: picture program and ffmpeg", after);
      const Cost direct = variant.isEmpty() ? measure("/usr/bin/convert", {webp, other}, other) : Cost{};
      const int directFrames = direct.ok ? PictureFrames::read(other).count : 0;
      if (variant.isEmpty()) print("convert, directly", direct);
      // ffmpeg's own way to each format, from the pattern: a GIF with a palette of all frames
      // (read twice, as the tools do), a WebP, PAM pictures unwritten.
      const QString timing = "settb=1/1000,setpts=60*N-20*mod(N\\,2)";
      QStringList floor{"-v", "error", "-y"};
      if (QString(format) == "gif") {
        floor << pattern.mid(0, 4) << pattern.mid(0, 4) << "-filter_complex"
              << QString(
                     "[0:v]trim=end_frame=%1,palettegen=stats_mode=full[p];[1:v]trim=end_frame=%1,%2[f];"
                     "[f][p]paletteuse[out]")
                     .arg(count)
                     .arg(timing)
              << "-map"
              << "[out]"
              << "-fps_mode"
              << "passthrough"
              << "-enc_time_base"
              << "1/1000"
              << "-f"
              << "gif" << other;
      } else if (QString(format) == "webp") {
        floor << pattern << "-c:v"
              << "libwebp_anim"
              << "-loop"
              << "0" << other;
      } else {
        floor << pattern << "-f"
              << "image2pipe"
              << "-c:v"
              << "pam"
              << "/dev/null";
      }
      const Cost fromPattern = measure("/usr/bin/ffmpeg", floor, other);
      print("ffmpeg from the pattern itself", fromPattern);
      std::printf("    frames: before %d, after %d, convert %d\n", beforeFrames, afterFrames, directFrames);
      std::printf(
          "    ratio after/convert: CPU %.2f, peak %.2f%s; after/ffmpeg from the pattern: CPU %.2f, peak %.2f\n",
          after.cpuSeconds / std::max(direct.cpuSeconds, 0.001),
          after.peakMegabytes / std::max(direct.peakMegabytes, 0.001), direct.ok ? "" : " (convert FAILED)",
          after.cpuSeconds / std::max(fromPattern.cpuSeconds, 0.001),
          after.peakMegabytes / std::max(fromPattern.peakMegabytes, 0.001));
      std::printf("    ratio before/after: CPU %.2f, peak %.2f%s\n",
                  before.cpuSeconds / std::max(after.cpuSeconds, 0.001),
                  before.peakMegabytes / std::max(after.peakMegabytes, 0.001), before.ok ? "" : " (before FAILED)");
      std::fflush(stdout);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const QString only = argc > 2 ? QString(argv[2]) : QString();
  if (only == "profile" || only == "hundredths" || only == "nodelay") {
    qputenv("TERVIK_FFMPEG", "/usr/bin/ffmpeg");
    QTemporaryDir dir;
    const bool profiled = only == "profile";
    const bool noDelay = only == "nodelay";
    const int delay = profiled || noDelay ? 4 : 1;
    const QString shortGif = benchPattern(dir.path(), "short.gif", 200, delay, profiled);
    const QString longGif = benchPattern(dir.path(), "long.gif", 1000, delay, profiled);
    if (shortGif.isEmpty() || longGif.isEmpty()) {
      std::fprintf(stderr, "the animations could not be made\n");
      return 1;
    }
    // Every other frame of no delay, written into ffmpeg's GIF as a web editor stores it.
    for (const auto& [path, count] : {QPair<QString, int>{shortGif, 200}, QPair<QString, int>{longGif, 1000}}) {
      std::vector<std::uint32_t> delays;
      for (int i = 0; i < count; ++i) delays.push_back(i % 2 == 0 ? 0 : 40);
      if (noDelay && !pictures::setFrameDelays(path.toStdString(), delays).empty()) {
        std::fprintf(stderr, "the delays could not be written\n");
        return 1;
      }
    }
    const QStringList formats = profiled ? QStringList{"gif", "webp", "tiff"} : QStringList{"gif", "webp"};
    for (int round = 1; round <= rounds; ++round) {
      std::printf("round %d: %s\n", round,
                  profiled  ? "a colour profile"
                  : noDelay ? "frames of no delay"
                            : "frames of a hundredth");
      compareConverterWays(shortGif, 200, true, formats, dir.path());
      compareConverterWays(longGif, 1000, false, formats, dir.path());
    }
    return 0;
  }
  QTemporaryDir dir;
  const QString apng = dir.filePath("pattern.png");
  const QString gif = dir.filePath("pattern.gif");
  const QString shortGif = dir.filePath("short.gif");
  const QString out = dir.filePath("out.gif");
  const QString vgaGif = dir.filePath("vga.gif");
  const QString sticker = dir.filePath("sticker.gif");
  const QString tiff = dir.filePath("out.tiff");
  const QString candidate = dir.filePath(".candidate.gif");
  if (!make({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x480:rate=20", "-frames:v", "200", "-plays",
             "0", "-f", "apng", apng}) ||
      !make({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=480x270:rate=25", "-frames:v", "1000", gif}) ||
      !make({"-v", "error", "-y", "-i", gif, "-frames:v", "100", shortGif}) ||
      !make({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x480:rate=25", "-frames:v", "200", vgaGif}) ||
      !measure("/usr/bin/convert", stickerRecipe(sticker), sticker).ok) {
    std::fprintf(stderr, "the animations could not be made\n");
    return 1;
  }
  const bool gifsicle = QFileInfo::exists("/usr/bin/gifsicle");
  const InputImage apngInput(apng, QFileInfo(apng).size(), 640, 480, "png");
  const InputImage gifInput(gif, QFileInfo(gif).size(), 480, 270, "gif");
  const InputImage shortInput(shortGif, QFileInfo(shortGif).size(), 480, 270, "gif");
  const InputImage vgaInput(vgaGif, QFileInfo(vgaGif).size(), 640, 480, "gif");
  const InputImage stickerInput(sticker, QFileInfo(sticker).size(), 64, 64, "gif");

  // "webp" after the rounds: the animated WebP alone; "webp-profile", "webp-notime" a variant of it.
  const bool webpOnly = only == "webp" || only.startsWith("webp-");
  for (int round = 1; round <= rounds; ++round) {
    if (webpOnly) {
      std::printf("round %d\n", round);
      if (!webpRound(dir, only.mid(5))) return 1;
      continue;
    }
    std::printf("round %d\n  200-frame 640x480 animated PNG to GIF\n", round);
    const Cost converter = measureCommand(ImageConverterTasks::_getConvertArgs(apngInput, out), out);
    print("image converter", converter);
    const Cost plain = measure("/usr/bin/ffmpeg", {"-v", "error", "-y", "-i", apng, out}, out);
    print("ffmpeg", plain);
    const Cost paletted = measure(
        "/usr/bin/ffmpeg",
        {"-v", "error", "-y", "-i", apng, "-filter_complex", "[0]split[a][b];[a]palettegen[p];[b][p]paletteuse", out},
        out);
    print("ffmpeg, generated palette", paletted);
    std::printf("    ratio: converter / ffmpeg %.2f, converter / ffmpeg with palette %.2f\n",
                converter.cpuSeconds / plain.cpuSeconds, converter.cpuSeconds / paletted.cpuSeconds);

    std::printf("  1000-frame 480x270 GIF through the GIF compressor (quality 80)\n");
    const Cost compressor = measureTask(compressorRuns(gifInput, out, candidate), out);
    print("GIF compressor", compressor);
    if (gifsicle) {
      const Cost sicle = measure("/usr/bin/gifsicle", {"-O3", gif, "-o", out}, out);
      print("gifsicle -O3", sicle);
      std::printf("    ratio: compressor / gifsicle -O3 %.2f CPU, %.4f size\n",
                  compressor.cpuSeconds / sicle.cpuSeconds,
                  double(compressor.bytes) / double(std::max<qint64>(sicle.bytes, 1)));
    }
    std::printf("  its first 100 frames\n");
    const Cost shortCompressor = measureTask(compressorRuns(shortInput, out, candidate), out);
    print("GIF compressor", shortCompressor);
    const Cost optimized = measure("/usr/bin/convert", {shortGif, "-layers", "optimize", out}, out);
    print("convert -layers optimize", optimized);
    std::printf("    ratio: compressor / convert -layers optimize %.2f CPU, %.4f size\n",
                shortCompressor.cpuSeconds / optimized.cpuSeconds,
                double(shortCompressor.bytes) / double(std::max<qint64>(optimized.bytes, 1)));
    if (gifsicle) {
      const Cost sicle = measure("/usr/bin/gifsicle", {"-O3", shortGif, "-o", out}, out);
      print("gifsicle -O3", sicle);
      std::printf("    ratio: compressor / gifsicle -O3 %.2f CPU, %.4f size\n",
                  shortCompressor.cpuSeconds / sicle.cpuSeconds,
                  double(shortCompressor.bytes) / double(std::max<qint64>(sicle.bytes, 1)));
    }

    for (const InputImage* input : {&shortInput, &stickerInput}) {
      std::printf("  GIF compressor (quality 80) before and after, %s\n",
                  qPrintable(QFileInfo(input->path).fileName()));
      const QStringList first = GifCompressorTasks::_getGifCompressArgs(*input, 80, out, false);
      const Cost ffmpegOnly = measureTask({{first, out}}, out);
      print("ffmpeg's GIF alone", ffmpegOnly);
      const Cost before = measureTask(
          {{first, out}, {imageMagickCandidate(*input, candidate, input == &stickerInput), candidate}}, out);
      print("before: and ImageMagick's, smaller", before);
      const QStringList second = GifCompressorTasks::_getGifCandidateArgs(*input, out, candidate);
      const Cost after = measureTask({{first, out}, {second, candidate}}, out);
      print("after: and gif-pack's, smaller", after);
      const Cost optimized = measure("/usr/bin/convert", {input->path, "-layers", "optimize", out}, out);
      print("convert -layers optimize", optimized);
      std::printf("    size against convert -layers optimize: before %.4f, after %.4f\n",
                  double(before.bytes) / double(std::max<qint64>(optimized.bytes, 1)),
                  double(after.bytes) / double(std::max<qint64>(optimized.bytes, 1)));
      std::printf("    CPU against convert -layers optimize: before %.2f, after %.2f\n",
                  before.cpuSeconds / optimized.cpuSeconds, after.cpuSeconds / optimized.cpuSeconds);
      if (gifsicle) {
        const Cost sicle = measure("/usr/bin/gifsicle", {"-O3", input->path, "-o", out}, out);
        print("gifsicle -O3", sicle);
        std::printf("    CPU against gifsicle -O3: before %.2f, after %.2f\n",
                    before.cpuSeconds / std::max(sicle.cpuSeconds, 0.001),
                    after.cpuSeconds / std::max(sicle.cpuSeconds, 0.001));
      }
    }

    // 4. Animated GIF to multi-page TIFF through the image converter: before, ImageMagick held
    //    every frame (its memory and map limited to 128 MiB, the rest in its disk cache); after,
    //    ffmpeg decodes and the picture program writes each frame as a page as it comes. At 200
    //    frames against `convert -coalesce` run directly; at 1,000 frames, where that fails,
    //    against ffmpeg decoding the same frames with nothing written (to PAM, as the picture
    //    program gets them, and to its null output) and ffmpeg's own TIFF writer (one LZW file a
    //    frame: it writes no multi-page TIFF).
    qputenv("TERVIK_FFMPEG", "/usr/bin/ffmpeg");
    const QString pictures = QCoreApplication::applicationDirPath() + "/tervik-pictures";
    const auto measurePages = [&](const QStringList& command) {
      return command.value(0) == "tervik-pictures" ? measure(pictures, command.mid(1), tiff)
                                                   : measureCommand(command, tiff);
    };
    const auto pages = [&] { return QFileInfo::exists(tiff) ? PictureFrames::read(tiff).count : 0; };
    const auto decodeWays = [&](const QString& gifPath, double afterCpu) {
      const Cost toPam = measure("/usr/bin/ffmpeg",
                                 {"-v", "error", "-nostdin", "-i", gifPath, "-fps_mode", "passthrough", "-f",
                                  "image2pipe", "-c:v", "pam", "-y", "/dev/null"},
                                 QString());
      print("ffmpeg decoding to PAM, unwritten", toPam);
      const Cost toNull =
          measure("/usr/bin/ffmpeg",
                  {"-v", "error", "-nostdin", "-i", gifPath, "-fps_mode", "passthrough", "-f", "null", "-"}, QString());
      print("ffmpeg decoding, null output", toNull);
      std::printf("    CPU of the picture program's run against ffmpeg decoding: to PAM %.2f, to null %.2f\n",
                  afterCpu / toPam.cpuSeconds, afterCpu / toNull.cpuSeconds);
    };
    std::printf("  200-frame 640x480 GIF to multi-page TIFF through the image converter\n");
    const QStringList magickTiff{"-monitor", "-limit",          "memory",    "128MiB",       "-limit", "map",
                                 "128MiB",   vgaGif + "[0--1]", "-coalesce", "-auto-orient", tiff};
    const Cost before = measure("/usr/bin/convert", magickTiff, tiff);
    const int beforePages = pages();
    print("before: ImageMagick, limits", before);
    const Cost unlimited = measure("/usr/bin/convert", withoutLimits(magickTiff), tiff);
    print("earlier: ImageMagick, no limits", unlimited);
    const Cost after = measurePages(ImageConverterTasks::_getConvertArgs(vgaInput, tiff));
    const int afterPages = pages();
    print("after: picture program", after);
    const Cost direct = measure("/usr/bin/convert", {vgaGif, "-coalesce", tiff}, tiff);
    print("convert -coalesce", direct);
    std::printf("    pages: before %d, after %d, convert %d\n", beforePages, afterPages, pages());
    std::printf("    CPU against convert: before %.2f, after %.2f; peak against convert: before %.2f, after %.2f\n",
                before.cpuSeconds / direct.cpuSeconds, after.cpuSeconds / direct.cpuSeconds,
                before.peakMegabytes / direct.peakMegabytes, after.peakMegabytes / direct.peakMegabytes);
    decodeWays(vgaGif, after.cpuSeconds);

    const QString longVga = dir.filePath("vga1000.gif");
    if (!QFileInfo::exists(longVga) && !make({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x480:rate=25",
                                              "-frames:v", "1000", longVga})) {
      std::fprintf(stderr, "the 1000-frame animation could not be made\n");
      return 1;
    }
    const InputImage longInput(longVga, QFileInfo(longVga).size(), 640, 480, "gif");
    std::printf("  1000-frame 640x480 GIF to multi-page TIFF through the image converter\n");
    const Cost longAfter = measurePages(ImageConverterTasks::_getConvertArgs(longInput, tiff));
    const int longPages = pages();
    print("after: picture program", longAfter);
    const Cost longDirect = measure("/usr/bin/convert", {longVga, "-coalesce", tiff}, tiff);
    print("convert -coalesce", longDirect);
    std::printf("    pages: after %d, convert %d\n", longPages, pages());
    decodeWays(longVga, longAfter.cpuSeconds);
    QTemporaryDir frames;
    const Cost ffmpegTiffs = measure("/usr/bin/ffmpeg",
                                     {"-v", "error", "-nostdin", "-i", longVga, "-fps_mode", "passthrough", "-c:v",
                                      "tiff", "-compression_algo", "lzw", "-f", "image2", frames.filePath("f%04d.tif")},
                                     QString());
    print("ffmpeg, one LZW TIFF a frame", ffmpegTiffs);
    std::printf("    CPU against ffmpeg's TIFF files %.2f, peak %.2f\n", longAfter.cpuSeconds / ffmpegTiffs.cpuSeconds,
                longAfter.peakMegabytes / ffmpegTiffs.peakMegabytes);
    std::fflush(stdout);

    if (!webpRound(dir, {})) return 1;
  }
  return 0;
}
