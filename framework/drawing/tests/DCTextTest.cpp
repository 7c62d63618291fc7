// Fonts and the device context's text: creation, face fallbacks, families,
// measurement and drawing with alignment, rectangles and clipping. Widths are
// checked against the metrics of the Liberation fonts (those of the fonts
// they stand in for), with tolerances for the text engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "platform/text/TextDrawing.h"
#include "platform/text/TextEncoding.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Advance widths in 1/2048 em of Liberation Sans.
constexpr double kH = 1479, kE = 1139, kL = 455, kO = 1139;

struct Ink {
  int minX, minY, maxX, maxY;
};

Ink ink(DrawingCanvas& canvas) {
  Ink i{};
  EXPECT_TRUE(canvas.inkBounds(&i.minX, &i.minY, &i.maxX, &i.maxY)) << "nothing drawn";
  return i;
}

void makeFont(CFont& font, int height, const char* face, int weight = FW_NORMAL,
              BYTE charSet = DEFAULT_CHARSET) {
  font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, charSet, 0, 0, 0, 0, face);
}

}  // namespace

TEST(Fonts, PointSizesBecomeNegativePixelHeights) {
  struct {
    int points;
    LONG height;
  } cases[] = {{100, -13}, {120, -16}, {90, -12}, {0, 0}};
  for (const auto& c : cases) {
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(c.points, "Geneva"));
    EXPECT_EQ(font.m_logFont.lfHeight, c.height) << c.points;
    EXPECT_EQ(font.m_logFont.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(font.GetSafeHandle(), &font);
  }
}

TEST(Fonts, RecordsCopyInAndOut) {
  CFont font;
  std::string longFace(300, 'x');
  makeFont(font, 12, longFace.c_str(), FW_BOLD);
  EXPECT_EQ(std::strlen(font.m_logFont.lfFaceName), 255u);  // kept to the record
  EXPECT_EQ(font.GetObject(0, nullptr), 284);
  std::vector<char> buffer(300);
  EXPECT_EQ(font.GetObject(200, buffer.data()), 0);
  EXPECT_EQ(font.GetObject(284, buffer.data()), 1);
  EXPECT_EQ(reinterpret_cast<LOGFONT*>(buffer.data())->lfWeight, FW_BOLD);
  const CFont& asConst = font;
  EXPECT_EQ(asConst.GetObject(284, buffer.data()), 0);  // the graphics object's answer

  CFont copy;
  EXPECT_FALSE(copy.CreateFontIndirect(nullptr));
  ASSERT_TRUE(copy.CreateFontIndirect(&font.m_logFont));
  LOGFONT lf;
  EXPECT_EQ(copy.GetLogFont(&lf), 1);
  EXPECT_EQ(lf.lfHeight, 12);
  EXPECT_STREQ(copy.GetRuntimeClass()->m_pszClassName, "CFont");
}

TEST(Fonts, FacesFallBackFromTheStyledNameToThePlainFaceToGeneva) {
  EXPECT_EQ(std::string(CFont::GenerateFontName("Times", true, true)), "Times Bold Italic");
  EXPECT_EQ(std::string(CFont::GenerateFontName("Times", true, false)), "Times Italic");
  EXPECT_EQ(std::string(CFont::GenerateFontName("Times", false, true)), "Times Bold");
  EXPECT_EQ(std::string(CFont::GenerateFontName("Times", false, false)), "Times");

  plat::FontFace face = CFont::TrySelectFont("Times", true, true, false);
  EXPECT_EQ(face, (plat::FontFace{"Liberation Serif", true, true}));
  // "Times Bold Bold" names no face; the plain face "Times Bold" does.
  face = CFont::TrySelectFont("Times Bold", false, true, false);
  EXPECT_EQ(face, (plat::FontFace{"Liberation Serif", true, false}));
  plat::FontFace geneva{"DejaVu Sans", false, false};
  EXPECT_EQ(CFont::TrySelectFont("No Such Face", false, true, false), geneva);
  // A symbol font tries only its styled name.
  EXPECT_EQ(CFont::TrySelectFont("Times Bold", false, true, true), geneva);
}

