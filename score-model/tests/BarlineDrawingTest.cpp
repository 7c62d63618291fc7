// Barlines and jump symbols on laid-out lines: what the barline draws (once
// per line, at its anchor, with the line's start and end deciding the style,
// the bar number and the volta), the jump symbols' hit rectangles at line
// starts and ends, and the edit points of both with their drags.
#include <gtest/gtest.h>

#include <list>
#include <algorithm>
#include <string>
#include <vector>

#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/ILaidOutLine.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A drawing context that writes down every barline and jump drawing call
// with the staff and origin in force.
class RecordingDC : public CScoreDC {
 public:
  // Only the flags go into the log. The tests read them as sums: 1 for selected, 8 for drawn on a
  // staff and 16 for hidden, so 24 is a hidden symbol on a staff.
  void SetDefaultColor(unsigned long flags, int, unsigned long) override { Log("color " + std::to_string(flags)); }
  void RestoreColor(int) override { Log("restore"); }
  // The call has no x of its own, so the origin in force is logged in its place. This shows
  // whether the barline moved the origin to its anchor before drawing.
  void DrawBarline(int style, bool start, bool end) override {
    Log("barline " + std::to_string(style) + Flag(start) + Flag(end) + " x" + std::to_string(GetOriginX()));
  }
  void DrawBarlineNumber(int number) override { Log("number " + std::to_string(number) + StaffName()); }
  void DrawBarlineAltRepeat(bool start, bool end, unsigned long endings, bool closes) override {
    Log("volta" + Flag(start) + Flag(end) + " " + std::to_string(endings) + Flag(closes));
  }
  void DrawJumpSymbol(int x, int pos, int kind) override {
    Log("jump " + std::to_string(kind) + " x" + std::to_string(x) + " y" + std::to_string(pos));
  }

  std::vector<std::string> calls;
  std::vector<void*> names;  // staves named s0, s1, ... in the log

 private:
  static std::string Flag(bool on) { return on ? " 1" : " 0"; }
  std::string StaffName() const {
    // Staves are matched by address and named by their place in the list. A staff that was not
    // registered shows up as s?, which makes a wrong current staff visible in the log.
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == GetCurrentStaff()) return " s" + std::to_string(i);
    return " s?";
  }
  void Log(const std::string& call) { calls.push_back(call); }
};

// A staff that knows its line and nothing more. It keeps no lists of rectangles or edit points, so
// there is nothing to do when one is removed.
class LineStaff : public ILaidOutStaff {
 public:
  void RemoveRect(int) override {}
  void RemoveEditShapePoint(int) override {}
  ILaidOutLine* GetLine() const override { return line; }
  ILaidOutLine* line = nullptr;
};

// A line of bars first..last over three staves, the middle one an ossia;
// it notes the width changes asked of it.
class Line : public ILaidOutLine {
 public:
  // Each staff points back at this object, so a line has to stay where it was built; the fixtures
  // hold lines by pointer and do not copy them.
  Line(CSystem* first, CSystem* last) : first(first), last(last) {
    for (LineStaff& staff : staves) staff.line = this;
  }
  CSystem* GetFirstSystem() const override { return first; }
  CSystem* GetLastSystem() const override { return last; }
  ILaidOutStaff* GetStaffOfNum(int n) const override {
    // Numbers outside 0 to 2 give null. The cast is needed because the interface hands out
    // changeable staves from a const method.
    return n >= 0 && n < 3 ? const_cast<LineStaff*>(&staves[n]) : nullptr;
  }
  ILaidOutStaff* GetLastStaff() const override { return GetStaffOfNum(2); }
  ILaidOutStaff* GetFirstNonOssiaStaff() const override { return GetStaffOfNum(0); }
  // Requests are written down in the order they arrive and not carried out, so the bars keep their
  // widths when ChangeWidths is called.
  void StorePositionsFromNext(CScoreOperator*) override { asked.push_back("store"); }
  void ChangeWidths(CScoreOperator*, int dx) override { asked.push_back("widths " + std::to_string(dx)); }

