// Font lookup with its alias table, face metrics, and text measured and
// drawn with Pango. The fonts are Liberation and DejaVu, which the build
// machine installs; widths are checked against their published metrics.
#include "platform/text/TextDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/text/Fonts.h"

namespace {
namespace ORKENNA_TEST_FILE {

using namespace plat;

namespace {

struct LookupCase {
  const char* name;
  const char* family;  // null: not found
  bool bold;
  bool italic;
};

// Ink bounds of everything drawn on a white y-down canvas.
struct Ink {
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  bool any() const { return maxX >= 0; }
};

class TextCanvas {
 public:
  TextCanvas(int w, int h) : w_(w), h_(h), pixels_(size_t(w) * h * 4, 255) {
    gc_ = GraphicsContext::CreateBitmap(pixels_.data(), w, h, size_t(w) * 4);
    gc_->translateCTM(0, h);
    gc_->scaleCTM(1, -1);
  }
  ~TextCanvas() { gc_->release(); }
  GraphicsContext& gc() { return *gc_; }
  Ink ink() {
    gc_->flush();
    Ink ink;
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        if (pixels_[(size_t(y) * w_ + x) * 4] < 128) {
          ink.minX = std::min(ink.minX, x);
          ink.maxX = std::max(ink.maxX, x);
          ink.minY = std::min(ink.minY, y);
          ink.maxY = std::max(ink.maxY, y);
        }
      }
    }
    return ink;
  }
  const std::vector<uint8_t>& pixels() {
    gc_->flush();
    return pixels_;
  }

 private:
  int w_, h_;
  std::vector<uint8_t> pixels_;
  GraphicsContext* gc_;
};

// Advance widths of Liberation Sans (those of the font it is metric-compatible
// with), in units of 1/2048 em.
constexpr double kHello = 1479 + 1139 + 455 + 455 + 1139;

}  // namespace

TEST(Fonts, NamesResolveThroughInstalledFamiliesAndTheAliasTable) {
  const LookupCase cases[] = {
      {"Liberation Serif", "Liberation Serif", false, false},
      {"liberation serif", "Liberation Serif", false, false},
      {"Times", "Liberation Serif", false, false},
      {"Times New Roman", "Liberation Serif", false, false},
      {"Times Bold Italic", "Liberation Serif", true, true},
      {"Times Bold", "Liberation Serif", true, false},
      {"Times Italic", "Liberation Serif", false, true},
      {"Arial", "Liberation Sans", false, false},
      {"Helvetica Bold", "Liberation Sans", true, false},
      {"Courier New", "Liberation Mono", false, false},
      {"Geneva", "DejaVu Sans", false, false},
      {"Geneva Bold", "DejaVu Sans", true, false},
      {"Liberation Sans Bold Oblique", "Liberation Sans", true, true},
      {"Marcanto11", "Marcanto11", false, false},  // the application's own music font
      {"No Such Font", nullptr, false, false},
      {"No Such Font Bold", nullptr, false, false},
      {"Times Heavy", nullptr, false, false},
      {"", nullptr, false, false},
  };
  for (const auto& c : cases) {
    std::optional<FontFace> face = FindFontFace(c.name);
    if (!c.family) {
      EXPECT_FALSE(face.has_value()) << c.name;
      continue;
    }
    ASSERT_TRUE(face.has_value()) << c.name;
    EXPECT_EQ(face->family, c.family) << c.name;
    EXPECT_EQ(face->bold, c.bold) << c.name;
    EXPECT_EQ(face->italic, c.italic) << c.name;
  }
  EXPECT_EQ(DefaultFontFamily(), "Liberation Sans");
}

