// Editing a vertical event: where it may move, splitting and merging its
// voices, paste across barlines, the editor's command test, its rectangles
// and edit points, and the drawing of its voices and lyrics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Writes down the heads, accidentals and lyric calls.
class VoiceDC : public CScoreDC {
 public:
  // Keeps the flags alone; the drawing test looks for the highlight bit in them.
  void SetDefaultColor(unsigned long flags, int, unsigned long) override { colours.push_back(flags); }
  void RestoreColor(int) override {}
  // Stems are swallowed so that the call list holds heads, accidentals and lyrics only.
  void DrawStem(int, int, int, int, int, bool, int, bool) override {}
  void DrawNotehead(int x, int duration, int pitch, bool left, int shape) override {
    // Only the low 16 bits of the pitch are written, so a note at step 0x8002 reads as p32770 in
    // the expected strings.
    calls.push_back("head x" + std::to_string(x) + " d" + std::to_string(duration) + " p" + std::to_string(pitch & 0xFFFF) +
                    (left ? " L" : " R") + " s" + std::to_string(shape));
  }
  // The spelling has to match the base class: with override, a corrected name here alone would not
  // compile.
  void DrwaNoteheadGrace(int x, int pitch, bool) override {
    calls.push_back("grace x" + std::to_string(x) + " p" + std::to_string(pitch & 0xFFFF));
  }
  void DrawAccidental(int x, int pitch, unsigned char code) override {
    calls.push_back("acc x" + std::to_string(x) + " p" + std::to_string(pitch & 0xFFFF) + " c" + std::to_string(code));
  }
  // Keeps the position and the verse and leaves out the vertical placing and size, which the lyric
  // test does not compare.
  void DrawLyricSyllabe(int x, int, int line, int, const CString& text) override {
    calls.push_back("syl x" + std::to_string(x) + " l" + std::to_string(line) + " " + text.GetString());
  }
  void DrawLyricUnderline(int x1, int x2, int, int line, int, const CString&, bool) override {
    calls.push_back("ext " + std::to_string(x1) + ".." + std::to_string(x2) + " l" + std::to_string(line));
  }
  std::vector<std::string> calls;
  std::vector<unsigned long> colours;
};

// A laid-out staff that shows lyrics.
class LyricStaff : public ILaidOutStaff {
 public:
  // Does nothing, as this staff keeps no lists of rectangles or points to take them from.
  void RemoveRect(int) override {}
  void RemoveEditShapePoint(int) override {}
  int GetLineDistance() const override { return 80; }
  int GetWidth() const override { return 2000; }
  bool HasLyric() const override { return true; }
  // The edit point for the lyric baseline must come out at this height.
  int GetLyricBasePos() const override { return 0x87FF000; }
};

class VerticalEventEditing : public ::testing::Test {
 protected:
  VerticalEventEditing() {
    // Gives bar 0 a line distance and its system a width, since notehead widths in logical units
    // and screen positions are worked out from the layout.
    n.Measure(0)->SetCurrentLineDistance(80);
    n.Measure(0)->GetSystem()->SetFavouriteWidth(4000);
    n.Measure(0)->GetSystem()->SetCurrentWidthByFactor(1.0);
  }
  // The pools outlive the score, whose chunks hand their records back.
  CRectManager<CStaffRect> pool;
  // Like the rectangle pool, it is declared before the bench and is therefore destroyed after it.
  CRectManager<CEditShapePoint> points;
  NotationBench n;
};

