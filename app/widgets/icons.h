#pragma once

#include <array>

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// The one icon table. Pages name their icons by code point numbers; the font we ship is Material
// Icons (Apache 2.0), so each number maps to the Material glyph of the same meaning. Icons named
// by kind ("close", "compress") are Material glyphs directly (StockIcon).
struct IconTableEntry {
  char32_t codePoint;  // the number a page names
  char32_t glyph;      // the Material Icons glyph drawn for it
  bool filled;         // the page asks for the filled style
  const char* meaning;
};

inline constexpr std::array<IconTableEntry, 50> kIconTable{{
    {57649, 0xE037, false, "start (play)"},
    {58119, 0xE92D, false, "done message (check in circle)"},
    {58300, 0xE3AB, false, "app theme (brightness)"},
    {58316, 0xE404, false, "videos playground (movie creation)"},
    {58451, 0xEF3E, false, "analytics and error reporting"},
    {58583, 0xE873, false, "docs, output file name suffix (description)"},
    {58861, 0xE001, false, "toast (error outline)"},
    {58923, 0xE8D4, false, "flip horizontal"},
    {58929, 0xE8D5, false, "flip vertical"},
    {58936, 0xE8D4, true, "flip horizontal, filled"},
    {58942, 0xE8D5, true, "flip vertical, filled"},
    {59024, 0xE8FF, true, "image hover: open the viewer (zoom in), filled"},
    {59034, 0xE908, false, "gif maker, gif compressor"},
    {59190, 0xE88F, false, "show info"},
    {59297, 0xE0E1, false, "support e-mail"},
    {59382, 0xE252, false, "merger"},
    {59435, 0xE04C, false, "video picture that cannot be loaded"},
    {59473, 0xE405, false, "music (audio without cover)"},
    {59474, 0xE030, false, "audio tools"},
    {59475, 0xE1B8, false, "audio extractor, waveform (graphic equaliser)"},
    {59596, 0xE034, false, "pause"},
    {59791, 0xE037, false, "play"},
    {59792, 0xE24D, false, "open file"},
    {59799, 0xE872, true, "delete marker, filled"},
    {59932, 0xE85B, false, "resizer (aspect ratio)"},
    {59959, 0xE418, false, "flip / rotate"},
    {60254, 0xE14E, false, "trim (cut)"},
    {61093, 0xE92E, false, "remove, delete"},
    {61484, 0xE437, false, "crop / flip / rotate"},
    {61703, 0xE145, false, "add files"},
    {62114, 0xE2C7, false, "output folder chooser (folder)"},
    {62271, 0xE54E, false, "audio metadata (tag)"},
    {62284, 0xF0FF, false, "clear cache"},
    {62425, 0xE894, false, "website"},
    {62488, 0xE617, false, "default output directory"},
    {62547, 0xE7A3, false, "gif maker card (gif box)"},
    {62590, 0xE16C, false, "clear output history"},
    {62599, 0xE3F4, false, "image, image tools, image that cannot be loaded"},
    {62610, 0xE3BE, false, "image editor (crop)"},
    {62626, 0xE88E, false, "version and project rows (info)"},
    {62849, 0xE89E, false, "open link"},
    {62975, 0xE598, false, "add marker"},
    {63563, 0xE04B, false, "video tools, waveform video (video camera)"},
    {983749, 0xE2C8, false, "reveal in file manager (open folder)"},
    {983772, 0xE409, false, "next frame"},
    {983774, 0xE408, false, "previous frame"},
    {983850, 0xE3C9, false, "edit"},
    {983943, 0xE889, false, "history"},
    {984248, 0xE834, false, "deselect all (ticked box)"},
    {984249, 0xE835, false, "select all (empty box)"},
}};

// One glyph of the icon font.
class Icon {
 public:
  constexpr Icon() = default;
  // The glyph for a code point number that a page names; a null icon for an unknown number.
  static constexpr Icon code(char32_t codePoint) {
    for (const IconTableEntry& entry : kIconTable) {
      if (entry.codePoint == codePoint) return Icon(entry.glyph);
    }
    return Icon();
  }
  // A glyph of the shipped font itself.
  static constexpr Icon material(char32_t glyph) { return Icon(glyph); }

