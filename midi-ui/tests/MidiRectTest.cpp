// The rectangles of the MIDI grid views: hit tests with their edges, frame
// states of narrow, flat and tied rectangles, selection of tied pieces, the
// bar rectangle's event mapping and its searches.
#include <gtest/gtest.h>

#include "midi-ui/CMidiRect.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/tests/MidiTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

// All four edges count as inside, unlike the Win32 function of the same name, which leaves out the
// right and bottom edges. Code that relies on this would miss the last pixel if the test became
// half-open.
TEST(MidiRect, PointsOnTheEdgesAreInside) {
  const CRect r(10, 20, 30, 40);
  struct Case {
    int x, y;
    bool in;
  } cases[] = {{10, 20, true}, {30, 40, true}, {20, 30, true}, {9, 30, false}, {31, 30, false}, {20, 41, false}};
  for (const Case& c : cases) EXPECT_EQ(PtInRect(r, c.x, c.y, 1.0, 1.0), c.in) << c.x << "," << c.y;
  // Zoomed: (10, 20, 30, 40) at 0.5 is (5, 10, 15, 20).
  EXPECT_TRUE(PtInRect(r, 15, 20, 0.5, 0.5));
  // The rectangle is scaled, not the point: the right edge 30 becomes 15 at zoom 0.5, so 16 is
  // already outside.
  EXPECT_FALSE(PtInRect(r, 16, 20, 0.5, 0.5));
}

// The margin is 2 and inclusive, so y 2 still hits the top edge at 0. Side bits combine at
// corners, but a point near two opposite edges counts as inside: in a rectangle 4 wide, x 2 is
// within 2 of both 0 and 4.
TEST(MidiRect, FrameStatesOfEdgesCornersAndShapes) {
  const CRect wide(0, 0, 100, 50);
  struct Case {
    CRect r;
    int x, y;
    RectFrameState state;
  } cases[] = {
      {wide, 50, 25, kFrameInside},
      {wide, 1, 25, kFrameLeft},
      {wide, 99, 25, kFrameRight},
      {wide, 50, 2, kFrameTop},
      {wide, 50, 49, kFrameBottom},
      {wide, 0, 0, kFrameLeft | kFrameTop},
      {wide, 100, 50, kFrameRight | kFrameBottom},
      {wide, 101, 25, kFrameOutside},
      {CRect(0, 0, 4, 50), 2, 25, kFrameInside},   // narrow: both side bits
      {CRect(0, 0, 100, 4), 50, 2, kFrameInside},  // flat: top and bottom
  };
  for (const Case& c : cases) EXPECT_EQ(PtInFrame(c.r, c.x, c.y, 2), c.state) << c.x << "," << c.y;
  // The margin is not zoomed: the right edge lies at 200, and 199 is within 2 of it.
  EXPECT_EQ(PtInFrame(wide, 199, 25, 2, 2.0, 1.0), kFrameRight);
}

// Three pieces of one note tied across three bars.
struct TiedNote {
  // A piece's coordinates are relative to its bar, so the last one, 0 to 120 in the bar at 960,
  // spans 960 to 1080 in the view. The fixture's own address serves as the bars' view key.
  TiedNote() {
    for (auto& bar : bars) bar = new CMidiMeasureRect(nullptr, this);
    for (int i = 0; i < 3; ++i) {
      *bars[i] = CRect(i * 480, 0, (i + 1) * 480, 256);
      pieces[i] = new CMidiRect(nullptr);
      *pieces[i] = i == 0 ? CRect(240, 0, 480, 256) : i == 1 ? CRect(0, 0, 480, 256) : CRect(0, 0, 120, 256);
      bars[i]->Add(pieces[i]);
    }
    CMidiRect::Tie(pieces[0], pieces[1]);
    CMidiRect::Tie(pieces[1], pieces[2]);
  }
  // Only the bars are deleted, since Add has handed the pieces over to them.
  ~TiedNote() {
    for (auto* bar : bars) delete bar;
  }
  CMidiMeasureRect* bars[3];
  CMidiRect* pieces[3];
};

TEST(MidiRect, TiedPiecesSelectAndMeasureAsOneNote) {
  TiedNote t;
  // Starting from the middle piece shows that selection spreads along the tie in both directions;
  // the next call starts from the end.
  t.pieces[1]->SetSelected(true);
  for (auto* p : t.pieces) EXPECT_EQ(p->m_nSelected, 1);
  t.pieces[2]->SetSelected(false);
  for (auto* p : t.pieces) EXPECT_EQ(p->m_nSelected, 0);
  t.pieces[0]->SetSelected(false);  // never below 0
  for (auto* p : t.pieces) EXPECT_EQ(p->m_nSelected, 0);
  EXPECT_EQ(t.pieces[2]->GetLogicRect(), CRect(960, 0, 1080, 256));
  // The joined rectangle runs from the first piece's left, 240, to the last one's right, 960 + 120
  // = 1080.
  EXPECT_EQ(t.pieces[1]->GetTiedLogicRect(), CRect(240, 0, 1080, 256));
}

