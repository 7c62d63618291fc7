// Clefs moved about on corpus pages: a page's own clefs are lifted from the
// stave start (without the staff lines) and drawn again, shifted by a line
// distance at the stave start or inside a measure whose notes are wiped;
// and a percussion clef drawn from two bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/IPageNotation.h"
#include "recognition/symbols/tests/DrawnPage.h"

namespace {

const std::string kCorpus = ORKENNA_CORPUS;

// The clefs a recogniser's page notation is handed.
struct Recorded {
  int stave, kind;
  QZRECT rect;
};
std::vector<Recorded> g_clefs;

class RecordingNotation : public IPageNotation {
 public:
  int RecognizePageNotation(PageDescr*, BarlineRow*, RECOGNIZED_PAGE_INFO*, CProgressInterface*) override { return 1; }
  void AddBarline(int, QZRECT*, bool, int) override {}
  void AddClef(int stave, const QZRECT& rect, int kind) override { g_clefs.push_back({stave, kind, rect}); }
};
IPageNotation* MakeRecording(CRecogRoutines&) { return new RecordingNotation; }

// A corpus page copied into a drawn page, with its first stave's geometry.
struct CorpusStave {
  InkPage page{1, 1};
  int top = 0, bottom = 0, left = 0, right = 0, spacing = 0;
  std::vector<bool> lineRow;  // rows of the page that are staff-line rows at the clean column
  int clean = -1;             // a column of the stave holding nothing but its lines

  explicit CorpusStave(const std::string& stem) {
    IMGSTRUCT* img = LoadImg((kCorpus + "/pages/" + stem + ".tif").c_str());
    if (!img) return;
    CRecogRoutines rr;
    if (rr.SetPage(img) && rr.FileConvert(nullptr) == 1 && rr.m_pageDescr->staveCount > 0) {
      page = InkPage(rr.m_page.width, rr.m_page.height);
      std::copy(img->bits, img->bits + page.bits.size(), page.bits.begin());
      const StaveDescr& s = rr.m_pageDescr->stave[0];
      top = s.cut[0].y[0];
      bottom = s.cut[0].y[4];
      left = s.w[StaveDescr::kLeftX];
      right = s.w[StaveDescr::kRightX];
      spacing = (bottom - top + 2) / 4;
      // The first column with exactly five short ink runs over the band.
      for (int x = right - 1; x > left && clean < 0; --x) {
        int runs = 0, longest = 0, run = 0;
        for (int y = top - 2 * spacing; y <= bottom + 2 * spacing; ++y) {
          if (page.Get(x, y)) {
            if (run++ == 0) ++runs;
            longest = std::max(longest, run);
          } else {
            run = 0;
          }
        }
        if (runs == 5 && longest <= spacing / 3) clean = x;
      }
      lineRow.assign(size_t(page.h), false);
      for (int y = 0; clean >= 0 && y < page.h; ++y) lineRow[size_t(y)] = page.Get(clean, y);
    }
    FreeImg(img);
  }
  // Columns [x0, x1) of the stave band hold only the staff lines.
  void Wipe(int x0, int x1) {
    for (int y = top - 3 * spacing; y <= bottom + 3 * spacing; ++y)
      for (int x = x0; x < x1; ++x) page.Set(x, y, lineRow[size_t(y)]);
  }
  // The ink of a rectangle of the original page without its staff lines,
  // drawn again moved by (dx, dy): on a line row the symbol's ink is where
  // the rows just above and below the line have ink.
  void Move(const QZRECT& r, int dx, int dy, const InkPage& from) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        bool ink = from.Get(x, y);
        if (lineRow[size_t(y)]) {
          int above = y, below = y;
          while (above > 0 && lineRow[size_t(above)]) --above;
          while (below + 1 < from.h && lineRow[size_t(below)]) ++below;
          ink = from.Get(x, above) && from.Get(x, below);
        }
        if (ink) page.Set(x + dx, y + dy);
      }
  }
};

struct Buffers {
  std::vector<int16_t> b4, b5, list;
  int16_t* all[11] = {};
  explicit Buffers(const TiffStruct& page)
      : b4(4 * std::max(page.width, page.height)), b5(b4.size()), list(1024) {
    all[4] = b4.data(), all[5] = b5.data(), all[10] = list.data();
    list[0] = list[1] = 4;
  }
};

}  // namespace