TEST_F(VerticalEventEditing, AMoveStopsANoteheadAndAQuarterShortOfItsNeighbours) {
  CMeasure* measure = n.Measure(0);
  const int w = measure->GetNoteheadWidthInLogicalUnits_Current();
  ASSERT_GT(w, 0);
  // The smallest gap the move rule allows: a notehead and a quarter of one, with the same integer
  // division as the expected positions need.
  const int g = w + w / 4;
  CVerticalEventChunk* first = n.AddEvent(0, 1);
  CVerticalEventChunk* event = n.AddEvent(0, 8000);
  n.AddEvent(0, 20000);
  int alternative = -1;
  EXPECT_FALSE(first->CanBeMovedTo(0, &alternative));  // position 0 is the barline's
  EXPECT_EQ(alternative, 1);
  EXPECT_TRUE(event->CanBeMovedTo(12000, &alternative));
  // The target lies beyond the event at 20000, so the offered place is one gap before it. The call
  // only answers; the event stays at 8000 for the checks that follow.
  EXPECT_FALSE(event->CanBeMovedTo(25000, &alternative));
  EXPECT_EQ(alternative, 20000 - g);
  // Position 100 is too close to the event at 1, so the nearest place offered is one gap after it.
  EXPECT_FALSE(event->CanBeMovedTo(100, &alternative));
  EXPECT_EQ(alternative, 1 + g);
  // A clef change before the next event limits the move further.
  auto* clef = new CClefChunk(n.NewID());
  clef->SetLogicalPos(15000);
  clef->InsertSelfToMeasure(measure);
  EXPECT_FALSE(event->CanBeMovedTo(19000, &alternative));
  // The clef at 15000 is nearer than the event at 20000, so the limit is now counted from the
  // clef.
  EXPECT_EQ(alternative, 15000 - g);
  // The alternative is optional: a caller that wants just the answer passes null.
  EXPECT_FALSE(event->CanBeMovedTo(19000, nullptr));
}

TEST_F(VerticalEventEditing, NeighboursPassOverGraceEventsWhenAsked) {
  CVerticalEventChunk* a = n.AddEvent(0, 4000);
  CVerticalEventChunk* grace = n.AddEvent(0, 8000);
  grace->SetGraceDirect(true);
  CVerticalEventChunk* b = n.AddEvent(0, 9000);
  CVerticalEventChunk* lateGrace = n.AddEvent(0, 20000);
  lateGrace->SetGraceDirect(true);
  CVerticalEventChunk* next = n.AddEvent(1, 3000);
  CMeasure* m = n.Measure(0);
  // Null asks for the search to start at the edge of the bar: the first ordinary event going
  // forwards and, below, the last one going backwards. That last one is b, because the event at
  // 20000 is a grace event.
  EXPECT_EQ(m->GetNextNoGraceVEInMeasure(nullptr), a);
  EXPECT_EQ(m->GetNextNoGraceVEInMeasure(a), b);
  EXPECT_EQ(m->GetNextNoGraceVEInMeasure(b), nullptr);
  EXPECT_EQ(m->GetPrevNoGraceVEInMeasure(nullptr), b);
  // The second argument decides whether grace events are passed over. From b, true leads to the
  // event in the next bar, while false stops at the grace event at 20000.
  EXPECT_EQ(a->GetNextVE(true, false), grace);
  EXPECT_EQ(b->GetNextVE(false, true), next) << "across the barline, past the grace event";
  EXPECT_EQ(b->GetNextVE(false, false), lateGrace);
  EXPECT_EQ(next->GetPrevVE(false, true), b);
  EXPECT_EQ(n.Staff()->GetPrevNoGraceVE(next), b);
  // Nothing follows the only event of bar 1, so the search through the whole staff ends with null.
  EXPECT_EQ(n.Staff()->GetNextNoGraceVE(next), nullptr);
  EXPECT_EQ(b->GetPrevVE(true, true), a);
}

TEST_F(VerticalEventEditing, SplittingSpreadsTheSelectedVoicesBetweenTheNeighbours) {
  CVerticalEventChunk* event = n.AddEvent(0, 9000);
  CStemChunk* a = n.AddStem(event, QVF_QUARTER, {0x8008});
  CStemChunk* b = n.AddStem(event, QVF_QUARTER, {0x8004});
  CStemChunk* c = n.AddStem(event, QVF_QUARTER, {0x8000});
  // The split applies to selected voices, so all three are selected here.
  for (CStemChunk* s : {a, b, c}) s->Select();
  n.bench.Do([&](CScoreOperator& op) { event->UnconnectSelected(&op); });
  std::vector<int> positions;
  // Each position is read through the stem's own event, because after the split the three voices
  // no longer share one.
  for (CStemChunk* s : {a, b, c}) positions.push_back(s->GetVerticalEvent()->GetLogicalPos());
  // The voices spread out in order from left to right at even steps. The steps are 3640 and 3641,
  // and the odd unit comes from integer rounding.
  EXPECT_EQ(positions, (std::vector<int>{6000, 9640, 13281}));
}

