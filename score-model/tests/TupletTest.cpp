// Tuplets: the record and its older forms, ratio texts, covered chunks,
// placement, the written note value, paste, drags, drawing, undo, and a
// ratio of 0 from a damaged file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpTupletParam.h"
#include "score-model/atoms/COpTupletSetData.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/tests/NotationTestSupport.h"
#include "score-model/tests/SymbolTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Adds one for each colour set and takes off the number restored, so a balanced drawing ends at 0.
// Each bracket is kept as six numbers, in the order x1, pos1, clipL, clipR, x2, pos2, and the
// tests index them by that order.
class TupletDC : public CScoreDC {
 public:
  void SetDefaultColor(unsigned long, int, unsigned long) override { ++colours; }
  void RestoreColor(int k) override { colours -= k; }
  void DrawTuplet(int x1, int pos1, int clipL, int clipR, int x2, int pos2, const std::string& label, int, bool,
                  bool) override {
    calls.push_back({x1, pos1, clipL, clipR, x2, pos2});
    text = label;
  }
  int colours = 0;
  std::vector<std::vector<int>> calls;
  std::string text;
};

// Saves the tuplet's contents to memory and returns them as bytes. CopyBuffer hands over an array
// that the caller has to free with delete[], so the bytes are copied out first.
std::vector<char> Body(CTupletChunkData& tuplet) {
  CQVFSaver saver{CString("")};
  tuplet.SaveContents(saver, false);
  char* data = nullptr;
  const int length = saver.CopyBuffer(data);
  std::vector<char> bytes(data, data + length);
  delete[] data;
  return bytes;
}

class Tuplets : public ::testing::Test {
 protected:
  CTupletChunkData* Make(int bar1, int pos1, int bar2, int pos2) {
    CTupletChunkData* tuplet = nullptr;
    n.bench.Do([&](CScoreOperator& op) {
      tuplet = CTupletChunkData::Create(&op, n.Measure(bar1), pos1, n.Measure(bar2), pos2);
    });
    EXPECT_NE(tuplet, nullptr);
    // Runs after the command has ended and before a test asks the tuplet for its stems or pieces.
    if (tuplet != nullptr) tuplet->CheckMeasures();
    return tuplet;
  }
  // Three eighths at 6000, 12000 and 18000 of bar 0.
  std::vector<CStemChunk*> Eighths() {
    // The order is both left to right and low to high: the first stem has the lowest note and the
    // last the highest. The placement test depends on this.
    return {n.Chord(0, 6000, QVF_EIGHTH, {0x8002}), n.Chord(0, 12000, QVF_EIGHTH, {0x8004}),
            n.Chord(0, 18000, QVF_EIGHTH, {0x8006})};
  }

  // The pools go last, after the score whose chunks still name them.
  CRectManager<CStaffRect> pool;
  // Both pools stand before the bench because members are destroyed in reverse order of
  // declaration.
  CRectManager<CEditShapePoint> points;
  NotationBench n;
};

TEST_F(Tuplets, TheRecordReadsTheFieldsItsVersionHas) {
  CTupletChunkData tuplet(5);
  tuplet.SetData(5, 4, "5");
  tuplet.SetVoice(2);
  tuplet.SetParamDirect(TUPLET_LEFT_HEIGHT, 0x8800400);
  tuplet.SetParamDirect(TUPLET_RIGHT_HEIGHT, 0x8800600);
  const std::vector<char> body = Body(tuplet);
  CTupletChunkData now(6);
  // Read as version 600, the record has all its fields, and saving it again must give the same
  // bytes.
  ASSERT_TRUE(LoadBody(now, body, 600));
  EXPECT_EQ(Body(now), body);
  EXPECT_EQ(now.GetVoice(), 2);
  EXPECT_EQ(now.GetText(), "5");
  // A file of version 513 has neither voice nor heights.
  CTupletChunkData old(7);
  // Spanner body; no voice; the ratio; the text without the encoding byte
  // that later files put before it; no heights.
  std::vector<char> oldBody(body.begin(), body.begin() + 13);
  // Skips byte 13, the voice, and takes the four bytes of the ratio, 14 to 17.
  oldBody.insert(oldBody.end(), body.begin() + 14, body.begin() + 18);
  // Skips byte 18, the encoding, and stops before the last eight bytes, which hold the two
  // heights. The old record is thus 10 bytes shorter than the new one.
  oldBody.insert(oldBody.end(), body.begin() + 19, body.end() - 8);
  ASSERT_TRUE(LoadBody(old, oldBody, 513));
  // Fields that the old version lacks take their defaults, -1 for the voice and the default height
  // at both ends, while the ratio behind the missing voice byte is still read correctly.
  EXPECT_EQ(old.GetVoice(), -1);
  EXPECT_EQ(old.GetParam(TUPLET_LEFT_HEIGHT), TUPLET_DEFAULT_HEIGHT);
  EXPECT_EQ(old.GetParam(TUPLET_RIGHT_HEIGHT), TUPLET_DEFAULT_HEIGHT);
  EXPECT_EQ(old.GetActual(), 5);
  EXPECT_EQ(old.GetNormal(), 4);
}