  std::vector<std::string> asked;
  CSystem* first;
  CSystem* last;
  LineStaff staves[3];
};

// Gives the score a document with a filled property set, through which SetNumbers changes the bar
// number settings between two drawings.
class PropertiesDocument : public TestScoreDocument {
 public:
  PropertiesDocument() { BuildDocumentProperties(&properties); }
  IPropertiesOwner* GetDocProperties() override { return &properties; }
  IPropertiesOwner properties;
};

// A part of three bars laid out as two lines: bars 0 and 1, then bar 2.
// Barline k stands before bar k (barline 3 closes the last bar).
class BarlineDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    score.CreateScoreEmpty(&doc);
    part = new CPart(doc.m_Generator.GetNewID());
    part->CreatePart(&score);
    score.AddPart(part);
    CSystemManager* grid = part->GetSystemManager();
    grid->InsertNewSystem(1, 5000, 1);
    grid->InsertNewSystem(2, 5000, 1);
    for (int b = 0; b < 3; ++b) bars[b] = grid->GetSystemRef(static_cast<unsigned long>(b));
    // Each bar gives its opening barline, and the last bar also its closing one. Barline 2 is thus
    // the end of the first line and the start of the second, which the tests of line starts and
    // ends rely on.
    for (int k = 0; k < 3; ++k) barlines[k] = bars[k]->GetBarline(true);
    barlines[3] = bars[2]->GetBarline(false);
    // The numbers are set by hand as the index plus one, so "number 2" in a log means barline 1.
    for (int k = 0; k < 4; ++k) barlines[k]->SetNumber(k + 1);
    first = new Line(bars[0], bars[1]);
    second = new Line(bars[2], bars[2]);
    // The order of registration fixes the names in the log: s0 to s2 are the first line's staves,
    // s3 to s5 the second line's.
    for (LineStaff& staff : first->staves) dc.names.push_back(&staff);
    for (LineStaff& staff : second->staves) dc.names.push_back(&staff);
    SetNumbers(2, true);
  }
  void TearDown() override {
    score.DeletePart(0);  // its rectangles leave the staves first
    delete first;
    delete second;
  }

  // Judging by the cases of BarNumberSettings, mode 2 numbers the barlines throughout, mode 1
  // those at line starts, and mode 0 none. The flag first decides only about the very first
  // barline. Inside this method it hides the member of the same name, which is a line.
  void SetNumbers(int mode, bool first) {
    doc.properties.SetPropertyValue_int(8243, mode);
    doc.properties.SetPropertyValue_bool(8241, first);
  }
  // A rectangle of the barline on the staff, anchored at x, with the marks.
  CStaffRect* Lay(CChunk* chunk, LineStaff* staff, int x, unsigned long flags) {
    // Rectangles live in the score's pool and are reached by index. Each one laid here reaches 10
    // units to either side of x, is always marked as a barline, and joins the others without
    // replacing them, so a test may lay the same barline on several staves.
    const int index = score.GetStaffRects().GetNew();
    CStaffRect* rect = score.GetStaffRects().GetAt(index);
    rect->Set(chunk, x - 10, 0x87FFF00, x + 10, 0x8800900, x);
    rect->SetFlags(flags | STAFFRECT_BARLINE);
    rect->SetStaff(staff);
    return rect;
  }
  // Draws with flags 0 from an origin of 100 and returns the calls. The origin and the current
  // staff must come back unchanged, since later drawing with the same context would otherwise land
  // in the wrong place.
  std::vector<std::string> Draw(CBarlineChunk* barline, CStaffRect* rect, bool all = false) {
    dc.calls.clear();
    dc.SetCurrentStaff(&second->staves[1]);  // somewhere else, to see it restored
    dc.SetOriginX(100);
    barline->Draw(&dc, rect, 0, all);
    EXPECT_EQ(100, dc.GetOriginX());
    EXPECT_EQ(&second->staves[1], dc.GetCurrentStaff());
    return dc.calls;
  }

  PropertiesDocument doc;
  CScore score;
  CPart* part = nullptr;
  CSystem* bars[3] = {};
  CBarlineChunk* barlines[4] = {};
  Line* first = nullptr;
  Line* second = nullptr;
  RecordingDC dc;
};

