#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "models/image_info_x.h"
#include "models/task_enums.h"
#include "utils/json_read.h"
#include "utils/task_helper/media_information.h"

// The installation report and the usage records. Class-wide operations only. Usage records wait
// in the database until a post of them succeeds; every failure of the network or the service is
// swallowed here, and errors while making a record reach the caller.
class Analytics {
 public:
  Analytics() = delete;

  // Once "didInstallReportSent" is stored nothing more is sent; otherwise the report is posted
  // to "/api/installed" after the delay (5 s) and the flag stored whatever the outcome. A second
  // call while one report is scheduled does nothing. Returns at once.
  static void sendInstallationReport();

  // Builds a usage record, encodes it off the UI thread and queues it; completes once stored.
  static QCoro::Task<void> addInputDataForAudioVideo(MediaInformation input, Json options, MediaInformation output,
                                                     std::optional<std::chrono::microseconds> timeTaken,
                                                     TaskFrom origin);
  static QCoro::Task<void> addImagedata(ImageInfoX input, Json options, ImageInfoX output,
                                        std::optional<std::chrono::microseconds> timeTaken, TaskFrom origin);
  static QCoro::Task<void> fromMergers(int inputCount, Json options, MediaInformation output,
                                       std::optional<std::chrono::microseconds> timeTaken, TaskFrom origin);

  // The record from the parts of the record being made.
  static Json toJson();

  // Posts every queued record, oldest first, to "/api/analytics/submit"; a record whose post
  // succeeds is deleted, any other stays for the next upload. One upload at a time: a call while
  // one runs makes it read the queue once more when it is done.
  static QCoro::Task<void> sendData();

  // The media summary of a probed file, as usage records carry it.
  static Json mediaSummary(const MediaInformation& info);
  // "videoChangeSpeed" -> "Video change speed".
  static QString taskFromSentence(TaskFrom origin);
  // The installation report's body.
  static Json installationReport();

  static void setInstallReportDelayForTesting(std::chrono::milliseconds delay);
  static void resetForTesting();

 private:
  static QCoro::Task<void> queueRecord();
  static QCoro::Task<void> postInstallationReport();

  static Json _inputFileData;
  static Json _outputFileData;
  static Json _options;
  static std::optional<std::chrono::microseconds> _timeTaken;
  static TaskFrom _taskFrom;
};