TEST_F(Tuplets, RatioTextsAndRecognisedNumbers) {
  // The normal count comes first here, as in GetStringFor, whereas SetData takes the actual count
  // first. The pair 8 and 12 is written in full as "12:8"; the other pairs show the actual count
  // alone.
  struct Text {
    int normal, actual;
    const char* text;
  } texts[] = {{2, 3, "3"}, {3, 2, "2"}, {3, 4, "4"}, {4, 5, "5"}, {4, 6, "6"}, {4, 7, "7"}, {8, 12, "12:8"}};
  for (const Text& t : texts) EXPECT_EQ(CTupletChunkData::GetStringFor(t.normal, t.actual), t.text);
  // A number stands for a whole ratio: 6 becomes 6 to 4, and 2 becomes 2 to 3. The number 11 is
  // not recognised and falls back to the ordinary triplet, its text included.
  struct Number {
    int n, actual, normal;
    const char* text;
  } numbers[] = {{2, 2, 3, "2"}, {3, 3, 2, "3"}, {4, 4, 3, "4"}, {6, 6, 4, "6"}, {9, 9, 12, "9"}, {11, 3, 2, "3"}};
  for (const Number& c : numbers) {
    CTupletChunkData tuplet(1);
    tuplet.SetStringNumber(c.n);
    EXPECT_EQ(tuplet.GetActual(), c.actual) << c.n;
    EXPECT_EQ(tuplet.GetNormal(), c.normal) << c.n;
    EXPECT_EQ(tuplet.GetText(), c.text) << c.n;
  }
  CTupletChunkData sept(2);
  sept.SetData(7, 2, "7");
  // The piece takes its ratio from the data passed in, so the data is declared first and outlives
  // it.
  CTupletChunk septPiece(10, &sept);
  EXPECT_EQ(septPiece.GetMainCommand(nullptr), 16561u);
}

TEST_F(Tuplets, ATripletOfEighthsIsWrittenInEighths) {
  std::vector<CStemChunk*> stems = Eighths();
  // The markers at 5000 and 19000 lie outside the eighths at 6000 to 18000, so the tuplet covers
  // all three.
  CTupletChunkData* tuplet = Make(0, 5000, 0, 19000);
  ASSERT_EQ(tuplet->GetStems().size(), 3u);
  // An eighth lasts 21504 units, and three in the time of two shorten it to 14336.
  EXPECT_EQ(stems[0]->GetLogTimeDur(true), 21504 * 2 / 3);
  // Both results start with values that would fail the checks below, so passing shows that
  // InferTupletType wrote them.
  QVF_DURATION value = QVF_QUARTER;
  int dots = -1;
  ASSERT_TRUE(tuplet->InferTupletType(480, value, dots));
  EXPECT_EQ(value, QVF_EIGHTH);
  EXPECT_EQ(dots, 0);
  // One "E0" for each of the three eighths.
  EXPECT_EQ(std::string(tuplet->CreateDurationDataString()), "E0E0E0");
}

TEST_F(Tuplets, ARatioOfZeroFromADamagedFileCountsAsOne) {
  std::vector<CStemChunk*> stems = Eighths();
  CTupletChunkData* tuplet = Make(0, 5000, 0, 19000);
  // Both halves of the ratio are 0 here. Each has to count as 1, since the duration is multiplied
  // by one and divided by the other.
  tuplet->SetData(0, 0, "");
  // A ratio of 1 to 1 leaves the eighth at its full 21504 units.
  EXPECT_EQ(stems[0]->GetLogTimeDur(true), 21504);
  EXPECT_EQ(stems[0]->CalculateOptimalDurationDivision(), 2);
  QVF_DURATION value = QVF_QUARTER;
  int dots = 0;
  EXPECT_TRUE(tuplet->InferTupletType(480, value, dots));
  // The whole run read as one unit: a dotted quarter.
  EXPECT_EQ(value, QVF_QUARTER);
  // Three unscaled eighths last 3 * 21504 = 64512 units. That is a quarter of 43008 and half as
  // much again, hence one dot.
  EXPECT_EQ(dots, 1);
}

