// Glyph runs in a symbol font: a font whose glyphs sit in the private-use
// block U+F000 to U+F0FF, as the music font's do, drawn and measured from
// the byte codes 0 to 255 of a character-set-2 string. The font is made here,
// a two-glyph TrueType file, and handed to fontconfig before the first test.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextDrawing.h"

namespace {
namespace ORKENNA_TEST_FILE {

using namespace plat;

namespace {

constexpr const char* kFamily = "Orkenna Test Symbols";
// The square glyph sits at U+F000 plus these bytes; nothing else is mapped.
constexpr char32_t kCodes[] = {0x41, 0x85};

// ---- A minimal TrueType file -------------------------------------------------

struct Bytes {
  std::vector<uint8_t> b;
  void u8(unsigned v) { b.push_back(uint8_t(v)); }
  void u16(unsigned v) {
    u8(v >> 8);
    u8(v);
  }
  void u32(uint32_t v) {
    u16(v >> 16);
    u16(v & 0xFFFF);
  }
  void tag(const char* t) {
    for (int i = 0; i < 4; ++i) u8(uint8_t(t[i]));
  }
  void pad() {
    while (b.size() % 4) u8(0);
  }
};

uint32_t checksum(const std::vector<uint8_t>& t) {
  uint32_t sum = 0;
  for (size_t i = 0; i < t.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < t.size() ? t[i + k] : 0);
    sum += word;
  }
  return sum;
}

// Units per em 1000. Glyph 0 (.notdef) is empty and 500 wide; glyph 1 is a
// filled square from (100, 0) to (900, 800), 1000 wide.
std::vector<uint8_t> makeSymbolFont() {
  std::vector<std::pair<std::string, Bytes>> tables;
  auto table = [&](const char* tag) -> Bytes& {
    tables.emplace_back(tag, Bytes{});
    return tables.back().second;
  };

  Bytes& os2 = table("OS/2");
  os2.u16(1);                                  // version
  os2.u16(1000);                               // average width
  os2.u16(400);                                // weight
  os2.u16(5);                                  // width class
  os2.u16(0);                                  // embedding
  for (int i = 0; i < 10; ++i) os2.u16(0);     // sub- and superscripts, strikeout
  os2.u16(0);                                  // family class
  for (int i = 0; i < 10; ++i) os2.u8(0);      // panose
  os2.u32(0), os2.u32(0x10000000), os2.u32(0), os2.u32(0);  // Unicode ranges: private use
  os2.tag("NONE");
  os2.u16(0x40);                               // regular
  os2.u16(0xF000 + kCodes[0]), os2.u16(0xF000 + kCodes[1]);
  os2.u16(800), os2.u16(uint16_t(-200)), os2.u16(0);
  os2.u16(800), os2.u16(200);
  os2.u32(0), os2.u32(0);

  Bytes& cmap = table("cmap");
  cmap.u16(0), cmap.u16(1);                    // version, one encoding
  cmap.u16(3), cmap.u16(1), cmap.u32(12);      // Windows Unicode, at 12
  const unsigned segments = 3;
  cmap.u16(4), cmap.u16(16 + 8 * segments), cmap.u16(0);
  cmap.u16(2 * segments), cmap.u16(4), cmap.u16(1), cmap.u16(2);
  for (char32_t c : kCodes) cmap.u16(0xF000 + c);  // ends
  cmap.u16(0xFFFF);
  cmap.u16(0);
  for (char32_t c : kCodes) cmap.u16(0xF000 + c);  // starts
  cmap.u16(0xFFFF);
  for (char32_t c : kCodes) cmap.u16(uint16_t(1 - (0xF000 + c)));  // deltas to glyph 1
  cmap.u16(1);
  for (unsigned i = 0; i < segments; ++i) cmap.u16(0);  // range offsets

  Bytes& glyf = table("glyf");
  glyf.u16(1), glyf.u16(100), glyf.u16(0), glyf.u16(900), glyf.u16(800);
  glyf.u16(3), glyf.u16(0);                    // last point, no instructions
  for (int i = 0; i < 4; ++i) glyf.u8(1);      // on-curve, two-byte coordinates
  glyf.u16(100), glyf.u16(0), glyf.u16(800), glyf.u16(0);
  glyf.u16(0), glyf.u16(800), glyf.u16(0), glyf.u16(uint16_t(-800));
  const unsigned glyphLength = unsigned(glyf.b.size());

  Bytes& head = table("head");
  head.u32(0x00010000), head.u32(0x00010000), head.u32(0), head.u32(0x5F0F3CF5);
  head.u16(0x000B), head.u16(1000);
  for (int i = 0; i < 4; ++i) head.u32(0);     // created, modified
  head.u16(0), head.u16(0), head.u16(900), head.u16(800);
  head.u16(0), head.u16(8), head.u16(2), head.u16(0), head.u16(0);

  Bytes& hhea = table("hhea");
  hhea.u32(0x00010000), hhea.u16(800), hhea.u16(uint16_t(-200)), hhea.u16(0), hhea.u16(1000);
  hhea.u16(0), hhea.u16(0), hhea.u16(900), hhea.u16(1), hhea.u16(0), hhea.u16(0);
  for (int i = 0; i < 5; ++i) hhea.u16(0);
  hhea.u16(2);

  Bytes& hmtx = table("hmtx");
  hmtx.u16(500), hmtx.u16(0), hmtx.u16(1000), hmtx.u16(100);

  Bytes& loca = table("loca");
  loca.u16(0), loca.u16(0), loca.u16(glyphLength / 2);

  Bytes& maxp = table("maxp");
  maxp.u32(0x00010000), maxp.u16(2), maxp.u16(4), maxp.u16(1), maxp.u16(0), maxp.u16(0), maxp.u16(2);
  for (int i = 0; i < 8; ++i) maxp.u16(0);

  Bytes& name = table("name");
  const std::string names[] = {kFamily, "Regular", std::string(kFamily) + " Regular", "OrkennaTestSymbols-Regular"};
  const unsigned ids[] = {1, 2, 4, 6};
  name.u16(0), name.u16(4), name.u16(6 + 12 * 4);
  unsigned offset = 0;
  for (int i = 0; i < 4; ++i) {
    name.u16(3), name.u16(1), name.u16(0x409), name.u16(ids[i]), name.u16(unsigned(2 * names[i].size()));
    name.u16(offset);
    offset += unsigned(2 * names[i].size());
  }
  for (const std::string& n : names)
    for (char c : n) name.u16(uint8_t(c));

  Bytes& post = table("post");
  post.u32(0x00030000), post.u32(0), post.u16(uint16_t(-100)), post.u16(50);
  for (int i = 0; i < 5; ++i) post.u32(0);

  Bytes file;
  const unsigned n = unsigned(tables.size());
  file.u32(0x00010000), file.u16(n), file.u16(128), file.u16(3), file.u16(n * 16 - 128);
  uint32_t at = 12 + 16 * n;
  for (auto& t : tables) {
    file.tag(t.first.c_str());
    file.u32(checksum(t.second.b));
    file.u32(at);
    file.u32(uint32_t(t.second.b.size()));
    at += uint32_t((t.second.b.size() + 3) & ~size_t(3));
  }
  for (auto& t : tables) {
    file.b.insert(file.b.end(), t.second.b.begin(), t.second.b.end());
    file.pad();
  }
  return file.b;
}

// Writes the font into a temporary folder and adds it to the fonts of the
// process before any test looks fonts up.
class SymbolFontEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char folder[] = "/tmp/orkenna-symbol-font-XXXXXX";
    if (!mkdtemp(folder)) return;
    m_folder = folder;
    m_file = m_folder + "/OrkennaTestSymbols.ttf";
    std::vector<uint8_t> font = makeSymbolFont();
    FILE* f = std::fopen(m_file.c_str(), "wb");
    if (!f) return;
    std::fwrite(font.data(), 1, font.size(), f);
    std::fclose(f);
    m_added = FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(m_file.c_str()));
  }
  void TearDown() override {
    if (!m_file.empty()) std::remove(m_file.c_str());
    if (!m_folder.empty()) rmdir(m_folder.c_str());
  }
  static bool added() { return m_added; }

 private:
  std::string m_folder, m_file;
  static inline bool m_added = false;
};

