// Hairpins and long pedal lines of the arc localizer, on drawn pages.
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <string>

#include "recognition/localizers/ILongPedalRecognizer.h"
#include "recognition/localizers/tests/ArcPage.h"

namespace {

// A straight stroke thickness pixels tall in every column from (x0, y0)
// to (x1, y1).
void Line(ArcPage& p, int x0, int y0, int x1, int y1, int thickness) {
  for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
    const int y = int(std::lround(y0 + double(y1 - y0) * (x - x0) / double(x1 - x0)));
    p.Fill(x, y, x + 1, y + thickness);
  }
}

// A wedge whose apex is at (ax, ay) and whose open end, at column ox,
// spreads half pixels above and below the apex row.
void Wedge(ArcPage& p, int ax, int ay, int ox, int half, int thickness = 2) {
  Line(p, ax, ay, ox, ay - half, thickness);
  Line(p, ax, ay, ox, ay + half, thickness);
}

int CountKind(const CLocArches& a, int kind) {
  int n = 0;
  for (int i = 0; i < a.GetArcCount(); ++i) n += a.GetArc(i).m_kind == kind;
  return n;
}

}  // namespace

// Stave 0 at rows 150-192, stave 1 at 350-392; hw 15, bt 5, lt 10.
TEST(Hairpins, WedgesOffTheStaveAreHairpins) {
  struct Case {
    const char* name;
    int ax, ay, ox, half;
    int crescendos, decrescendos;
  } cases[] = {
      {"crescendo below the stave", 200, 240, 360, 10, 1, 0},
      {"decrescendo below the stave", 360, 240, 200, 10, 0, 1},
      {"crescendo above the stave", 300, 100, 450, 9, 1, 0},
      {"decrescendo above the lower stave", 600, 310, 450, 9, 0, 1},
      {"wedge narrower than two half notes", 200, 240, 228, 8, 0, 0},
      {"wedge flatter than 0.6 line thicknesses", 200, 240, 360, 2, 0, 0},
      {"wedge on the stave", 200, 171, 360, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({150, 350});
    Wedge(p, c.ax, c.ay, c.ox, c.half);
    p.Done();
    p.Localize();
    const CLocArches& a = p.arches();
    EXPECT_EQ(c.crescendos, CountKind(a, CArcheInfo::kCrescendo));
    EXPECT_EQ(c.decrescendos, CountKind(a, CArcheInfo::kDecrescendo));
    for (int i = 0; i < a.GetArcCount(); ++i) {
      const CArcheInfo& h = a.GetArc(i);
      if (!h.IsHairpin()) continue;
      // The body runs from the apex to the open end.
      EXPECT_NEAR(std::min(c.ax, c.ox), h.m_rect.left, 4);
      EXPECT_NEAR(std::max(c.ax, c.ox), h.m_rect.right, 6);
      EXPECT_NEAR(2 * c.half, h.m_rect.Height(), 5);
      EXPECT_EQ(c.ay > 300 ? 1 : 0, h.m_staff);
    }
  }
}