TEST_F(Tuplets, PlacedAboveOrBelowClearOfTheNotes) {
  std::vector<CStemChunk*> stems = Eighths();
  CTupletChunkData* tuplet = Make(0, 5000, 0, 19000);
  tuplet->GetPitchesFromStems(nullptr);
  const int top = stems[2]->GetUpEnd(false);
  // Above the notes, the bracket clears the highest stem end by 768 but goes no lower than
  // 0x8800e00.
  EXPECT_EQ(tuplet->GetParam(TUPLET_LEFT_HEIGHT), std::max(top + 768, 0x8800e00));
  EXPECT_EQ(tuplet->GetParam(TUPLET_RIGHT_HEIGHT), tuplet->GetParam(TUPLET_LEFT_HEIGHT));
  // The heights the tuplet already has decide its side: with both at 0x8800000, the same call on
  // the same notes now places it below.
  tuplet->SetParamDirect(TUPLET_LEFT_HEIGHT, 0x8800000);
  tuplet->SetParamDirect(TUPLET_RIGHT_HEIGHT, 0x8800000);
  tuplet->GetPitchesFromStems(nullptr);
  const int low = stems[0]->GetDownEnd(false);
  // If the lowest stem end less 768 is still above 0x8800000, that limit is used instead, and
  // another 768 comes off: 0x8800000 - 768 = 0x87FFD00.
  EXPECT_EQ(tuplet->GetParam(TUPLET_LEFT_HEIGHT), std::min(low - 768, 0x8800000) - 768);
}

TEST_F(Tuplets, DraggingAnEndMovesBothHeightsWhileTheyAreKeptTogether) {
  Eighths();
  CTupletChunkData* tuplet = Make(0, 5000, 0, 19000);
  auto* piece = static_cast<CTupletChunk*>(tuplet->GetPieces().front());
  std::list<int> rects;
  piece->CalculateChunkRectangles(&pool, 0, 0, rects, 0);
  std::list<int> added;
  piece->CreateEditShapePoints(&points, added, pool.GetAt(rects.front()));
  ASSERT_EQ(added.size(), 2u);
  CEditShapePoint* right = points.GetAt(added.back());
  // The second point added belongs to the right end; its kind confirms that the drag below takes
  // hold of that one.
  ASSERT_EQ(right->GetKind(), 2);
  // The point's own x is passed back, so the drag changes the height alone. The left height
  // follows because the two ends were level before.
  n.bench.Do([&](CScoreOperator& op) { piece->RealizeMoveTo(right, right->GetX(), 0x8800c00, &op); });
  EXPECT_EQ(tuplet->GetParam(TUPLET_LEFT_HEIGHT), 0x8800c00);
  EXPECT_EQ(tuplet->GetParam(TUPLET_RIGHT_HEIGHT), 0x8800c00);
}

TEST_F(Tuplets, ATupletOverALineBreakDrawsOneBracketInTwoParts) {
  Eighths();
  // From the middle of bar 0 to the middle of bar 1. The two bars lie on different lines, so the
  // tuplet needs one piece for each.
  CTupletChunkData* tuplet = Make(0, 16384, 1, 16384);
  ASSERT_EQ(tuplet->GetPieces().size(), 2u);
  std::vector<std::vector<int>> drawn;
  for (CLongChunk* p : tuplet->GetPieces()) {
    std::list<int> rects;
    p->CalculateChunkRectangles(&pool, 0, 0, rects, 0);
    // A new device for each piece keeps the count of one bracket call and the colour balance
    // separate.
    TupletDC dc;
    p->Draw(&dc, pool.GetAt(rects.front()), 0, false);
    EXPECT_EQ(dc.colours, 0);
    ASSERT_EQ(dc.calls.size(), 1u);
    EXPECT_EQ(dc.text, "3");
    drawn.push_back(dc.calls[0]);
  }
  const CLongChunk* first = tuplet->GetPieces().front();
  const CLongChunk* second = tuplet->GetPieces().back();
  // The first part runs on by the length after; the second starts back by the length before.
  EXPECT_EQ(drawn[0][4], drawn[0][3] + first->GetLengthAfter());
  EXPECT_EQ(drawn[1][0], drawn[1][2] - second->GetLengthBefore());
  // Each part passes the ends of the whole bracket and leaves the clip limits to cut out its own
  // line, so the two lengths must agree.
  EXPECT_EQ(drawn[0][4] - drawn[0][0], drawn[1][4] - drawn[1][0]) << "one bracket";
}

