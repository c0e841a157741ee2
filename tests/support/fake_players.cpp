/*
 * Stands in for the video and audio players by keeping their state in plain members. Calls that
 * are logged go into `calls` before anything else happens, so a refused or failing call is on
 * record too. Seeks and frame steps go through setPosition(), which stores the value before it
 * emits, so a slot that reads position() sees the new one. Time alone moves nothing: a test that
 * wants playback to advance calls setPosition() itself.
 */
#include "support/fake_players.h"

#include <algorithm>

#include <QWidget>
#include <qcoro/qcorosignal.h>

namespace test_support {

namespace {

QString micros(PlayerDuration d) { return QString::number(d.count()); }

QString list(const QList<int>& values) {
  QStringList texts;
  for (int v : values) texts << QString::number(v);
  return texts.join(QLatin1Char(','));
}

}  // namespace

FakeVideoPlayer::FakeVideoPlayer(QObject* parent) : VideoPlayer(parent) {}

FakeVideoPlayer::~FakeVideoPlayer() {
  if (destroyedFlag) *destroyedFlag = true;
}

QCoro::Task<void> FakeVideoPlayer::open(QString path) {
  calls << QStringLiteral("open ") + path;
  // The exception comes out where the caller awaits the task. It is thrown before any state
  // changes, so a failed open emits no changed().
  if (openFailure) throw PlayerError(openFailure->toStdString());
  _initialized = true;
  // The open* settings are copied here, so setting them later has no effect until the next open().
  _duration = openDuration;
  _info = openInfo;
  _size = openSize;
  emit changed();
  co_return;
}

void FakeVideoPlayer::setLooping(bool on) {
  calls << (on ? QStringLiteral("loop on") : QStringLiteral("loop off"));
  _looping = on;
  emit changed();
}

void FakeVideoPlayer::play() {
  calls << QStringLiteral("play");
  if (!_initialized) return;
  // Playing from the end starts over: with a duration of 10 s and a position of 10 s, playback
  // begins at 0.
  if (_position >= _duration) _position = PlayerDuration(0);
  _playing = true;
  emit changed();
}

void FakeVideoPlayer::pause() {
  calls << QStringLiteral("pause");
  _playing = false;
  emit changed();
}

QCoro::Task<void> FakeVideoPlayer::seekTo(PlayerDuration position) {
  calls << QStringLiteral("seek ") + micros(position);
  // A held seek is already logged, but the position stays as it was. One seeksReleased() resumes
  // every seek waiting here.
  if (holdSeeks) co_await qCoro(this, &FakeVideoPlayer::seeksReleased);
  // The duration is read after the wait. With 10 s, a seek to 12 s lands on 10 s; before open()
  // both limits are 0.
  setPosition(std::clamp(position, PlayerDuration(0), _duration));
}

void FakeVideoPlayer::releaseSeeks() {
  // Cleared before the signal, so that a seek started by a resumed caller does not wait for
  // another release.
  holdSeeks = false;
  emit seeksReleased();
}

void FakeVideoPlayer::setSpeed(double speed) {
  calls << QStringLiteral("speed ") + QString::number(speed);
  _speed = speed;
  emit changed();
}

void FakeVideoPlayer::setVolume(double volume) {
  calls << QStringLiteral("volume ") + QString::number(volume);
  // The log keeps the volume as asked, the state the clamped one: 1.5 is logged as "volume 1.5"
  // and read back as 1.0.
  _volume = std::clamp(volume, 0.0, 1.0);
  emit changed();
}

void FakeVideoPlayer::setActiveAudioTracks(const QList<int>& tracks) {
  calls << QStringLiteral("audioTracks ") + list(tracks);
  activeAudioTracks = tracks;
}

void FakeVideoPlayer::setActiveSubtitleTracks(const QList<int>& tracks) {
  calls << QStringLiteral("subtitleTracks ") + list(tracks);
  activeSubtitleTracks = tracks;
}

QCoro::Task<std::optional<PlayerDuration>> FakeVideoPlayer::stepForward() {
  calls << QStringLiteral("stepForward");
  // With a duration of 10 s and steps of 100 ms, 9.9 s steps to 10 s, while 9.95 s answers nullopt
  // and stays put.
  if (!_initialized || _position + frameStep > _duration) co_return std::nullopt;
  setPosition(_position + frameStep);
  co_return _position;
}

QCoro::Task<std::optional<PlayerDuration>> FakeVideoPlayer::stepBackward() {
  calls << QStringLiteral("stepBackward");
  if (!_initialized || _position.count() == 0) co_return std::nullopt;
  // A step from 50 ms lands on 0, not below it; the next one answers nullopt.
  setPosition(std::max(PlayerDuration(0), _position - frameStep));
  co_return _position;
}

QWidget* FakeVideoPlayer::createView(QWidget* parent) {
  auto* view = new QWidget(parent);
  view->setObjectName(QStringLiteral("fakeVideoView"));
  // A plain child widget paints its palette's Window colour only with this on; otherwise the
  // parent would show through.
  view->setAutoFillBackground(true);
  QPalette palette = view->palette();
  palette.setColor(QPalette::Window, QColor(0x30, 0x60, 0x90));
  view->setPalette(palette);
  return view;
}

void FakeVideoPlayer::setPosition(PlayerDuration position) {
  _position = position;
  emit positionChanged(position);
  emit changed();
}

void FakeVideoPlayer::setBuffered(QList<BufferedRange> ranges) {
  _buffered = std::move(ranges);
  emit changed();
}

void FakeVideoPlayer::setPlayingState(bool playing) {
  _playing = playing;
  emit changed();
}

FakeAudioPlayer::FakeAudioPlayer(QObject* parent) : AudioPlayer(parent) {}

FakeAudioPlayer::~FakeAudioPlayer() {
  if (destroyedFlag) *destroyedFlag = true;
}

QCoro::Task<void> FakeAudioPlayer::setSource(QString path) {
  calls << QStringLiteral("source ") + path;
  if (openFailure) throw PlayerError(openFailure->toStdString());
  _duration = openDuration;
  emit durationChanged();
  co_return;
}

void FakeAudioPlayer::setVolume(double volume) {
  calls << QStringLiteral("volume ") + QString::number(volume);
  _volume = volume;
}

void FakeAudioPlayer::resume() {
  calls << QStringLiteral("resume");
  _playing = true;
  emit playingChanged(true);
}

void FakeAudioPlayer::pause() {
  calls << QStringLiteral("pause");
  _playing = false;
  emit playingChanged(false);
}

void FakeAudioPlayer::stop() {
  calls << QStringLiteral("stop");
  _playing = false;
  _position = PlayerDuration(0);
  emit playingChanged(false);
}

QCoro::Task<void> FakeAudioPlayer::seek(PlayerDuration position) {
  calls << QStringLiteral("seek ") + micros(position);
  // Not clamped, unlike the video fake: the duration may be unknown here.
  setPosition(position);
  co_return;
}

void FakeAudioPlayer::setPosition(PlayerDuration position) {
  _position = position;
  emit positionChanged(position);
}

}  // namespace test_support