TEST(Fonts, TheApplicationFontsFolderIsRegisteredWithoutASystemInstall) {
  ASSERT_TRUE(FindFontFace("Marcanto11").has_value());
  EXPECT_EQ(ApplicationFontsFolder(), std::string(ORKENNA_APP_DIR) + "/Resources/fonts");
  // The filled notehead, reached by its byte and by its private-use code.
  const FontFace face{"Marcanto11", false, false};
  EXPECT_GT(MeasureGlyphRun(face, 64, U"\x30"), 0);
  TextCanvas canvas(80, 80);
  DrawGlyphRun(canvas.gc(), face, 64, U"\xF030", 10, 60, 1, 0, Color{0, 0, 0, 1});
  EXPECT_TRUE(canvas.ink().any());
}

TEST(Fonts, InstalledFamiliesAreSortedAndUnique) {
  std::vector<std::string> families = InstalledFontFamilies();
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
  EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
  EXPECT_EQ(std::find(families.begin(), families.end(), "Geneva"), families.end());
}

TEST(Fonts, MetricsComeFromTheFaceTables) {
  FontMetrics m;
  ASSERT_TRUE(GetFontMetrics(FontFace{"Liberation Sans", false, false}, &m));
  EXPECT_NEAR(m.ascent, 1854.0 / 2048, 1e-6);
  EXPECT_NEAR(m.descent, -434.0 / 2048, 1e-6);
  EXPECT_NEAR(m.leading, 67.0 / 2048, 1e-6);
  EXPECT_GT(m.maximumAdvance, m.averageAdvance);
  EXPECT_GT(m.averageAdvance, 0.3);
  EXPECT_FALSE(GetFontMetrics(FontFace{"No Such Font", false, false}, &m));
  EXPECT_FALSE(GetFontMetrics(FontFace{"Liberation Sans", false, false}, nullptr));
}

TEST(TextDrawing, WidthsFollowTheFontsAdvances) {
  TextStyle style;
  style.family = "Liberation Sans";
  style.size = 20;
  double width = MeasureText(style, "Hello");
  EXPECT_NEAR(width, kHello * 20 / 2048, 0.5);
  EXPECT_NEAR(MeasureText(style, "HelloHello"), 2 * width, 0.5);  // linear, unhinted
  style.size = 40;
  EXPECT_NEAR(MeasureText(style, "Hello"), 2 * width, 0.5);
  EXPECT_EQ(MeasureText(style, ""), 0);
  style.bold = true;
  EXPECT_GT(MeasureText(style, "Hello"), 2 * width);

  std::vector<double> advances;
  EXPECT_NEAR(MeasureGlyphRun(FontFace{"Liberation Sans"}, 20, U"Hello", &advances),
              kHello * 20 / 2048, 0.01);
  ASSERT_EQ(advances.size(), 5u);
  EXPECT_NEAR(advances[0], 1479.0 * 20 / 2048, 0.01);
}

TEST(TextDrawing, PrefixWidthsEndAtTheWholeWidthAndCountCharacters) {
  TextStyle style;
  style.family = "DejaVu Sans";
  style.size = 16;
  std::string text = "caf\xC3\xA9 ok";  // 7 characters, 8 bytes
  std::vector<double> prefixes = MeasureTextPrefixes(style, text);
  ASSERT_EQ(prefixes.size(), 8u);
  EXPECT_EQ(prefixes[0], 0);
  EXPECT_TRUE(std::is_sorted(prefixes.begin(), prefixes.end()));
  EXPECT_NEAR(prefixes.back(), MeasureText(style, text), 0.01);
  EXPECT_NEAR(prefixes[3], MeasureText(style, "caf"), 0.5);
}

