// Arpeggios: chains across staves, the range drag, the shared playback
// setting, the record and its links, drawing by the bottom member, and the
// arpeggio atoms with undo (including the neighbours a connection replaced).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpArpeggioChangePitches.h"
#include "score-model/atoms/COpArpeggioConnect.h"
#include "score-model/atoms/COpArpeggioDel.h"
#include "score-model/atoms/COpArpeggioIns.h"
#include "score-model/atoms/COpArpeggioProperty.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/tests/NotationTestSupport.h"
#include "score-model/tests/ScoreTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Checks arpeggio chunks on a small score with two staves. The fixture puts chords straight into
// the measures and gives them arpeggios through undoable actions; the tests then look at the links
// between arpeggios, at their pitch range, at the rectangles and edit points made from it, and at
// the state after undo, redo or a reload from saved bytes. This drawing context paints nothing: it
// records the arpeggio calls and the balance of colour changes for the drawing test. Arpeggios
// link only within one bar, so the tests that chain them place their chords in the same bar on
// different staves.
class ArpeggioDC : public CScoreDC {
 public:
  // Colour changes count up here and RestoreColor takes off the number it is given, so a drawing
  // that restores what it set ends at zero.
  void SetDefaultColor(unsigned long, int, unsigned long) override { ++colours; }
  void RestoreColor(int k) override { colours -= k; }
  // Elements 1 and 2 of a recorded call are the upper and lower ends, which the drawing test
  // compares. Calls pile up, while staves keeps just the latest pair.
  void DrawArpeggio(int x, void* topStaff, int topPos, void* bottomStaff, int bottomPos, bool kind) override {
    calls.push_back({x, topPos, bottomPos, kind ? 1 : 0});
    staves = {topStaff, bottomStaff};
  }
  int colours = 0;
  std::vector<std::vector<int>> calls;
  std::pair<void*, void*> staves;
};

// googletest builds the fixture anew for each test, so chords and undo history do not carry over.
// Rectangles and edit points live in the two pools and travel as integer indices, which GetAt
// turns back into pointers.
class Arpeggios : public ::testing::Test {
 protected:
  Arpeggios() {
    // A second staff in the part, so that chains can run across staves.
    n.bench.Grid()->InsertNewStaff(n.NewID(), STAFF_TYPE(0), 1);
    // Tests put events into staff 1 right away, so its measures have to exist before M is asked
    // for them.
    n.bench.Grid()->CreateMissingMeasures(1);
  }
  // The bar picks the system and the staff picks the measure in it; mind that the staff comes
  // first in the arguments. Callers use the result unchecked, so both indices must exist.
  CMeasure* M(int staff, int bar) { return n.bench.Grid()->GetSystemRef(bar)->GetMeasureRef(staff); }
  // The position is set before the event enters its measure, so it arrives where it belongs, and
  // the stem is added once the event is in place.
  CVerticalEventChunk* Event(int staff, int bar, int pos, std::initializer_list<int> steps) {
    auto* event = new CVerticalEventChunk(n.NewID());
    event->SetLogicalPos(pos);
    event->InsertSelfToMeasure(M(staff, bar));
    n.AddStem(event, QVF_QUARTER, steps);
    return event;
  }
  // The insertion is an action of its own, so a single Undo takes back the arpeggio and leaves the
  // chord. Do returns nothing, hence the captured variable.
  CArpeggioChunk* Insert(CVerticalEventChunk* event, ArpeggioType type = ARPEGGIO_PLAIN) {
    CArpeggioChunk* arpeggio = nullptr;
    n.bench.Do([&](CScoreOperator& op) { arpeggio = CArpeggioChunk::InsertArpeggio(&op, event, type); });
    return arpeggio;
  }

  // The pools go last, after the score whose chunks still name them.
  CRectManager<CStaffRect> pool;
  CRectManager<CEditShapePoint> points;
  NotationBench n;
};

