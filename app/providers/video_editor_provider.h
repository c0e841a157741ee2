#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/clips_manager.h"
#include "models/frame_grid.h"
#include "models/video_editor_options.h"
#include "providers/clip_player.h"
#include "providers/play_clock.h"

class AppDatabase;
class Feedback;
class MediaInformation;
class QWidget;
class TaskProviderBase;

// What the editor's state reaches outside itself; tests hand in fakes.
struct VideoEditorServices {
  std::function<std::unique_ptr<ClipPlayer>()> makePlayer;
  std::function<std::unique_ptr<PlayClock>()> makeClock;
  std::function<QCoro::Task<std::optional<MediaInformation>>(QString path)> probe;
  std::function<AppDatabase&()> database;
  std::shared_ptr<Feedback> feedback;
  // The settings ask for the default output folder and one is set.
  bool outputToDefault = false;
  // How long a loaded document's busy state outlasts its players' start.
  std::chrono::milliseconds loadSettle{600};
  // The timeline kit's zoom bounds of the playground.
  double zoomLowerBound = 0.15;
  double zoomUpperBound = 100;

  // The program's own: the registered player, a Qt clock, the UI thread's probe, the run's
  // database, the UI kit's toasts and the output-folder settings that `provider` reads.
  static VideoEditorServices standard(const TaskProviderBase* provider);
};

// The state of one open playground in the clip-based video editor, without widgets: the clips
// and their time index, one player per source file, the playhead and its clock, markers, zoom,
// the output settings, and the pending rebuild keys of its views. It makes the playground
// document for saving and export. UI thread only.
//
// Every operation that needs a current clip does nothing while there are none.
class VideoEditorProvider : public QObject {
  Q_OBJECT

 public:
  using Duration = std::chrono::microseconds;
  static constexpr std::chrono::milliseconds kTick{16};
  static constexpr double kPreviewWidth = 360;

  // Without a document the editor is ready at once; with one it starts init() unawaited from the
  // event loop.
  VideoEditorProvider(std::optional<VideoEditorOptions> document, VideoEditorServices services,
                      QObject* parent = nullptr);
  ~VideoEditorProvider() override;

  // ---- State ----
  QString id;
  QString outputPath = QStringLiteral("Same as first input");
  QString fileName = QStringLiteral("untitled playground");
  QString paddingColor = QStringLiteral("#000000");
  QStringList rebuildKeys;
  double pixelsPerSecond = 20;
  // The timeline strip's scroll offset and the width of its viewport (set by the view).
  double timelineOffset = 0;
  double timelineViewportWidth = 0;
  std::set<Duration> markers;
  ClipsManager clipsManager;
  int currentIndex = 0;
  Duration currentPosition{0};
  Duration totalDuration{0};
  bool isPlaying = false;
  double scaleStartPixelsPerSecond = 0;
  double scaleStartOffset = 0;
  VideoEditorOptions::Infos infos;
  double aspectRatio = 1;
  bool lockAspectRatio = false;
  QString aspectRatioName = QStringLiteral("1:1");
  double playbackSpeed = 1;
  double dragOffset = 0;
  bool isLoading = true;
  // Source files whose player did not open: their clips stay, without a picture.
  QSet<QString> unplayablePaths;

  // The toasts appear over this view's window.
  void setContext(QWidget* context);
  // A red toast over the context's window, through the state's feedback.
  void showErrorMessage(const QString& message) { _toast(message); }

  // ---- Document ----
  QCoro::Task<void> init(VideoEditorOptions document);
  // A new document over the current clips and settings; its lastRun is now.
  VideoEditorOptions options() const;
  // With clips the playground's row is replaced; without, it is deleted. Failures propagate.
  QCoro::Task<void> saveToTheDb();

  // ---- Clips ----
  // A new last clip over the whole file; a file is added once. An unreadable file changes
  // nothing; a file whose player does not open adds nothing and is told in a toast.
  QCoro::Task<void> addFile(QString path);
  QCoro::Task<void> deleteClip();
  // Splits the current clip before the frame shown at the playhead, which starts the second part;
  // on the clip's first frame (or outside the clip) it cuts nothing. Without a known frame rate
  // it splits at the playhead itself.
  void cutAtCurrentDuration();
  void updateTotalDuration();

  // ---- Position and playback ----
  QCoro::Task<void> seek(Duration position);
  // While playing, the playhead follows the current player's picture (each tick asks where it
  // is); with no picture moving on by itself it runs on the clock's time at the preview speed.
  // It only moves forward: each clip's player stops by itself at the clip's end, then the next
  // clip plays from its start; past the last, playback stops back at the first clip's start.
  void play();
  void stop();
  // Makes the clip at `position` current from its start once its player is there, playing on
  // while playing.
  QCoro::Task<void> changeIndex(int position);
  // To the next clip's start; in the last clip, to its end.
  QCoro::Task<void> toNextClip();
  // To the current clip's start; already there, to the previous clip's start.
  QCoro::Task<void> toPrevClip();
  // One frame on or back; from a clip's last frame on to the next clip's first, from its first
  // back to the previous clip's last.
  QCoro::Task<void> toNextFrame();
  QCoro::Task<void> toPrevFrame();
  // The frames of the file of the clip at `index`; none when its rate is unknown.
  std::optional<FrameGrid> frameGrid(int index) const;
  // Where the player of the clip at `index` goes to show the picture at `inFile`, a time in its
  // file: the start of the frame whose span holds that time, kept to the clip's own frames (so at
  // the clip's end its last frame). Without a known rate, the time itself within the clip.
  Duration pictureTarget(int index, Duration inFile) const;
  // The player of the current clip's file; null without clips or when it did not open.
  ClipPlayer* videoController() const;
  ClipPlayer* playerFor(const QString& path) const;
  // The upright picture of the file at `path`: its player's size (turned when a phone's file
  // was reported unturned), else `known` (turned alike), else the probe's. Empty while unknown.
  QSizeF pictureSize(const QString& path, QSizeF known = {}) const;
  int playerCount() const { return static_cast<int>(_players.size()); }
  void focus();
  // The user has put the focus in one of the page's fields: an action begun before this and
  // still awaiting its player leaves the focus there when it ends.
  void fieldFocused() { ++_fieldFocusCount; }

