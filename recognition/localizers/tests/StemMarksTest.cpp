// The marks a stem attaches to its notes on a drawn page: the accidental of
// a head right of the stick, dots searched on a line and in a space and the
// stem's common dot count, articulation flags with their rectangles, the
// fermata query, and the box of a grace note's stem.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRLE.h"
#include "recognition/driver/IRecognitionHost.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/symbols/tests/DrawnPage.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"
#include "varnok/tests/BiasedLibrary.h"
#include "varnok/tests/VarnokTestUtil.h"

namespace {

// A page with a stave of line distance 20 whose top line lies at row top,
// its lines `thick` rows (not drawn unless asked), and a page model with
// or without the run-length image.
struct Fixture {
  InkPage image{300, 300};
  CRecogRoutines rr;
  PageDescr* descr = nullptr;
  CStaffCuts cuts{descr};
  StaveDescr stave{};
  CLocStaveParams params;
  std::vector<int16_t> store = std::vector<int16_t>(11 * 2000);
  int16_t* buffers[11];
  CLocPage* page = nullptr;

  Fixture(int top, int thick) {
    stave.w[StaveDescr::kSpacing] = 20;
    stave.w[StaveDescr::kLineThickness] = thick;
    stave.w[StaveDescr::kLeftX] = 10;
    stave.w[StaveDescr::kRightX] = 290;
    stave.w[StaveDescr::kCutCount] = 2;
    for (int c = 0; c < 2; ++c) {
      stave.cut[c].x = c ? 290 : 10;
      stave.cut[c].lineCount = 5;
      for (int k = 0; k < 5; ++k) stave.cut[c].y[k] = top + 20 * k;
    }
    for (int k = 0; k < 11; ++k) buffers[k] = &store[size_t(k) * 2000];
  }
  ~Fixture() { delete page; }
  void Load(bool withImage = true) {
    ASSERT_TRUE(image.LoadImageOnly(rr));
    params.Set(&stave, &rr.m_page, 24, 24, 0);
    params.SetTrBufs(&buffers, 2000);
    page = new CLocPage(withImage ? &rr.m_rle : nullptr, &cuts, &rr);
  }
};

CLocNote Head(int step, const CRect& r, bool left) {
  CLocNote n;
  n.m_step = step;
  n.m_notehead = r;
  n.m_left = left;
  n.m_solid = 1;
  n.m_recognized = 1;
  return n;
}

// The sharp of the accidental tests, at x, centred on row yc (stave height 80).
void Sharp(InkPage& p, int x, int yc) {
  const int a = 32;
  p.Fill(x + 5, yc - a + 4, x + 8, yc + a);
  p.Fill(x + 14, yc - a, x + 17, yc + a - 4);
  p.Slant(x, yc - 10 + 3, x + 21, yc - 10 - 3, 7);
  p.Slant(x, yc + 10 + 3 - 6, x + 21, yc + 10 - 3 - 6, 7);
}

// Answers the hidden setting that lets bowing signs be looked for.
class BowingHost : public IRecognitionHost {
 public:
  explicit BowingHost(bool on) : m_on(on) {}
  int MessageBoxInMainThread(const CString&, const CString&) override { return 1; }
  bool GetHiddenPropertyValue_bool(int id) override { return id == 523 && m_on; }
  bool m_on;
};

}  // namespace

TEST(StemMarks, AHeadRightOfTheStickLooksForItsAccidentalBeyondTheStick) {
  // A sharp, then the stick, then the head right of it (a chord with a
  // second); the stave's lines at 160..240, the head on the middle line.
  struct Case {
    const char* what;
    bool left;  // the head claims to lie left of the stick
    uint32_t code;
  };
  const Case cases[] = {
      {"right of the stick: the search starts at the stick", false, 0x80},
      {"taken as left of it, the stick bars the way", true, CLocNote::kNoAccidental},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(160, 3);
    Sharp(f.image, 114, 200);
    f.image.Fill(140, 150, 143, 262);
    f.image.Ellipse(144, 191, 24, 18);
    f.Load();
    CLocStem stem(f.page, true);
    stem.m_rcStem = CRect(140, 150, 143, 262);
    stem.m_rcFull = CRect(140, 150, 168, 262);
    stem.InsertNote(Head(132, CRect(144, 191, 168, 209), c.left), false);
    stem.SortNotesByPitch();
    EXPECT_EQ(stem.RecognizeNotesAccidentals(f.params, 1), c.code == 0x80 ? 1 : 0);
    const CLocNote& note = *stem.GetSortedNote(0);
    EXPECT_EQ(note.m_accidentalCode, c.code);
    if (c.code == 0x80) {
      EXPECT_EQ(note.m_accidentalFlag, 1) << "the mark is stored";
      EXPECT_EQ(note.m_accidental.left, 114);
      EXPECT_EQ(stem.m_rcFull.left, 114) << "the full rectangle takes the accidental in";
      EXPECT_EQ(stem.m_rcFull.top, 150);
    }
  }
}