using Calls = std::vector<std::string>;

// A barline has a rectangle on each staff but is drawn once, from the line's last staff, so the
// top staff's rectangle logs nothing. The x of 600 is the origin 100 plus the anchor 500. The
// number goes to s0, the first staff that is no ossia, although the drawing started from the last
// staff.
TEST_F(BarlineDrawing, OnceFromTheLastStaffAtTheAnchorWithNumberAndVolta) {
  CStaffRect* top = Lay(barlines[1], &first->staves[0], 500, 0);
  CStaffRect* bottom = Lay(barlines[1], &first->staves[2], 500, 0);
  EXPECT_TRUE(Draw(barlines[1], top).empty());
  EXPECT_EQ((Calls{"color 8", "barline 1 0 0 x600", "number 2 s0", "volta 0 0 0 0", "restore"}),
            Draw(barlines[1], bottom));
  // A barline that starts a volta shows the volta and no number.
  barlines[1]->SetAltRepeatNumDirect(3);
  EXPECT_EQ((Calls{"color 8", "barline 1 0 0 x600", "volta 0 0 3 0", "restore"}), Draw(barlines[1], bottom));
}

TEST_F(BarlineDrawing, LineStartLineEndAndTheLineStartRepeat) {
  // Barline 2 closes the first line and opens the second: each line sees
  // only its own side.
  barlines[2]->SetPropertyDirect(BARLINE_STYLE, 6);
  barlines[2]->SetAltRepeatNumDirect(1);
  barlines[2]->SetAltRepeatEndDirect(true);
  // At the line's end the end flag is set and the volta shows both its number 1 and its closing.
  // The bar number is missing in all three drawings because this barline starts a volta.
  EXPECT_EQ((Calls{"color 8", "barline 6 0 1 x400", "volta 0 1 1 1", "restore"}),
            Draw(barlines[2], Lay(barlines[2], &first->staves[2], 300, STAFFRECT_LINE_END)));
  // At the second line's start the repeat style leaves the volta numbers to
  // the line-start repeat, which draws a plain start repeat with them.
  EXPECT_EQ((Calls{"color 8", "barline 6 1 0 x100", "volta 1 0 0 1", "restore"}),
            Draw(barlines[2], Lay(barlines[2], &second->staves[2], 0, STAFFRECT_LINE_START)));
  // The separate repeat rectangle is anchored at 250, giving x 350. It draws style 4 in place of
  // the barline's own 6, without start or end flags, and carries the ending number that the line
  // start left out.
  EXPECT_EQ((Calls{"color 8", "barline 4 0 0 x350", "volta 0 0 1 0", "restore"}),
            Draw(barlines[2], Lay(barlines[2], &second->staves[2], 250, STAFFRECT_LINE_START_REPEAT)));
}

