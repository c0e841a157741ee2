#include "widgets/player/mpv_video_player.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPointer>

#include "widgets/player/mpv_core.h"
#include "widgets/player/mpv_video_view.h"
#include "widgets/player/player_time.h"

namespace {

using namespace std::chrono_literals;

// The view of a player that draws nothing: black, like the picture area around a video.
class BlackView : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

QList<MpvTrack> tracksOf(const MpvCore::State& state, const QString& type) {
  QList<MpvTrack> tracks;
  for (const MpvTrack& track : state.tracks) {
    if (track.type == type && !track.external) tracks << track;
  }
  return tracks;
}

QList<PlayerStream> streamsOf(const MpvCore::State& state, const QString& type) {
  QList<PlayerStream> streams;
  int index = 0;
  for (const MpvTrack& track : tracksOf(state, type)) {
    PlayerStream stream;
    stream.index = index++;
    if (!track.lang.isEmpty()) stream.metadata.insert(QStringLiteral("language"), track.lang);
    streams << stream;
  }
  return streams;
}

}  // namespace

MpvVideoPlayer::MpvVideoPlayer() : MpvVideoPlayer(Options{}) {}

MpvVideoPlayer::MpvVideoPlayer(Options options, QObject* parent) : VideoPlayer(parent), _options(options) {
  try {
    _core = std::make_unique<MpvCore>(
        MpvCore::Options{.video = true, .videoOutput = options.videoOutput, .audioOutput = options.audioOutput});
  } catch (const PlayerError& error) {
    _startError = QString::fromUtf8(error.what());
    return;
  }
  connect(_core.get(), &MpvCore::stateChanged, this, &VideoPlayer::changed);
  connect(_core.get(), &MpvCore::positionChanged, this, [this] { emit positionChanged(position()); });
}

MpvVideoPlayer::~MpvVideoPlayer() {
  // The view's render context goes first (on aboutToDestroy), then libmpv and its threads.
  _core.reset();
}

QCoro::Task<void> MpvVideoPlayer::open(QString path) {
  if (!_core) throw PlayerError(_startError.toStdString());
  MpvCore* core = _core.get();
  if (_options.videoOutput && _view && !core->isRenderAttached()) {
    QPointer<MpvCore> guard(core);
    co_await core->waitUntil([core] { return core->isRenderAttached(); }, _options.viewWait);
    if (!guard) throw PlayerError("The player was closed.");
  }
  co_await core->load(path, _options.openTimeout);
  emit changed();
}

bool MpvVideoPlayer::isInitialized() const { return _core && _core->state().loaded; }

bool MpvVideoPlayer::isPlaying() const {
  return isInitialized() && !_core->state().paused && !_core->state().eofReached;
}

bool MpvVideoPlayer::isLooping() const { return _core && _core->state().loopFile != QLatin1String("no"); }

PlayerDuration MpvVideoPlayer::position() const {
  if (!isInitialized()) return PlayerDuration(0);
  const PlayerDuration at = PlayerTime::fromSeconds(_core->state().timePos);
  const PlayerDuration end = duration();
  // The sound can run a little past the picture's end; the position never passes the duration.
  return end.count() > 0 ? std::min(at, end) : at;
}

PlayerDuration MpvVideoPlayer::duration() const {
  return isInitialized() ? PlayerTime::fromSeconds(_core->state().duration) : PlayerDuration(0);
}

QList<BufferedRange> MpvVideoPlayer::buffered() const {
  if (!isInitialized() || _core->state().cacheTime <= 0) return {};
  return {BufferedRange{PlayerDuration(0), std::min(PlayerTime::fromSeconds(_core->state().cacheTime), duration())}};
}

double MpvVideoPlayer::volume() const { return _core ? std::clamp(_core->state().volume / 100.0, 0.0, 1.0) : 1.0; }

double MpvVideoPlayer::speed() const { return _core ? _core->state().speed : 1.0; }

QSize MpvVideoPlayer::size() const {
  if (!isInitialized()) return QSize();
  return QSize(int(_core->state().width), int(_core->state().height));
}

PlayerMediaInfo MpvVideoPlayer::mediaInfo() const {
  if (!_core) return {};
  return PlayerMediaInfo{streamsOf(_core->state(), QStringLiteral("audio")),
                         streamsOf(_core->state(), QStringLiteral("sub"))};
}

void MpvVideoPlayer::setLooping(bool on) {
  if (_core) _core->setProperty("loop-file", on ? QStringLiteral("inf") : QStringLiteral("no"));
}

void MpvVideoPlayer::play() {
  if (!isInitialized()) return;
  if (_core->state().eofReached) {
    _core->command({QStringLiteral("seek"), QStringLiteral("0"), QStringLiteral("absolute+exact")});
  }
  _core->setProperty("pause", QStringLiteral("no"));
}

void MpvVideoPlayer::pause() {
  if (_core) _core->setProperty("pause", QStringLiteral("yes"));
}

QCoro::Task<void> MpvVideoPlayer::seekTo(PlayerDuration target) {
  if (!isInitialized()) co_return;
  MpvCore* core = _core.get();
  const PlayerDuration clamped = std::clamp(target, PlayerDuration(0), duration());
  QPointer<MpvCore> guard(core);
  QCoro::Task<bool> seek = core->seekExact(PlayerTime::argument(clamped), 5s);
  co_await std::move(seek);
  // The position's own change event may come after the restart: read it now, so that position()
  // is the new one (a frame step that follows starts from there).
  if (guard) core->refresh();
}