TEST_F(Arpeggios, InsertingUndoesAndRedoesWithTheSameIdentifier) {
  CVerticalEventChunk* event = Event(0, 0, 1000, {0x8002, 0x8006});
  CArpeggioChunk* arpeggio = Insert(event, ARPEGGIO_DOWN);
  ASSERT_NE(arpeggio, nullptr);
  // The identifier is copied before the undo, since the arpeggio pointer need not outlive it.
  // After the redo the arpeggio is fetched again from the event and compared by identifier, not by
  // address.
  const unsigned int id = arpeggio->GetID();
  EXPECT_EQ(event->GetArpeggio(), arpeggio);
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(event->GetArpeggio(), nullptr);
  ASSERT_TRUE(n.bench.m_Undo.Redo());
  ASSERT_NE(event->GetArpeggio(), nullptr);
  EXPECT_EQ(event->GetArpeggio()->GetID(), id);
  EXPECT_EQ(static_cast<CArpeggioChunk*>(event->GetArpeggio())->GetArpeggioType(), ARPEGGIO_DOWN);
}

TEST_F(Arpeggios, AChainReloadsAndAnUpLinkNamingNothingLoadsAsNone) {
  CArpeggioChunk* upper = Insert(Event(0, 0, 1000, {0x8002}));
  CArpeggioChunk* lower = Insert(Event(1, 0, 1000, {0x8004}));
  n.bench.Do([&](CScoreOperator& op) {
    // One call on the upper arpeggio sets both ends of the link, as the check of GetUp below
    // shows.
    upper->ConnectDownTo(&op, lower);
    upper->SetPitches(&op, 0x8008, 0x8000);
  });
  EXPECT_EQ(lower->GetUp(), upper);
  ExpectReloadKeepsTheBytes(n.bench.m_Score);
  ReloadedScore copy(ScoreFileBytes(n.bench.m_Score));
  ASSERT_TRUE(copy.ok);
  auto* reloaded = static_cast<CArpeggioChunk*>(
      static_cast<CVerticalEventChunk*>(copy.score.GetPart(0)->GetSystemManager()->GetSystemRef(0)->GetMeasureRef(1)
                                            ->GetFirstChunk(CVerticalEventChunk::kType))
          ->GetArpeggio());
  ASSERT_NE(reloaded, nullptr);
  ASSERT_NE(reloaded->GetUp(), nullptr);
  // Going up and down again must lead back to the same object, which shows that the links were
  // resolved inside the copy.
  EXPECT_EQ(reloaded->GetUp()->GetDown(), reloaded);

  // A record whose up neighbour names no arpeggio.
  CArpeggioChunk orphan(50, ARPEGGIO_PLAIN);
  orphan.PrepareLoadData();
  // The record is written value by value with its width, and both must match the order in which
  // Load reads them. The final 7 is what GetDurationProperty gives back below.
  CQVFSaver saver{CString("")};
  saver.AddValue(0, 4);
  saver.AddValue(12345, 4);  // up: nothing by that name
  saver.AddValue(0, 4);
  saver.AddValue(0, 1);
  saver.AddValue(0x8008, 4);
  saver.AddValue(0x8000, 4);
  saver.AddValue(7, 1);
  CQVFLoader loader(&saver, nullptr);
  loader.SetPosition(0);
  ASSERT_TRUE(orphan.Load(loader));
  CArpeggioChunk other(60, ARPEGGIO_PLAIN);
  // The offered arpeggio has identifier 60 while the record names 12345, so no link may come of it
  // and the up neighbour reads as null.
  orphan.ConnectSelfTo(&other);
  EXPECT_EQ(orphan.GetUp(), nullptr);
  EXPECT_EQ(orphan.GetDurationProperty(), 7);
}