// Barline 1 stands inside a line and so tells mode 2 from mode 1, while barline 2 opens the second
// line and keeps its number in both. Turning the flag off is tried on the very first barline only.
TEST_F(BarlineDrawing, BarNumberSettings) {
  struct Case {
    int mode;
    bool firstShown;
    int barline;  // 0 the very first, 1 inside the first line, 2 opening the second line
    bool shown;
  } cases[] = {
      {2, true, 0, true},  {2, false, 0, false}, {2, true, 1, true},  {2, true, 2, true},
      {1, true, 0, true},  {1, true, 1, false},  {1, true, 2, true},  {0, true, 0, false},
      {0, true, 1, false}, {0, true, 2, false},
  };
  for (const Case& c : cases) {
    SetNumbers(c.mode, c.firstShown);
    Line* line = c.barline == 2 ? second : first;
    CStaffRect* rect = Lay(barlines[c.barline], &line->staves[2], 0, 0);
    Calls calls = Draw(barlines[c.barline], rect);
    // The expected entry also names the staff: s3 is the top staff of the second line, s0 that of
    // the first.
    const std::string number = "number " + std::to_string(c.barline + 1) + (c.barline == 2 ? " s3" : " s0");
    EXPECT_EQ(c.shown, std::find(calls.begin(), calls.end(), number) != calls.end())
        << "mode " << c.mode << " first " << c.firstShown << " barline " << c.barline;
  }
}

// With all set, the barline is drawn even from the top staff, where it would otherwise log
// nothing, and its jumps follow on the same staff.
TEST_F(BarlineDrawing, AllDrawsTheJumpsOnTheRectanglesStaff) {
  CJumpChunk* segno = new CJumpChunk(doc.m_Generator.GetNewID(), 6);
  segno->InsertSelfToBarline(barlines[1]);
  segno->SetHiddenDirect(true);
  LineStaff* staff = &first->staves[0];
  CStaffRect* rect = Lay(barlines[1], staff, 500, 0);
  std::list<int> jumpRects;
  barlines[1]->CalculateJumpsRectangles(&score.GetStaffRects(), 500, jumpRects, 90, false, false);
  ASSERT_EQ(1u, jumpRects.size());
  // The calculated rectangle has no staff yet. It gets the same staff as the barline's rectangle,
  // because the jump is looked for there when drawing.
  score.GetStaffRects().GetAt(jumpRects.front())->SetStaff(staff);
  // The barline's own selection does not pass to the jump; its hidden state
  // is its own.
  dc.calls.clear();
  dc.SetOriginX(100);
  // Called directly because the Draw helper passes no selection flag.
  barlines[1]->Draw(&dc, rect, DRAW_SELECTED, true);
  // Color 9 is 8 for the staff plus 1 for the selected barline; color 24 is 8 plus 16 for the
  // hidden jump, without the 1. The jump is logged at x500 and not x600 because its x is an
  // argument of the call and does not include the origin.
  EXPECT_EQ((Calls{"color 9", "barline 1 0 0 x600", "number 2 s0", "volta 0 0 0 0", "restore", "color 24",
                   "jump 6 x500 y" + std::to_string(JUMP_DEFAULT_Y), "restore"}),
            dc.calls);
}

TEST_F(BarlineDrawing, EditPointsAndTheLineStartQuery) {
  CRectManager<CEditShapePoint>& points = score.GetEditShapePoints();
  struct Case {
    unsigned long flags;
    int kind;  // 0: no point
  } cases[] = {{0, 4}, {STAFFRECT_LINE_END, 2}, {STAFFRECT_LINE_START, 0}, {STAFFRECT_LINE_START_REPEAT, 0}};
  for (const Case& c : cases) {
    std::list<int> made;
    barlines[1]->CreateEditShapePoints(&points, made, Lay(barlines[1], &first->staves[0], 700, c.flags));
    ASSERT_EQ(c.kind != 0 ? 1u : 0u, made.size()) << c.flags;
    if (made.empty()) continue;
    const CEditShapePoint* point = points.GetAt(made.front());
    EXPECT_EQ(c.kind, point->GetKind());
    EXPECT_EQ(700, point->GetX());
    EXPECT_EQ(0x800800, point->GetY());
    EXPECT_EQ(2, static_cast<int>(point->GetMoveType()));
    EXPECT_EQ(2u, point->GetFlags() & 2);
    EXPECT_EQ(barlines[1], point->GetOwner());
  }

  ILaidOutLine* line = nullptr;
  // Barline 3 has no rectangle at all, so the answer is false.
  EXPECT_FALSE(barlines[3]->IsFirstInQVFSystem(&line));
  Lay(barlines[2], &first->staves[0], 0, STAFFRECT_LINE_END);
  Lay(barlines[2], &second->staves[1], 0, STAFFRECT_LINE_START);
  // The barline has a rectangle at the first line's end and another at the second line's start.
  // Only the latter makes it the first of a line, and its line is the one returned. The pointer
  // for the result may be null when just the answer is wanted.
  EXPECT_TRUE(barlines[2]->IsFirstInQVFSystem(nullptr));
  EXPECT_TRUE(barlines[2]->IsFirstInQVFSystem(&line));
  EXPECT_EQ(second, line);
}

