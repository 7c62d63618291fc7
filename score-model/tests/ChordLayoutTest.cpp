// Chord layout: the voices of one vertical event stand side by side without
// colliding, and the accidentals of their notes go left in columns, sharing a
// column where they do not overlap.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "score-model/elements/CBeamChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CVerticalEventOrganizer.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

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
  // So when it places its heads' sides, the event's layout being left out.
  single->SetShift(7);
  single->ManageNoteSides();
  EXPECT_EQ(single->GetShift(), 0);
  // A voice going down a step below the head of a voice going up moves one
  // head to the right.
  CVerticalEventChunk* event = n.AddEvent(0, 8000);
  CStemChunk* upper = Voice(event, true, 0, {kMiddle});
  CStemChunk* lower = Voice(event, false, 1, {kMiddle - 1});
  event->ManageStemPositions();
  EXPECT_EQ(upper->GetShift(), 0);
  EXPECT_EQ(lower->GetShift(), 4);
  // Either voice placing its heads lays the whole event out again.
  for (CStemChunk* placing : {upper, lower}) {
    upper->SetShift(3);
    lower->SetShift(0);
    placing->ManageNoteSides();
    EXPECT_EQ(upper->GetShift(), 0);
    EXPECT_EQ(lower->GetShift(), 4);
  }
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
    // A voice alone places its accidentals as it places its heads.
    EXPECT_EQ(AccidentalOffsets(stem), c.offsets) << c.what << ", the heads placed";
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

namespace {

// The layout a loaded staff ends up with, one line per vertical event and
// per beam piece: each voice's offset, its stem's height, x and heads (side
// and accidental offset per note), and each piece's stem data.
std::string LayoutOf(const CStaff* staff) {
  std::ostringstream out;
  for (int bar = 0; bar < staff->GetNumOfMeasures(); ++bar) {
    for (CMeasureChunk* chunk : staff->GetMeasure(bar)->GetChunks()) {
      if (chunk->GetType() == CVerticalEventChunk::kType) {
        auto* event = static_cast<CVerticalEventChunk*>(chunk);
        out << bar << "@" << event->GetLogicalPos() << ":";
        for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
          CDurationChunk* d = event->GetStem(voice);
          if (d == nullptr) continue;
          out << " v" << voice << " s" << d->GetShift();
          if (d->GetType() != CDurationChunk::kStemType) continue;
          auto* stem = static_cast<CStemChunk*>(d);
          out << " h" << stem->GetHeight() << " x" << stem->GetCurrentPos(-1) << (stem->HasSecond() ? " 2nd" : "") << " [";
          for (CNoteChunk* note : stem->GetNotes().GetList())
            out << (note->IsLeftOfStem() ? "L" : "R") << note->GetAccidentalOffset();
          out << "]";
        }
        out << "\n";
      } else if (chunk->GetType() == CBeamChunkData::kPieceType) {
        auto* piece = static_cast<CBeamChunk*>(chunk);
        out << bar << " beam " << piece->GetBeam()->GetTotalLength() << ":";
        for (const CBeamStemData& e : piece->GetDrawingData())
          out << " " << e.x << "/" << e.left << "/" << e.right << "/" << e.count << (e.leftPointing ? "<" : "");
        out << "\n";
      }
    }
  }
  return out.str();
}

}  // namespace