TEST_F(VerticalEventEditing, MergingMovesEveryVoiceUpToFour) {
  CVerticalEventChunk* target = n.AddEvent(0, 8000);
  n.AddStem(target, QVF_QUARTER, {0x8008});
  n.AddStem(target, QVF_QUARTER, {0x8006});
  n.AddStem(target, QVF_QUARTER, {0x8004});
  CVerticalEventChunk* event = n.AddEvent(0, 8100);
  n.AddStem(event, QVF_QUARTER, {0x8002});
  n.AddStem(event, QVF_QUARTER, {0x8000});
  // Three voices and two more would make five, and an event holds four, so a complete join is
  // refused.
  EXPECT_FALSE(event->CanBeJoinedWith(target));
  // The move itself still takes what fits: one voice fills the last free slot and the other stays
  // in its old event, as the counts below show.
  n.bench.ExpectRoundTrip("merge", [&](CScoreOperator& op) { event->MoveAllTo(&op, target); });
  EXPECT_EQ(target->GetVoicesCount(false), 4);
  EXPECT_EQ(event->GetVoicesCount(false), 1);
}

TEST_F(VerticalEventEditing, APasteCrossesBarlinesAndStopsAtTheLastMeasure) {
  CVerticalEventChunk* source = n.AddEvent(0, 10000);
  n.AddStem(source, QVF_QUARTER, {0x8004, 0x8006});
  // A dotted rest beside the two-note stem, so the paste has to carry different kinds of voice
  // together with their dots.
  auto* rest = new CRestChunk(n.NewID(), QVF_EIGHTH, 1);
  ASSERT_TRUE(rest->InsertSelfToVE(source));
  rest->SetBasePitchDirect(0x88000);
  source->SetLyricLineDirect(CLyricSyllabe(CString("la"), ' ', 0), 0);
  CPasteAssociationsMap map;
  // A bar is 32768 units long. The offset is two bars and 1000 units, so position 10000 of bar 0
  // becomes 11000 of bar 2.
  n.bench.Do([&](CScoreOperator& op) { source->PasteCopyOfSelf(n.Measure(0), &op, &map, nullptr, 2 * 32768 + 1000); });
  auto* copy = dynamic_cast<CVerticalEventChunk*>(map.find(source->GetID()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetMeasure(), n.Measure(2));
  EXPECT_EQ(copy->GetLogicalPos(), 11000);
  ASSERT_NE(copy->GetStem(0), nullptr);
  EXPECT_EQ(static_cast<CStemChunk*>(copy->GetStem(0))->GetNumNotes(), 2);
  auto* pastedRest = dynamic_cast<CRestChunk*>(copy->GetStem(1));
  ASSERT_NE(pastedRest, nullptr) << "every kind of voice is pasted";
  EXPECT_EQ(pastedRest->GetBasePitch(), 0x88000);
  EXPECT_EQ(pastedRest->GetNumDots(), 1);
  // The map records the voices as well as the event, so a pasted voice can be found from the ID of
  // its source.
  EXPECT_EQ(map.find(rest->GetID()), pastedRest);
  EXPECT_EQ(copy->GetLyric(0).GetText(), CString("la"));
  CPasteAssociationsMap none;
  // Three bars on from bar 0 lies behind the last measure. Nothing is pasted there, and the map
  // gets no entry for the source.
  n.bench.Do([&](CScoreOperator& op) { source->PasteCopyOfSelf(n.Measure(0), &op, &none, nullptr, 3 * 32768); });
  EXPECT_EQ(none.find(source->GetID()), nullptr);
}

TEST_F(VerticalEventEditing, APasteOntoAChordWithinANoteheadJoinsIt) {
  CVerticalEventChunk* source = n.AddEvent(0, 10000);
  n.AddStem(source, QVF_QUARTER, {0x8004});
  // The paste aims at 10000 in bar 1, ten units from this event, which is less than a notehead.
  CVerticalEventChunk* there = n.AddEvent(1, 10010);
  n.AddStem(there, QVF_QUARTER, {0x8008});
  CPasteAssociationsMap map;
  n.bench.ExpectRoundTrip("paste", [&](CScoreOperator& op) {
    source->PasteCopyOfSelf(n.Measure(0), &op, &map, nullptr, 32768);
  });
  EXPECT_EQ(there->GetVoicesCount(false), 2);
  // The event found at 10000 is the one that stood there before, so the voice joined it and no
  // second event was made beside it.
  EXPECT_EQ(n.Measure(1)->FindClosestVerticalEvent(10000, 0), there);
}

TEST_F(VerticalEventEditing, TheCommandTestFollowsToolsGraceAndFreeVoices) {
  CVerticalEventChunk* event = n.AddEvent(0, 8000);
  n.AddStem(event, QVF_QUARTER, {0x8004});
  // Several commands appear in pairs to show what the answer depends on. Command 16425 is possible
  // on an ordinary event but not on a grace event, and command 1 is possible with tool bit 0x1000
  // but not without any tools.
  struct Case {
    int tools;
    unsigned int command;
    bool grace;
    unsigned long flags;
    bool answer;
  } const cases[] = {
      {16, 16400, false, 1, false},  {0x1000, 1, false, 0, true}, {0, 1, false, 0, false},
      {16, 16526, true, 0, true},    {16, 16530, true, 0, false}, {16, 16530, false, 0, true},
      {16, 16400, true, 0, false},   {16, 16405, true, 0, true},  {16, 16425, true, 0, false},
      {16, 16425, false, 0, true},   {16 | 0x2000, 16500, false, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tools << " " << c.command << (c.grace ? " grace" : ""));
    // All cases share one event, so each sets the grace state it needs instead of relying on the
    // case before.
    event->SetGraceDirect(c.grace);
    EXPECT_EQ(event->IsOperationRealizable(nullptr, c.tools, c.command, c.flags), c.answer);
  }
  // Clears the grace state that the last cases may have left, so the refusal below comes from the
  // full voices alone.
  event->SetGraceDirect(false);
  for (int i = 0; i < 3; ++i) n.AddStem(event, QVF_QUARTER, {0x8000 + i});
  EXPECT_FALSE(event->IsOperationRealizable(nullptr, 16, 16403, 0));  // four voices: no room
}

TEST_F(VerticalEventEditing, RectanglesHoldTheVoicesAndAreAtLeastANoteheadWide) {
  CMeasure* measure = n.Measure(0);
  const int unit = 80;
  for (bool grace : {false, true}) {
    SCOPED_TRACE(grace);
    // The events have no voices, so the smallest width decides the rectangle. They stand at
    // different places because both remain in the bar.
    CVerticalEventChunk* event = n.AddEvent(0, grace ? 20000 : 8000);
    event->SetGraceDirect(grace);
    std::list<int> rects;
    event->CalculateChunkRectangles(&pool, 100, unit, rects, 0);
    ASSERT_EQ(rects.size(), 1u);
    const CRect r = pool.GetAt(rects.back())->GetRect();
    const int x = measure->LogicalToScreen(event->GetLogicalPos()) + 100;
    EXPECT_EQ(r.left, x - 1);
    // With a unit of 80, an ordinary event is 80 * 9 / 8 = 90 wide and a grace event half that,
    // 45.
    EXPECT_EQ(r.Width(), grace ? unit * 9 / 16 : unit * 9 / 8);
  }
  CVerticalEventChunk* chord = n.AddEvent(0, 14000);
  CStemChunk* stem = n.AddStem(chord, QVF_QUARTER, {0x8002});
  n.AddNote(stem, 0x8004, ACC_SHARP);
  std::list<int> rects;
  chord->CalculateChunkRectangles(&pool, 0, unit, rects, 0);
  // The stem, two heads, one accidental, then the event itself.
  ASSERT_EQ(rects.size(), 5u);
  // The event's own rectangle is added after those of its parts, so it can be taken from the back
  // of the list.
  EXPECT_EQ(pool.GetAt(rects.back())->GetChunk(), chord);
  int accidentals = 0;
  // The flag 0x100 marks the rectangle of an accidental, and just one of the two notes has a
  // sharp.
  for (int i : rects) accidentals += (pool.GetAt(i)->GetFlags() & 0x100) != 0 ? 1 : 0;
  EXPECT_EQ(accidentals, 1);
  std::list<int> ids;
  chord->CreateEditShapePoints(&points, ids, pool.GetAt(rects.back()));
  ASSERT_EQ(ids.size(), 2u);
  // The first point names the index of the second as its partner, which links the two ends of the
  // event's rectangle.
  EXPECT_EQ(points.GetAt(ids.front())->GetPairIndex(), ids.back());
  EXPECT_EQ(points.GetAt(ids.front())->GetKind(), EDIT_POINT_HORIZONTAL);
}

TEST_F(VerticalEventEditing, HiddenVoicesGetRectanglesOnlyInHiddenSymbolsMode) {
  CVerticalEventChunk* chord = n.AddEvent(0, 8000);
  n.AddStem(chord, QVF_QUARTER, {0x8002})->SetHiddenDirect(true);
  // The palette is global, so its flags are saved here and put back at the end. The checks in
  // between are all EXPECT: a failing ASSERT would return early and leave the changed mode to
  // later tests.
  const uint32_t saved = thePal.GetFlags();
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    // The first argument is the mask, so the other palette flags keep their values.
    thePal.Flags(PAL_HIDDEN_SYMBOLS, shown ? PAL_HIDDEN_SYMBOLS : 0);
    std::list<int> rects;
    chord->CalculateChunkRectangles(&pool, 0, 80, rects, 0);
    // Without the mode only the event's own rectangle; with it the stem and
    // its head come first.
    EXPECT_EQ(rects.size(), shown ? 3u : 1u);
    // Gives this round's rectangles back to the pool before the next round calculates new ones for
    // the same chord.
    for (int i : rects) pool.FreeRect(i);
  }
  // A mask of all bits writes every saved flag back.
  thePal.Flags(~0u, saved);
}