TEST(MidiRect, OnlyTheOuterEndsOfATiedNoteCanBeDragged) {
  TiedNote t;
  // Zoom 1: the first piece spans 240..480, the middle 480..960, the last 960..1080.
  EXPECT_EQ(t.pieces[0]->PtInFrame(241, 128, 2, 1.0, 1.0), kFrameLeft);
  // 479 is within 2 of this piece's right edge at 480, but the note continues there, so the edge
  // is not reported.
  EXPECT_EQ(t.pieces[0]->PtInFrame(479, 128, 2, 1.0, 1.0), kFrameInside);
  EXPECT_EQ(t.pieces[1]->PtInFrame(481, 128, 2, 1.0, 1.0), kFrameInside);
  EXPECT_EQ(t.pieces[1]->PtInFrame(959, 128, 2, 1.0, 1.0), kFrameInside);
  EXPECT_EQ(t.pieces[2]->PtInFrame(1079, 128, 2, 1.0, 1.0), kFrameRight);
}

TEST(MidiRect, DeletingAPieceUnlinksItsNeighbours) {
  TiedNote t;
  // The middle pointer must not be used after this. The outer pieces are not tied to each other in
  // its place, so selecting the first leaves the last at 0.
  t.bars[1]->Remove(t.bars[1]->Find(t.pieces[1]));
  EXPECT_EQ(t.pieces[0]->m_pNextTied, nullptr);
  EXPECT_EQ(t.pieces[2]->m_pPrevTied, nullptr);
  t.pieces[0]->SetSelected(true);
  EXPECT_EQ(t.pieces[2]->m_nSelected, 0);
}

TEST(MidiMeasureRect, MapsItsEventsToTheirRectanglesUntilCleared) {
  MidiFixture f(1);
  CMidiNote note(f.midi.GenID(), 60, 90, 0, 120);
  int view = 0;
  {
    // The inner scope destroys the bar while the note is still alive, so the note can be asked for
    // its mapping afterwards.
    CMidiMeasureRect bar(nullptr, &view);
    bar = CRect(480, 1000, 960, 2000);
    auto* r = new CMidiRect(&note);
    *r = CRect(10, 20, 110, 40);
    bar.Add(r);
    EXPECT_EQ(note.GetViewRect(&view), r);
    EXPECT_EQ(bar.FindRect(&note), r);
    // Absolute logical points, edges included.
    EXPECT_EQ(bar.FindRect(490, 1020), r);
    // The bar's origin is added first: 10 to 110 across becomes 490 to 590, and 20 to 40 down
    // becomes 1020 to 1040.
    EXPECT_EQ(bar.FindRect(590, 1040), r);
    EXPECT_EQ(bar.FindRect(591, 1040), nullptr);
    r->m_bVisible = 0;
    EXPECT_EQ(bar.FindRect(490, 1020), nullptr);
    EXPECT_EQ(bar.FindRect(245, 510, 0.5, 0.5), r) << "the zoomed search ignores visibility";
    EXPECT_EQ(bar.FindRectForVelocityController(500, 1128), nullptr);
    r->m_bVisible = 1;
    // The point lies below the rectangle's bottom at 1040, so this search does not use its
    // vertical extent. It reaches 128 below the bar's top and, like the unzoomed search, skips
    // hidden rectangles.
    EXPECT_EQ(bar.FindRectForVelocityController(500, 1128), r);
    EXPECT_EQ(bar.FindRectForVelocityController(500, 1129), nullptr);
  }
  EXPECT_EQ(note.GetViewRect(&view), nullptr) << "a destroyed bar takes its mapping along";
}

TEST(MidiMeasureRect, SortsItsRectanglesByTheirLeftEdge) {
  CMidiMeasureRect bar(nullptr, nullptr);
  for (int left : {300, 100, 200}) {
    auto* r = new CMidiRect(nullptr);
    *r = CRect(left, 0, left + 10, 10);
    bar.Add(r);
  }
  bar.Sort();
  int previous = -1;
  // The strict comparison suffices because the three left edges differ, and -1 lies below them
  // all.
  for (CMidiRect* r : bar.m_rects) {
    EXPECT_GT(r->left, previous);
    previous = r->left;
  }
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
