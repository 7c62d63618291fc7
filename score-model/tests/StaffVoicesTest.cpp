// The staff's walk over its stems and rests, and what is built on it:
// beaming and unbeaming the selected stems, default and split voices, and
// tuplets put over beamed groups that read as a rhythm pattern.
#include <gtest/gtest.h>

#include <vector>

#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/structure/CDurString.h"
#include "score-model/structure/CPart.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

CRestChunk* Rest(NotationBench& n, int bar, int pos, QVF_DURATION duration) {
  CVerticalEventChunk* event = n.AddEvent(bar, pos);
  auto* rest = new CRestChunk(n.NewID(), duration, 0);
  // This check does not stop the helper, because the ASSERT macros need a function that returns
  // nothing.
  EXPECT_TRUE(rest->InsertSelfToVE(event));
  return rest;
}

// Eighths at the positions of the bar, beamed together.
std::vector<CStemChunk*> BeamedEighths(NotationBench& n, int bar, std::initializer_list<int> positions) {
  std::vector<CStemChunk*> stems;
  // The beam is made with a null operator and filled through AssociateDirect, so building the
  // scene is not part of the edit that a test later undoes.
  CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, n.Staff());
  for (int pos : positions) {
    stems.push_back(n.Chord(bar, pos, QVF_EIGHTH, {4}));
    // Stems join the beam as they are created, so its order is the order of the positions given.
    beam->AssociateDirect(stems.back());
  }
  return stems;
}

std::vector<CTupletChunkData*> Tuplets(const CStaff* staff) {
  std::vector<CTupletChunkData*> out;
  // The staff keeps different kinds of long chunks in one list, so the type is checked before the
  // cast. The list order is kept, and the tuplet test relies on a new tuplet coming last.
  for (CLongChunkData* data : staff->GetLongChunks())
    if (data->GetType() == CTupletChunkData::kType) out.push_back(static_cast<CTupletChunkData*>(data));
  return out;
}

CDurString Pattern(const char* text) {
  CDurString pattern;
  // The text is assigned through the CString base because a derived class's own assignment
  // operator hides the one it inherits.
  static_cast<CString&>(pattern) = text;
  return pattern;
}

class StaffVoices : public ::testing::Test {
 protected:
  CStaff* S() const { return n.Staff(); }
  // This member has the same name as the free helper and hides it inside the class, so the
  // namespace must be written out or the call would look for the helper among the members.
  CRestChunk* Rest(int bar, int pos, QVF_DURATION duration) { return ORKENNA_TEST_FILE::Rest(n, bar, pos, duration); }
  std::vector<CStemChunk*> BeamedEighths(int bar, std::initializer_list<int> positions) {
    return ORKENNA_TEST_FILE::BeamedEighths(n, bar, positions);
  }

  NotationBench n;
};

TEST_F(StaffVoices, TheWalkGoesThroughEachEventsVoicesAndOnAcrossMeasures) {
  CStemChunk* a = n.Chord(0, 1000, QVF_QUARTER, {4});
  // The second stem shares the event of the first, so the walk has to finish the voices of an
  // event before it goes on to the next one.
  CStemChunk* b = n.AddStem(a->GetVerticalEvent(), QVF_QUARTER, {2});
  CStemChunk* c = n.Chord(0, 9000, QVF_HALF, {4});
  CRestChunk* d = Rest(2, 500, QVF_WHOLE);
  std::vector<CDurationChunk*> walked;
  // Null starts the walk, and each result is passed back in to get the next, until null marks the
  // end of the staff.
  for (CDurationChunk* chunk = S()->GetNextStem(nullptr); chunk != nullptr; chunk = S()->GetNextStem(chunk))
    walked.push_back(chunk);
  EXPECT_EQ(walked, (std::vector<CDurationChunk*>{a, b, c, d})) << "the empty bar in between is passed over";
  EXPECT_EQ(nullptr, n.Measure(0)->GetNextStem(c)) << "a measure answers only for its own events";
  EXPECT_EQ(nullptr, n.Measure(1)->GetNextStem(a)) << "a chunk of another measure";

  CStemChunk* e = n.Chord(0, 20000, QVF_QUARTER, {4});
  CDurationChunk* before = nullptr;
  CDurationChunk* after = nullptr;
  n.Measure(0)->FindNeighbours(c, 0, before, after);
  EXPECT_EQ(a, before);
  EXPECT_EQ(e, after);
  // In voice 1 the events of c and e have nothing, so the search passes to the first event on the
  // left and finds no stem on the right.
  n.Measure(0)->FindNeighbours(c, 1, before, after);
  EXPECT_EQ(b, before) << "the second voice of the first event";
  EXPECT_EQ(nullptr, after);
  // The variable still holds b from the call before, so a null here also shows that the result is
  // overwritten when nothing is found.
  n.Measure(0)->FindNeighbours(c, 4, before, after);
  EXPECT_EQ(nullptr, before) << "no voice 4";
}