TEST_F(Arpeggios, TheOuterNotesAreThoseTheRangeTakes) {
  CVerticalEventChunk* event = Event(0, 0, 8000, {0x8000, 0x8004, 0x8008});
  auto* stem = static_cast<CStemChunk*>(event->GetStem(0));
  EXPECT_EQ(stem->GetTopArpeggioNote(), nullptr) << "no arpeggio, no arpeggio notes";
  CArpeggioChunk* arpeggio = Insert(event);
  ASSERT_NE(arpeggio, nullptr);
  // The fresh arpeggio sets no limits yet, so its outer notes are the chord's own: the last note
  // is the top one and the first note the bottom one.
  EXPECT_EQ(stem->GetTopArpeggioNote(), stem->GetLastNote2());
  EXPECT_EQ(stem->GetBottomArpeggioNote(), stem->GetFirstNote2());
  // The range 0x8002 to 0x8006 leaves out 0x8000 and 0x8008. Just 0x8004 remains, so it is the top
  // and the bottom note at once.
  arpeggio->SetPitchesDirect(OwnPitch(0x8006), OwnPitch(0x8002));
  ASSERT_NE(stem->GetTopArpeggioNote(), nullptr);
  EXPECT_EQ(stem->GetTopArpeggioNote()->GetStep(), 0x8004);
  EXPECT_EQ(stem->GetBottomArpeggioNote()->GetStep(), 0x8004);
  EXPECT_EQ(arpeggio->GetTopNote(), stem->GetTopArpeggioNote());
  EXPECT_EQ(arpeggio->GetBottomNote(), stem->GetBottomArpeggioNote());
  // No note of the chord lies between 0x8005 and 0x8007, so the stem and the arpeggio both answer
  // null; callers have to expect that.
  arpeggio->SetPitchesDirect(OwnPitch(0x8007), OwnPitch(0x8005));
  EXPECT_EQ(stem->GetTopArpeggioNote(), nullptr);
  EXPECT_EQ(arpeggio->GetTopNote(), nullptr);
}

TEST_F(Arpeggios, DraggingTheTopBelowTheBottomTakesTheBottomAlong) {
  CArpeggioChunk* arpeggio = Insert(Event(0, 0, 1000, {0x8002, 0x8006}));
  n.bench.Do([&](CScoreOperator& op) { arpeggio->SetPitches(&op, 0x8007, 0x8001); });
  std::list<int> rects;
  arpeggio->CalculateChunkRectangles(&pool, 500, 16, rects, 0);
  std::list<int> added;
  // Two points are added, the top one first, so front() is the handle of the upper end.
  arpeggio->CreateEditShapePoints(&points, added, pool.GetAt(rects.front()));
  ASSERT_EQ(added.size(), 2u);
  CEditShapePoint* top = points.GetAt(added.front());
  EXPECT_EQ(top->GetY(), 0x8007 * 256);
  // Vertical positions count 256 to a step. The extra 100 is less than half a step, so the target
  // comes out as step 0x7ffe whether rounded down or to the nearest. That lies below the bottom at
  // 0x8001, which therefore moves to 0x7ffe too.
  n.bench.Do([&](CScoreOperator& op) { arpeggio->RealizeMoveTo(top, 0, 0x7ffe * 256 + 100, &op); });
  EXPECT_EQ(arpeggio->GetTop(), 0x7ffe);
  EXPECT_EQ(arpeggio->GetBottom(), 0x7ffe);
}

TEST_F(Arpeggios, TheChainSharesOneSettingAndTheBottomMemberDrawsIt) {
  CArpeggioChunk* upper = Insert(Event(0, 0, 1000, {0x8002}));
  CArpeggioChunk* lower = Insert(Event(1, 0, 1000, {0x8004}));
  n.bench.Do([&](CScoreOperator& op) {
    upper->ConnectDownTo(&op, lower);
    upper->SetPitches(&op, 0x8008, 0x8000);
    lower->SetPitches(&op, 0x8006, 0x7ffe);
    // Set on the lower member and read back from the upper one, so the value has to travel through
    // the link.
    lower->SetDurationProperty(&op, 77);
  });
  EXPECT_EQ(upper->GetDurationProperty(), 77);
  std::list<int> upperRects, lowerRects;
  upper->CalculateChunkRectangles(&pool, 500, 16, upperRects, 0);
  lower->CalculateChunkRectangles(&pool, 500, 16, lowerRects, 0);
  ArpeggioDC dc;
  upper->Draw(&dc, pool.GetAt(upperRects.front()), 0, false);
  EXPECT_TRUE(dc.calls.empty()) << "a member with a lower neighbour draws nothing itself";
  // With the last argument true the upper member does draw, and the one call covers the whole
  // chain: the upper end comes from its own 0x8008, the lower end from the other member's 0x7ffe,
  // each widened by one step.
  upper->Draw(&dc, pool.GetAt(upperRects.front()), 0, true);
  ASSERT_EQ(dc.calls.size(), 1u);
  EXPECT_EQ(dc.calls[0][1], (0x8008 + 1) * 256) << "from the top member's upper edge";
  EXPECT_EQ(dc.calls[0][2], (0x7ffe - 1) * 256) << "to the bottom member's lower edge";
  EXPECT_EQ(dc.colours, 0);
  // Both members stand as far from their chords as the widest needs.
  EXPECT_EQ(upper->GetLeftOffsetFromVe(true, true), lower->GetLeftOffsetFromVe(true, true));
}