  // ---- Markers ----
  void addMarker(Duration time);
  void removeMarker(Duration time);

  // ---- Crop and ratio ----
  void addCropToAsset();
  void removeCropToAsset();
  void chooseRatio(const QString& name, double value);
  void toggleLockAspectRatio();

  // ---- Preview speed and audio track ----
  // 0.25, 0.5, ... 2.0, then 0.25 again; any other value also gives 0.25.
  static double speedAfter(double speed);
  void nextSpeed();
  void chooseAudioTrack(int index);

  // ---- Zoom and width ----
  void scaleStart();
  void scaleUpdate(double value, bool isScale = true);
  void setTimelineOffset(double offset);
  double getWidth() const;

  // ---- Keys and teardown ----
  void notify(const QStringList& keys);
  void notifyTimeline();
  // r.sRE: whether `key` is pending, consuming it.
  bool shouldRebuild(const QString& key);
  // Stops the clock and releases the players in the order they were made.
  void dispose();

 signals:
  void changed();
  // The editor page should take the keyboard focus.
  void focusRequested();
  // A player was made for `path` and is about to open it: a picture view made now gives it its
  // drawing surface before the file loads (the picture's size is known only then).
  void playerCreated(const QString& path, ClipPlayer* player);

 private:
  QCoro::Task<bool> _openPlayer(QString path);
  // The clip at `index` at `inClipMs` from its start, its frame there shown, playing on when it
  // played (unless that place is the playground's end).
  QCoro::Task<void> _toClip(int index, std::int64_t inClipMs = 0);
  QCoro::Task<void> _stepFrame(bool forward);
  // A frame step over the current clip's edge: the next clip's first frame or the previous
  // clip's last; nothing past either end of the playground.
  QCoro::Task<void> _stepIntoClip(bool forward);
  // The frame the clip at `index` shows at `inFileMs` (kept to the clip's own frames), with the
  // clip's first and last frame; none without a known rate or frames.
  struct ShownFrame {
    std::int64_t frame = 0;
    FrameGrid::Frames clip;
    FrameGrid grid;
  };
  std::optional<ShownFrame> _frameAt(int index, std::int64_t inFileMs) const;
  // That frame of the current clip at the playhead.
  std::optional<ShownFrame> _shownFrame() const;
  // The clip playing goes from `position` on: the current clip when its range [start, end)
  // holds it, else the clip whose range does; -1 at or past the end.
  int _clipPlayedAt(Duration position) const;
  // Where timeline time `position` lies in the file of the clip at `index`.
  Duration _inFile(int index, Duration position) const;
  // Plays the clip at `index` from `inFile`, stopping by itself at the clip's end, once its
  // player is there; unless `move` is no longer the last move of the playhead.
  QCoro::Task<void> _startClip(int index, Duration inFile, std::uint64_t move);
  void _onTick();
  // The current clip has played to its end: the next clip plays, or playback has run out.
  void _leaveClip();
  // Makes the clip at `index` current from its start once its player shows that frame, and
  // plays it while playing; unless `move` is no longer the last move of the playhead.
  QCoro::Task<void> _enterClip(int index, std::uint64_t move);
  // Played past the end: stopped, back at the start of the first clip, its first frame shown.
  void _runOut();
  // Stops the clock and the player; with `onPicture` the playhead lands on the frame shown.
  void _stopPlaying(bool onPicture);
  // The current clip's player moves its picture on by itself, with no seek of this editor's
  // under way: where it is tells where the playhead belongs.
  bool _picturePlays() const;
  // The frame that player shows, on the timeline: no earlier than the clip's start and, with
  // `toClipEnd`, no later than its end.
  Duration _pictureOnTimeline(bool toClipEnd) const;
  void _toast(const QString& message);
  const ClipModel* _currentClip() const;
  // focus() at the end of an action that awaited its player, unless a field took the focus
  // since `fieldFocusCount` was read at the action's start.
  void _focusAfterAwait(std::uint64_t fieldFocusCount);
  static std::int64_t _ms(Duration value);

  VideoEditorServices _services;
  std::unique_ptr<PlayClock> _clock;
  // The clock's time at the last tick (or at play).
  std::chrono::microseconds _lastTickAt{0};
  // Seeks this editor started and still awaits: the picture is on its way to a new place.
  int _seeksInFlight = 0;
  // Counts the moves of the playhead (seeks, steps, clip changes, edits): a move awaiting its
  // player gives way to any made since it began.
  std::uint64_t _moves = 0;
  std::vector<std::pair<QString, std::unique_ptr<ClipPlayer>>> _players;
  QPointer<QWidget> _context;
  bool _disposed = false;
  std::uint64_t _fieldFocusCount = 0;
};
