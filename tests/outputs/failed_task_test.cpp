// Tasks that end badly: a damaged input that converts "successfully" into a much shorter file, an
// input that vanished before its turn. Real tools through the real tool objects; the record keeps
// why, and the failed row shows it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "models/app_database.h"
#include "outputs/outputs_test_support.h"
#include "providers/feedback.h"
#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "providers/tools/audio/audio_converter_tasks.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "support/media_fixtures.h"
#include "utils/cache/cache.h"
#include "widgets/output_widgets/file_name_label.h"
#include "widgets/output_widgets/output_list_tile.h"
#include "worker/run_task_worker.h"
#include "worker/task_failure_reason.h"

namespace {

using outputs_test::awaitTask;
using outputs_test::OutputsTest;
using outputs_test::waitUntil;

class FailedTaskTest : public OutputsTest {
 protected:
  void SetUp() override {
    OutputsTest::SetUp();
    putSetting("useLocalFfmpeg", "/usr/bin/ffmpeg");
    putSetting("useLocalMagick", "/usr/bin/convert");
    putSetting("sendData", false);
    provider = std::make_unique<TaskProvider>(std::make_shared<RecordingFeedback>());
  }

  void TearDown() override {
    provider.reset();
    OutputsTest::TearDown();
  }

  // Adds `path` to the page of `screen`, queues it for `from` and waits for its record to end.
  std::shared_ptr<OutputFile> runOne(const QString& screen, TaskFrom from, const QString& path,
                                     bool removeBeforeQueueing = false) {
    provider->openScreen(screen);
    awaitTask(provider->addInputs({path}, nullptr));
    if (removeBeforeQueueing) QFile::remove(path);
    // Taken when its status arrives: a finished record leaves `outputs` once it is stored.
    std::shared_ptr<OutputFile> record;
    QObject context;
    QObject::connect(provider.get(), &TaskProviderBase::statusStream, &context, [&](const TaskStatusMessage& message) {
      if (message.status == OutputStatus::failed || message.status == OutputStatus::success) {
        record = provider->outputs.value(message.id);
      }
    });
    if (from == TaskFrom::audioConverter) {
      provider->addToQueue(provider->inputAudios[screen], nullptr, from);
    } else {
      provider->addToQueue(provider->inputVideos[screen], nullptr, from);
    }
    const bool ended = waitUntil([&] { return record != nullptr; }, std::chrono::seconds(120));
    EXPECT_TRUE(ended) << path.toStdString();
    return record;
  }

  // The reason the failed row shows under "Failed" (whole in its tooltip), or an empty text.
  static QString rowReason(const OutputFile& file) {
    OutputListTile row(file, nullptr, {}, nullptr);
    for (QWidget* label : row.findChildren<QWidget*>()) {
      if (label->objectName() == QLatin1String("outputFailReason")) return label->toolTip();
    }
    return {};
  }

  std::unique_ptr<TaskProvider> provider;
};

}  // namespace

// A truncated FLAC whose header claims 1.57 s, and a truncated MP4 whose header claims 2 s: ffmpeg
// meets decode errors, exits 0 and writes a much shorter file. The task fails, says why, keeps the
// file, keeps the original (even with "delete original" on) and writes no history row.
TEST_F(FailedTaskTest, AnOutputMuchShorterThanTheInputClaimsFailsWithItsReasonAndKeepsTheFile) {
  struct Case {
    const char* name;
    double seconds;
    double keep;
    QString screen;
    TaskFrom from;
  };
  const std::vector<Case> cases = {
      {"cut.flac", 1.57, 0.3, "audioConverter", TaskFrom::audioConverter},
      {"cut.mp4", 2.0, 0.25, "videoConverter", TaskFrom::videoConverter},
  };
  provider->tool<AudioConverterTasks>()->defaults.deleteOriginalFile = true;
  provider->tool<VideoConverterTasks>()->defaults.deleteOriginalFile = true;
  for (const Case& c : cases) {
    const QString input = fixtures::truncatedMedia(folder("damaged"), c.name, c.seconds, c.keep);
    ASSERT_FALSE(input.isEmpty()) << c.name;
    const auto record = runOne(c.screen, c.from, input);
    ASSERT_TRUE(record) << c.name;
    EXPECT_EQ(record->status, OutputStatus::failed) << c.name;
    ASSERT_TRUE(record->failReason.has_value()) << c.name;
    EXPECT_TRUE(record->failReason->contains(QStringLiteral(" long where ")))
        << c.name << ": " << record->failReason->toStdString();
    ASSERT_TRUE(record->outputPath.has_value()) << c.name;
    EXPECT_TRUE(QFileInfo(*record->outputPath).size() > 0) << c.name << ": the short file stays";
    EXPECT_TRUE(QFile::exists(input)) << c.name << ": the original stays";
    EXPECT_EQ(rowReason(*record), *record->failReason) << c.name;
    provider->outputs.clear();
  }
  EXPECT_TRUE(awaitTask(Cache::database().getHistory(0, TaskFrom::all)).isEmpty());
}

