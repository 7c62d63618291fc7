// The font stack: a text font, colour, transparent background and alignment
// for the lifetime of one object, everything put back afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/drawing/CFont.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "score-drawing/CEFontStack.h"

TEST(FontStack, SelectsItsFontForItsLifetimeAndPutsTheDeviceContextBack) {
  DrawingCanvas canvas(20, 20);
  CDC& dc = canvas.dc();
  CFont* before = dc.GetCurrentFont();
  dc.SetTextColor(0x112233);
  dc.SetBkMode(OPAQUE);
  LOGFONTA lf{};
  lf.lfWeight = FW_BOLD;
  lf.lfItalic = 1;
  lf.lfUnderline = 1;
  lf.lfWidth = 50;
  lf.lfEscapement = 900;
  lf.lfCharSet = SYMBOL_CHARSET;
  std::strcpy(lf.lfFaceName, "Arial");
  {
    CEFontStack stack(&dc, -17, lf, TA_BASELINE | TA_CENTER, 0x0000ff);
    ASSERT_EQ(dc.GetCurrentFont(), &stack.GetFont());
    const LOGFONT& made = stack.GetFont().m_logFont;
    EXPECT_EQ(made.lfHeight, -17);
    EXPECT_EQ(made.lfWeight, FW_BOLD);
    EXPECT_EQ(made.lfItalic, 1);
    // Only height, weight, italic and face are taken; the character set is 1.
    EXPECT_EQ(made.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(made.lfUnderline, 0);
    EXPECT_EQ(made.lfWidth, 0);
    EXPECT_EQ(made.lfEscapement, 0);
    EXPECT_STREQ(made.lfFaceName, "Arial");
    EXPECT_EQ(dc.GetTextColor(), 0x0000ffu);
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    EXPECT_EQ(dc.m_nTextAlign, UINT(TA_BASELINE | TA_CENTER));
  }
  EXPECT_EQ(dc.GetCurrentFont(), before);
  EXPECT_EQ(dc.GetTextColor(), 0x112233u);
  EXPECT_EQ(dc.GetBkMode(), OPAQUE);
  EXPECT_EQ(dc.m_nTextAlign, 0u);  // what the alignment setter answered
}

TEST(FontStack, KeepsAtMost255CharactersOfTheFace) {
  LOGFONTA lf{};
  std::memset(lf.lfFaceName, 'x', sizeof lf.lfFaceName);  // not terminated
  CFont font;
  ASSERT_TRUE(CEFontStack::QZCreateFont(font, 12, lf, nullptr));
  EXPECT_EQ(std::strlen(font.m_logFont.lfFaceName), 255u);
}

TEST(FontStack, ADeviceContextWithoutAFontIsNotLeftPointingAtTheStacksFont) {
  DrawingCanvas canvas(20, 20);
  CDC& dc = canvas.dc();
  dc.SelectObject(static_cast<CFont*>(nullptr));
  LOGFONTA lf{};
  std::strcpy(lf.lfFaceName, "Arial");
  { CEFontStack stack(&dc, 12, lf, 0, 0); }
  EXPECT_NE(dc.GetCurrentFont(), nullptr);
  dc.TextOut(2, 2, CString("x"));  // draws with a live font
}