// The arpeggios b and c share a staff and a bar, so a can link down to either but holds one at a
// time.
TEST_F(Arpeggios, UndoingAConnectionGivesBothTheirFormerNeighbours) {
  CArpeggioChunk* a = Insert(Event(0, 0, 1000, {0x8002}));
  CArpeggioChunk* b = Insert(Event(1, 0, 1000, {0x8004}));
  CArpeggioChunk* c = Insert(Event(1, 0, 9000, {0x8004}));
  n.bench.Do([&](CScoreOperator& op) { a->ConnectDownTo(&op, b); });
  ASSERT_EQ(a->GetDown(), b);
  // Linking a to c must also clear the up link of b, or b would still name a neighbour that no
  // longer names it.
  n.bench.Do([&](CScoreOperator& op) { a->ConnectDownTo(&op, c); });
  EXPECT_EQ(a->GetDown(), c);
  EXPECT_EQ(b->GetUp(), nullptr);
  // The two connections are separate actions, so this takes back the second alone: a and b are
  // linked as before and c is free again.
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(a->GetDown(), b);
  EXPECT_EQ(b->GetUp(), a);
  EXPECT_EQ(c->GetUp(), nullptr);
}

TEST_F(Arpeggios, ArpeggiosOfDifferentBarsDoNotConnect) {
  CArpeggioChunk* a = Insert(Event(0, 0, 1000, {0x8002}));
  CArpeggioChunk* b = Insert(Event(1, 1, 1000, {0x8004}));
  COpArpeggioConnect atom(a, b, true);
  // The atom is executed here without the operator, which would otherwise hand it the score, so
  // the test does that itself.
  atom.SetScore(&n.bench.m_Score);
  EXPECT_FALSE(atom.Execute());
  EXPECT_EQ(a->GetDown(), nullptr);
}

// The cases build on one another, because a round trip ends with the edit redone. The link made by
// "connect" is still there when the chain is removed at the end, so the order of the cases
// matters.
TEST_F(Arpeggios, EditsUndoByteForByte) {
  CVerticalEventChunk* e1 = Event(0, 0, 1000, {0x8002});
  CVerticalEventChunk* e2 = Event(1, 0, 1000, {0x8004});
  CVerticalEventChunk* e3 = Event(0, 2, 3000, {0x8001});
  // This event has a bar to itself, so deleting its arpeggio leaves the pair that gets connected
  // alone.
  CVerticalEventChunk* e4 = Event(0, 1, 3000, {0x8001});
  Insert(e1);
  Insert(e2);
  Insert(e4);
  // Looks the arpeggio up at each use, since undo and redo may have put another object in place of
  // the one seen earlier.
  auto arp = [](CVerticalEventChunk* e) { return static_cast<CArpeggioChunk*>(e->GetArpeggio()); };
  struct Case {
    const char* name;
    // A factory and not a finished atom: the atom is made when its case runs, with the arpeggios
    // as the cases before have left them.
    std::function<CAtomOperation*()> make;
  } cases[] = {
      {"pitches", [&] { return new COpArpeggioChangePitches(arp(e1), 0x8009, 0x7fff); }},
      {"property", [&] { return new COpArpeggioProperty(arp(e1), 99); }},
      {"connect", [&] { return new COpArpeggioConnect(arp(e1), arp(e2), true); }},
      {"delete", [&] { return new COpArpeggioDel(arp(e4)); }},
      {"insert", [&] { return new COpArpeggioIns(e3, n.NewID(), ARPEGGIO_DOWN); }},
  };
  for (const Case& c : cases) n.bench.ExpectAtomRoundTrip(c.name, c.make);
  // A chain shares one playback setting.
  n.bench.Do([&](CScoreOperator& op) { arp(e1)->SetDurationProperty(&op, 99); });
  n.bench.ExpectRoundTrip("chain removal", [&](CScoreOperator& op) { EXPECT_TRUE(arp(e2)->Remove(&op)); });
  EXPECT_EQ(e1->GetArpeggio(), nullptr) << "removing one member removes the chain";
}