// Each stem but the first and the sixteenth fails exactly one condition: too long, another voice,
// a grace stem, or not selected. The rest is of a fitting length but is not a stem.
TEST_F(StaffVoices, BeamingTakesTheSelectedShortStemsOfTheVoiceAndGraceKind) {
  CStemChunk* first = n.Chord(0, 1000, QVF_EIGHTH, {4});
  CStemChunk* quarter = n.Chord(0, 5000, QVF_QUARTER, {4});
  CStemChunk* sixteenth = n.Chord(0, 9000, QVF_SIXTEENTH, {4});
  CStemChunk* otherVoice = n.AddStem(sixteenth->GetVerticalEvent(), QVF_EIGHTH, {0});
  CStemChunk* grace = n.Chord(1, 500, QVF_EIGHTH, {4});
  grace->GetVerticalEvent()->SetGraceDirect(true);
  CStemChunk* unselected = n.Chord(1, 9000, QVF_EIGHTH, {4});
  CRestChunk* rest = Rest(1, 17000, QVF_EIGHTH);
  for (CDurationChunk* chunk : std::vector<CDurationChunk*>{first, quarter, sixteenth, otherVoice, grace, rest})
    chunk->Select();
  (void)unselected;
  CBeamChunkData* beam = nullptr;
  n.bench.ExpectRoundTrip("beam", [&](CScoreOperator& op) { beam = S()->BeamNotes(&op, 0, false); });
  // The round trip also undoes and redoes the edit, which may leave another beam object in place,
  // so the beam is asked for again from its stem.
  beam = first->GetBeam();
  ASSERT_NE(nullptr, beam);
  // The exact list shows that the selected quarter between the two stems is passed over and does
  // not end the beam.
  EXPECT_EQ(beam->GetStems(), (std::vector<CDurationChunk*>{first, sixteenth}));
  EXPECT_EQ(nullptr, grace->GetBeam()) << "grace stems only with grace set";
  EXPECT_EQ(nullptr, rest->GetBeam()) << "rests are not beamed";

  CBeamChunkData* graceBeam = nullptr;
  // The ordinary stems are still selected here, so the grace setting alone keeps them out of the
  // new beam.
  n.bench.Do([&](CScoreOperator& op) { graceBeam = S()->BeamNotes(&op, 0, true); });
  ASSERT_NE(nullptr, graceBeam);
  EXPECT_EQ(graceBeam->GetStems(), (std::vector<CDurationChunk*>{grace}));
}

