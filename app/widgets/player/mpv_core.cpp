#include "widgets/player/mpv_core.h"

#include <filesystem>
#include <malloc.h>
#include <system_error>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <mpv/client.h>
#include <qcoro/qcorosignal.h>

#include "widgets/player/player_types.h"

namespace {

std::atomic<int> gLiveCores{0};

// The reply number of seek commands (observed properties have their own numbers).
constexpr quint64 kSeekReply = 100;

enum ObservedId : quint64 {
  kTimePos = 1,
  kDuration,
  kPause,
  kEofReached,
  kVolume,
  kSpeed,
  kWidth,
  kHeight,
  kCacheTime,
  kTrackList,
  kLoopFile,
};

const char* nodeString(const mpv_node& node) { return node.format == MPV_FORMAT_STRING ? node.u.string : nullptr; }

QList<MpvTrack> readTracks(const mpv_node* list) {
  QList<MpvTrack> tracks;
  if (!list || list->format != MPV_FORMAT_NODE_ARRAY) return tracks;
  for (int i = 0; i < list->u.list->num; ++i) {
    const mpv_node& entry = list->u.list->values[i];
    if (entry.format != MPV_FORMAT_NODE_MAP) continue;
    MpvTrack track;
    const mpv_node_list* map = entry.u.list;
    for (int k = 0; k < map->num; ++k) {
      const QByteArray key(map->keys[k]);
      const mpv_node& value = map->values[k];
      if (key == "id" && value.format == MPV_FORMAT_INT64) {
        track.id = value.u.int64;
      } else if (key == "type" && nodeString(value)) {
        track.type = QString::fromUtf8(nodeString(value));
      } else if (key == "lang" && nodeString(value)) {
        track.lang = QString::fromUtf8(nodeString(value));
      } else if (key == "selected" && value.format == MPV_FORMAT_FLAG) {
        track.selected = value.u.flag != 0;
      } else if (key == "external" && value.format == MPV_FORMAT_FLAG) {
        track.external = value.u.flag != 0;
      }
    }
    tracks << track;
  }
  return tracks;
}

// Argument vectors for libmpv's C calls; the byte arrays live as long as the vector.
struct CommandArgs {
  explicit CommandArgs(const QStringList& args) {
    for (const QString& a : args) bytes << a.toUtf8();
    for (const QByteArray& b : bytes) pointers.push_back(b.constData());
    pointers.push_back(nullptr);
  }
  QList<QByteArray> bytes;
  std::vector<const char*> pointers;
};

}  // namespace

// ---- MpvWaiter ----

MpvWaiter::MpvWaiter(std::function<bool()> condition, std::chrono::milliseconds timeout)
    : _condition(std::move(condition)) {
  QTimer::singleShot(timeout, this, [this] { finish(false); });
}

void MpvWaiter::finish(bool ok) {
  if (_finished) return;
  _finished = true;
  _condition = nullptr;
  QMetaObject::invokeMethod(this, [this, ok] { emit done(ok); }, Qt::QueuedConnection);
}

// ---- MpvCore ----