// Removing an event removes its arpeggio (and the chain it belongs to) in
// the same action: undo gives back the event, its voices and the arpeggios,
// chained as before and with their settings.
TEST_F(Arpeggios, RemovingAnEventUndoesWithItsArpeggio) {
  struct Case {
    const char* what;
    bool chained;
    int removedStaff;
  } cases[] = {{"alone", false, 0}, {"top of a chain", true, 0}, {"bottom of a chain", true, 1}};
  // The round trip leaves the event removed and, in the first case, the other staff's chord in
  // place, so each case works in a bar of its own.
  int bar = 0;
  for (const Case& c : cases) {
    CVerticalEventChunk* events[2] = {Event(0, bar, 2000, {0x8002, 0x8006}), Event(1, bar, 2000, {0x8004})};
    CArpeggioChunk* upper = Insert(events[0], ARPEGGIO_DOWN);
    CArpeggioChunk* lower = Insert(events[1]);
    n.bench.Do([&](CScoreOperator& op) {
      if (c.chained) upper->ConnectDownTo(&op, lower);
      upper->SetDurationProperty(&op, 99);
      // The range reaches beyond the chord's notes on both sides, so undo has to bring back stored
      // values that could not be derived from the notes.
      upper->SetPitches(&op, 0x8009, 0x7FFC);
    });
    CVerticalEventChunk* removed = events[c.removedStaff];
    n.bench.ExpectRoundTrip(c.what, [&](CScoreOperator& op) { EXPECT_TRUE(removed->Remove(&op, nullptr)); });
    ++bar;
  }
}