TEST_F(VerticalEventEditing, DrawingShowsEachHeadAndAccidentalAtTheStemLine) {
  CVerticalEventChunk* chord = n.AddEvent(0, 14000);
  CStemChunk* stem = n.AddStem(chord, QVF_HALF, {0x8002, 0x8003});  // a second: one head right
  stem->GetNoteOnPos(0)->SetAccidentalDirect(ACC_FLAT);
  std::list<int> rects;
  // The rectangles come first, because the anchor of the stem's rectangle gives the x at which the
  // heads are expected.
  chord->CalculateChunkRectangles(&pool, 0, 80, rects, 0);
  VoiceDC dc;
  // With the last argument false, the event draws nothing; the same call with true draws its
  // voices.
  chord->Draw(&dc, nullptr, 2, false);
  EXPECT_TRUE(dc.calls.empty());
  chord->Draw(&dc, nullptr, 2, true);
  const int x = stem->GetSingleStaffRect()->GetAnchorX();
  // Both heads get the same x, and the second is marked R: the device is told the side and is left
  // to shift the head itself.
  const std::vector<std::string> heads = {"head x" + std::to_string(x) + " d3 p32770 L s0",
                                          "head x" + std::to_string(x) + " d3 p32771 R s0"};
  std::vector<std::string> drawn;
  for (const std::string& call : dc.calls)
    if (call.rfind("head", 0) == 0) drawn.push_back(call);
  EXPECT_EQ(drawn, heads);
  int accidentals = 0;
  // Adds one for each accidental call with code 32, the code that the flat is drawn with.
  for (const std::string& call : dc.calls) accidentals += call.rfind("acc", 0) == 0 && call.find(" c32") != std::string::npos;
  EXPECT_EQ(accidentals, 1);
  // The voices take flag 4 for a highlighted event.
  ASSERT_FALSE(dc.colours.empty());
  // The event was drawn with flag 2, so the bit 4 found here was added on the way to the voices.
  EXPECT_NE(dc.colours.front() & 4, 0u);
}

