// Brackets on drawn pages: two staves joined by a thick line left of their
// opening line, in one system or in two.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/driver/CRecogRoutines.h"

namespace {

struct Page2 {
  int w = 2000, h = 1000;
  std::vector<BYTE> bits;
  int RowBytes() const { return ((w + 31) >> 5) * 4; }
  Page2() : bits(size_t(RowBytes()) * size_t(h)) {
    for (int top : {400, 600})
      for (int k = 0; k < 5; ++k) Fill(300, top + 20 * k, 1800, top + 3 + 20 * k);
    Fill(300, 400, 303, 683);  // the system's opening line
  }
  void Fill(int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) bits[size_t(h - 1 - y) * size_t(RowBytes()) + size_t(x >> 3)] |= BYTE(0x80 >> (x & 7));
  }
};

TEST(Brackets, JoinOnlyTheStavesOfOneSystem) {
  struct Case {
    const char* what;
    int x0, x1;  // the thick line, when x1 > x0
    bool oneSystem;
    int upper, lower;  // bracket words of the two staves afterwards
  } cases[] = {
      {"bracket left of the opening line", 270, 280, true, 4, 8},
      {"the same staves in two systems", 270, 280, false, 0, 0},
      {"no bracket", 0, 0, true, 0, 0},
      {"a line wider than a quarter of the stave is no bracket", 250, 280, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page2 pg;
    if (c.x1 > c.x0) pg.Fill(c.x0, 395, c.x1, 688);
    CRecogRoutines rr;
    rr.m_page = {uint16_t(pg.w), uint16_t(pg.h), uint16_t(pg.RowBytes()), uint32_t(pg.RowBytes() * pg.h), 0};
    rr.SetResolution(300);
    ASSERT_EQ(1, rr.FileConvert(pg.bits.data()));
    PageDescr& page = *rr.m_pageDescr;
    ASSERT_EQ(2, page.staveCount);
    // The staves' grouping as the system finder would leave it.
    page.stave[0].w[StaveDescr::kConnection] = c.oneSystem ? 4 : 0;
    page.stave[1].w[StaveDescr::kConnection] = c.oneSystem ? 8 : 0;
    page.stave[0].w[StaveDescr::kBracket] = page.stave[1].w[StaveDescr::kBracket] = 12;  // from an earlier pass
    EXPECT_EQ(1, rr.FindBracesBrackets());
    EXPECT_EQ(c.upper, page.stave[0].w[StaveDescr::kBracket]);
    EXPECT_EQ(c.lower, page.stave[1].w[StaveDescr::kBracket]);
    EXPECT_EQ(0, page.stave[0].w[StaveDescr::kBrace]);
    EXPECT_EQ(0, page.stave[1].w[StaveDescr::kBrace]);
  }
}

}  // namespace