// A damaged file: an arpeggio on an event that has no stems, chained below
// the arpeggio of a chord in the staff above. The stemless event goes once
// the score is read and takes its arpeggio along; whatever the order of
// their records and whether the chord's arpeggio names it alone or both
// name each other, the chord's arpeggio is left without a neighbour and the
// score saves and loads again.
TEST_F(Arpeggios, AnEventWithoutStemsGoesWithItsArpeggioWhenTheFileIsRead) {
  struct Case {
    const char* what;
    bool oneWay;         // only the chord's arpeggio names the other
    bool arpeggioFirst;  // the arpeggio's record before its event's
  } cases[] = {{"as saved", false, false},
               {"arpeggio before its event", false, true},
               {"named from above only", true, false},
               {"named from above only, arpeggio first", true, true}};
  CArpeggioChunk* upper = Insert(Event(0, 0, 1000, {0x8002}));
  // No stem is added, which makes this the event that loading has to drop.
  auto* bare = new CVerticalEventChunk(n.NewID());
  bare->SetLogicalPos(1000);
  bare->InsertSelfToMeasure(M(1, 0));
  auto* lower = new CArpeggioChunk(n.NewID(), ARPEGGIO_PLAIN);
  lower->InsertSelfToVe(bare);
  // With true both arpeggios name each other; this state gives the first set of bytes.
  upper->ConnectDownToDirect(lower, true);
  GiveStavesTheirNameChunks(n.bench.m_Score);
  const std::vector<char> twoWays = ScoreFileBytes(n.bench.m_Score);
  // With false the other end is left alone: the lower arpeggio forgets the upper one, while the
  // upper still names it, as the assertion checks. Both sets of bytes thus differ in that one
  // link.
  lower->ConnectUpToDirect(nullptr, false);
  ASSERT_EQ(upper->GetDown(), lower);
  const std::vector<char> oneWay = ScoreFileBytes(n.bench.m_Score);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char> bytes = c.oneWay ? oneWay : twoWays;
    if (c.arpeggioFirst) {
      // The lower staff's records: its event, then the arpeggio.
      const std::vector<RecordSpan> records = Records(bytes);
      std::vector<RecordSpan> arpeggios, events;
      for (const RecordSpan& r : records) {
        if (r.type == "arpg") arpeggios.push_back(r);
        if (r.type == "vert") events.push_back(r);
      }
      ASSERT_EQ(2u, arpeggios.size());
      ASSERT_EQ(2u, events.size());
      const RecordSpan arpeggio = arpeggios[1], event = events[1];
      // The cuts below assume that the event comes first; otherwise the ranges would run
      // backwards.
      ASSERT_LT(event.start, arpeggio.start);
      // Moves the arpeggio's record in front of its event's and keeps the total length. With the
      // event at 100 and an arpeggio of 30 bytes at 160, the pieces are 0 to 99, 160 to 189, 100
      // to 159, then 190 to the end.
      std::vector<char> moved(bytes.begin(), bytes.begin() + static_cast<long>(event.start));
      moved.insert(moved.end(), bytes.begin() + static_cast<long>(arpeggio.start),
                   bytes.begin() + static_cast<long>(arpeggio.start + arpeggio.length));
      moved.insert(moved.end(), bytes.begin() + static_cast<long>(event.start),
                   bytes.begin() + static_cast<long>(arpeggio.start));
      moved.insert(moved.end(), bytes.begin() + static_cast<long>(arpeggio.start + arpeggio.length), bytes.end());
      bytes = moved;
    }
    ReloadedScore copy(bytes);
    ASSERT_TRUE(copy.ok);
    CSystem* bar = copy.score.GetPart(0)->GetSystemManager()->GetSystemRef(0);
    EXPECT_EQ(nullptr, bar->GetMeasureRef(1)->GetFirstChunk(CVerticalEventChunk::kType));
    auto* event = static_cast<CVerticalEventChunk*>(bar->GetMeasureRef(0)->GetFirstChunk(CVerticalEventChunk::kType));
    ASSERT_NE(nullptr, event);
    auto* kept = dynamic_cast<CArpeggioChunk*>(event->GetArpeggio());
    ASSERT_NE(nullptr, kept);
    // The chord keeps its arpeggio, but the link to the one that went with its event must be gone,
    // or it would point at a removed object.
    EXPECT_EQ(nullptr, kept->GetDown());
    ExpectReloadKeepsTheBytes(copy.score);
  }
}

}  // namespace

// A new arpeggio leaves its range open; its rectangle runs from one step over
// its event's highest note to one step under the lowest, and its two edit
// points stand on those notes (scaling the open top overflowed before).
TEST_F(Arpeggios, ANewArpeggiosRectangleSpansItsEventsNotes) {
  CArpeggioChunk* arpeggio = Insert(Event(0, 0, 1000, {0x8002, 0x8006, 0x8009}));
  ASSERT_NE(arpeggio, nullptr);
  ASSERT_EQ(arpeggio->GetTop(), ARPEGGIO_NO_TOP);
  std::list<int> rects;
  arpeggio->CalculateChunkRectangles(&pool, 500, 16, rects, 0);
  ASSERT_EQ(rects.size(), 1u);
  const CRect r = pool.GetAt(rects.front())->GetRect();
  // Larger values are higher notes here, and max and min make the check independent of which edge
  // the rectangle calls top. The edges are 0x800a and 0x8001, times 256.
  EXPECT_EQ(std::max(r.top, r.bottom), (0x8009 + 1) * 256);
  EXPECT_EQ(std::min(r.top, r.bottom), (0x8002 - 1) * 256);
  std::list<int> added;
  arpeggio->CreateEditShapePoints(&points, added, pool.GetAt(rects.front()));
  ASSERT_EQ(added.size(), 2u);
  // The points stand on the outer notes themselves, without the extra step that the rectangle has
  // on both sides.
  EXPECT_EQ(points.GetAt(added.front())->GetY(), 0x8009 * 256);
  EXPECT_EQ(points.GetAt(added.back())->GetY(), 0x8002 * 256);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