  constexpr char32_t glyph() const { return _glyph; }
  constexpr bool isNull() const { return _glyph == 0; }
  QString text() const;
  constexpr bool operator==(const Icon&) const = default;

 private:
  constexpr explicit Icon(char32_t glyph) : _glyph(glyph) {}
  char32_t _glyph = 0;
};

// Icons that pages name by kind rather than by number.
namespace StockIcon {
inline constexpr Icon close = Icon::material(0xE5CD);
inline constexpr Icon closeOutlined = Icon::material(0xE5CD);
inline constexpr Icon moreHoriz = Icon::material(0xE5D3);
inline constexpr Icon backArrow = Icon::material(0xE2EA);  // rounded back arrow
inline constexpr Icon keyboardArrowDown = Icon::material(0xE313);
inline constexpr Icon keyboardArrowUp = Icon::material(0xE316);
inline constexpr Icon expandMore = Icon::material(0xE5CF);
inline constexpr Icon expandLess = Icon::material(0xE5CE);
inline constexpr Icon reorder = Icon::material(0xE25D);  // drag handle
inline constexpr Icon compress = Icon::material(0xE94D);
inline constexpr Icon loop = Icon::material(0xE028);
inline constexpr Icon speed = Icon::material(0xE9E4);
inline constexpr Icon code = Icon::material(0xE86F);
inline constexpr Icon discord = Icon::material(0xE0BF);  // no brand marks: a chat glyph
inline constexpr Icon download = Icon::material(0xF090);
inline constexpr Icon refresh = Icon::material(0xE5D5);
inline constexpr Icon replay = Icon::material(0xE042);
inline constexpr Icon replay5 = Icon::material(0xE05B);
inline constexpr Icon forward5 = Icon::material(0xE058);
inline constexpr Icon play = Icon::material(0xE037);
inline constexpr Icon pause = Icon::material(0xE034);
inline constexpr Icon volumeUp = Icon::material(0xE050);
inline constexpr Icon volumeDown = Icon::material(0xE04D);
inline constexpr Icon volumeOff = Icon::material(0xE04F);
inline constexpr Icon error = Icon::material(0xE000);
inline constexpr Icon lock = Icon::material(0xE897);
inline constexpr Icon lockOpen = Icon::material(0xE898);
inline constexpr Icon video = Icon::material(0xE04B);
inline constexpr Icon audioTrack = Icon::material(0xE3A1);
inline constexpr Icon addClip = Icon::material(0xE148);
inline constexpr Icon crop = Icon::material(0xE3BE);
inline constexpr Icon cut = Icon::material(0xE14E);
inline constexpr Icon deleteIcon = Icon::material(0xE872);
inline constexpr Icon marker = Icon::material(0xE598);
inline constexpr Icon previousClip = Icon::material(0xE045);
inline constexpr Icon nextClip = Icon::material(0xE044);
inline constexpr Icon previousFrame = Icon::material(0xE408);
inline constexpr Icon nextFrame = Icon::material(0xE409);
inline constexpr Icon subtitles = Icon::material(0xE048);
inline constexpr Icon fastRewind = Icon::material(0xE020);
inline constexpr Icon fastForward = Icon::material(0xE01F);
}  // namespace StockIcon

struct ToolIcon;
// A tool catalogue's icon as a glyph of the shipped font.
Icon iconOf(const ToolIcon& icon);

namespace IconFont {

// The font's family, registered with the font database on first use.
QString family();
// The icon font at `pixelSize` logical pixels.
QFont font(double pixelSize);
// Whether the shipped font has `icon`'s glyph.
bool hasGlyph(Icon icon);
// Draws `icon` at `pixelSize`, centred in `box`.
void paint(QPainter& painter, const QRectF& box, Icon icon, double pixelSize, const QColor& color);

}  // namespace IconFont