TEST(StemMarks, CommonDotCount) {
  struct Case {
    std::vector<int> dots;
    int common;
    int right;  // m_dotsRight, 0 when unset
  };
  const Case cases[] = {
      {{1, 1, 2}, 1, 130},
      {{1, 2}, 1, 130},
      {{0, 0, 2}, 0, 0},
      {{2, 2, 1}, 2, 140},
  };
  for (const Case& c : cases) {
    CLocStem stem;
    stem.m_rcNotes = CRect(100, 50, 120, 120);
    stem.m_rcFull = stem.m_rcNotes;
    for (size_t i = 0; i < c.dots.size(); ++i) {
      CLocNote n = Head(130 + 2 * int(i), CRect(100, 100 - 20 * int(i), 120, 118 - 20 * int(i)), true);
      // Single dots end at 130, pairs at 140.
      if (c.dots[i]) n.SetDots(c.dots[i], CRect(124, 100, c.dots[i] == 1 ? 130 : 140, 106));
      stem.InsertNote(n, false);
    }
    stem.UnifyDots();
    EXPECT_EQ(stem.m_nDots, c.common);
    if (c.common) {
      EXPECT_EQ(stem.m_xDotsRight, c.right);
      EXPECT_EQ(stem.m_rcFull.right, c.right);
    } else {
      EXPECT_EQ(stem.m_rcFull.right, 120);
    }
  }
}

TEST(StemMarks, DotsOfTwoNotesALineApart) {
  // Two heads on lines a third apart (rows 140 and 160, steps 132 and 130);
  // the dot network is a stand-in that confirms every candidate.
  varnok::BiasedLibrary dots("dotNet", 2, 0, varnok::pageWith(300, 300, {}));
  varnok::Varnok& facade = dots.facade;

  struct Search {
    const char* what;
    void (CLocStem::*search)(CLocStaveParams&);
  };
  const Search searches[] = {{"several dots per note, confirmed", &CLocStem::RecognizeNotesDots_old},
                             {"then one dot per search, never a dot a note already has", &CLocStem::RecognizeNotesDots}};
  struct Case {
    const char* what;
    std::vector<int> dotRows;  // top rows of 6-pixel dots right of the heads
    int upperTop, lowerTop;    // the dots the notes get (-1 none)
  };
  const Case cases[] = {
      {"each in the space above its line", {127, 147}, 127, 147},
      {"one dot between the heads goes to the upper note only", {147}, 147, -1},
  };
  for (const Case& c : cases)
    for (const Search& s : searches) {
      SCOPED_TRACE(std::string(c.what) + ", " + s.what);
      Fixture f(100, 3);
      f.image.Ellipse(100, 151, 24, 18);
      f.image.Ellipse(100, 131, 24, 18);
      f.image.Fill(121, 60, 124, 160);
      for (int y : c.dotRows) f.image.Fill(131, y, 137, y + 6);
      f.Load();
      f.rr.m_facade = &facade;
      CLocStem stem(f.page, true);
      stem.m_rcStem = CRect(121, 60, 124, 160);
      stem.InsertNote(Head(132, CRect(100, 131, 124, 149), true), false);
      stem.InsertNote(Head(130, CRect(100, 151, 124, 169), true), false);
      stem.SortNotesByPitch();
      stem.m_rcNotes = CRect(100, 131, 124, 169);
      (stem.*s.search)(f.params);
      const CLocNote& upper = *stem.GetSortedNote(0);
      const CLocNote& lower = *stem.GetSortedNote(1);
      ASSERT_EQ(upper.m_step, 132);
      EXPECT_EQ(upper.m_dots, 1);
      EXPECT_EQ(upper.m_dotsRect.top, c.upperTop);
      EXPECT_EQ(lower.m_dots, c.lowerTop < 0 ? 0 : 1);
      if (c.lowerTop >= 0) { EXPECT_EQ(lower.m_dotsRect.top, c.lowerTop); }
      f.rr.m_facade = nullptr;
    }
}