TEST(JumpSymbols, RectanglesByKindAtLineStartsAndEnds) {
  // Shared by all cases and declared outside the loop, so it outlives each jump whose rectangles
  // it holds.
  CRectManager<CStaffRect> pool;
  const int u = 100, x = 1000, offset = 50, y = 0x8800E00;
  struct Case {
    RepeatType kind;
    bool lineStart, lineEnd;
    bool made;
    // For kind 1 the jump's x is 1000 + 50 = 1050, so -9 and 1 units of 100 give a rectangle from
    // 150 to 1150. In these cases kinds 1, 5, 9 and 12 get none at a line's start and kinds 6 and
    // 8 none at its end, while kinds 0 and 10 get theirs there too.
    int left, right;  // from the jump's x in units
  } cases[] = {
      {1, false, false, true, -9, 1},  {1, true, false, false, 0, 0},  {1, false, true, true, -9, 1},
      {5, false, false, true, -2, 2},  {5, true, false, false, 0, 0},  {6, false, false, true, -1, 1},
      {6, true, false, true, -1, 1},   {6, false, true, false, 0, 0},  {8, false, true, false, 0, 0},
      {9, false, false, true, -7, 3},  {9, true, false, false, 0, 0},  {11, false, false, true, -2, 2},
      {12, true, false, false, 0, 0},  {0, true, true, true, -1, 1},   {10, false, true, true, -1, 1},
  };
  for (const Case& c : cases) {
    CJumpChunk jump(1, c.kind);
    jump.SetPosDirect(y, offset);
    std::list<int> rects;
    jump.CalculateRectangles(&pool, x, rects, u, c.lineStart, c.lineEnd);
    ASSERT_EQ(c.made ? 1u : 0u, rects.size()) << c.kind << c.lineStart << c.lineEnd;
    if (!c.made) continue;
    const CStaffRect* rect = pool.GetAt(rects.front());
    // The height is the same for each kind: 256 above the jump's y and 1024 below it. Only the
    // width depends on the kind.
    EXPECT_EQ(CRect(x + offset + c.left * u, y - 256, x + offset + c.right * u, y + 1024), rect->GetRect()) << c.kind;
    EXPECT_EQ(x + offset, rect->GetAnchorX());
    EXPECT_EQ(&jump, rect->GetChunk());
    // The jump has to remember the index of its rectangle as well as hand it out in the list.
    EXPECT_EQ(std::vector<int>{rects.front()}, jump.GetRects());
  }
}