void MpvVideoPlayer::setSpeed(double speed) {
  if (_core && std::isfinite(speed) && speed > 0) _core->setProperty("speed", QString::number(speed, 'g', 10));
}

void MpvVideoPlayer::setPlayEnd(std::optional<PlayerDuration> end) {
  if (_core) _core->setProperty("end", end ? PlayerTime::argument(*end) : QStringLiteral("none"));
}

void MpvVideoPlayer::setVolume(double volume) {
  if (!_core || !std::isfinite(volume)) return;
  _core->setProperty("volume", QString::number(std::clamp(volume, 0.0, 1.0) * 100.0, 'f', 3));
}

void MpvVideoPlayer::selectTrack(const char* property, const QString& type, const QList<int>& tracks) {
  if (!_core) return;
  const QList<MpvTrack> available = tracksOf(_core->state(), type);
  if (tracks.isEmpty() || tracks.first() < 0 || tracks.first() >= available.size()) {
    _core->setProperty(property, QStringLiteral("no"));
    return;
  }
  _core->setProperty(property, QString::number(available.at(tracks.first()).id));
}

void MpvVideoPlayer::setActiveAudioTracks(const QList<int>& tracks) { selectTrack("aid", QStringLiteral("audio"), tracks); }

void MpvVideoPlayer::setActiveSubtitleTracks(const QList<int>& tracks) {
  selectTrack("sid", QStringLiteral("sub"), tracks);
}

QCoro::Task<std::optional<PlayerDuration>> MpvVideoPlayer::stepForward() {
  if (!isInitialized()) co_return std::nullopt;
  MpvCore* core = _core.get();
  QPointer<MpvCore> guard(core);
  QCoro::Task<void> landed = landSeeks();
  co_await std::move(landed);
  if (!guard) co_return std::nullopt;
  // Read from the core, not from the reported state: a change event of an earlier seek may still
  // be on its way and must not pass for this step.
  const std::optional<double> before = core->doubleProperty("time-pos");
  // Run at once: when it returns, the core is unpaused for the one frame and pauses again once
  // that frame is out (or at the end, where nothing moves).
  if (!core->command({QStringLiteral("frame-step")})) co_return std::nullopt;
  QCoro::Task<bool> stepped = core->waitUntil([core] { return core->flagProperty("pause").value_or(true); }, 5s);
  const bool done = co_await std::move(stepped);
  if (!guard || !done) co_return std::nullopt;
  co_return stepResult(before);
}

QCoro::Task<std::optional<PlayerDuration>> MpvVideoPlayer::stepBackward() {
  if (!isInitialized()) co_return std::nullopt;
  MpvCore* core = _core.get();
  QPointer<MpvCore> guard(core);
  QCoro::Task<void> landed = landSeeks();
  co_await std::move(landed);
  if (!guard) co_return std::nullopt;
  const std::optional<double> before = core->doubleProperty("time-pos");
  const quint64 restarts = core->state().restarts;
  core->commandAsync({QStringLiteral("frame-back-step")});
  QCoro::Task<bool> stepped = core->waitUntil([core, restarts] { return core->state().restarts > restarts; }, 5s);
  const bool done = co_await std::move(stepped);
  if (!guard || !done) co_return std::nullopt;
  co_return stepResult(before);
}

QCoro::Task<void> MpvVideoPlayer::landSeeks() {
  // A step sent while a seek is under way is taken by the seek's restart: it stops on the seek's
  // frame (forward it may even play on), and the step is lost.
  MpvCore* core = _core.get();
  if (!core->isSeeking()) co_return;
  QCoro::Task<bool> landed = core->waitUntil([core] { return !core->isSeeking(); }, 5s);
  co_await std::move(landed);
}

std::optional<PlayerDuration> MpvVideoPlayer::stepResult(std::optional<double> before) {
  // The reported state follows at once, so position() agrees with the answer.
  _core->refresh();
  const std::optional<double> after = _core->doubleProperty("time-pos");
  if (!after || (before && *after == *before)) return std::nullopt;
  return std::min(PlayerTime::fromSeconds(*after), duration());
}

QWidget* MpvVideoPlayer::createView(QWidget* parent) {
  QWidget* view = nullptr;
  if (_options.videoOutput && _core) {
    view = new MpvVideoView(_core.get(), parent);
  } else {
    view = new BlackView(parent);
  }
  _view = view;
  return view;
}

std::optional<int> MpvVideoPlayer::activeTrack(const QString& type) const {
  if (!_core) return std::nullopt;
  const QList<MpvTrack> tracks = tracksOf(_core->state(), type);
  for (int i = 0; i < tracks.size(); ++i) {
    if (tracks.at(i).selected) return i;
  }
  return std::nullopt;
}

std::optional<int> MpvVideoPlayer::activeAudioTrack() const { return activeTrack(QStringLiteral("audio")); }

std::optional<int> MpvVideoPlayer::activeSubtitleTrack() const { return activeTrack(QStringLiteral("sub")); }
