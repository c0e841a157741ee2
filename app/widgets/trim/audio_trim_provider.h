#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QMetaObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "models/kd_tree.h"
#include "models/waveform_data.h"
#include "widgets/trim/trim_provider_base.h"

class AudioPlayer;
class RunStop;

// The audio trim editor's state and rules: the player and its position events, the waveform
// loaded beside it, 5-second steps and the keys. The page shows it and forwards the user's input.
class AudioTrimProvider : public TrimProviderBase {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kStep{5};
  // Where the samples come from (the cache or a run of ffmpeg); a run ended through the stop
  // gives nothing.
  using WaveformLoader = std::function<QCoro::Task<std::vector<WaveformData>>(
      QString path, std::chrono::microseconds duration, std::shared_ptr<RunStop> stop)>;

  // Starts init(path, end, start) without waiting for it. An empty loader uses WaveformCache.
  AudioTrimProvider(QString path, std::optional<QString> coverPath, Duration fileDuration, Duration end,
                    Duration start, std::unique_ptr<AudioPlayer> player, WaveformLoader loader = {},
                    QObject* parent = nullptr);
  ~AudioTrimProvider() override;

  AudioPlayer* player() const { return _player.get(); }
  const std::optional<QString>& coverPath() const { return _coverPath; }
  bool isWaveformLoaded() const { return _isWaveformLoaded; }
  std::shared_ptr<const WaveformStore> waveformStore() const { return _waveformStore; }
  bool isReady() const { return _ready; }

  bool isPlaying() const override;
  void play() override;
  void stop() override;
  void rewind();
  void skip();

  // Ends a waveform run still going (its result is dropped), releases the player; nothing is
  // notified afterwards.
  void dispose();

 protected:
  void seekPlayer(Duration time) override;
  void stepBackward() override { rewind(); }
  void stepForward() override { skip(); }

 private:
  QCoro::Task<void> init(QString path);
  QCoro::Task<void> loadWaveformValues(QString path);
  void seekAndShow(Duration time);

  std::unique_ptr<AudioPlayer> _player;
  WaveformLoader _loader;
  std::optional<QString> _coverPath;
  std::shared_ptr<const WaveformStore> _waveformStore;
  std::shared_ptr<RunStop> _waveformStop;
  QMetaObject::Connection _positionSubscription;
  bool _isWaveformLoaded = false;
  bool _ready = false;
  bool _disposed = false;
};