TEST(JumpSymbols, DrawingAndEditPoint) {
  CRectManager<CStaffRect> rects;
  CRectManager<CEditShapePoint> points;
  CJumpChunk coda(1, 8);
  coda.SetPosDirect(0x8800C00, -20);
  std::list<int> made;
  // The x of 300 and the offset of -20 put the anchor at 280, which both the drawing and the edit
  // point must use.
  coda.CalculateRectangles(&rects, 300, made, 90, false, false);
  CStaffRect* rect = rects.GetAt(made.front());

  RecordingDC dc;
  coda.Draw(&dc, rect, DRAW_ON_STAFF, false);
  EXPECT_EQ((Calls{"color 8", "jump 8 x280 y" + std::to_string(0x8800C00), "restore"}), dc.calls);
  dc.calls.clear();
  coda.SetHiddenDirect(true);
  coda.Draw(&dc, rect, 0, false);
  // Drawn without the staff flag this time, so the hidden state alone gives 16.
  EXPECT_EQ("color 16", dc.calls.front());

  std::list<int> handles;
  coda.CreateEditShapePoints(&points, handles, rect);
  ASSERT_EQ(1u, handles.size());
  const CEditShapePoint* point = points.GetAt(handles.front());
  EXPECT_EQ(280, point->GetX());
  EXPECT_EQ(0x8800C00, point->GetY());
  // A jump's point has move type 3 where a barline's has 2: dragging a jump changes its height as
  // well as its x, while a barline moves sideways only.
  EXPECT_EQ(3, static_cast<int>(point->GetMoveType()));
  EXPECT_EQ(0, point->GetKind());
  EXPECT_EQ(2u, point->GetFlags() & 2);
  EXPECT_EQ(std::list<int>{handles.front()}, coda.GetEditShapePoints());
}

// Dragging the edit point of the barline between bars of 1000 and 2000
// units, and a jump's edit point, as editing actions.
class EditPointDrag : public ::testing::Test {
 protected:
  // The line spans both bars, so the barline between them lies inside it, at 1000, the width of
  // the first bar. The second bar's opening barline is the one that gets dragged.
  void SetUp() override {
    CSystemManager* grid = bench.Grid();
    grid->InsertNewSystem(1, 1000, BarlineType(1));
    grid->GetSystemRef(0)->SetFavouriteWidth(1000);
    grid->GetSystemRef(1)->SetFavouriteWidth(2000);
    closed = grid->GetSystemRef(0);
    opened = grid->GetSystemRef(1);
    barline = opened->GetBarline(true);
    line = new Line(closed, opened);
  }
  void TearDown() override {
    // The part goes first, since the barline's rectangle and edit points still refer to the line's
    // staves.
    bench.m_Score.DeletePart(0);
    delete line;
  }
  // The barline's rectangle on the line's last staff, anchored at 1000, and
  // an edit point of the kind on that staff.
  CEditShapePoint* Point(int kind) {
    CRectManager<CStaffRect>& rects = bench.m_Score.GetStaffRects();
    // The rectangle is laid once per test and found again on later calls, while each call adds a
    // new edit point. The anchor of 1000 is what drags are measured from.
    if (barline->GetRectForStaff(&line->staves[2]) == nullptr) {
      CStaffRect* rect = rects.GetAt(rects.GetNew());
      rect->Set(barline, 990, 0x87FFF00, 1010, 0x8800900, 1000);
      rect->SetStaff(&line->staves[2]);
    }
    CRectManager<CEditShapePoint>& points = bench.m_Score.GetEditShapePoints();
    CEditShapePoint* point = points.GetAt(points.GetNew());
    point->Set(1000, 0x800800, static_cast<ESMoveType>(2), barline, kind);
    point->SetStaff(&line->staves[2]);
    return point;
  }

  EditBench bench;
  CSystem* closed = nullptr;
  CSystem* opened = nullptr;
  CBarlineChunk* barline = nullptr;
  Line* line = nullptr;
};

