/*
 * Makes a short test clip by running one ffmpeg command, put together from generated lavfi inputs,
 * the caller's codec arguments and the output path.
 */
#include "support/encoded_clip.h"

#include <QDir>
#include <QFile>

#include "support/media_fixtures.h"

namespace fixtures {

QString encodedClip(const QString& dir, const QString& name, const QStringList& codecArgs, bool withTone,
                    double seconds, QSize size) {
  const QString duration = QString::number(seconds, 'f', 3);
  QStringList args{
      "-hide_banner",
      "-loglevel",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      QString("testsrc2=size=%1x%2:rate=25:duration=%3").arg(size.width()).arg(size.height()).arg(duration)};
  if (withTone) {
    // The tone is a second input. -shortest is an output option, so it must stand, like the codec
    // arguments, before the output path.
    args << "-f"
         << "lavfi"
         << "-i" << QString("sine=frequency=440:sample_rate=48000:duration=%1").arg(duration) << "-shortest";
  }
  const QString out = QDir(dir).absoluteFilePath(name);
  args << codecArgs << out;
  return runTool("ffmpeg", args) && QFile::exists(out) ? out : QString();
}

}  // namespace fixtures