TEST_F(StaffVoices, UnbeamingTellsWhetherTheSelectionWasOneBeam) {
  std::vector<CStemChunk*> left = BeamedEighths(0, {1000, 5000, 9000});
  std::vector<CStemChunk*> right = BeamedEighths(1, {1000, 5000});
  // Two of the three stems are selected. They lose their beam and the answer is yes, while the
  // third stem keeps its beam although the other two have left it.
  left[0]->Select();
  left[1]->Select();
  bool oneBeam = false;
  n.bench.ExpectRoundTrip("one beam", [&](CScoreOperator& op) { oneBeam = S()->UnBeamNotes(&op); });
  EXPECT_TRUE(oneBeam);
  EXPECT_EQ(nullptr, left[0]->GetBeam());
  EXPECT_NE(nullptr, left[2]->GetBeam());

  left[0]->Unselect();
  left[1]->Unselect();
  left[2]->Select();
  right[1]->Select();
  // The answer tells about the selection, not about success: with stems of two beams it is false,
  // yet both stems are taken out of their beams.
  n.bench.ExpectRoundTrip("two beams", [&](CScoreOperator& op) { oneBeam = S()->UnBeamNotes(&op); });
  EXPECT_FALSE(oneBeam) << "stems of two beams";
  EXPECT_EQ(nullptr, left[2]->GetBeam());
  EXPECT_EQ(nullptr, right[1]->GetBeam());

  left[2]->Unselect();
  // The selection is now right[0], which still has its beam, and right[1], which lost its beam in
  // the step before. One stem without a beam is enough for a false answer.
  right[0]->Select();
  n.bench.Do([&](CScoreOperator& op) { oneBeam = S()->UnBeamNotes(&op); });
  EXPECT_FALSE(oneBeam) << "a selected stem without a beam";
}

TEST_F(StaffVoices, SelectedChunksReturnToTheirVoicesOrSplitTheirChords) {
  CStemChunk* chord = n.Chord(0, 1000, QVF_QUARTER, {0, 2, 4, 6});
  CStemChunk* other = n.Chord(0, 9000, QVF_QUARTER, {4});
  chord->SetPermanentVoice(2);
  other->SetPermanentVoice(2);
  chord->Select();
  n.bench.ExpectRoundTrip("default voices", [&](CScoreOperator& op) { S()->DefaultVoices(&op); });
  // -1 means that the chunk has no permanent voice set.
  EXPECT_EQ(-1, chord->GetPermanentVoice());
  EXPECT_EQ(2, other->GetPermanentVoice()) << "not selected";
  // The chord is still selected from the step before. Its four heads are divided in half, so it
  // keeps two and the same event gains a second voice.
  n.bench.ExpectRoundTrip("split", [&](CScoreOperator& op) { S()->SplitVoices(&op); });
  EXPECT_EQ(2, chord->GetNumNotes());
  EXPECT_EQ(2, chord->GetVerticalEvent()->GetVoicesCount(false));
}

TEST_F(StaffVoices, FlippingAnswersWhetherAnySelectedStemTurned) {
  CStemChunk* stem = n.Chord(0, 1000, QVF_QUARTER, {4});
  CStemChunk* other = n.Chord(1, 1000, QVF_QUARTER, {4});
  CRestChunk* rest = Rest(0, 9000, QVF_QUARTER);
  rest->Select();
  // The flag starts as true so that the false expected below must come from the call.
  bool flipped = true;
  n.bench.Do([&](CScoreOperator& op) { flipped = S()->FlipStems(&op); });
  EXPECT_FALSE(flipped) << "only a rest is selected";
  const bool wasInverted = stem->IsInverted();
  stem->Select();
  n.bench.ExpectRoundTrip("flip", [&](CScoreOperator& op) { flipped = S()->FlipStems(&op); });
  EXPECT_TRUE(flipped);
  EXPECT_NE(wasInverted, stem->IsInverted());
  // Both stems carry the same single head and value and so start with the same direction, which
  // makes the first stem's old state a fair measure for the second.
  EXPECT_EQ(wasInverted, other->IsInverted()) << "not selected";
}