TEST(TextDrawing, TextSitsOnItsBaselineAndTurnsCounterClockwise) {
  TextStyle style;
  style.family = "Liberation Sans";
  style.size = 20;
  double width = MeasureText(style, "HHHH");
  {
    TextCanvas canvas(200, 100);
    DrawText(canvas.gc(), style, "HHHH", 50, 60, 1, 0);
    Ink ink = canvas.ink();
    ASSERT_TRUE(ink.any());
    EXPECT_NEAR(ink.maxY, 59, 1);               // H stands on the baseline
    EXPECT_NEAR(ink.minY, 60 - 0.729 * 20, 1.5);  // cap height of the face
    EXPECT_NEAR(ink.minX, 50 + 1.6, 1.5);       // left side bearing of H
    EXPECT_LT(ink.maxX, 50 + width);
  }
  {
    TextCanvas canvas(200, 100);
    DrawText(canvas.gc(), style, "HHHH", 50, 60, 2, 0);  // stretched twice as wide
    EXPECT_NEAR(canvas.ink().maxX - 50, 2 * (width - 1.6), 3);
  }
  {
    TextCanvas canvas(100, 200);
    DrawText(canvas.gc(), style, "HHHH", 50, 150, 1, 3.14159265 / 2);  // running upwards
    Ink ink = canvas.ink();
    EXPECT_LT(ink.maxX, 50);  // the letters' tops point left
    EXPECT_GT(ink.minX, 50 - 16);
    EXPECT_NEAR(ink.minY, 150 - width, 3);
    EXPECT_LE(ink.maxY, 150);
  }
}

// Texts laid out for drawing are kept by style and text: each style of the
// table draws a text as it did the first time, after the others have been
// drawn, and no two styles draw it alike; a kept text takes the colour it
// is drawn in.
TEST(TextDrawing, ATextDrawnAgainLooksAsItDidInItsOwnStyle) {
  std::vector<TextStyle> styles(6);
  for (TextStyle& style : styles) {
    style.family = "Liberation Sans";
    style.size = 20;
  }
  styles[1].size = 26;
  styles[2].bold = true;
  styles[3].italic = true;
  styles[4].underline = true;
  styles[5].family = "Liberation Serif";
  const char* texts[] = {"Hamburg", "Hamburgs"};
  auto draw = [](const TextStyle& style, const char* text) {
    TextCanvas canvas(200, 60);
    DrawText(canvas.gc(), style, text, 10, 40, 1, 0);
    return canvas.pixels();
  };
  for (const char* text : texts) {
    std::vector<std::vector<uint8_t>> first;
    for (const TextStyle& style : styles) first.push_back(draw(style, text));
    for (size_t i = 0; i < styles.size(); ++i) {
      EXPECT_EQ(draw(styles[i], text), first[i]) << text << ", style " << i << " again";
      for (size_t j = 0; j < i; ++j) EXPECT_NE(first[i], first[j]) << text << ", styles " << j << " and " << i;
    }
  }
  TextStyle red = styles[0];
  red.color = Color{1, 0, 0, 1};
  const std::vector<uint8_t> black = draw(styles[0], "Hamburg"), redInk = draw(red, "Hamburg");
  int redPixels = 0;
  for (size_t i = 0; i + 3 < redInk.size(); i += 4)
    if (black[i] < 128 && (redInk[i] > 200 || redInk[i + 2] > 200)) ++redPixels;
  EXPECT_GT(redPixels, 20) << "the kept text drawn in red";
}

TEST(TextDrawing, GlyphRunsDrawEachCodeFromTheFaceAlone) {
  // A code the face has no glyph for takes the face's missing-glyph shape, not
  // a glyph of another font.
  FontFace face{"Liberation Sans"};
  std::vector<double> advances;
  double width = MeasureGlyphRun(face, 20, U"A\u4E00A", &advances);
  ASSERT_EQ(advances.size(), 3u);
  EXPECT_NEAR(advances[0], advances[2], 1e-9);
  EXPECT_NEAR(width, 2 * advances[0] + advances[1], 1e-9);

  TextCanvas canvas(200, 60);
  DrawGlyphRun(canvas.gc(), face, 20, U"\u00C9", 100, 40, 1, 0, Color{0, 0, 0, 1});
  Ink ink = canvas.ink();
  ASSERT_TRUE(ink.any());
  EXPECT_GE(ink.minX, 100);
  EXPECT_LE(ink.maxX, 100 + 1366.0 * 20 / 2048);
  EXPECT_LT(ink.minY, 40 - 0.729 * 20);  // the accent rises above the capital
  EXPECT_NEAR(ink.maxY, 39, 1);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