TEST(StemMarks, ArticulationFlagsAndRectangles) {
  // A head at rows 100..118 with its stick up to row 40; the stave below
  // it (top line at row 200).
  struct Case {
    const char* what;
    std::function<void(InkPage&)> draw;
    bool image;  // the page has its run-length image
    int result;
    int flags;
    bool bowing = false;  // the hidden setting for bowing signs
    int mask = ~0;        // the flags compared
  };
  auto arc = [](InkPage& p, int cx, int cy) {
    for (int y = cy - 14; y <= cy; ++y)
      for (int x = cx - 14; x <= cx + 14; ++x) {
        const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d2 >= 100 && d2 <= 196) p.Set(x, y);
      }
    p.Fill(cx - 2, cy - 5, cx + 3, cy);
  };
  const Case cases[] = {
      {"an accent above", [](InkPage& p) { p.Slant(100, 16, 122, 24, 3); p.Slant(100, 32, 122, 24, 3); }, true, 1,
       0x10},
      {"an accent on a page without its image: the flag stays, the answer is 0",
       [](InkPage& p) { p.Slant(100, 16, 122, 24, 3); p.Slant(100, 32, 122, 24, 3); }, false, 0, 0x10},
      {"a staccato dot below", [](InkPage& p) { p.Fill(108, 121, 112, 125); }, true, 1, 0x800},
      {"a fermata above: no staccato is sought",
       [&arc](InkPage& p) { arc(p, 112, 34); p.Fill(108, 121, 112, 125); }, true, 1, 0x4},
      {"nothing", [](InkPage&) {}, true, 0, 0},
      {"a mordent above the stem",
       [](InkPage& p) {
         // Three peaks and valleys on both outlines, the lower one leading.
         auto top = [](int x) { return 10 + std::abs((std::min(x, 40) % 16) - 8); };
         for (int x = 0; x <= 40; ++x) p.Fill(92 + x, top(x), 93 + x, top(x + 3) + 6);
       },
       true, 1, 0x1000, false, 0xF000},
      {"a bowing bracket above, looked for under the hidden setting",
       [](InkPage& p) { p.Fill(98, 20, 126, 24); p.Fill(98, 20, 101, 36); p.Fill(123, 20, 126, 36); }, true, 1,
       0x2, true},
      {"the same bracket without the setting",
       [](InkPage& p) { p.Fill(98, 20, 126, 24); p.Fill(98, 20, 101, 36); p.Fill(123, 20, 126, 36); }, true, 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(200, 5);
    f.image.Ellipse(100, 100, 24, 18);
    f.image.Fill(121, 40, 124, 108);
    c.draw(f.image);
    f.Load(c.image);
    BowingHost host(c.bowing);
    CLocScoreCreator creator(nullptr, nullptr);
    creator.m_pHost = &host;
    f.rr.m_pCreator = &creator;
    CLocStem stem(f.page, true);
    stem.m_rcStem = CRect(121, 40, 124, 108);
    stem.m_rcNotes = CRect(100, 100, 124, 118);
    stem.InsertNote(Head(134, stem.m_rcNotes, true), false);
    stem.SortNotesByPitch();
    EXPECT_EQ(stem.RecognizeArticulation(f.params), c.result);
    EXPECT_EQ(stem.m_nArticulation & c.mask, c.flags);
    if (c.flags == 0x10) { EXPECT_LE(stem.m_arcArticulation[4].bottom, 40); }
    if (c.flags == 0x800) { EXPECT_GE(stem.m_arcArticulation[11].top, 118); }
    if (c.flags == 0x1000) { EXPECT_EQ(stem.m_arcArticulation[12], CRect(92, 10, 133, 24)); }
    if (c.flags == 0x2) { EXPECT_EQ(stem.m_arcArticulation[1].bottom, 36); }
    if (c.flags == 0x4) {
      CRect inside(110, 25, 114, 30), outside(150, 25, 154, 30);
      EXPECT_TRUE(stem.IsFermata(inside));
      EXPECT_FALSE(stem.IsFermata(outside));
    }
    f.rr.m_pCreator = nullptr;
  }
}

TEST(StemMarks, GraceNoteStemBox) {
  // A small note in a drawn stave (lines at rows 100..180): a head 13 wide
  // and a stem of `stem` rows at column 150 ending at row 160.
  struct Case {
    const char* what;
    int stem;
    bool found;
  };
  const Case cases[] = {
      {"a stem two line distances tall", 40, true},
      {"too little ink in the most inked column", 12, false},
      {"a stem run shorter than 1.5 line distances", 24, false},
      {"a stem run taller than 3.1 line distances", 70, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(100, 3);
    f.image.Stave(0, 300, 100, 20, 3);
    f.image.Ellipse(139, 155, 13, 10);
    f.image.Fill(150, 160 - c.stem, 152, 160);
    f.Load();
    CLocStem stem(f.page, true);
    CRect r(130, 95, 160, 185);
    EXPECT_EQ(stem.ImproveGraceNoteRect(&r, f.params), c.found ? 1 : 0);
    if (c.found) {
      EXPECT_EQ(r.left, 150 - 12);
      EXPECT_EQ(r.right, 150 + 12);
      EXPECT_EQ(r.top, 120);
      EXPECT_GE(r.bottom, 163);
      EXPECT_LE(r.bottom, 170);
    }
  }
}