// The part hands the flip to its grid and clears the selection only when a
// stem turned.
TEST_F(StaffVoices, ThePartClearsTheSelectionOnlyAfterAFlip) {
  CPart* part = n.bench.Part(0);
  CStemChunk* stem = n.Chord(0, 1000, QVF_QUARTER, {4});
  CRestChunk* rest = Rest(0, 9000, QVF_QUARTER);
  rest->Select();
  bool flipped = true;
  n.bench.Do([&](CScoreOperator& op) { flipped = part->FlipStems(&op); });
  EXPECT_FALSE(flipped);
  EXPECT_TRUE(rest->IsSelected()) << "nothing flipped: the selection stays";
  const bool wasInverted = stem->IsInverted();
  stem->Select();
  // The rest is still selected beside the stem. It cannot turn, but one turned stem is enough to
  // clear the whole selection, so the rest loses its mark as well.
  n.bench.Do([&](CScoreOperator& op) { flipped = part->FlipStems(&op); });
  EXPECT_TRUE(flipped);
  EXPECT_NE(wasInverted, stem->IsInverted());
  EXPECT_FALSE(stem->IsSelected());
  EXPECT_FALSE(rest->IsSelected());
}

// Beamed eighths (and rests around them) against a pattern; the tuplet's
// span, or none.
TEST(StaffTuplets, AutomaticTupletsCoverBeamedGroupsThatReadAsThePattern) {
  // In the patterns each beamed eighth appears as E0 and the leading rest as e0. The group has
  // three eighths, so a pattern of two does not fit. The pattern with a rest needs that rest in
  // the bar of the group.
  struct Case {
    const char* name;
    const char* pattern;
    bool restBefore;      // an eighth rest just before the group
    bool restInPrevious;  // the rest stands in the previous bar instead
    bool alreadyTuplet;
    bool expected;
  } cases[] = {
      {"three eighths", "E0E0E0", false, false, false, true},
      {"another rhythm", "E0E0", false, false, false, false},
      {"a leading rest of the same bar", "e0E0E0E0", true, false, false, true},
      {"a leading rest of the bar before", "e0E0E0E0", true, true, false, false},
      {"already in a tuplet", "E0E0E0", false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NotationBench n;
    CStaff* staff = n.Staff();
    CRestChunk* rest = nullptr;
    // Position 500 is ahead of the group's first stem at 4000 in the same bar, while 30000 lies
    // late in the bar before. The group stands in bar 1 so that there is a bar before it.
    if (c.restBefore) rest = c.restInPrevious ? Rest(n, 0, 30000, QVF_EIGHTH) : Rest(n, 1, 500, QVF_EIGHTH);
    std::vector<CStemChunk*> group = BeamedEighths(n, 1, {4000, 8000, 12000});
    if (c.alreadyTuplet) {
      // The span from 3000 to 13000 encloses the stems at 4000, 8000 and 12000, so the rhythm fits
      // but its stems are already taken.
      CTupletChunkData* existing = CTupletChunkData::Create(nullptr, n.Measure(1), 3000, n.Measure(1), 13000);
      ASSERT_NE(nullptr, existing);
      staff->CheckLongSymbols();
    }
    const size_t before = Tuplets(staff).size();
    n.bench.Do([&](CScoreOperator& op) { staff->AutoTuplets(&op, Pattern(c.pattern), 3, 2, "3"); });
    const std::vector<CTupletChunkData*> tuplets = Tuplets(staff);
    // The existing tuplet makes the count start at 1 in the last case, so the test compares growth
    // and not an absolute number.
    ASSERT_EQ(tuplets.size(), before + (c.expected ? 1 : 0));
    if (!c.expected) continue;
    CTupletChunkData* tuplet = tuplets.back();
    EXPECT_EQ(3, tuplet->GetActual());
    EXPECT_EQ(2, tuplet->GetNormal());
    EXPECT_EQ("3", tuplet->GetText());
    // A rest matched by the pattern belongs to the tuplet and becomes its first member. The cast
    // gives both branches a common pointer type, since stem and rest are sibling classes.
    EXPECT_EQ(rest != nullptr && !c.restInPrevious ? static_cast<CDurationChunk*>(rest) : group.front(),
              tuplet->GetFirstStem());
    EXPECT_EQ(group.back(), tuplet->GetLastStem());
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
