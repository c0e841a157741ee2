/*
 * Cross-checks the icon table, the stock icons and the shipped icon font. One test walks the table
 * for duplicates and missing glyphs, another looks up code points written out here, a third asks
 * the font directly about the stock icons, and the last confirms that the font resolves under its
 * own family name.
 */
#include <set>

#include <QFontInfo>

#include <gtest/gtest.h>

#include "widgets/icons.h"

TEST(Icons, EveryNamedCodePointHasAGlyphInTheShippedFont) {
  std::set<char32_t> seen;
  for (const IconTableEntry& entry : kIconTable) {
    // insert() returns false in second when the code point was already seen. EXPECT rather than
    // ASSERT lets one run report every bad entry.
    EXPECT_TRUE(seen.insert(entry.codePoint).second) << "listed twice: " << uint32_t(entry.codePoint);
    EXPECT_TRUE(IconFont::hasGlyph(Icon::code(entry.codePoint)))
        << uint32_t(entry.codePoint) << " (" << entry.meaning << ")";
  }
}

TEST(Icons, CodePointsThePagesNameAreInTheTable) {
  // Named across the pages: toast, chooser, trim, start, remove, select toggles, add, edit,
  // music, unloadable pictures, hover overlays, tool and settings icons.
  for (char32_t code : {58861u, 62114u, 60254u, 57649u, 61093u, 984248u, 984249u, 61703u, 983850u,
                        59473u, 59435u, 62599u, 59791u, 59024u, 63563u, 59474u, 59932u, 62271u,
                        62547u, 62610u, 59382u, 59959u, 59034u, 59475u, 58316u, 61484u, 62425u,
                        59297u, 58583u, 62626u, 62849u, 983943u, 58119u, 58923u, 58929u, 58936u,
                        58942u, 59799u, 59596u, 62975u, 983774u, 983772u, 983749u, 59792u, 59190u,
                        58300u, 62488u, 62590u, 62284u, 58451u}) {
    EXPECT_FALSE(Icon::code(code).isNull()) << uint32_t(code);
  }
  // A code that is not in the table gives a null icon, which is what makes the lookups above
  // meaningful.
  EXPECT_TRUE(Icon::code(12345).isNull());
}

TEST(Icons, StockIconsAreInTheFont) {
  for (Icon icon : {StockIcon::close, StockIcon::moreHoriz, StockIcon::backArrow,
                    StockIcon::keyboardArrowDown, StockIcon::reorder, StockIcon::compress,
                    StockIcon::loop, StockIcon::speed, StockIcon::code, StockIcon::discord,
                    StockIcon::download, StockIcon::refresh, StockIcon::replay, StockIcon::replay5,
                    StockIcon::forward5, StockIcon::volumeUp, StockIcon::volumeDown,
                    StockIcon::volumeOff, StockIcon::error, StockIcon::lock, StockIcon::lockOpen}) {
    EXPECT_TRUE(IconFont::hasGlyph(icon)) << std::hex << uint32_t(icon.glyph());
  }
}

TEST(Icons, FontIsRegisteredWithTheFontDatabase) {
  // QFontInfo describes the font Qt actually resolved, so a silent fallback to another family
  // would show up here.
  EXPECT_EQ(QFontInfo(IconFont::font(24)).family(), IconFont::family());
  EXPECT_EQ(IconFont::font(18).pixelSize(), 18);
}