TEST(Fonts, FamiliesAreEnumeratedUntilTheCallbackSaysStop) {
  struct Seen {
    int calls = 0;
    int stopAt = 0;
    std::vector<std::string> names;
  };
  auto proc = [](const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM lParam) -> int {
    auto* seen = reinterpret_cast<Seen*>(lParam);
    EXPECT_EQ(tm, nullptr);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(lf->lfHeight, 0);
    seen->names.push_back(lf->lfFaceName);
    return ++seen->calls == seen->stopAt ? 0 : 1;
  };
  Seen all;
  EXPECT_EQ(EnumFontFamiliesExA(nullptr, nullptr, proc, LPARAM(&all), 0), 1);
  EXPECT_GT(all.calls, 3);
  EXPECT_NE(std::find(all.names.begin(), all.names.end(), "Liberation Sans"), all.names.end());
  Seen two;
  two.stopAt = 2;
  EXPECT_EQ(EnumFontFamiliesExA(nullptr, nullptr, proc, LPARAM(&two), 0), 0);
  EXPECT_EQ(two.calls, 2);
  EXPECT_EQ(EnumFontFamiliesExA(nullptr, nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(EnumFontFamiliesExW(nullptr, nullptr, nullptr, 0, 0), 0);
}

TEST(Fonts, TextWidthsAndTheLettersThatFit) {
  CFont arial;
  makeFont(arial, -20, "Arial");
  int hello = arial.MeasureText(nullptr, "Hello", 5);
  EXPECT_NEAR(hello, (kH + kE + 2 * kL + kO) * 20 / 2048, 1);
  EXPECT_EQ(arial.MeasureText(nullptr, "Hello", 0), 0);
  EXPECT_EQ(arial.MeasureText(nullptr, nullptr, 3), 0);

  EXPECT_EQ(arial.CalculateNumLettersInWidth(nullptr, "Hello", 5, hello + 10), 5);
  EXPECT_EQ(arial.CalculateNumLettersInWidth(nullptr, "Hello", 5, int(kH * 20 / 2048) + 1), 1);
  EXPECT_EQ(arial.CalculateNumLettersInWidth(nullptr, "Hello", 5, 0), 0);
  // UTF-8 is cut between characters only: "caf" fits, half of the e-acute
  // does not make it in.
  const char* cafe = "caf\xC3\xA9";
  int caf = arial.MeasureText(nullptr, cafe, 3);
  int whole = arial.MeasureText(nullptr, cafe, 5);
  EXPECT_EQ(arial.CalculateNumLettersInWidth(nullptr, cafe, 5, caf + (whole - caf) / 2), 3);
  EXPECT_EQ(arial.CalculateNumLettersInWidth(nullptr, cafe, 5, whole + 1), 5);
  // Bytes that are not UTF-8 are characters of the application's encoding.
  EXPECT_EQ(arial.CalculateNumLettersInWidth(nullptr, "caf\x8E", 4, whole + 1), 4);
  EXPECT_EQ(arial.MeasureText(nullptr, "caf\x8E", 4), whole);  // the same e-acute

  // A stretched font measures wider by its horizontal scale only in symbol
  // glyph runs; laid-out text keeps its natural width.
  CFont symbol;
  symbol.CreateFont(-20, 0, 0, 0, 0, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Liberation Sans");
  EXPECT_NEAR(symbol.MeasureText(nullptr, "Hello", 5), hello, 1);
  CFont wide;
  wide.CreateFont(-21, 14, 0, 0, 0, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Liberation Sans");
  EXPECT_FLOAT_EQ(wide.GetHorizontalScale(), 2.0f);
  EXPECT_NEAR(wide.MeasureText(nullptr, "H", 1), 2 * kH * 21 / 2048, 1);
  EXPECT_EQ(wide.CalculateNumLettersInWidth(nullptr, "HH", 2, int(kH * 21 / 2048) + 1), 1);
}

// Widths are kept by font and text: each font of the table measures the
// same texts as the text engine does for its style, measured twice, after
// the others have filled the kept widths.
TEST(Fonts, AKeptWidthBelongsToItsFontAndText) {
  struct Face {
    const char* what;
    int height, weight;
    BYTE italic, underline;
    const char* face;
  } faces[] = {
      {"plain", -20, FW_NORMAL, 0, 0, "Arial"},         {"taller", -40, FW_NORMAL, 0, 0, "Arial"},
      {"bold", -20, FW_BOLD, 0, 0, "Arial"},            {"italic", -20, FW_NORMAL, 1, 0, "Arial"},
      {"underlined", -20, FW_NORMAL, 0, 1, "Arial"},    {"another face", -20, FW_NORMAL, 0, 0, "Courier New"},
  };
  const char* texts[] = {"Hello", "Hell", "caf\xC3\xA9", "caf\x8E"};
  for (int round = 0; round < 2; ++round) {
    for (const Face& f : faces) {
      CFont font;
      font.CreateFont(f.height, 0, 0, 0, f.weight, f.italic, f.underline, 0, DEFAULT_CHARSET, 0, 0, 0, 0, f.face);
      plat::TextStyle style;
      font.Apply(style, 0);
      for (const char* text : texts) {
        std::string utf8;
        ASSERT_TRUE(plat::ToUtf8WithFallback(text, std::strlen(text), utf8));
        EXPECT_EQ(font.MeasureText(nullptr, text, int(std::strlen(text))),
                  int(std::lround(plat::MeasureText(style, utf8))))
            << f.what << " " << text << ", round " << round;
      }
    }
  }
  // A font made again with another height measures by its new height.
  CFont font;
  makeFont(font, -20, "Arial");
  const int small = font.MeasureText(nullptr, "Hello", 5);
  font.DeleteObject();
  makeFont(font, -40, "Arial");
  EXPECT_NEAR(font.MeasureText(nullptr, "Hello", 5), 2 * small, 1);
}

TEST(DCText, ExtentsAndMetrics) {
  CDC dc;
  CFont arial;
  makeFont(arial, -20, "Arial");
  dc.SelectObject(&arial);
  CSize extent = dc.GetTextExtent("Hello", 5);
  EXPECT_NEAR(extent.cx, 46, 1);
  EXPECT_EQ(extent.cy, 20);
  EXPECT_EQ(dc.GetOutputTextExtent("Hello", 5).cy, -20);
  EXPECT_EQ(dc.GetTextExtent(CString("Hello")).cy, -20);

  TEXTMETRIC tm;
  ASSERT_TRUE(dc.GetTextMetrics(&tm));
  EXPECT_EQ(tm.tmHeight, 20);
  EXPECT_EQ(tm.tmAscent, 18);  // 0.905 em
  EXPECT_EQ(tm.tmDescent, 4);  // 0.212 em
  EXPECT_EQ(tm.tmInternalLeading, 2);
  EXPECT_EQ(tm.tmExternalLeading, 1);
  EXPECT_GT(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  EXPECT_GT(tm.tmAveCharWidth, 6);
  EXPECT_LT(tm.tmAveCharWidth, 13);
  EXPECT_EQ(tm.tmWeight, FW_NORMAL);
  EXPECT_FALSE(dc.GetTextMetrics(nullptr));

  ABC abc[2];
  ASSERT_TRUE(dc.GetCharABCWidths('H', 'I', abc));
  EXPECT_EQ(abc[0].abcA, 0);
  EXPECT_NEAR(abc[0].abcB, kH * 20 / 2048, 1);
  EXPECT_EQ(abc[1].abcC, 0);

  CFont missing;
  makeFont(missing, 20, "No Such Face");
  dc.SelectObject(&missing);
  EXPECT_FALSE(dc.GetTextMetrics(&tm));  // no fallback for metrics
  EXPECT_GT(dc.GetTextExtent("x", 1).cx, 0);  // drawing falls back

  dc.SelectObject(static_cast<CFont*>(nullptr));
  EXPECT_EQ(dc.GetTextExtent("Hello", 5), CSize(0, 0));
  EXPECT_FALSE(dc.GetCharABCWidths('a', 'b', abc));
  EXPECT_TRUE(dc.TextOut(0, 0, "x", 1));
}

TEST(DCText, TextOutAlignsOnTheTextsWidthAndTheFontsHeight) {
  CFont arial;
  makeFont(arial, 20, "Arial");
  const char* text = "HHH";
  int w = arial.MeasureText(nullptr, text, 3);
  struct Case {
    UINT align;
    int expectLeft;      // the origin's x before the H's side bearing
    int expectBaseline;  // the H's bottom + 1
  } cases[] = {
      {TA_LEFT | TA_TOP, 100, 50 + 20},
      {TA_CENTER | TA_TOP, 100 - w / 2, 70},
      {TA_RIGHT | TA_BASELINE, 100 - w, 50},
      {TA_LEFT | TA_BOTTOM, 100, 50 - 5},
  };
  for (const Case& c : cases) {
    DrawingCanvas canvas(200, 100);
    canvas.dc().SelectObject(&arial);
    canvas.dc().SetTextAlign(c.align);
    canvas.dc().TextOut(100, 50, text, 3);
    Ink i = ink(canvas);
    EXPECT_NEAR(i.minX, c.expectLeft + 1.6, 1.5) << c.align;
    EXPECT_NEAR(i.maxY + 1, c.expectBaseline, 1) << c.align;
    EXPECT_NEAR(i.maxY + 1 - i.minY, 0.729 * 20, 1.5) << c.align;  // cap height
  }
  // Text running upwards.
  CFont up;
  up.CreateFont(20, 0, 900, 900, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  DrawingCanvas canvas(100, 200);
  canvas.dc().SelectObject(&up);
  canvas.dc().SetTextAlign(TA_BASELINE);
  canvas.dc().TextOut(50, 150, text, 3);
  Ink i = ink(canvas);
  EXPECT_LT(i.maxX, 50);
  EXPECT_NEAR(i.minY, 150 - w + 1.6, 2);
}

TEST(DCText, WidthStretchesTextOut) {
  CFont narrow, stretched;
  makeFont(narrow, 20, "Arial");
  int natural = narrow.MeasureText(nullptr, "HHHH", 4);
  stretched.CreateFont(20, 2 * natural / 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  DrawingCanvas canvas(300, 60);
  canvas.dc().SelectObject(&stretched);
  canvas.dc().SetTextAlign(TA_BASELINE);
  canvas.dc().TextOut(10, 40, "HHHH", 4);
  Ink i = ink(canvas);
  EXPECT_NEAR(i.maxX - 10, 2 * natural - 3, 4);
}

TEST(DCText, DrawTextPlacesShortensAndClipsInItsRectangle) {
  CFont arial;
  makeFont(arial, 20, "Arial");
  const char* longText = "HHHHHHHHHHHHHHHHHHHH";
  {
    DrawingCanvas canvas(300, 60);
    canvas.dc().SelectObject(&arial);
    CRect r(10, 10, 110, 40);
    EXPECT_EQ(canvas.dc().DrawText(longText, -1, &r, DT_END_ELLIPSIS), 0);
    Ink i = ink(canvas);
    EXPECT_LT(i.maxX, 110);
    EXPECT_GT(i.maxX, 110 - 20);
    // The dots of the ellipsis sit on the baseline, below the letters' tops.
    EXPECT_TRUE(canvas.at(i.maxX - 1, i.maxY).dark() || canvas.at(i.maxX, i.maxY).dark());
    EXPECT_FALSE(canvas.at(i.maxX, i.minY + 2).dark());
    EXPECT_EQ(r, CRect(10, 10, 110, 40));
  }
  {
    DrawingCanvas canvas(300, 60);
    canvas.dc().SelectObject(&arial);
    CRect r(10, 10, 110, 40);
    canvas.dc().DrawText(longText, -1, &r, 0);
    EXPECT_LE(ink(canvas).maxX, 109);  // clipped at the edge
    EXPECT_GT(ink(canvas).maxX, 100);
    EXPECT_EQ(ink(canvas).maxY, 10 + 15 - 1);  // baseline at top + 3h/4
  }
  {
    DrawingCanvas canvas(300, 60);
    canvas.dc().SelectObject(&arial);
    CRect r(10, 10, 110, 40);
    canvas.dc().DrawText(longText, -1, &r, DT_NOCLIP);
    EXPECT_GT(ink(canvas).maxX, 200);
    // The device context's own clip comes back: nothing is clipped after.
    canvas.dc().FillSolidRect(250, 50, 2, 2, 0);
    EXPECT_TRUE(canvas.at(250, 50).dark());
  }
  {
    DrawingCanvas canvas(300, 60);
    canvas.dc().SelectObject(&arial);
    CRect r(10, 10, 110, 50);
    int w = arial.MeasureText(nullptr, "HH", 2);
    canvas.dc().DrawText("HH", 2, &r, DT_RIGHT | DT_VCENTER);
    Ink i = ink(canvas);
    EXPECT_NEAR(i.maxX, 110 - 1.6, 1.5);
    EXPECT_NEAR(i.maxY + 1, (10 + 50 + 20) / 2, 1);
    EXPECT_GE(i.minX, 110 - w);
  }
  {
    DrawingCanvas canvas(300, 60);
    canvas.dc().SelectObject(&arial);
    CRect r(10, 10, 110, 50);
    canvas.dc().DrawText("HH", 2, &r, DT_CENTER | DT_BOTTOM);
    Ink i = ink(canvas);
    EXPECT_NEAR((i.minX + i.maxX) / 2.0, 60, 1.5);
    EXPECT_NEAR(i.maxY + 1, 50 - 10, 1);
  }
}

TEST(DCText, DrawTextCalculatesRectanglesAndBreaksWords) {
  CFont arial;
  makeFont(arial, 20, "Arial");
  int h4 = arial.MeasureText(nullptr, "HHHH", 4);
  DrawingCanvas canvas(300, 100);
  canvas.dc().SelectObject(&arial);
  CRect r(10, 10, 300, 12);
  EXPECT_EQ(canvas.dc().DrawText("HHHH", 4, &r, DT_CALCRECT), 20);
  EXPECT_EQ(r, CRect(10, 10, 10 + h4, 30));
  int x0, y0, x1, y1;
  EXPECT_FALSE(canvas.inkBounds(&x0, &y0, &x1, &y1));  // measured, not drawn

  CRect narrow(10, 10, 10 + h4 + 5, 90);
  CRect calc = narrow;
  EXPECT_EQ(canvas.dc().DrawText("HHHH HHHH HH", -1, &calc, DT_CALCRECT | DT_WORDBREAK), 60);
  EXPECT_EQ(calc.right, 10 + h4);
  canvas.dc().DrawText("HHHH HHHH HH", -1, &narrow, DT_WORDBREAK);
  Ink i = ink(canvas);
  EXPECT_LT(i.maxX, narrow.right);
  EXPECT_NEAR(i.maxY + 1, 10 + 15 + 40, 1);  // the third line's baseline
  EXPECT_TRUE(canvas.at(12, 10 + 15 + 20 - 5).dark());
}

TEST(DCText, ExtTextOutHangsTheBaselineFromTheRectangleAndClips) {
  CFont arial;
  makeFont(arial, 20, "Arial");
  DrawingCanvas canvas(200, 80);
  CDC& dc = canvas.dc();
  dc.SelectObject(&arial);
  dc.SetViewportOrg(50, 0);
  CRect r(0, 10, 20, 40);
  EXPECT_EQ(dc.ExtTextOut(10, 999, ETO_CLIPPED, &r, CString("HHHHHH"), nullptr), 0);
  Ink i = ink(canvas);
  EXPECT_NEAR(i.minX, 60 + 1.6, 1.5);  // x + the origin
  EXPECT_EQ(i.maxX, 69);               // clipped at the rectangle's right, moved
  EXPECT_NEAR(i.maxY + 1, 10 + 20, 1);  // the rectangle's top + h
  EXPECT_EQ(dc.ExtTextOut(0, 0, 0, nullptr, "x", 1, nullptr), 0);  // the pointer form draws nothing
}

TEST(DCText, SymbolFontsDrawTheirBytesAsGlyphs) {
  // The byte 0xC9 is the capital E-acute in the font's own glyphs, where the
  // application's encoding reads it as an ellipsis.
  CFont symbol, text;
  symbol.CreateFont(30, 0, 0, 0, 0, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Liberation Sans");
  makeFont(text, 30, "Liberation Sans");
  DrawingCanvas a(100, 60), b(100, 60);
  a.dc().SelectObject(&symbol);
  b.dc().SelectObject(&text);
  a.dc().SetTextAlign(TA_BASELINE);
  b.dc().SetTextAlign(TA_BASELINE);
  a.dc().TextOut(10, 50, "\xC9", 1);
  b.dc().TextOut(10, 50, "\xC9", 1);
  EXPECT_LT(ink(a).minY, 50 - 0.729 * 30);  // the accent above a capital
  EXPECT_GT(ink(b).minY, 50 - 6);           // dots on the baseline
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