MpvCore::MpvCore(Options options, QObject* parent) : QObject(parent), _options(options) {
  _handle = mpv_create();
  if (!_handle) throw PlayerError("The player could not be started.");
  ++gLiveCores;

  auto set = [this](const char* name, const char* value) { mpv_set_option_string(_handle, name, value); };
  // A private instance: no user configuration, scripts, key bindings, terminal or saved state.
  set("config", "no");
  set("load-scripts", "no");
  set("terminal", "no");
  set("osc", "no");
  set("input-default-bindings", "no");
  set("input-vo-keyboard", "no");
  set("resume-playback", "no");
  set("save-position-on-quit", "no");
  // Only what the file itself holds: no side files, no web look-ups, no references to other files,
  // no network reads from inside a file.
  set("sub-auto", "no");
  set("audio-file-auto", "no");
  set("cover-art-auto", "no");
  set("ytdl", "no");
  set("access-references", "no");
  set("demuxer-lavf-o", "protocol_whitelist=[file,crypto,data]");
  // Opened paused; at the end it stays on the last frame instead of unloading.
  set("idle", "yes");
  set("pause", "yes");
  set("keep-open", "yes");
  set("hr-seek", "yes");
  // Some demuxers (MPEG program streams among them) seek to the keyframe after the asked time
  // rather than the one before, and an exact seek then lands up to a group of pictures late:
  // asking them for a second earlier keeps exact seeks and frame steps exact.
  set("hr-seek-demuxer-offset", "1");
  set("hwdec", "no");
  // libmpv's own output needs a render context when the video starts: without one it drops the
  // video track for good (and a file without sound then ends at once). So frames go nowhere
  // until a view attaches; see setRenderAttached.
  set("vo", "null");
  if (!options.video) {
    set("vid", "no");
    set("audio-display", "no");
  }
  if (options.audioOutput) {
    set("audio-fallback-to-null", "yes");
  } else {
    set("ao", "null");
  }

  if (mpv_initialize(_handle) < 0) {
    mpv_terminate_destroy(_handle);
    _handle = nullptr;
    --gLiveCores;
    throw PlayerError("The player could not be started.");
  }
  mpv_observe_property(_handle, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
  mpv_observe_property(_handle, kDuration, "duration", MPV_FORMAT_DOUBLE);
  mpv_observe_property(_handle, kPause, "pause", MPV_FORMAT_FLAG);
  mpv_observe_property(_handle, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
  mpv_observe_property(_handle, kVolume, "volume", MPV_FORMAT_DOUBLE);
  mpv_observe_property(_handle, kSpeed, "speed", MPV_FORMAT_DOUBLE);
  mpv_observe_property(_handle, kWidth, "dwidth", MPV_FORMAT_INT64);
  mpv_observe_property(_handle, kHeight, "dheight", MPV_FORMAT_INT64);
  mpv_observe_property(_handle, kCacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE);
  mpv_observe_property(_handle, kTrackList, "track-list", MPV_FORMAT_NODE);
  mpv_observe_property(_handle, kLoopFile, "loop-file", MPV_FORMAT_STRING);
  mpv_set_wakeup_callback(_handle, &MpvCore::wakeup, this);
}

MpvCore::~MpvCore() {
  _destroying = true;
  emit aboutToDestroy();
  if (_handle) {
    // libmpv runs the callback under its own lock: once this returns, no thread is inside it.
    mpv_set_wakeup_callback(_handle, nullptr, nullptr);
  }
  for (const auto& waiter : _waiters) waiter->finish(false);
  _waiters.clear();
  if (_handle) {
    mpv_terminate_destroy(_handle);
    _handle = nullptr;
    // The last player is gone with its threads: what they freed goes back to the system now,
    // not whenever the allocator next happens to trim.
    if (--gLiveCores == 0) malloc_trim(0);
  }
}

int MpvCore::liveCount() { return gLiveCores.load(); }

void MpvCore::wakeup(void* context) {
  auto* core = static_cast<MpvCore*>(context);
  if (!core->_drainPosted.exchange(true)) {
    QMetaObject::invokeMethod(core, &MpvCore::drain, Qt::QueuedConnection);
  }
}

void MpvCore::drain() {
  _drainPosted = false;
  if (!_handle) return;
  bool changed = false;
  bool positionMoved = false;
  for (;;) {
    mpv_event* event = mpv_wait_event(_handle, 0);
    if (event->event_id == MPV_EVENT_NONE) break;
    changed = handleEvent(event, &positionMoved) || changed;
  }
  checkWaiters();
  QPointer<MpvCore> self(this);
  if (changed) emit stateChanged();
  if (self && positionMoved) emit positionChanged();
}

bool MpvCore::handleEvent(mpv_event* event, bool* positionMoved) {
  switch (event->event_id) {
    case MPV_EVENT_FILE_LOADED:
      if (_state.loading) {
        _state.loading = false;
        _state.loaded = true;
      }
      return true;
    case MPV_EVENT_END_FILE:
      // Before the file is open, any end (an error, or a playlist handing on to other files)
      // means it will not play.
      if (_state.loading) {
        _state.loading = false;
        _state.loadFailed = true;
      }
      // Seeks still queued go with the file.
      _seeks.run = _seeks.landed = _seeks.answered;
      return true;
    case MPV_EVENT_COMMAND_REPLY:
      if (event->reply_userdata != kSeekReply) return false;
      ++_seeks.answered;
      // Refused (no file plays): nothing will run or restart for it.
      if (event->error < 0) _seeks.run = _seeks.landed = _seeks.answered;
      return true;
    case MPV_EVENT_SEEK:
      _seeks.run = _seeks.answered;
      return true;
    case MPV_EVENT_PLAYBACK_RESTART:
      ++_state.restarts;
      _seeks.landed = _seeks.run;
      return true;
    case MPV_EVENT_PROPERTY_CHANGE: {
      const auto* property = static_cast<mpv_event_property*>(event->data);
      const bool none = property->format == MPV_FORMAT_NONE || !property->data;
      auto asDouble = [&](double fallback) { return none ? fallback : *static_cast<double*>(property->data); };
      auto asFlag = [&](bool fallback) { return none ? fallback : *static_cast<int*>(property->data) != 0; };
      auto asInt = [&](qint64 fallback) { return none ? fallback : *static_cast<int64_t*>(property->data); };
      switch (event->reply_userdata) {
        case kTimePos:
          _state.timePos = asDouble(0);
          *positionMoved = true;
          break;
        case kDuration:
          _state.duration = asDouble(0);
          break;
        case kPause:
          _state.paused = asFlag(true);
          break;
        case kEofReached:
          _state.eofReached = asFlag(false);
          break;
        case kVolume:
          _state.volume = asDouble(_state.volume);
          break;
        case kSpeed:
          _state.speed = asDouble(_state.speed);
          break;
        // The size is gone for a moment while the output restarts (a view attaching); it stays
        // known until another file opens, so the picture keeps its shape.
        case kWidth:
          _state.width = asInt(_state.width);
          break;
        case kHeight:
          _state.height = asInt(_state.height);
          break;
        case kCacheTime:
          _state.cacheTime = asDouble(0);
          break;
        case kTrackList:
          _state.tracks = none ? QList<MpvTrack>() : readTracks(static_cast<mpv_node*>(property->data));
          break;
        case kLoopFile:
          _state.loopFile =
              none ? QStringLiteral("no") : QString::fromUtf8(*static_cast<char**>(property->data));
          break;
        default:
          return false;
      }
      return true;
    }
    default:
      return false;
  }
}

void MpvCore::checkWaiters() {
  if (_waiters.empty()) return;
  std::vector<std::shared_ptr<MpvWaiter>> waiting;
  for (const auto& waiter : _waiters) {
    if (waiter->isFinished()) continue;
    if (waiter->test()) {
      waiter->finish(true);
    } else {
      waiting.push_back(waiter);
    }
  }
  _waiters.swap(waiting);
}

QCoro::Task<bool> MpvCore::waitUntil(std::function<bool()> condition, std::chrono::milliseconds timeout) {
  if (condition()) co_return true;
  auto waiter = std::make_shared<MpvWaiter>(std::move(condition), timeout);
  _waiters.push_back(waiter);
  // The waiter lives in this frame: it outlives the core if the core goes first.
  const std::optional<bool> ok = co_await qCoro(waiter.get(), &MpvWaiter::done);
  co_return ok.value_or(false);
}

void MpvCore::setRenderAttached(bool attached) {
  if (attached != _renderAttached && _handle && _options.videoOutput && !_destroying) {
    // Switching the output while a file is open restarts the video there (the paused frame is
    // drawn again). Before a render context is freed the output must let go of it, or libmpv
    // turns the video off for the rest of the file.
    const std::optional<double> at = _state.loaded ? doubleProperty("time-pos") : std::nullopt;
    mpv_set_property_string(_handle, "vo", attached ? "libmpv" : "null");
    // That restart finds its place through the demuxer alone, which misses it by a group of
    // pictures in some formats: an exact seek puts the picture back where it was.
    if (at) sendSeek(QString::number(*at, 'f', 6));
  }
  _renderAttached = attached;
  checkWaiters();
}

bool MpvCore::setProperty(const char* name, const QString& value) {
  if (!_handle) return false;
  const bool ok = mpv_set_property_string(_handle, name, value.toUtf8().constData()) >= 0;
  refresh();
  return ok;
}

void MpvCore::refresh() {
  if (!_handle) return;
  auto readDouble = [this](const char* name, double fallback) {
    double value = 0;
    return mpv_get_property(_handle, name, MPV_FORMAT_DOUBLE, &value) >= 0 ? value : fallback;
  };
  auto readFlag = [this](const char* name, bool fallback) {
    int value = 0;
    return mpv_get_property(_handle, name, MPV_FORMAT_FLAG, &value) >= 0 ? value != 0 : fallback;
  };
  auto readInt = [this](const char* name, qint64 fallback) {
    int64_t value = 0;
    return mpv_get_property(_handle, name, MPV_FORMAT_INT64, &value) >= 0 ? qint64(value) : fallback;
  };
  _state.paused = readFlag("pause", _state.paused);
  _state.eofReached = readFlag("eof-reached", false);
  _state.volume = readDouble("volume", _state.volume);
  _state.speed = readDouble("speed", _state.speed);
  if (_state.loaded) {
    _state.timePos = readDouble("time-pos", _state.timePos);
    _state.duration = readDouble("duration", _state.duration);
    _state.width = readInt("dwidth", _state.width);
    _state.height = readInt("dheight", _state.height);
    mpv_node tracks;
    if (mpv_get_property(_handle, "track-list", MPV_FORMAT_NODE, &tracks) >= 0) {
      _state.tracks = readTracks(&tracks);
      mpv_free_node_contents(&tracks);
    }
  }
  if (char* loop = mpv_get_property_string(_handle, "loop-file")) {
    _state.loopFile = QString::fromUtf8(loop);
    mpv_free(loop);
  }
  QPointer<MpvCore> self(this);
  emit stateChanged();
  if (self) checkWaiters();
}

std::optional<double> MpvCore::doubleProperty(const char* name) const {
  if (!_handle) return std::nullopt;
  double value = 0;
  if (mpv_get_property(_handle, name, MPV_FORMAT_DOUBLE, &value) < 0) return std::nullopt;
  return value;
}

std::optional<bool> MpvCore::flagProperty(const char* name) const {
  if (!_handle) return std::nullopt;
  int value = 0;
  if (mpv_get_property(_handle, name, MPV_FORMAT_FLAG, &value) < 0) return std::nullopt;
  return value != 0;
}

QCoro::Task<bool> MpvCore::seekExact(QString seconds, std::chrono::milliseconds timeout) {
  const quint64 seek = sendSeek(seconds);
  // Its own restart: one still on its way from something earlier does not count.
  QCoro::Task<bool> landed = waitUntil([this, seek] { return _seeks.landed >= seek; }, timeout);
  co_return co_await std::move(landed);
}

quint64 MpvCore::sendSeek(const QString& seconds) {
  if (!_handle) return _seeks.sent;
  CommandArgs c({QStringLiteral("seek"), seconds, QStringLiteral("absolute+exact")});
  if (mpv_command_async(_handle, kSeekReply, const_cast<const char**>(c.pointers.data())) < 0) return _seeks.sent;
  return ++_seeks.sent;
}

bool MpvCore::command(const QStringList& args) {
  if (!_handle) return false;
  CommandArgs c(args);
  return mpv_command(_handle, const_cast<const char**>(c.pointers.data())) >= 0;
}

void MpvCore::commandAsync(const QStringList& args) {
  if (!_handle) return;
  CommandArgs c(args);
  mpv_command_async(_handle, 0, const_cast<const char**>(c.pointers.data()));
}

QCoro::Task<void> MpvCore::load(QString path, std::chrono::milliseconds timeout) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(QFile::encodeName(path).toStdString(), error);
  if (error || !std::filesystem::exists(status)) throw PlayerError("File not found!");
  // Pipes and devices could block the reader for ever; only plain files are opened.
  QFile file(path);
  if (status.type() != std::filesystem::file_type::regular || !file.open(QIODevice::ReadOnly)) {
    throw PlayerError("This file cannot be opened.");
  }
  file.close();

  _state.loading = true;
  _state.loaded = false;
  _state.loadFailed = false;
  _state.width = 0;
  _state.height = 0;
  const quint64 restarts = _state.restarts;
  // An absolute path never reads as an option or a protocol.
  commandAsync({QStringLiteral("loadfile"), QFileInfo(path).absoluteFilePath()});
  QPointer<MpvCore> self(this);
  const bool settled = co_await waitUntil([this] { return _state.loaded || _state.loadFailed; }, timeout);
  if (!self) throw PlayerError("The player was closed.");
  if (!settled || !_state.loaded) {
    _state.loading = false;
    command({QStringLiteral("stop")});
    throw PlayerError(settled ? "This file cannot be played." : "This file took too long to open.");
  }
  // Playback starts (paused) a little after the file is open. Until it has, a seek or a frame
  // step would be taken by that start: its restart would pass for the seek's own.
  QCoro::Task<bool> started = waitUntil([this, restarts] { return _state.restarts > restarts; }, timeout);
  co_await std::move(started);
  if (!self) throw PlayerError("The player was closed.");
  // The file's facts are there now; their change events may still be on their way.
  refresh();
}
