// Chord layout: the voices of one vertical event stand side by side without
// colliding, and the accidentals of their notes go left in columns, sharing a
// column where they do not overlap.
#include <gtest/gtest.h>

#include <vector>

#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CVerticalEventOrganizer.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {

const int kMiddle = 0x8004;  // the middle line

class ChordLayout : public ::testing::Test {
 protected:
  // A stem in the event's next voice, pointing up or down, drawn in the
  // order of its priority.
  CStemChunk* Voice(CVerticalEventChunk* event, bool up, int priority, std::initializer_list<int> steps,
                    QVF_DURATION duration = QVF_QUARTER) {
    CStemChunk* stem = n.AddStem(event, duration, {});
    stem->SetHeightDirect(up ? 3000 : -3000);
    for (int step : steps) n.AddNote(stem, step);
    stem->ManageNoteSides();
    stem->SetDrawPriority(nullptr, priority);
    return stem;
  }
  // The accidental offsets of a stem's notes, lowest note first.
  static std::vector<int> AccidentalOffsets(CStemChunk* stem) {
    std::vector<int> offsets;
    for (CNoteChunk* note : stem->GetNotes().GetList()) offsets.push_back(note->GetAccidentalOffset());
    return offsets;
  }

  NotationBench n;
};

}  // namespace

TEST_F(ChordLayout, VoicesStandSideBySideOnlyWhereTheirHeadsWouldMeet) {
  // One stem without displaced heads stays where it is.
  CVerticalEventChunk* alone = n.AddEvent(0, 1000);
  CStemChunk* single = Voice(alone, true, 0, {kMiddle, kMiddle + 2});
  single->SetShift(7);
  alone->ManageStemPositions();
  EXPECT_EQ(single->GetShift(), 0);
  // A voice going down a step below the head of a voice going up moves one
  // head to the right.
  CVerticalEventChunk* event = n.AddEvent(0, 8000);
  CStemChunk* upper = Voice(event, true, 0, {kMiddle});
  CStemChunk* lower = Voice(event, false, 1, {kMiddle - 1});
  event->ManageStemPositions();
  EXPECT_EQ(upper->GetShift(), 0);
  EXPECT_EQ(lower->GetShift(), 4);
}

TEST_F(ChordLayout, AnUnbeamedFlagKeepsTheNextVoiceFurtherRight) {
  auto restShift = [&](QVF_DURATION first) {
    CVerticalEventChunk* event = n.AddEvent(1, 1000 + 4000 * first);
    Voice(event, true, 0, {kMiddle - 4}, first);
    auto* rest = new CRestChunk(n.NewID(), QVF_QUARTER, 0);
    EXPECT_TRUE(rest->InsertSelfToVE(event));
    rest->SetBasePitchDirect(OwnPitch(kMiddle + 8));
    rest->SetDrawPriority(nullptr, 1);
    event->ManageStemPositions();
    return rest->GetShift();
  };
  // Beside a quarter the rest clears the stem; beside an eighth its flag.
  const int byQuarter = restShift(QVF_QUARTER), byEighth = restShift(QVF_EIGHTH);
  EXPECT_EQ(byQuarter, 1);
  EXPECT_EQ(byEighth, 6);
}

TEST_F(ChordLayout, AccidentalsShareAColumnUnlessTheyOverlap) {
  struct Case {
    const char* what;
    std::vector<int> steps;       // sharps on these steps of one stem
    std::vector<int> offsets;     // their accidental offsets, lowest first
  } const cases[] = {
      {"five steps apart", {kMiddle - 3, kMiddle + 2}, {-1, -1}},
      {"four steps apart", {kMiddle - 2, kMiddle + 2}, {-5, -1}},
      {"three in thirds", {kMiddle - 2, kMiddle, kMiddle + 2}, {-9, -5, -1}},
      // The lowest clears the highest and takes the first column before the
      // middle one, which overlaps both.
      {"a lower sharp goes before an overlapping one", {kMiddle - 2, kMiddle + 2, kMiddle + 4}, {-1, -5, -1}},
  };
  int pos = 1000;
  for (const Case& c : cases) {
    CVerticalEventChunk* event = n.AddEvent(2, pos += 4000);
    CStemChunk* stem = n.AddStem(event, QVF_QUARTER, {});
    stem->SetHeightDirect(3000);
    for (int step : c.steps) n.AddNote(stem, step, ACC_SHARP);
    stem->ManageNoteSides();
    event->ManageStemPositions();
    EXPECT_EQ(AccidentalOffsets(stem), c.offsets) << c.what;
  }
}

TEST_F(ChordLayout, AnEventWithoutVoicesOrNotesChangesNothing) {
  CVerticalEventChunk* empty = n.AddEvent(0, 2000);
  empty->ManageStemPositions();
  CVerticalEventChunk* event = n.AddEvent(0, 9000);
  CStemChunk* bare = n.AddStem(event, QVF_QUARTER, {});
  CStemChunk* other = Voice(event, true, 1, {kMiddle});
  other->SetShift(3);
  event->ManageStemPositions();
  EXPECT_EQ(bare->GetShift(), 0);
  EXPECT_EQ(other->GetShift(), 0);
}