TEST_F(VerticalEventEditing, LyricsDrawSyllablesHyphensAndExtenders) {
  CVerticalEventChunk* a = n.AddEvent(0, 4000);
  CVerticalEventChunk* b = n.AddEvent(0, 12000);
  // The third character of a syllable says how it goes on: a hyphen joins it to the next one, an
  // underscore starts an extender, and a space ends the word.
  a->SetLyricLineDirect(CLyricSyllabe(CString("Hal"), '-', 0), 0);
  a->SetLyricLineDirect(CLyricSyllabe(CString("oh"), '_', 1), 1);
  b->SetLyricLineDirect(CLyricSyllabe(CString("le"), ' ', 0), 0);
  b->SetLyricLineDirect(CLyricSyllabe(CString("_"), ' ', 1), 1);
  LyricStaff staff;
  std::list<int> ids;
  a->CalculateLyricRectangles(&pool, 0, 80, ids, 0);
  b->CalculateLyricRectangles(&pool, 0, 80, ids, 0);
  ASSERT_EQ(ids.size(), 2u);
  CStaffRect* ra = pool.GetAt(ids.front());
  CStaffRect* rb = pool.GetAt(ids.back());
  EXPECT_EQ(ra->GetFlags(), STAFFRECT_LYRIC);
  // Drawing reads the line distance and the lyric base from the staff of the rectangle, so both
  // rectangles need one first.
  ra->SetStaff(&staff);
  rb->SetStaff(&staff);
  const int xa = ra->GetAnchorX(), xb = rb->GetAnchorX();
  VoiceDC dc;
  // The neighbouring rectangles are passed in, with null where there is none. The hyphen and the
  // extender are placed between two of them.
  a->DrawLyric(&dc, ra, nullptr, rb);
  b->DrawLyric(&dc, rb, ra, nullptr);
  // The hyphen belongs to the event before it and is drawn halfway to the next. The extender is
  // drawn by the event that holds "_", back from its own anchor to the previous one, and the
  // underscore itself is not written as text.
  const std::vector<std::string> expected = {
      "syl x" + std::to_string(xa) + " l0 Hal", "syl x" + std::to_string((xa + xb) / 2) + " l0 -",
      "syl x" + std::to_string(xa) + " l1 oh", "syl x" + std::to_string(xb) + " l0 le",
      "ext " + std::to_string(xa) + ".." + std::to_string(xb) + " l1"};
  EXPECT_EQ(dc.calls, expected);
  // The verse being edited is left to the editor.
  dc.calls.clear();
  a->SetEditedLyricLine(0);
  a->DrawLyric(&dc, ra, nullptr, rb);
  // Leaving out verse 0 also leaves out its hyphen, so the syllable on verse 1 is all that
  // remains.
  EXPECT_EQ(dc.calls, (std::vector<std::string>{"syl x" + std::to_string(xa) + " l1 oh"}));
  std::list<int> pointIds;
  a->CreateLyricEditShapePoints(&points, pointIds, ra);
  ASSERT_EQ(pointIds.size(), 1u);
  EXPECT_EQ(points.GetAt(pointIds.front())->GetKind(), EDIT_POINT_LYRIC_BASELINE);
  EXPECT_EQ(points.GetAt(pointIds.front())->GetY(), 0x87FF000);
  // The staff is local to this test, while the point and the rectangles live in the fixture's
  // pools. The links are cut before the staff is destroyed.
  points.GetAt(pointIds.front())->SetStaff(nullptr);
  ra->SetStaff(nullptr);
  rb->SetStaff(nullptr);
}