// The same files whole go through as before: the check does not fail a sound conversion.
TEST_F(FailedTaskTest, AWholeInputStillSucceeds) {
  const QString input = fixtures::truncatedMedia(folder("whole"), "whole.flac", 1.57, 1.0);
  const auto record = runOne("audioConverter", TaskFrom::audioConverter, input);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->status, OutputStatus::success);
  EXPECT_FALSE(record->failReason.has_value());
}

// An input deleted after it was added: the row says so in a sentence, not only "Failed".
TEST_F(FailedTaskTest, AVanishedInputFailsWithASentenceThatNamesIt) {
  const QString input = fixtures::videoWithTone(folder("gone"), "gone away.mp4", 1.0);
  const auto record = runOne("videoConverter", TaskFrom::videoConverter, input, true);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->status, OutputStatus::failed);
  EXPECT_EQ(record->failReason, QStringLiteral("The input “gone away.mp4” no longer exists."));
  EXPECT_EQ(rowReason(*record), *record->failReason);
}

namespace {

// A name of `count` "é" (two bytes each in UTF-8) and `extension`.
QString accentedName(int count, const QString& extension) { return QString(count, QChar(0xE9)) + extension; }

// What ffmpeg writes to its error output when it fails on `args` (it must fail).
QString ffmpegFailure(const QStringList& args) {
  QProcess process;
  process.start("/usr/bin/ffmpeg", QStringList{"-hide_banner", "-y"} + args);
  EXPECT_TRUE(fixtures::awaitEnd(process));
  EXPECT_NE(process.exitCode(), 0) << args.join(' ').toStdString();
  return QString::fromUtf8(process.readAllStandardError());
}

// A video with two audio tracks and a text subtitle, as phones and downloads often are.
QString twoTracksAndSubtitles(const QString& dir) {
  const QString subtitled = fixtures::videoWithSubtitle(dir, "subtitled.mkv", 1.0);
  const QString path = QDir(dir).filePath("two tracks.mkv");
  EXPECT_TRUE(fixtures::runTool("/usr/bin/ffmpeg",
                                {"-v", "error", "-y", "-i", subtitled, "-f", "lavfi", "-i", "sine=frequency=880:duration=1",
                                 "-map", "0", "-map", "1:a", "-c", "copy", "-c:a:1", "aac", "-shortest", path}));
  return path;
}

// WCAG's contrast ratio of two colours.
double contrastOf(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double x = luminance(a);
  const double y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The page's background behind a row, as the outputs page paints it.
class FailedRowBackdrop : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ThemeProvider::of(this).background);
  }
};

}  // namespace

// A name of 254 bytes (a long title in letters of two bytes each): "_(1)" or a time stamp made it
// longer than the 255 bytes a file name may have, and every task failed. The name is shortened by
// whole letters so that the counter or stamp and the extension stay.
TEST_F(FailedTaskTest, AVeryLongNameIsShortenedToFitAndKeepsItsCounterOrTimeStamp) {
  const QString input = fixtures::videoWithTone(folder("long"), accentedName(125, ".mp4"), 1.0);
  ASSERT_EQ(QFileInfo(input).fileName().toUtf8().size(), 254);
  const struct {
    const char* style;
    const char* suffix;
  } cases[] = {{"Incremental counter", "_\\(1\\)"}, {"Timestamp", "_\\d{12}-\\d{5}p"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    putSetting("outputFileName", c.style);
    const auto record = runOne("videoConverter", TaskFrom::videoConverter, input);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->status, OutputStatus::success) << record->failReason.value_or("").toStdString();
    const QString out = record->outputPath.value_or(QString());
    const QString name = QFileInfo(out).fileName();
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_GE(name.toUtf8().size(), 254) << "shortened no more than needed";
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\u00e9+%1\\.mp4$").arg(c.suffix)).match(name).hasMatch())
        << name.toStdString();
    EXPECT_TRUE(QDir(folder("long")).entryList(QDir::Files).contains(name)) << "written under that very name";
    const auto info = awaitTask(provider->worker().getMediaInformation(out));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->hasVideo());
    provider->outputs.clear();
  }
}

