// The leftover-object scan: cutting ink into rectangles (merging, the
// profile scan, the rise that starts an object), the list's queries (the
// piece above a rest, joining pairs, the stave of a rectangle, the
// whole-note clean-up), and drawn pages where a rest, a whole note and a
// measure-repeat sign are the ink left for the scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CEmfWholeNote.h"
#include "recognition/localizers/CLocLostLocalizer.h"
#include "recognition/localizers/CLocRest.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/localizers/tests/SymbolPage.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"
#include "varnok/tests/VarnokTestUtil.h"

namespace {

QZRECT Q(int l, int t, int r, int b) { return {int16_t(l), int16_t(t), int16_t(r), int16_t(b)}; }
bool Same(const QZRECT& a, const QZRECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A page for the scan: SymbolPage with the page information whose bitmap
// header gives the page size, and the scan's bit mask with the dynamics off.
struct ScanPage : SymbolPage {
  BITMAPINFO header{};
  IMGSTRUCT image1{}, image2{};
  RECOGNIZED_PAGE_INFO info;
  explicit ScanPage(int d = 20, bool lines = true) : SymbolPage(d, 220, lines) {
    header.bmiHeader.biWidth = kWidth;
    header.bmiHeader.biHeight = kHeight;
    image1.bitmapInfo = image2.bitmapInfo = &header;
    info.pageImage = &image1;
    info.greyPage = &image2;
  }
  CLocLostLocalizer Scan(CEmfWholeNote* collector = nullptr) {
    return CLocLostLocalizer(&rr.m_rle, &cuts, &info, descr.get(), &page, collector);
  }
};

// The networks the scan asks, answering one class for every rectangle:
// output 0 is the network's own symbol (whole note, measure repeat), 1 none.
class Networks {
 public:
  // rest >= 0: the rest network answers that output (0: the quarter rest)
  // for every window; without it the rest network is not loaded.
  Networks(unsigned wholeNote, unsigned simile, int rest = -1) {
    const varnok::Environment* before = varnok::Environment::get();
    m_previous = before ? before->getResourcesDir() : std::string();
    varnok::writeNet(m_folder.path(), "wholeNotesNet", 2, varnok::biasNet(2, wholeNote));
    varnok::writeNet(m_folder.path(), "SimileMarkNet", 2, varnok::biasNet(2, simile));
    if (rest >= 0) varnok::writeNet(m_folder.path(), "restsNet", 11, varnok::biasNet(11, unsigned(rest)));
    varnok::Environment::init(m_folder.path() + "/");
    auto image = varnok::pageWith(SymbolPage::kWidth, SymbolPage::kHeight, {});
    m_facade.setSourceImage(image);
    m_facade.loadNets();
  }
  ~Networks() {
    if (!m_previous.empty()) varnok::Environment::init(m_previous);
  }
  const varnok::Varnok& facade() const { return m_facade; }

 private:
  varnok::ScopedFolder m_folder;
  std::string m_previous;
  varnok::Varnok m_facade;
};

void QuarterRest(SymbolPage& p, int x) {
  const int y = p.Y(0) + p.d / 2;
  p.Polygon(x, y, {{0.0, 0.1}, {0.45, 0.0}, {1.0, 0.8}, {0.4, 1.1}});
  p.Polygon(x, y, {{0.55, 1.05}, {1.0, 0.8}, {0.62, 1.7}, {0.35, 1.7}});
  p.Polygon(x, y, {{0.35, 1.7}, {0.62, 1.7}, {0.98, 2.2}, {0.7, 2.4}});
  p.Polygon(x, y, {{0.02, 2.15}, {0.95, 2.2}, {0.9, 2.45}, {0.05, 2.45}});
  p.Polygon(x, y, {{0.02, 2.3}, {0.3, 2.3}, {0.55, 3.0}, {0.35, 3.0}});
}
// A whole note centred on row cy.
void WholeNote(SymbolPage& p, int x, int cy) {
  p.Oval(x, cy - int(0.55 * p.d), 0, 0, 1.7, 1.1, 0.62, 0.86, -0.6);
}
// The measure-repeat sign with its slash centred on column x.
void RepeatSign(SymbolPage& p, int x) {
  const int h = p.Y(3) - p.Y(1);
  for (int y = p.Y(1); y < p.Y(3); ++y) {
    const int cx = x + (h / 2 - (y - p.Y(1))) * 3 / 5;
    p.Ink(cx - 4, y, cx + 4, y + 1);
  }
  p.Oval(x - 18, p.Y(1) + 4, 0, 0, 0.6, 0.6);
  p.Oval(x + 6, p.Y(2) + 4, 0, 0, 0.6, 0.6);
}

bool Covers(const CRect& outer, const CRect& inner, int slack) {
  return outer.left <= inner.left + slack && outer.top <= inner.top + slack && outer.right >= inner.right - slack &&
         outer.bottom >= inner.bottom - slack;
}

}  // namespace

TEST(LeftoverCutting, TouchingPiecesMergeAndCrossingBarsStayApart) {
  struct Case {
    const char* what;
    QZRECT a, b;
    bool collide;
  } cases[] = {
      {"a corner of b inside a", Q(10, 10, 20, 20), Q(15, 15, 30, 30), true},
      {"corners on each other's edges", Q(10, 10, 20, 20), Q(20, 20, 30, 30), true},
      {"one inside the other", Q(10, 10, 40, 40), Q(20, 20, 30, 30), true},
      {"a plus sign", Q(10, 18, 40, 22), Q(23, 5, 27, 35), false},
      {"apart by a column", Q(10, 10, 20, 20), Q(21, 10, 30, 20), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.collide, CLocLostLocalizer::CheckForRectCollision(c.a, c.b));
    EXPECT_EQ(c.collide, CLocLostLocalizer::CheckForRectCollision(c.b, c.a));
  }
  // A union that reaches a third entry takes it in as well.
  ScanPage p;
  CLocLostLocalizer scan = p.Scan();
  scan.AddRectangle(Q(0, 0, 10, 10), true);
  scan.AddRectangle(Q(30, 0, 40, 10), true);
  scan.AddRectangle(Q(100, 0, 110, 10), true);
  scan.AddRectangle(Q(5, 5, 32, 8), true);
  ASSERT_EQ(2u, scan.Entries().size());
  EXPECT_TRUE(Same(Q(100, 0, 110, 10), scan.Entries()[0].r));
  EXPECT_TRUE(Same(Q(0, 0, 40, 10), scan.Entries()[1].r));
  // The plus sign's bars stay two entries.
  scan.AddRectangle(Q(200, 18, 240, 22), true);
  scan.AddRectangle(Q(223, 5, 227, 35), true);
  EXPECT_EQ(4u, scan.Entries().size());
  // A page of many small objects: the list grows past its first room and
  // keeps every entry.
  for (int k = 0; k < 450; ++k) scan.AddRectangle(Q(300 + 4 * (k % 150), 100 + 4 * (k / 150), 302 + 4 * (k % 150), 102 + 4 * (k / 150)), true);
  ASSERT_EQ(454u, scan.Entries().size());
  EXPECT_TRUE(Same(Q(300, 100, 302, 102), scan.Entries()[4].r));
  EXPECT_TRUE(Same(Q(896, 108, 898, 110), scan.Entries()[453].r));
}

TEST(LeftoverCutting, ProfileScanThresholdsAndRangeEnds) {
  struct Case {
    const char* what;
    std::vector<int16_t> profile;
    int threshold, from;
    int a, b, next;
  } cases[] = {
      {"a piece", {0, 0, 3, 4, 3, 0, 0}, 1, 0, 2, 5, 5},
      {"equal to the threshold continues but never starts", {2, 2, 3, 2, 2, 1, 0}, 2, 0, 2, 5, 5},
      {"only values at the threshold: nothing", {2, 2, 2}, 2, 0, -1, -1, 3},
      {"runs to the range's end: ends one before it", {0, 5, 5, 5}, 1, 0, 1, 3, 4},
      {"from the next start", {3, 0, 3, 3, 0}, 1, 1, 2, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int a = 0, b = 0;
    const int next = CLocLostLocalizer::Scan(c.from, int(c.profile.size()), c.threshold, c.profile.data(), a, b);
    EXPECT_EQ(c.a, a);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.next, next);
  }
  // Runs of one sign are summed into their first (rise) or last (fall) place.
  std::vector<int16_t> v = {0, 2, 3, 0, -1, -4, 5, -2, 0};
  CLocLostLocalizer::FindEnds(v.data(), int(v.size()));
  EXPECT_EQ((std::vector<int16_t>{0, 5, 0, 0, 0, -5, 5, -2, 0}), v);
}

TEST(LeftoverCutting, ObjectsStartAtRisesOfMoreThanThreeAndAreAtMostHalfAStaveWide) {
  // No staff lines: a region holds blocks of several heights and widths.
  struct Case {
    const char* what;
    int width, height;
    bool found;
  } cases[] = {
      {"a rise of 4", 10, 4, true},
      {"a rise of exactly 3", 10, 3, false},
      {"narrower than half a stave", 30, 10, true},
      {"wider than half a stave", 60, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScanPage p(20, false);
    p.Ink(100, 100, 100 + c.width, 100 + c.height);
    p.Load();
    CLocLostLocalizer scan = p.Scan();
    scan.LocalizeInRect(Q(50, 80, 300, 140), 40);
    ASSERT_EQ(c.found ? 1u : 0u, scan.Entries().size());
    if (!c.found) continue;
    const QZRECT& r = scan.Entries()[0].r;
    EXPECT_TRUE(r.left >= 99 && r.left <= 100 && r.right >= 100 + c.width - 2 && r.right <= 100 + c.width);
    EXPECT_EQ(100, r.top);
    EXPECT_GE(r.bottom, 100 + c.height - 1);
  }
}

TEST(LeftoverList, PieceAboveARestJoinedPairsAndTheStaveOfARectangle) {
  ScanPage p;
  CLocLostLocalizer scan = p.Scan();
  // The rest: 20 wide, 40 high at (100, 100).
  const CRect rest(100, 100, 120, 140);
  struct Case {
    const char* what;
    QZRECT piece;
    bool consumed;
    bool found;
  } cases[] = {
      {"just above", Q(95, 85, 115, 95), false, true},
      {"19 rows above", Q(100, 70, 110, 81), false, true},
      {"half its height above", Q(100, 70, 110, 80), false, false},
      {"more than half its width to the left", Q(89, 85, 110, 95), false, false},
      {"more than half its width to the right", Q(105, 85, 131, 95), false, false},
      {"reaching into the rest", Q(100, 90, 110, 101), false, false},
      {"already taken", Q(100, 85, 110, 95), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scan.Entries() = {{c.piece, c.consumed}};
    EXPECT_EQ(c.found ? 0 : -1, scan.SearchAboveRect(rest));
  }

  // Pairs are joined when neither holds the other and the union fits the limit.
  EXPECT_TRUE(CLocLostLocalizer::ShouldConnectRects(Q(0, 0, 10, 10), Q(30, 30, 40, 40), 40));
  EXPECT_FALSE(CLocLostLocalizer::ShouldConnectRects(Q(0, 0, 10, 10), Q(30, 30, 41, 40), 40));
  EXPECT_FALSE(CLocLostLocalizer::ShouldConnectRects(Q(0, 0, 20, 20), Q(5, 5, 10, 10), 40));

  // Entries mostly (over 399 per mille of the smaller) covered by a whole note go.
  scan.Entries() = {{Q(0, 0, 10, 10), false}, {Q(6, 0, 16, 10), false}, {Q(7, 0, 17, 10), false},
                    {Q(100, 0, 110, 10), false}};
  scan.DeleteWholeNotesRectangles({varnok::Rect(0, 0, 10, 10)});
  ASSERT_EQ(2u, scan.Entries().size());
  EXPECT_TRUE(Same(Q(100, 0, 110, 10), scan.Entries()[0].r));
  EXPECT_TRUE(Same(Q(7, 0, 17, 10), scan.Entries()[1].r));

  // The stave: by height inside the stave's columns, by distance to the
  // nearer end beyond them; the first of two at equal distance.
  PageDescr two{};
  two.staveCount = 2;
  for (int s = 0; s < 2; ++s) {
    StaveDescr& d = two.stave[s];
    d.w[StaveDescr::kCutCount] = 2;
    for (int c = 0; c < 2; ++c) {
      d.cut[c].x = c ? 500 : 100;
      d.cut[c].lineCount = 5;
      for (int k = 0; k < 5; ++k) d.cut[c].y[k] = 100 + 200 * s + 10 * k;
    }
  }
  CLocLostLocalizer staves(nullptr, nullptr, nullptr, &two, nullptr, nullptr);
  EXPECT_EQ(0, staves.FindStave(CRect(300, 100, 310, 110)));
  EXPECT_EQ(1, staves.FindStave(CRect(300, 240, 310, 250)));
  EXPECT_EQ(0, staves.FindStave(CRect(300, 210, 310, 220)));  // centre 215: 95 from both
  EXPECT_EQ(1, staves.FindStave(CRect(0, 300, 10, 310)));
  EXPECT_EQ(0, staves.FindStave(CRect(0, 0, 2, 2)));
  CLocLostLocalizer none(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(0, none.FindStave(CRect(0, 0, 2, 2)));
}

TEST(LeftoverScan, RestWholeNoteAndMeasureRepeatLeftOnTheStave) {
  struct Case {
    const char* what;
    unsigned simile;  // the simile network's answer: 0 the sign, 1 none
    int repeats;
  } cases[] = {{"the network confirms the sign", 0, 1}, {"the network sees no sign", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Networks nets(0, c.simile);
    ScanPage p;
    QuarterRest(p, 100);
    const CRect rest = p.TakeBox();
    WholeNote(p, 250, p.Y(2) + p.d / 2);  // the third space: position 131
    const CRect note = p.TakeBox();
    RepeatSign(p, 450);
    const CRect sign = p.TakeBox();
    p.Load();
    p.page.SetVarnok(&nets.facade());
    CEmfWholeNote collector(&p.cuts, &p.page);
    CLocLostLocalizer scan = p.Scan(&collector);
    scan.SetMask(scan.GetMask() & ~CLocLostLocalizer::kDynamics);
    scan.StartRecognition(nullptr);

    ASSERT_EQ(1, p.page.m_mgrRest.GetSize());
    const auto* r = p.page.m_mgrRest.Get(0);
    EXPECT_EQ(CLocRest::kQuarter, r->duration);
    EXPECT_TRUE(Covers(rest, r->rect, 2)) << r->rect.left << "," << r->rect.top << "," << r->rect.right;

    ASSERT_EQ(1, collector.GetCollectedCount(0));
    const CLocStem& whole = collector.GetCollected(0, 0);
    ASSERT_EQ(1, whole.GetNoteCount());
    EXPECT_EQ(131, whole.GetLocNote(0).m_step);
    EXPECT_TRUE(whole.m_bWhole);

    ASSERT_EQ(c.repeats, p.page.m_mgrMeasureRepeat.GetSize());
    if (c.repeats) {
      EXPECT_TRUE(Covers(sign, p.page.m_mgrMeasureRepeat.GetSymbol(0)->rect, 4));
    }
    // What nobody took stays in the list: the sign's pieces when it was
    // refused, never the rest or the note.
    bool signLeft = false;
    for (const auto& e : scan.Entries()) {
      const CRect er(e.r.left, e.r.top, e.r.right, e.r.bottom);
      CRect common;
      EXPECT_FALSE(common.IntersectRect(&er, &rest));
      EXPECT_FALSE(common.IntersectRect(&er, &note));
      if (common.IntersectRect(&er, &sign)) signLeft = true;
    }
    EXPECT_EQ(c.repeats == 0, signLeft);
    // A piece of the sign left over on its own finds the same sign again:
    // it stays one record.
    if (c.repeats) {
      CRect piece(sign.left, sign.top, (sign.left + sign.right) / 2, sign.bottom);
      EXPECT_TRUE(scan.RecognizeInRect(piece));
      EXPECT_EQ(1, p.page.m_mgrMeasureRepeat.GetSize());
    }
  }
}

// The sign of a clean engraving is wider than the scan's widest object (half
// a stave height): the scan hands over a dot and a part of the slash, and
// the far part of the sign is in no rectangle at all. The sign is found in
// the ink around a piece, once, and every piece of it is taken.
TEST(LeftoverScan, AMeasureRepeatWiderThanHalfAStaveIsFoundWhole) {
  Networks nets(1, 0);
  ScanPage p;
  p.EngravedRepeatSign(300);
  const CRect sign = p.TakeBox();
  p.Load();
  p.page.SetVarnok(&nets.facade());
  CLocLostLocalizer scan = p.Scan();
  scan.SetMask(scan.GetMask() & ~CLocLostLocalizer::kDynamics);
  scan.StartRecognition(nullptr);
  ASSERT_EQ(1, p.page.m_mgrMeasureRepeat.GetSize());
  const CRect& found = p.page.m_mgrMeasureRepeat.GetSymbol(0)->rect;
  EXPECT_NEAR(found.left, sign.left, 1);
  EXPECT_NEAR(found.right, sign.right, 1);
  for (const auto& e : scan.Entries()) {
    const CRect er(e.r.left, e.r.top, e.r.right, e.r.bottom);
    CRect common;
    EXPECT_FALSE(common.IntersectRect(&er, &sign)) << er.left << "," << er.top << "," << er.right;
  }
}

// A whole note on a line is left over in pieces when the line is taken out
// between its sides. Once the note is taken from one piece, the others are
// part of it: read again, a piece would be a second note, or a quarter rest
// to the rest network, which answers "quarter rest" for anything here.
TEST(LeftoverScan, ThePiecesOfATakenWholeNoteAreNotReadAgain) {
  Networks nets(0, 1, 0);
  ScanPage p;
  WholeNote(p, 250, p.Y(2));  // on the middle line
  const CRect note = p.TakeBox();
  p.Load();
  p.page.SetVarnok(&nets.facade());
  CEmfWholeNote collector(&p.cuts, &p.page);
  CLocLostLocalizer scan = p.Scan(&collector);
  scan.SetMask(scan.GetMask() & ~CLocLostLocalizer::kDynamics);
  scan.StartLocalization();
  // The right side of the note, as the line's removal leaves it, after the
  // piece the note is found from.
  scan.Entries().push_back({Q(note.right - 12, note.top, note.right, note.bottom), false});
  scan.CallRecognize(nullptr);
  int notes = 0;
  for (int i = 0; i < collector.GetCollectedCount(0); ++i) notes += collector.GetCollected(0, i).GetNoteCount();
  EXPECT_EQ(1, notes);
  EXPECT_EQ(0, p.page.m_mgrRest.GetSize());
  for (const auto& e : scan.Entries()) {
    const CRect er(e.r.left, e.r.top, e.r.right, e.r.bottom);
    CRect common;
    EXPECT_FALSE(common.IntersectRect(&er, &note)) << er.left << "," << er.top << "," << er.right << "," << er.bottom;
  }
}

TEST(LeftoverScan, ThePageStageEntersTheWholeNoteIntoItsStave) {
  Networks nets(0, 1);
  // A head read where a time signature was recognised is one of its
  // digits, and stays out of the stave.
  for (const bool onTimeSignature : {false, true}) {
    SCOPED_TRACE(onTimeSignature);
    ScanPage p;
    QuarterRest(p, 100);
    WholeNote(p, 250, p.Y(2) + p.d / 2);
    const CRect note = p.TakeBox();
    p.Load();
    p.page.SetVarnok(&nets.facade());
    if (onTimeSignature) p.page.m_mgrTimeSign.Add(1, 0, note, 4, 4);
    std::vector<varnok::Rect> left;
    p.page.RecognizeOtherSymbols(&p.info, p.descr.get(), &left, nullptr);
    EXPECT_EQ(1, p.page.m_mgrRest.GetSize());
    if (onTimeSignature) {
      EXPECT_EQ(0, p.stave().GetStemCount());
      continue;
    }
    ASSERT_EQ(1, p.stave().GetStemCount());
    const CLocStem& stem = p.stave().GetLocStem(0);
    EXPECT_TRUE(stem.m_bWhole);
    ASSERT_EQ(1, stem.GetNoteCount());
    EXPECT_EQ(131, stem.GetLocNote(0).m_step);
    // The rectangles left are handed out one pixel larger than the list's
    // exclusive edges; none lies on the rest or the note.
    for (const varnok::Rect& r : left) EXPECT_FALSE(r.x >= 95 && r.x < 300 && r.y > p.Y(0) && r.y < p.Y(4));
  }
}