TEST_F(VerticalEventEditing, RemovingAnEventUndoesWithItsVoicesGraceAndLyrics) {
  CVerticalEventChunk* event = n.AddEvent(0, 8000);
  n.AddStem(event, QVF_QUARTER, {0x8004});
  n.AddStem(event, QVF_EIGHTH, {0x8000});
  event->SetGraceDirect(true);
  event->SetLyricLineDirect(CLyricSyllabe(CString("so"), ' ', 0), 0);
  n.bench.ExpectRoundTrip("removal", [&](CScoreOperator& op) { EXPECT_TRUE(event->Remove(&op, nullptr)); });
  // The round trip ends redone, so the bar has no event left.
  EXPECT_EQ(n.Measure(0)->GetFirstChunk(CVerticalEventChunk::kType), nullptr);
}

// Undoing the removal brings every voice back into its own slot with its
// notes in their order, whichever slots the voices held.
TEST_F(VerticalEventEditing, UndoingARemovalRestoresEveryVoiceInItsSlot) {
  // The slot is given separately from the order in the list, so that voices can be inserted from
  // the last slot to the first and gaps can be left between them.
  struct Voice {
    int slot;
    bool rest;
    std::vector<int> steps;
    int permanent = -1;  // the voice the user set, -1 none
  };
  struct Case {
    const char* what;
    std::vector<Voice> voices;
  };
  const Case cases[] = {
      {"voices 0 and 2", {{0, false, {0x8004, 0x8008}}, {2, false, {0x8000}}}},
      {"voice 1 alone", {{1, false, {0x8002}}}},
      {"a rest below a chord", {{0, false, {0x8006, 0x8000, 0x8003}}, {1, true, {}}}},
      {"all four slots", {{3, false, {0x8001}}, {2, true, {}}, {1, false, {0x8005}}, {0, false, {0x8009, 0x8007}}}},
      // Voices the user set: each chunk keeps its voice for good.
      {"set voices", {{0, false, {0x8004}, 0}, {3, false, {0x8000}, 3}, {1, true, {}, 1}}},
  };
  int bar = 0;
  for (const Case& c : cases) {
    CVerticalEventChunk* event = n.AddEvent(bar, 8000);
    for (const Voice& v : c.voices) {
      CDurationChunk* chunk = nullptr;
      if (v.rest) {
        chunk = new CRestChunk(n.NewID(), QVF_QUARTER, 0);
      } else {
        chunk = new CStemChunk(n.NewID(), QVF_QUARTER, 0);
      }
      // The voice is set before the insertion because it decides the slot the chunk goes into.
      chunk->SetVoice(v.slot);
      chunk->SetPermanentVoice(v.permanent);
      ASSERT_TRUE(chunk->InsertSelfToVE(event)) << c.what;
      // Makes sure the setup really has the gaps and the order that the case describes; otherwise
      // the undo would be tested on an easier event.
      ASSERT_EQ(event->FindStem(chunk), v.slot) << c.what;
      // The cast to a stem holds because the rests in the table have no steps. Notes are added in
      // the order listed, such as 0x8006, 0x8000, 0x8003, which is not sorted by pitch.
      for (int step : v.steps) n.AddNote(static_cast<CStemChunk*>(chunk), step);
    }
    n.bench.ExpectRoundTrip(c.what, [&](CScoreOperator& op) { EXPECT_TRUE(event->Remove(&op, nullptr)); });
    // The cases take turns in the three bars. A bar is free again when its turn comes back, since
    // each removal ends redone.
    bar = (bar + 1) % 3;
  }
}