TEST(Clefs, CClefLineFollowsItsHeightOnTheStave) {
  CorpusStave c("viola-air-clean");
  ASSERT_GE(c.clean, 0);
  QZRECT clef{};
  {
    CRecogRoutines rr;
    ASSERT_TRUE(c.page.Load(rr));
    Buffers b(rr.m_page);
    ASSERT_EQ(rr.BegClefRecognize(&clef, &b.all, &rr.m_pageDescr->stave[0], 0), 4);
  }
  struct Case {
    int lines, kind;
  };
  const QZRECT band{int16_t(clef.left - 2), int16_t(c.top - c.spacing), int16_t(clef.right + 2),
                    int16_t(c.bottom + c.spacing)};
  for (const Case k : {Case{0, 4}, Case{-1, 5}, Case{1, 3}}) {
    SCOPED_TRACE(k.lines);
    CorpusStave shifted = c;
    shifted.Wipe(band.left, band.right);
    shifted.Move(band, 0, k.lines * c.spacing, c.page);
    CRecogRoutines rr;
    ASSERT_TRUE(shifted.page.Load(rr));
    Buffers b(rr.m_page);
    QZRECT found{};
    EXPECT_EQ(rr.BegClefRecognize(&found, &b.all, &rr.m_pageDescr->stave[0], 0), k.kind);
  }
}

// A clef lifted from the stave start into a measure whose notes are wiped
// is recorded as a clef change (kind + 128) in the stave's symbol list and
// with the page notation; the measure without it records nothing.
TEST(Clefs, ClefChangesInsideAMeasure) {
  struct Case {
    const char* stem;
    int kind;
  };
  for (const Case k : {Case{"melody-treble-clean", 1}, Case{"cello-study-clean", 2}, Case{"viola-air-clean", 4}}) {
    SCOPED_TRACE(k.stem);
    CorpusStave c(k.stem);
    ASSERT_GE(c.clean, 0);
    QZRECT clef{};
    {
      CRecogRoutines rr;
      ASSERT_TRUE(c.page.Load(rr));
      Buffers b(rr.m_page);
      ASSERT_EQ(rr.BegClefRecognize(&clef, &b.all, &rr.m_pageDescr->stave[0], 0), k.kind);
    }
    // A measure of four line distances' notes wiped, ending 20 pixels
    // right of the clef drawn into it.
    const int x0 = (c.left + c.right) / 2, width = clef.right - clef.left;
    const QZRECT band{int16_t(clef.left - 1), int16_t(c.top - 2 * c.spacing), int16_t(clef.right + 1),
                      int16_t(c.bottom + 2 * c.spacing)};
    for (bool drawn : {false, true}) {
      SCOPED_TRACE(drawn ? "with the clef" : "without");
      CorpusStave changed = c;
      changed.Wipe(x0, x0 + 4 * c.spacing + width + 20);
      if (drawn) changed.Move(band, x0 + 4 * c.spacing - clef.left, 0, c.page);
      CRecogRoutines::SetPageNotationMaker(&MakeRecording);
      CRecogRoutines rr;
      CRecogRoutines::SetPageNotationMaker(nullptr);
      g_clefs.clear();
      ASSERT_TRUE(changed.page.Load(rr));
      Buffers b(rr.m_page);
      QZRECT measure{int16_t(x0), int16_t(c.top), int16_t(x0 + 4 * c.spacing + width + 20), int16_t(c.bottom)};
      EXPECT_EQ(rr.ClefRecognize(&measure, &b.all, 0), 0);
      if (!drawn) {
        EXPECT_TRUE(g_clefs.empty());
        EXPECT_EQ(b.list[0], 4);
        continue;
      }
      ASSERT_EQ(g_clefs.size(), 1u);
      EXPECT_EQ(g_clefs[0].stave, 0);
      EXPECT_EQ(g_clefs[0].kind, k.kind + 128);
      EXPECT_NEAR(g_clefs[0].rect.left, x0 + 4 * c.spacing, c.spacing / 2);
      ASSERT_EQ(b.list[0], 8);
      EXPECT_EQ(b.list[4], g_clefs[0].rect.left);
    }
  }
}

// Two bars from the second line to the fourth, a line distance apart, at
// the stave start are a percussion clef when no other clef qualifies; one
// bar is no clef.
TEST(Clefs, PercussionClefNeedsTwoBars) {
  for (int bars : {2, 1}) {
    SCOPED_TRACE(bars);
    InkPage page(1200, 600);
    page.Stave(100, 1100, 200, 24, 3);
    const int y1 = 200 + 24 + 1, y3 = 200 + 72 + 1;
    page.Fill(140, y1, 146, y3 + 1);
    if (bars == 2) page.Fill(158, y1, 164, y3 + 1);
    CRecogRoutines rr;
    ASSERT_TRUE(page.Load(rr));
    ASSERT_EQ(rr.m_pageDescr->staveCount, 1);
    Buffers b(rr.m_page);
    QZRECT found{};
    EXPECT_EQ(rr.BegClefRecognize(&found, &b.all, &rr.m_pageDescr->stave[0], 0), bars == 2 ? 10 : 0);
  }
}