// The way moved is x minus the anchor of 1000, and what one bar gains the other loses, so the sum
// stays 3000: at 1300 the bars have 1300 and 1700. Drags beyond either bar stop where 1 unit is
// left, as with -500, which gives 1 and 2999.
TEST_F(EditPointDrag, TheBarlineMovesWidthBetweenItsBarsKeepingBothWide) {
  struct Case {
    int x;
    int closedWidth, openedWidth;
  } cases[] = {{1300, 1300, 1700}, {-500, 1, 2999}, {4000, 2999, 1}};
  for (const Case& c : cases) {
    // Puts both widths back before each case, outside any action, so the cases do not add up and
    // undoing the last one leads to 1000 and 2000.
    closed->SetFavouriteWidth(1000);
    opened->SetFavouriteWidth(2000);
    line->asked.clear();
    bench.Do([&](CScoreOperator& op) { barline->RealizeMoveTo(Point(4), c.x, 0, &op); });
    EXPECT_EQ(c.closedWidth, closed->GetFavouriteWidth()) << c.x;
    EXPECT_EQ(c.openedWidth, opened->GetFavouriteWidth()) << c.x;
    // The line is asked to store the positions of what follows, and not to change its widths,
    // because its total stays the same.
    EXPECT_EQ(std::vector<std::string>{"store"}, line->asked) << c.x;
  }
  // One action: undo gives both widths back.
  bench.m_Undo.Undo();
  EXPECT_EQ(1000, closed->GetFavouriteWidth());
  EXPECT_EQ(2000, opened->GetFavouriteWidth());
}

TEST_F(EditPointDrag, TheLineEndPointResizesTheLineAndTheLayoutLeavesThePages) {
  bench.m_Score.SetScoreParamDirect(SCORE_PAGE_IMAGE_SYNC, 1);
  bench.Do([&](CScoreOperator& op) { barline->RealizeMoveTo(Point(2), -3000, 0, &op); });
  // The drag to -3000 asks for -4000 but is cut to -999, which would leave 1 of the 1000 units.
  // The stored positions come before the change of widths.
  EXPECT_EQ((std::vector<std::string>{"store", "widths -999"}), line->asked);
  // The width stays at 1000 because the barline leaves resizing to the line, and this line only
  // notes the request.
  EXPECT_EQ(1000, closed->GetFavouriteWidth());
  EXPECT_EQ(0, bench.m_Score.GetScoreParam(SCORE_PAGE_IMAGE_SYNC));
  bench.m_Undo.Undo();
  EXPECT_EQ(1, bench.m_Score.GetScoreParam(SCORE_PAGE_IMAGE_SYNC));

  // A point on a staff where the barline has no rectangle moves nothing.
  line->asked.clear();
  // Point lays the barline's rectangle on the last staff only. Moved to the top staff, the edit
  // point has no anchor to measure from, so the line is not asked for anything and the widths
  // stay.
  CEditShapePoint* elsewhere = Point(4);
  elsewhere->SetStaff(&line->staves[0]);
  bench.Do([&](CScoreOperator& op) { barline->RealizeMoveTo(elsewhere, 1500, 0, &op); });
  EXPECT_TRUE(line->asked.empty());
  EXPECT_EQ(1000, closed->GetFavouriteWidth());
}

// The two directions work differently: x changes the offset by the way moved, 1150 - 1120 = 30, so
// 120 becomes 150, while the new y is taken over as it is. A single undo gives both back.
TEST_F(EditPointDrag, AJumpTakesTheHeightAndMovesItsOffset) {
  CJumpChunk* segno = new CJumpChunk(bench.m_Document.m_Generator.GetNewID(), 6);
  segno->InsertSelfToBarline(barline);
  segno->SetPosDirect(0x8800E00, 120);
  CRectManager<CEditShapePoint>& points = bench.m_Score.GetEditShapePoints();
  CEditShapePoint* point = points.GetAt(points.GetNew());
  point->Set(1120, 0x8800E00, static_cast<ESMoveType>(3), segno, 0);
  bench.Do([&](CScoreOperator& op) { segno->RealizeMoveTo(point, 1150, 0x8800A00, &op); });
  EXPECT_EQ(150, segno->GetXOffset());
  EXPECT_EQ(0x8800A00, segno->GetY());
  bench.m_Undo.Undo();
  EXPECT_EQ(120, segno->GetXOffset());
  EXPECT_EQ(0x8800E00, segno->GetY());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