TEST_F(ChordLayout, LoadingLaysOutEveryChordAndBeamOfTheFile) {
  for (int bar = 0; bar < 3; ++bar) n.Measure(bar)->GetSystem()->SetFavouriteWidth(16000);
  auto beam = [&](std::initializer_list<CStemChunk*> stems, int left, int right) {
    CBeamChunkData* data = CBeamChunkData::CreateBeam(nullptr, n.Staff());
    for (CStemChunk* stem : stems) data->AssociateDirect(stem);
    data->SetLeftPitchExDirect(OwnPitch(left) * 256);
    data->SetRightPitchExDirect(OwnPitch(right) * 256);
  };
  auto stem = [&](CVerticalEventChunk* event, QVF_DURATION duration, int height,
                  std::initializer_list<std::pair<int, QVF_ACCIDENTAL>> notes) {
    CStemChunk* s = n.AddStem(event, duration, {});
    s->SetHeightDirect(height);
    for (auto [step, accidental] : notes) n.AddNote(s, step, accidental);
    return s;
  };
  // Two beamed voices in each of two events: seconds, unisons and
  // accidentals on both sides.
  CVerticalEventChunk* a = n.AddEvent(0, 1000);
  CVerticalEventChunk* b = n.AddEvent(0, 9000);
  CStemChunk* a1 = stem(a, QVF_EIGHTH, 1792, {{kMiddle, ACC_SHARP}, {kMiddle + 1, ACC_NONE}});
  CStemChunk* a2 = stem(a, QVF_EIGHTH, -1792, {{kMiddle - 1, ACC_FLAT}, {kMiddle, ACC_NONE}});
  CStemChunk* b1 = stem(b, QVF_EIGHTH, 1792, {{kMiddle + 2, ACC_NATURAL}});
  CStemChunk* b2 = stem(b, QVF_EIGHTH, -1792, {{kMiddle + 1, ACC_SHARP}, {kMiddle - 3, ACC_SHARP}});
  beam({a1, b1}, kMiddle + 7, kMiddle + 8);
  beam({a2, b2}, kMiddle - 7, kMiddle - 6);
  // A kneed beam: one stem crosses it, and a rest stands beside the other.
  CStemChunk* k1 = stem(n.AddEvent(0, 17000), QVF_SIXTEENTH, 1792, {{kMiddle - 8, ACC_SHARP}});
  CVerticalEventChunk* kneeEvent = n.AddEvent(0, 25000);
  CStemChunk* k2 = stem(kneeEvent, QVF_SIXTEENTH, -1792, {{kMiddle + 9, ACC_FLAT}, {kMiddle + 10, ACC_NONE}});
  auto* rest = new CRestChunk(n.NewID(), QVF_QUARTER, 0);
  ASSERT_TRUE(rest->InsertSelfToVE(kneeEvent));
  rest->SetBasePitchDirect(OwnPitch(kMiddle));
  beam({k1, k2}, kMiddle, kMiddle);
  // Grace notes with a second, and a beam that crosses the barline.
  CVerticalEventChunk* g1 = n.AddEvent(1, 500);
  CVerticalEventChunk* g2 = n.AddEvent(1, 700);
  g1->SetGraceDirect(true);
  g2->SetGraceDirect(true);
  beam({stem(g1, QVF_SIXTEENTH, 1792, {{kMiddle - 2, ACC_SHARP}, {kMiddle - 1, ACC_SHARP}}),
        stem(g2, QVF_SIXTEENTH, 1792, {{kMiddle, ACC_NONE}})},
       kMiddle + 5, kMiddle + 5);
  CStemChunk* c1 = stem(n.AddEvent(1, 30000), QVF_EIGHTH, -1792, {{kMiddle + 3, ACC_SHARP}});
  CStemChunk* c2 = stem(n.AddEvent(2, 1000), QVF_EIGHTH, -1792, {{kMiddle + 4, ACC_NONE}, {kMiddle + 5, ACC_FLAT}});
  beam({c1, c2}, kMiddle - 3, kMiddle - 2);
  // A beam line through the head: the stem has no length left.
  beam({stem(n.AddEvent(2, 9000), QVF_EIGHTH, 1792, {{kMiddle, ACC_SHARP}}),
        stem(n.AddEvent(2, 17000), QVF_EIGHTH, 1792, {{kMiddle + 1, ACC_NONE}})},
       kMiddle, kMiddle + 1);

  GiveStavesTheirNameChunks(n.bench.m_Score);
  ReloadedScore loaded(ScoreFileBytes(n.bench.m_Score));
  ASSERT_TRUE(loaded.ok);
  // Heads beside seconds, voices moved aside, accidentals in columns, stems
  // on their beam lines (the crossing one through its beams, the one whose
  // line runs through its head with no length left), pieces on both sides
  // of the barline.
  EXPECT_EQ(LayoutOf(loaded.Staff()),
            "0@1000: v0 s8 h1536 x2543 2nd [L-1R0] v1 s0 h-1536 x1173 2nd [L-5R0]\n"
            "0@9000: v0 s0 h1536 x5079 [L-9] v1 s4 h-768 x5079 [R-5R-1]\n"
            "0@17000: v0 s0 h2048 x8985 [L-1]\n"
            "0@25000: v0 s0 h-2866 x12892 2nd [L-1R0] v1 s5\n"
            "0 beam 2536: 0/0/0/0 2543/0/1/1 5079/1/0/1 0/0/0/0\n"
            "0 beam 3906: 0/0/0/0 1173/0/1/1 5079/1/0/1 0/0/0/0\n"
            "0 beam 3907: 0/0/0/0 8985/0/2/2 12892/2/0/2 0/0/0/0\n"
            "1@500: v0 s0 h1536 x586 2nd [L-5R-1]\n"
            "1@700: v0 s0 h1280 x683 [L0]\n"
            "1@30000: v0 s0 h-1536 x14648 [R-1]\n"
            "1 beam 97: 0/0/0/0 586/0/2/2 683/2/0/2 0/0/0/0\n"
            "1 beam 2525: 0/0/0/0 14648/0/1/1 1352/1/0/1\n"
            "2@1000: v0 s0 h-1536 x1173 2nd [L0R-1]\n"
            "2@9000: v0 s0 h0 x4394 [R-1]\n"
            "2@17000: v0 s0 h0 x8300 [R0]\n"
            "2 beam 2525: 0/0/1/1 1173/1/0/1 0/0/0/0\n"
            "2 beam 3906: 0/0/0/0 4394/0/1/1 8300/1/0/1 0/0/0/0\n");
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