TEST_F(Tuplets, APasteThatCannotPlaceBothMarkersLeavesNoTuplet) {
  CTupletChunkData* source = Make(0, 1000, 1, 1000);
  CPasteAssociationsMap map;
  map.insertMeasure(static_cast<int>(n.Measure(0)->GetID()), 0, n.Measure(2));  // the end's measure is not mapped
  const size_t before = n.Staff()->GetLongChunks().size();
  n.bench.Do([&](CScoreOperator& op) { source->PasteCopyOfSelf(n.Staff(), &op, &map, 0, 0); });
  // With its end marker unplaced, the copy must not stay behind on the staff, not even with its
  // start alone.
  EXPECT_EQ(n.Staff()->GetLongChunks().size(), before);
  // Now both source bars map onto bar 2, so the same paste finds a place for each marker.
  map.insertMeasure(static_cast<int>(n.Measure(1)->GetID()), 0, n.Measure(2));
  n.bench.Do([&](CScoreOperator& op) { source->PasteCopyOfSelf(n.Staff(), &op, &map, 0, 0); });
  EXPECT_EQ(n.Staff()->GetLongChunks().size(), before + 1);
}

TEST_F(Tuplets, ItsMarkersFollowTheEventsThatBeginAndEndIt) {
  // A rest begins the tuplet: the rest's own markers move with its event.
  auto* rest = new CRestChunk(n.NewID(), QVF_EIGHTH, 0);
  CVerticalEventChunk* first = n.AddEvent(0, 6000);
  ASSERT_TRUE(rest->InsertSelfToVE(first));
  n.Chord(0, 12000, QVF_EIGHTH, {0x8004});
  CStemChunk* last = n.Chord(0, 18000, QVF_EIGHTH, {0x8006});
  // Each marker stands one unit outside its event, at 5999 and 18001, so that the rest and the
  // last chord are both covered.
  CTupletChunkData* tuplet = Make(0, 5999, 0, 18001);
  ASSERT_EQ(rest->GetTuplet(0), tuplet);
  n.bench.ExpectRoundTrip("first moved", [&](CScoreOperator& op) { first->MoveTo(&op, 8000); });
  // The marker keeps its distance of one unit: the rest's event goes from 6000 to 8000, the marker
  // from 5999 to 7999. The round trip ends redone, so this position also holds for the checks that
  // follow.
  EXPECT_EQ(tuplet->GetStartEnd()->GetLogicalPos(), 7999);
  n.bench.ExpectRoundTrip("last moved", [&](CScoreOperator& op) { last->GetVerticalEvent()->MoveTo(&op, 17000); });
  EXPECT_EQ(tuplet->GetEndEnd()->GetLogicalPos(), 17001);
  // Forced, a start marker already left of the place stays.
  n.bench.Do([&](CScoreOperator& op) { rest->MoveAllLongSymbolBegsTo(&op, 9000, false, true); });
  EXPECT_EQ(tuplet->GetStartEnd()->GetLogicalPos(), 7999);
}

TEST_F(Tuplets, EditsUndoByteForByte) {
  Eighths();
  CTupletChunkData* tuplet = Make(0, 5000, 0, 19000);
  const unsigned int id = tuplet->GetID();
  // The tuplet is looked up by its ID at each use, so the operations work on the object the staff
  // holds at that moment.
  auto find = [&]() { return dynamic_cast<CTupletChunkData*>(n.Staff()->FindLongChunkByID(id)); };
  struct Case {
    const char* name;
    std::function<CAtomOperation*()> make;
  } cases[] = {
      {"ratio", [&] { return new COpTupletSetData(find(), 5, 4, "5"); }},
      {"height", [&] { return new COpTupletParam(find(), TUPLET_RIGHT_HEIGHT, 0x8800300); }},
  };
  for (const Case& c : cases) n.bench.ExpectAtomRoundTrip(c.name, c.make);
  // The reloaded score keeps the tuplet whole.
  ExpectReloadKeepsTheBytes(n.bench.m_Score);
  ReloadedScore copy(ScoreFileBytes(n.bench.m_Score));
  ASSERT_TRUE(copy.ok);
  auto* reloaded = dynamic_cast<CTupletChunkData*>(copy.Staff()->GetFirstLongChunk(CTupletChunkData::kType));
  ASSERT_NE(reloaded, nullptr);
  // The stems must be attached to the tuplet again after loading, not just the tuplet's own record
  // restored.
  EXPECT_EQ(reloaded->GetStems().size(), 3u);
  // The removal comes last because it ends redone and leaves no tuplet for the other steps.
  n.bench.ExpectRoundTrip("removal", [&](CScoreOperator& op) { EXPECT_TRUE(find()->Remove(&op, nullptr)); });
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