[[maybe_unused]] ::testing::Environment* const g_symbolFont =
    ::testing::AddGlobalTestEnvironment(new SymbolFontEnvironment);

}  // namespace

TEST(SymbolFont, BytesDrawTheGlyphsTheFontKeepsInThePrivateUseBlock) {
  ASSERT_TRUE(SymbolFontEnvironment::added());
  std::optional<FontFace> face = FindFontFace(kFamily);
  ASSERT_TRUE(face.has_value());
  EXPECT_EQ(kFamily, face->family);

  // Both bytes, below and above 0x80, take the square (1000 units), not the
  // missing-glyph shape (500).
  std::vector<double> advances;
  double width = MeasureGlyphRun(*face, 20, std::u32string(std::begin(kCodes), std::end(kCodes)), &advances);
  ASSERT_EQ(2u, advances.size());
  EXPECT_NEAR(20, advances[0], 1e-9);
  EXPECT_NEAR(20, advances[1], 1e-9);
  EXPECT_NEAR(40, width, 1e-9);

  // The square stands on the baseline from 0.1 to 0.9 em across, 0.8 em up.
  std::vector<uint8_t> pixels(size_t(100) * 60 * 4, 255);
  GraphicsContext* gc = GraphicsContext::CreateBitmap(pixels.data(), 100, 60, 100 * 4);
  ASSERT_NE(nullptr, gc);
  gc->translateCTM(0, 60);
  gc->scaleCTM(1, -1);
  DrawGlyphRun(*gc, *face, 20, std::u32string(1, kCodes[1]), 10, 40, 1, 0, Color{0, 0, 0, 1});
  gc->flush();
  int minX = 100, maxX = -1, minY = 60, maxY = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x)
      if (pixels[(size_t(y) * 100 + x) * 4] < 128) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  gc->release();
  ASSERT_GE(maxX, 0) << "nothing drawn";
  EXPECT_NEAR(12, minX, 1);
  EXPECT_NEAR(27, maxX, 1);
  EXPECT_NEAR(24, minY, 1);
  EXPECT_NEAR(39, maxY, 1);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