// The same when the event's voices are held by spanners: a beam over three
// events, a tie into the next event, a dotted stem with an accidental.
TEST_F(VerticalEventEditing, UndoingARemovalRestoresVoicesHeldBySpanners) {
  // Each round removes another event: the first is held by the beam alone, the middle one by the
  // beam and the start of the tie, the last by the beam and the tie's end.
  for (int removed = 0; removed < 3; ++removed) {
    // A new score for each round, because the removal of the round before stays done.
    NotationBench b;
    CStemChunk* stems[3];
    CVerticalEventChunk* events[3];
    for (int i = 0; i < 3; ++i) {
      events[i] = b.AddEvent(0, 6000 + 8000 * i);
      stems[i] = b.AddStem(events[i], QVF_EIGHTH, {0x8002, 0x8006});
    }
    b.AddNote(stems[1], 0x8004, ACC_SHARP);
    stems[1]->SetNumDotsDirect(1);
    auto* rest = new CRestChunk(b.NewID(), QVF_QUARTER, 0);
    // Voice 2 leaves slot 1 of the middle event empty, so the undo also has to keep a gap.
    rest->SetVoice(2);
    ASSERT_TRUE(rest->InsertSelfToVE(events[1]));
    CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, b.Staff());
    for (CStemChunk* stem : stems) beam->AssociateDirect(stem);
    // The beam is recalculated once, after all three stems have joined it.
    beam->RecalculateSelf();
    auto* tie = new CTieChunkData(b.NewID());
    // The tie goes into the staff before it is attached to the notes, first to the one it starts
    // from and then to the one it leads to.
    tie->InsertSelf(b.Staff());
    ASSERT_TRUE(tie->AssociateDirect(stems[1]->GetFirstNote2()));
    ASSERT_TRUE(tie->AssociateDirect(stems[2]->GetFirstNote2()));
    tie->CheckMeasures();
    b.bench.ExpectRoundTrip("event " + std::to_string(removed),
                            [&](CScoreOperator& op) { EXPECT_TRUE(events[removed]->Remove(&op, nullptr)); });
  }
}

TEST_F(VerticalEventEditing, ReorderingVoicesIsOneUndoableStep) {
  CVerticalEventChunk* event = n.AddEvent(0, 8000);
  // Added first, the low voice takes slot 0, so the reordering really has to swap the two.
  CStemChunk* low = n.AddStem(event, QVF_QUARTER, {0x8000});
  CStemChunk* high = n.AddStem(event, QVF_QUARTER, {0x8008});
  const std::vector<char> before = n.bench.Bytes();
  n.bench.Do([&](CScoreOperator& op) { event->ReorderVoices(&op, true); });
  EXPECT_EQ(event->FindStem(high), 0);  // the highest voice comes first
  EXPECT_EQ(event->FindStem(low), 1);
  // A single undo must bring back the saved bytes exactly, which shows that both voice changes
  // were stored as one step.
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ("", Difference(before, n.bench.Bytes()));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