// FLV holds one audio track and no subtitles. A file with two audio tracks and a subtitle becomes
// an FLV with the first audio track, where ffmpeg refused the whole file.
TEST_F(FailedTaskTest, AnFlvConversionKeepsTheOneAudioTrackFlvHolds) {
  const QString input = twoTracksAndSubtitles(folder("flv"));
  provider->tool<VideoConverterTasks>()->defaults.formatConvertTo = "flv";
  const auto record = runOne("videoConverter", TaskFrom::videoConverter, input);
  ASSERT_TRUE(record);
  ASSERT_EQ(record->status, OutputStatus::success) << record->failReason.value_or("").toStdString();
  const auto info = awaitTask(provider->worker().getMediaInformation(record->outputPath.value_or(QString())));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->fileFormatInfo.format_name, "flv");
  EXPECT_TRUE(info->hasVideo());
  EXPECT_EQ(info->audioStreams.size(), 1u);
  EXPECT_EQ(info->subtitleStreams.size(), 0u);
}

// The cause ffmpeg gives comes before what its encoders say while they close ("frames left in
// the queue") and before a path that fills the line: the failed row shows it in its own text,
// readable on both colour sets, not only in a tooltip.
TEST_F(FailedTaskTest, TheFailedRowShowsTheCauseFfmpegGaveInReadableText) {
  const QString dir = folder("causes");
  const QString twoTracks = twoTracksAndSubtitles(dir);
  const QString clip = fixtures::videoWithTone(dir, "clip.mp4", 1.0);
  struct Case {
    const char* name;
    QString input;
    QString output;
    QStringList args;
    QString cause;
  };
  const QString flv = QDir(dir).filePath("two tracks_(1).flv");
  const QString tooLong = QDir(dir).filePath(accentedName(125, "_(1).mp4"));
  const std::vector<Case> cases{
      {"two audio tracks into FLV", twoTracks, flv,
       {"-i", twoTracks, "-map", "0:v:0", "-map", "0:a", "-c:v:0", "libx264", "-c:a", "mp3", flv},
       "at most one audio stream is supported in flv"},
      {"a name past 255 bytes", clip, tooLong, {"-i", clip, "-map", "0:v:0", "-c:v:0", "libx264", tooLong},
       "File name too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutputFile record(TaskFrom::videoConverter, MediaInformation(), c.input, OutputStatus::failed);
    record.outputPath = c.output;
    record.failReason = TaskFailureReason::ofToolRun({c.input}, ffmpegFailure(c.args), "ffmpeg", 1);
    ASSERT_TRUE(record.failReason->contains(c.cause)) << record.failReason->toStdString();
    for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
      SCOPED_TRACE(set->isDark() ? "dark" : "light");
      auto* backdrop = new FailedRowBackdrop;
      auto* layout = new QVBoxLayout(backdrop);
      auto* row = new OutputListTile(record, nullptr, {}, provider.get());
      layout->addWidget(row);
      layout->addStretch();
      ThemeProvider holder(*set, backdrop);
      // The outputs page's width beside the sidebar.
      holder.resize(610, 260);
      holder.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
      auto* reason = row->findChild<FileNameLabel*>(QStringLiteral("outputFailReason"));
      ASSERT_TRUE(reason);
      EXPECT_EQ(reason->toolTip(), *record.failReason);
      EXPECT_TRUE(reason->linesFor(reason->width()).join(QString()).contains(c.cause))
          << reason->linesFor(reason->width()).join(" | ").toStdString();
      const QImage shot = holder.grab().toImage();
      if (!qEnvironmentVariableIsEmpty("TERVIK_GALLERY_DIR")) {
        shot.save(QDir(qEnvironmentVariable("TERVIK_GALLERY_DIR"))
                      .filePath(QStringLiteral("failed_row_%1_%2.png")
                                    .arg(&c == &cases.front() ? "flv" : "long_name", set->isDark() ? "dark" : "light")));
      }
      const QRect area(reason->mapTo(&holder, QPoint(0, 0)), reason->size());
      double best = 1.0;
      for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
          best = std::max(best, contrastOf(shot.pixelColor(x * shot.width() / holder.width(),
                                                           y * shot.height() / holder.height()),
                                           set->background));
        }
      }
      EXPECT_GE(best, 4.5) << "the reason's text stands out from the page";
    }
  }
}
