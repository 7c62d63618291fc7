// Beams: the end heights taken from the stems, flipping, breaking and
// joining, the rebuilding of the pieces, the beams counted between stems
// and the direction of partial beams, the runs each piece draws, its end
// handles, and the undoable changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpBeamPitchEx.h"
#include "score-model/atoms/COpLongChunkAssociate.h"
#include "score-model/atoms/COpLongChunkCreate.h"
#include "score-model/atoms/COpLongChunkDeassociate.h"
#include "score-model/elements/CBeamChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/structure/CScoreLoadCheck.h"
#include "score-model/structure/CScoreObjectMap.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/tests/NotationTestSupport.h"
#include "score-model/tests/ScoreTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// One beam run as the piece asks the drawing context for it.
struct BeamRun {
  int count, x1, x2;
  bool operator==(const BeamRun& o) const { return count == o.count && x1 == o.x1 && x2 == o.x2; }
};

std::ostream& operator<<(std::ostream& out, const BeamRun& r) {
  return out << "{" << r.count << " " << r.x1 << ".." << r.x2 << "}";
}

// A drawing context that writes down the beam runs and the colour calls.
class RecordingDC : public CScoreDC {
 public:
  void SetDefaultColor(unsigned long, int, unsigned long) override { ++colours; }
  void RestoreColor(int n) override { colours -= n; }
  void DrawBeam(int count, int length, int rise, int x, int clipL, int clipR, int pos, bool, bool) override {
    runs.push_back({count, clipL, clipR});
    lengths.push_back(length);
    rises.push_back(rise);
    origins.push_back(x);
    heights.push_back(pos);
  }
  std::vector<BeamRun> runs;
  std::vector<int> lengths, rises, origins, heights;
  int colours = 0;
};

class Beams : public ::testing::Test {
 protected:
  // A beam over the stems, laid out when asked (which puts the stems' ends
  // on its line).
  CBeamChunkData* Beam(std::initializer_list<CStemChunk*> stems, bool layOut = false) {
    CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, n.Staff());
    for (CStemChunk* stem : stems) beam->AssociateDirect(stem);
    if (layOut) beam->RecalculateSelf();
    return beam;
  }
  CBeamChunk* Piece(CBeamChunkData* beam, int i) {
    auto it = beam->GetPieces().begin();
    std::advance(it, i);
    return static_cast<CBeamChunk*>(*it);
  }
  // The runs the piece draws over its own rectangle at the measure's x.
  std::vector<BeamRun> DrawRuns(CBeamChunk* piece, int measureX) {
    std::list<int> rects;
    piece->CalculateChunkRectangles(&pool, measureX, 0, rects, 0);
    RecordingDC dc;
    piece->Draw(&dc, pool.GetAt(rects.back()), 0, false);
    EXPECT_EQ(dc.colours, 0) << "every colour set is restored";
    piece->RemoveRect(rects.back(), true);
    return dc.runs;
  }
  static int X(CStemChunk* stem) { return stem->GetCurrentPos(-1); }

  NotationBench n;
  CRectManager<CStaffRect> pool;
};

TEST_F(Beams, EndHeightsFollowTheStemsAndClearEveryNote) {
  // Three up-stems whose middle note is the highest: both ends rise to five
  // steps above it.
  CStemChunk* a = n.Chord(0, 0, QVF_EIGHTH, {0x8002});
  CStemChunk* b = n.Chord(0, 8192, QVF_EIGHTH, {0x8008});
  CStemChunk* c = n.Chord(0, 16384, QVF_EIGHTH, {0x8003});
  CBeamChunkData* beam = Beam({a, b, c});
  n.bench.Do([&](CScoreOperator& op) { beam->GetPitchesFromStems(&op); });
  const int clear = (OwnPitch(0x8008) + 5) * 256;
  EXPECT_EQ(beam->GetLeftPitchEx(), clear);
  EXPECT_EQ(beam->GetRightPitchEx(), clear);
  // The stems now end on the beam line.
  EXPECT_EQ(a->GetHeight(), clear - OwnPitch(0x8002) * 256);
  EXPECT_EQ(c->GetHeight(), clear - OwnPitch(0x8003) * 256);

  // Low notes leave the ends where the stems end.
  CStemChunk* d = n.Chord(1, 0, QVF_EIGHTH, {0x8000});
  CStemChunk* e = n.Chord(1, 16384, QVF_EIGHTH, {0x8001});
  CBeamChunkData* low = Beam({d, e});
  low->GetPitchesFromStems(nullptr);
  EXPECT_EQ(low->GetLeftPitchEx(), OwnPitch(0x8000) * 256 + 1792);
  EXPECT_EQ(low->GetRightPitchEx(), OwnPitch(0x8001) * 256 + 1792);
}

TEST_F(Beams, AStemAcrossAKneedBeamReachesThroughItsBeamLines) {
  CStemChunk* up = n.Chord(0, 0, QVF_SIXTEENTH, {0x7ff8});
  CStemChunk* down = n.Chord(0, 16384, QVF_SIXTEENTH, {0x8010});
  down->SetHeightDirect(-1792);
  CBeamChunkData* beam = Beam({up, down});
  beam->SetLeftPitchExDirect(OwnPitch(0x8004) * 256);
  beam->SetRightPitchExDirect(OwnPitch(0x8004) * 256);
  beam->RecalculateSelf();
  // The up-stem points like the beam: it ends on the line. The down-stem
  // lies on the far side and carries two beams: 2 x 375 - 188 more.
  EXPECT_EQ(up->GetHeight(), (OwnPitch(0x8004) - OwnPitch(0x7ff8)) * 256);
  EXPECT_EQ(down->GetHeight(), (OwnPitch(0x8004) - OwnPitch(0x8010)) * 256 - (2 * 375 - 188));
}

TEST_F(Beams, HeadsChangeSidesWhenTheBeamLineCrossesThemAndNotOtherwise) {
  // Seconds on each stem: walking from the stem's root, each second head
  // stands on the other side. Which heads those are follows the direction
  // the beam line gives the stem, not the stem's own height.
  CStemChunk* a = n.Chord(0, 0, QVF_EIGHTH, {0x8004, 0x8005, 0x8006});
  CStemChunk* b = n.Chord(0, 16384, QVF_EIGHTH, {0x8004, 0x8005, 0x8006});
  CBeamChunkData* beam = Beam({a, b});
  auto sides = [](CStemChunk* stem) {
    std::string out;
    for (CNoteChunk* note : stem->GetNotes().GetList()) out += note->IsLeftOfStem() ? "L" : "R";
    return out;
  };
  auto moveLine = [&](int step) {
    n.bench.Do([&](CScoreOperator& op) {
      beam->SetLeftPitchEx(&op, OwnPitch(step) * 256);
      beam->SetRightPitchEx(&op, OwnPitch(step) * 256);
    });
    beam->RecalculateSelf();
  };
  struct Case {
    int line;
    bool down;
    const char* heads;
  } const cases[] = {{0x800c, false, "LRL"}, {0x800b, false, "LRL"}, {0x7ffc, true, "RLR"},
                     {0x7ffd, true, "RLR"}, {0x800c, false, "LRL"}};
  for (const Case& c : cases) {
    moveLine(c.line);
    for (CStemChunk* stem : {a, b}) {
      EXPECT_EQ(stem->IsInverted(), c.down) << std::hex << c.line;
      EXPECT_EQ(sides(stem), c.heads) << std::hex << c.line;
    }
  }
  // One head: up it stands left of the stem line, down right of it, and the
  // stem's x moves with it.
  CStemChunk* c = n.Chord(1, 0, QVF_EIGHTH, {0x8004});
  CStemChunk* d = n.Chord(1, 16384, QVF_EIGHTH, {0x8006});
  CBeamChunkData* single = Beam({c, d});
  const int upX = X(c);
  single->SetLeftPitchExDirect(OwnPitch(0x7ffc) * 256);
  single->SetRightPitchExDirect(OwnPitch(0x7ffc) * 256);
  single->RecalculateSelf();
  EXPECT_EQ(sides(c), "R");
  EXPECT_LT(X(c), upX);
  single->SetLeftPitchExDirect(OwnPitch(0x800c) * 256);
  single->SetRightPitchExDirect(OwnPitch(0x800c) * 256);
  single->RecalculateSelf();
  EXPECT_EQ(sides(c), "L");
  EXPECT_EQ(X(c), upX);
}

// The shaping reads each stem's x as it puts the stem's end on the line and
// the drawing data keeps that x unless a stem's heads changed sides (which
// moves the stem): after every shaping the data holds each stem's x now and
// is what a drawing data made afresh from the stems holds. Each shaping
// follows a check of the measures, which hands the stems out to the pieces
// again: together the pieces hold the beam's stems, each once and in order,
// each pointing back to its piece. Lines that keep the stems' direction,
// lines that turn the stems and their heads (one way and back), a kneed
// beam, and a beam across a barline.
TEST_F(Beams, TheDrawingDataHoldsEachStemsPresentXAfterEveryShaping) {
  auto check = [&](CBeamChunkData* beam, const char* what) {
    SCOPED_TRACE(what);
    beam->CheckMeasures();
    std::vector<CDurationChunk*> held;
    for (CLongChunk* each : beam->GetPieces())
      for (CDurationChunk* stem : static_cast<CBeamChunk*>(each)->GetStems()) {
        EXPECT_EQ(stem->GetBeamChunk(), each);
        held.push_back(stem);
      }
    EXPECT_EQ(held, beam->GetStems());
    beam->RecalculateSelf();
    for (CLongChunk* each : beam->GetPieces()) {
      auto* piece = static_cast<CBeamChunk*>(each);
      const std::span<const CBeamStemData> data = piece->GetDrawingData();
      const std::vector<CBeamStemData> shaped(data.begin(), data.end());
      ASSERT_EQ(shaped.size(), piece->GetStems().size() + 2);
      for (size_t i = 0; i < piece->GetStems().size(); ++i)
        EXPECT_EQ(shaped[i + 1].x, piece->GetStems()[i]->GetCurrentPos(-1)) << "stem " << i;
      // An end without a neighbouring stem carries no beams into the piece.
      if (beam->GetPrevStem(piece) == nullptr) EXPECT_EQ(shaped.front().count + shaped.front().right, 0);
      if (beam->GetNextStem(piece) == nullptr) EXPECT_EQ(shaped.back().count + shaped.back().left + shaped.back().x, 0);
      piece->CalculateDrawingData(beam->GetPrevStem(piece), beam->GetNextStem(piece));
      const std::span<const CBeamStemData> afresh = piece->GetDrawingData();
      ASSERT_EQ(afresh.size(), shaped.size());
      for (size_t i = 0; i < shaped.size(); ++i) {
        EXPECT_EQ(shaped[i].x, afresh[i].x) << i;
        EXPECT_EQ(shaped[i].left, afresh[i].left) << i;
        EXPECT_EQ(shaped[i].right, afresh[i].right) << i;
        EXPECT_EQ(shaped[i].count, afresh[i].count) << i;
        EXPECT_EQ(shaped[i].leftPointing, afresh[i].leftPointing) << i;
      }
    }
  };
  auto line = [](CBeamChunkData* beam, int left, int right) {
    beam->SetLeftPitchExDirect(OwnPitch(left) * 256);
    beam->SetRightPitchExDirect(OwnPitch(right) * 256);
  };
  // Single heads and a chord with a second: a line below them turns the
  // stems down and puts their heads on the other side.
  CStemChunk* a = n.Chord(0, 0, QVF_EIGHTH, {0x8004});
  CStemChunk* b = n.Chord(0, 8192, QVF_SIXTEENTH, {0x8004, 0x8005});
  CStemChunk* c = n.Chord(0, 16384, QVF_EIGHTH, {0x8006});
  CBeamChunkData* beam = Beam({a, b, c});
  line(beam, 0x800c, 0x800d);
  check(beam, "above, up");
  const int upX = X(a);
  line(beam, 0x7ffc, 0x7ffb);
  check(beam, "below, turned down");
  EXPECT_NE(X(a), upX);
  line(beam, 0x7ffb, 0x7ffa);
  check(beam, "below again");
  line(beam, 0x800c, 0x800c);
  check(beam, "above, turned up");
  EXPECT_EQ(X(a), upX);
  // A kneed beam: one stem on each side of the line.
  CStemChunk* low = n.Chord(1, 0, QVF_SIXTEENTH, {0x7ff8});
  CStemChunk* high = n.Chord(1, 16384, QVF_SIXTEENTH, {0x8010});
  high->SetHeightDirect(-1792);
  CBeamChunkData* kneed = Beam({low, high});
  line(kneed, 0x8004, 0x8004);
  check(kneed, "kneed");
  // Across the barline between the second and the third measure: a piece
  // in each, each drawing the other's neighbouring stem.
  CStemChunk* before = n.Chord(1, 24576, QVF_EIGHTH, {0x8002});
  CStemChunk* after = n.Chord(2, 0, QVF_SIXTEENTH, {0x8003});
  CStemChunk* last = n.Chord(2, 8192, QVF_SIXTEENTH, {0x8004});
  CBeamChunkData* across = Beam({before, after, last});
  ASSERT_EQ(across->GetPieces().size(), 2u);
  line(across, 0x800b, 0x800a);
  check(across, "across the barline");
  line(across, 0x7ffc, 0x7ffc);
  check(across, "across the barline, turned down");
  // The stem before the barline leaves: the piece that stays, with as many
  // stems as before, no longer has a neighbouring stem before it.
  across->DeassociateDirect(before);
  ASSERT_EQ(across->GetPieces().size(), 1u);
  check(across, "the stem before the barline gone");
  // A piece's data for two stems stands in the piece, for more on the
  // heap: a beam that grows past two stems and shrinks back to them.
  CStemChunk* first = n.Chord(2, 16384, QVF_SIXTEENTH, {0x8003});
  CStemChunk* second = n.Chord(2, 20480, QVF_SIXTEENTH, {0x8005});
  CStemChunk* third = n.Chord(2, 24576, QVF_SIXTEENTH, {0x8004, 0x8005});
  CStemChunk* fourth = n.Chord(2, 28672, QVF_SIXTEENTH, {0x8006});
  CBeamChunkData* growing = Beam({first, second});
  line(growing, 0x800c, 0x800d);
  check(growing, "two stems");
  growing->AssociateDirect(fourth);
  growing->AssociateDirect(third);
  ASSERT_EQ(growing->GetNumStems(), 4);
  check(growing, "four stems");
  growing->DeassociateDirect(third);
  growing->DeassociateDirect(fourth);
  line(growing, 0x7ffc, 0x7ffb);
  check(growing, "two stems again, turned down");
}

// A beam within one measure has its one piece there, listed once among the
// measure's chunks and in their order (after every event), and the staff's
// index of spanners finds the beam at that bar: as the piece is made for a
// beam the index already lists, as a later check keeps it, and as the beam's
// events move to another measure, which takes the piece from the first.
TEST_F(Beams, ABeamWithinOneMeasureHasItsOnePieceListedOnceInThatMeasure) {
  CStemChunk* a = n.Chord(1, 0, QVF_EIGHTH, {0x8002});
  CStemChunk* b = n.Chord(1, 8192, QVF_EIGHTH, {0x8003});
  n.Chord(1, 16384, QVF_QUARTER, {0x8004});
  n.Chord(2, 16384, QVF_QUARTER, {0x8004});
  CBeamChunkData* beam = Beam({});
  // Without a piece it has no reach, and every look-up finds it.
  EXPECT_EQ(n.Staff()->FindLongSymbolsWithin(0, 0), std::vector<CLongChunkData*>{beam});
  auto check = [&](int bar, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(beam->GetPieces().size(), 1u);
    CLongChunk* piece = beam->GetPieces().front();
    EXPECT_EQ(piece->GetMeasure(), n.Measure(bar));
    const std::span<CDurationChunk* const> held = static_cast<CBeamChunk*>(piece)->GetStems();
    EXPECT_EQ(std::vector<CDurationChunk*>(held.begin(), held.end()), beam->GetStems());
    for (int m = 0; m < 3; ++m) {
      const CMeasureChunksStorageType& chunks = n.Measure(m)->GetChunks();
      EXPECT_EQ(std::count(chunks.begin(), chunks.end(), piece), m == bar ? 1 : 0) << "bar " << m;
      EXPECT_TRUE(std::is_sorted(chunks.begin(), chunks.end(), [](const CMeasureChunk* x, const CMeasureChunk* y) {
        return x->GetLogicalPos() < y->GetLogicalPos();
      })) << "bar " << m;
      const std::vector<CLongChunkData*> found = n.Staff()->FindLongSymbolsWithin(m, m);
      EXPECT_EQ(std::count(found.begin(), found.end(), beam), m == bar ? 1 : 0) << "bar " << m;
    }
  };
  beam->AssociateDirect(a);
  beam->AssociateDirect(b);
  check(1, "made");
  CLongChunk* made = beam->GetPieces().front();
  beam->CheckMeasures();
  check(1, "checked again");
  EXPECT_EQ(beam->GetPieces().front(), made);
  n.bench.Do([&](CScoreOperator& op) {
    a->GetVerticalEvent()->ChangeMeasure(&op, n.Measure(2));
    b->GetVerticalEvent()->ChangeMeasure(&op, n.Measure(2));
  });
  beam->CheckMeasures();
  check(2, "moved to the next measure");
}

// Two voices of one event in one beam: the earlier one's heads, placed
// again as a line below turns the stems down, move the later one (the
// beam's last stem) aside, and the last stem's end goes on the line where
// the stem now stands, not where it stood as the shaping began. A line
// above, then lines below (the later ones move nothing); the last stem's
// own heads move it only as the stems turn back up, which is left out.
TEST_F(Beams, ALastStemMovedByAnEarlierStemOfItsEventTakesItsEndAtItsNewX) {
  CStemChunk* first = n.Chord(0, 0, QVF_EIGHTH, {0x8004});
  CVerticalEventChunk* event = n.AddEvent(0, 8192);
  CStemChunk* a = n.AddStem(event, QVF_EIGHTH, {0x8004});
  CStemChunk* b = n.AddStem(event, QVF_EIGHTH, {0x8005});
  CBeamChunkData* beam = Beam({first, a, b});
  ASSERT_EQ(beam->GetLastStem(), b);
  bool moved = false;
  for (int line : {0x800c, 0x7ffc, 0x7ffc, 0x7ff0}) {
    SCOPED_TRACE(line);
    const int left = OwnPitch(line) * 256, right = OwnPitch(line + 2) * 256;
    beam->SetLeftPitchExDirect(left);
    beam->SetRightPitchExDirect(right);
    const int x0 = X(first), lastX = X(b);
    beam->RecalculateSelf();
    moved = moved || X(b) != lastX;
    const double along = X(b) - x0, total = std::max(lastX - x0, 1);
    const int end = static_cast<int>(std::trunc(along * (right - left) / total)) + left;
    EXPECT_EQ(OwnPitch(0x8005) * 256 + b->GetHeight(), end);
  }
  EXPECT_TRUE(moved) << "the earlier voice's heads moved the last stem";
}

TEST_F(Beams, ALastStemPointingTheOtherWayIsFlippedFirst) {
  CStemChunk* up = n.Chord(0, 0, QVF_EIGHTH, {0x8002});
  CStemChunk* down = n.Chord(0, 16384, QVF_EIGHTH, {0x8003});
  down->SetHeightDirect(-1792);
  CBeamChunkData* beam = Beam({up, down});
  n.bench.Do([&](CScoreOperator& op) { beam->GetPitchesFromStems(&op); });
  EXPECT_EQ(down->GetNormHeight(), 1792);
  EXPECT_EQ(beam->GetRightPitchEx(), OwnPitch(0x8003) * 256 + 1792);
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(down->GetNormHeight(), -1792);
}

TEST_F(Beams, TheEndsTakeTheStaffReferenceTheStemsShare) {
  struct Case {
    int firstClass, secondClass, reference;
  } const cases[] = {{NOTE_CLASS_OWN, NOTE_CLASS_OWN, PITCHEX_OWN_STAFF},
                     {NOTE_CLASS_OWN, NOTE_CLASS_BELOW, PITCHEX_OWN_STAFF},
                     {NOTE_CLASS_BELOW, NOTE_CLASS_BELOW, PITCHEX_STAFF_BELOW},
                     {NOTE_CLASS_ABOVE, NOTE_CLASS_ABOVE, PITCHEX_STAFF_ABOVE}};
  int bar = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    CStemChunk* a = n.Chord(bar % 3, 0, QVF_EIGHTH, {});
    CStemChunk* b = n.Chord(bar % 3, 16384, QVF_EIGHTH, {});
    ++bar;
    static_cast<CNoteChunk*>(a->CreateNote(n.NewID()))->ChangePitchDirect(c.firstClass | 0x8002, true);
    static_cast<CNoteChunk*>(b->CreateNote(n.NewID()))->ChangePitchDirect(c.secondClass | 0x8003, true);
    CBeamChunkData* beam = Beam({a, b});
    beam->GetPitchesFromStems(nullptr);
    EXPECT_EQ(beam->GetLeftPitchEx() & PITCHEX_REFERENCE_MASK, c.reference);
    EXPECT_EQ(beam->GetRightPitchEx() & PITCHEX_REFERENCE_MASK, c.reference);
  }
  // Setting one end directly carries its reference to the other.
  CBeamChunkData* beam = Beam({});
  beam->SetRightPitchExDirect(PITCHEX_STAFF_BELOW | 0x803000);
  EXPECT_EQ(beam->GetLeftPitchEx(), PITCHEX_STAFF_BELOW | (BEAM_DEFAULT_HEIGHT & ~PITCHEX_REFERENCE_MASK));
}

TEST_F(Beams, FlippingMirrorsTheEndsAndInvertsTheStems) {
  CStemChunk* a = n.Chord(0, 0, QVF_EIGHTH, {0x8002, 0x8004});
  CStemChunk* b = n.Chord(0, 16384, QVF_EIGHTH, {0x8003});
  CBeamChunkData* beam = Beam({a, b});
  beam->GetPitchesFromStems(nullptr);
  const int left = beam->GetLeftPitchEx();
  n.bench.Do([&](CScoreOperator& op) { beam->Flip(&op); });
  EXPECT_EQ(beam->GetLeftPitchEx(), (OwnPitch(0x8004) + OwnPitch(0x8002)) * 256 - left);
  EXPECT_EQ(a->GetNormHeight(), -1792);
  EXPECT_EQ(b->GetNormHeight(), -1792);
  // Without inversion the stems stay as they are.
  beam->SetWholeBeamInversion(nullptr, false);
  EXPECT_EQ(a->GetNormHeight(), -1792);
}

TEST_F(Beams, BreakingAndJoiningMoveStemsBetweenBeams) {
  CStemChunk* a = n.Chord(0, 0, QVF_EIGHTH, {0x8002});
  CStemChunk* b = n.Chord(0, 8192, QVF_EIGHTH, {0x8003});
  CStemChunk* c = n.Chord(0, 16384, QVF_EIGHTH, {0x8004});
  CBeamChunkData* beam = Beam({a, b, c});
  const std::vector<char> before = n.bench.Bytes();
  // At the ends nothing breaks.
  n.bench.Do([&](CScoreOperator& op) {
    beam->BreakBeamBeforeStem(&op, a);
    beam->BreakBeamAfterStem(&op, c);
  });
  EXPECT_EQ(beam->GetNumStems(), 3);
  EXPECT_EQ(n.Staff()->GetLongChunks().size(), 1u);
  n.bench.Do([&](CScoreOperator& op) { beam->BreakBeamBeforeStem(&op, c); });
  ASSERT_EQ(n.Staff()->GetLongChunks().size(), 2u);
  CBeamChunkData* front = a->GetBeam();
  EXPECT_NE(front, beam);
  EXPECT_EQ(front->GetNumStems(), 2);
  EXPECT_EQ(front->GetNextStem(a), b);
  EXPECT_EQ(beam->GetNumStems(), 1);
  EXPECT_FALSE(beam->IsComplete());
  EXPECT_TRUE(beam->IsUsefull());
  n.bench.Do([&](CScoreOperator& op) { beam->JoinBeamWith(&op, front); });
  ASSERT_EQ(n.Staff()->GetLongChunks().size(), 1u);
  EXPECT_EQ(beam->GetFirstStem(), a);
  EXPECT_EQ(beam->GetLastStem(), c);
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(a->GetBeam(), c->GetBeam());
  EXPECT_EQ(a->GetBeam()->GetNumStems(), 3);
  EXPECT_EQ("", Difference(before, n.bench.Bytes()));
  // A beam without stems or pieces is of no use.
  CBeamChunkData* empty = Beam({});
  EXPECT_FALSE(empty->IsUsefull());
}

TEST_F(Beams, StemsOutOfScoreOrderAreSortedWhenLoadingFinishes) {
  CStemChunk* a = n.Chord(0, 0, QVF_EIGHTH, {0x8002});
  CStemChunk* b = n.Chord(1, 0, QVF_EIGHTH, {0x8003});
  CBeamChunkData* beam = Beam({});
  b->SetBeam(beam);
  a->SetBeam(beam);  // the list now runs b, a
  EXPECT_EQ(beam->GetFirstStem(), b);
  TestScoreDocument doc;
  CScore loaded;
  const std::vector<char> saved = ScoreFileBytes(n.bench.m_Score);
  ASSERT_TRUE(LoadScoreFile(saved, loaded, doc));
  auto* copy = static_cast<CBeamChunkData*>(loaded.GetPart(0)->GetSystemManager()->GetStaffRef(0)->GetFirstLongChunk(
      CBeamChunkData::kType));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetNumStems(), 2);
  EXPECT_EQ(copy->GetFirstStem()->GetParentMeasure()->GetSystem()->GetIndex(), 0);
  EXPECT_TRUE(copy->IsCrossMeasureBeam());
  EXPECT_EQ(copy->GetPieces().size(), 2u);
}

TEST_F(Beams, PartialBeamsPointAwayFromTheEndsAndFollowTheHalfBeamDirection) {
  struct Case {
    const char* name;
    std::vector<QVF_DURATION> values;
    int hookSideOfMiddle;
    std::vector<std::pair<int, int>> leftRight;  // per stem
  } const cases[] = {
      {"eighth then sixteenth", {QVF_EIGHTH, QVF_SIXTEENTH}, 1, {{0, 1}, {2, 0}}},
      {"sixteenth then eighths", {QVF_SIXTEENTH, QVF_EIGHTH, QVF_EIGHTH}, 1, {{0, 2}, {1, 1}, {1, 0}}},
      {"middle sixteenth", {QVF_EIGHTH, QVF_SIXTEENTH, QVF_EIGHTH}, 1, {{0, 1}, {1, 2}, {1, 0}}},
      {"middle sixteenth switched", {QVF_EIGHTH, QVF_SIXTEENTH, QVF_EIGHTH}, 0, {{0, 1}, {2, 1}, {1, 0}}},
  };
  int bar = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CStemChunk*> stems;
    int pos = 0;
    for (QVF_DURATION value : c.values) {
      stems.push_back(n.Chord(bar % 3, pos, value, {0x8002}));
      pos += 8192;
    }
    ++bar;
    if (stems.size() == 3) stems[1]->SetParamDirect(STEM_PARAM_HALF_BEAM, c.hookSideOfMiddle);
    CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, n.Staff());
    for (CStemChunk* stem : stems) beam->AssociateDirect(stem);
    beam->RecalculateSelf();
    const std::span<const CBeamStemData> data = Piece(beam, 0)->GetDrawingData();
    ASSERT_EQ(data.size(), stems.size() + 2);
    for (size_t i = 0; i < stems.size(); ++i) {
      EXPECT_EQ(data[i + 1].left, c.leftRight[i].first) << i;
      EXPECT_EQ(data[i + 1].right, c.leftRight[i].second) << i;
    }
  }
}

TEST_F(Beams, EachPieceDrawsItsRunsUpToTheBarlineAndFromIt) {
  // A line distance that leaves the stems (a notehead right of their
  // events) inside the bench's narrow measures.
  for (int bar = 0; bar < 3; ++bar) n.Measure(bar)->SetCurrentLineDistance(16);
  CStemChunk* a = n.Chord(0, 8192, QVF_EIGHTH, {0x8002});
  CStemChunk* b = n.Chord(0, 24576, QVF_SIXTEENTH, {0x8003});
  CStemChunk* c = n.Chord(2, 8192, QVF_SIXTEENTH, {0x8004});
  CBeamChunkData* beam = Beam({a, b, c}, true);
  ASSERT_EQ(beam->GetPieces().size(), 3u);
  const int stub = 16 * 9 / 8;
  const int right0 = Piece(beam, 0)->GetEndX();
  // The first piece: a to b shares one beam; b carries two on to the
  // barline, which the next stem shares.
  EXPECT_EQ(DrawRuns(Piece(beam, 0), 0),
            (std::vector<BeamRun>{{1, X(a), X(b)}, {2, X(b), right0}}));
  // The middle measure holds no stem: the shared beams cross it whole.
  EXPECT_EQ(DrawRuns(Piece(beam, 1), 5000),
            (std::vector<BeamRun>{{2, 5000, 5000 + n.Measure(1)->GetCurrentWidth()}}));
  // The last piece draws from its left edge to c; c, the last stem, has no
  // beams of its own beyond those it shares.
  EXPECT_EQ(DrawRuns(Piece(beam, 2), 9000), (std::vector<BeamRun>{{2, 9000, 9000 + X(c)}}));
  (void)stub;

  // All runs lie on the one beam line of the whole beam.
  std::list<int> rects;
  Piece(beam, 2)->CalculateChunkRectangles(&pool, 9000, 0, rects, 0);
  RecordingDC dc;
  Piece(beam, 2)->Draw(&dc, pool.GetAt(rects.back()), 0, false);
  ASSERT_EQ(dc.origins.size(), 1u);
  EXPECT_EQ(dc.origins[0], 9000 - Piece(beam, 2)->GetLengthBefore());
  EXPECT_EQ(dc.lengths[0], beam->GetTotalLength());
  EXPECT_EQ(dc.rises[0], beam->GetRightPitchEx() - beam->GetLeftPitchEx());
  Piece(beam, 2)->RemoveRect(rects.back(), true);
}

TEST_F(Beams, APartialBeamIsAStubAndHalfOfOneOnGraceNotes) {
  for (bool grace : {false, true}) {
    SCOPED_TRACE(grace);
    const int bar = grace ? 1 : 0;
    n.Measure(bar)->SetCurrentLineDistance(160);
    CVerticalEventChunk* first = n.AddEvent(bar, 0);
    CVerticalEventChunk* second = n.AddEvent(bar, 16384);
    first->SetGraceDirect(grace);
    second->SetGraceDirect(grace);
    CStemChunk* a = n.AddStem(first, QVF_EIGHTH, {0x8002});
    CStemChunk* b = n.AddStem(second, QVF_SIXTEENTH, {0x8003});
    CBeamChunkData* beam = Beam({a, b}, true);
    const int stub = grace ? 160 * 9 / 8 / 2 : 160 * 9 / 8;
    EXPECT_EQ(DrawRuns(Piece(beam, 0), 0), (std::vector<BeamRun>{{1, X(a), X(b)}, {2, X(b) - stub, X(b)}}));
  }
}

TEST_F(Beams, TheEndHandlesMoveOnlyVertically) {
  CStemChunk* a = n.Chord(0, 0, QVF_EIGHTH, {0x8002});
  CStemChunk* b = n.Chord(0, 16384, QVF_EIGHTH, {0x8003});
  CBeamChunkData* beam = Beam({a, b});
  beam->GetPitchesFromStems(nullptr);
  CBeamChunk* piece = Piece(beam, 0);
  std::list<int> rects;
  piece->CalculateChunkRectangles(&pool, 100, 0, rects, 0);
  CStaffRect* rect = pool.GetAt(rects.back());
  EXPECT_EQ(rect->GetRect().left, 100 + piece->GetBeginX());
  CRectManager<CEditShapePoint> points;
  std::list<int> made;
  piece->CreateEditShapePoints(&points, made, rect);
  ASSERT_EQ(made.size(), 2u);
  CEditShapePoint* left = points.GetAt(made.front());
  CEditShapePoint* right = points.GetAt(made.back());
  EXPECT_EQ(left->GetKind(), BEAM_POINT_LEFT);
  EXPECT_EQ(left->GetX(), rect->GetRect().left);
  EXPECT_EQ(right->GetY(), beam->GetRightPitchEx());
  const int rightBefore = beam->GetRightPitchEx();
  // Three steps of one drag of the left end join into one atom.
  n.bench.Do([&](CScoreOperator& op) {
    for (int y : {0x8803000, 0x8803100, 0x8803200}) piece->RealizeMoveTo(left, 12345, y, &op);
    piece->RealizeMoveTo(right, 0, 0x8802000, &op);
  });
  EXPECT_EQ(beam->GetLeftPitchEx(), 0x8803200);
  EXPECT_EQ(beam->GetRightPitchEx(), 0x8802000);
  EXPECT_EQ(n.bench.m_Undo.GetUndoStackLength(), 1);
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(beam->GetRightPitchEx(), rightBefore);
  for (int index : made) points.FreeRect(index);
  piece->RemoveRect(rects.back(), true);
}

TEST_F(Beams, EachBeamAtomRoundTripsThroughTheSavedBytes) {
  CStemChunk* a = n.Chord(0, 0, QVF_EIGHTH, {0x8002});
  CStemChunk* b = n.Chord(0, 16384, QVF_EIGHTH, {0x8003});
  CStemChunk* c = n.Chord(1, 0, QVF_EIGHTH, {0x8003});
  CBeamChunkData* beam = Beam({a, b});
  struct Case {
    const char* name;
    std::function<CAtomOperation*()> make;
  } const cases[] = {
      {"beam creation", [&] { return new COpLongChunkCreate(n.Staff(), CBeamChunkData::kType, n.NewID(), 0); }},
      {"left height", [&] { return new COpBeamPitchEx(beam, true, 0x8803300); }},
      {"right height", [&] { return new COpBeamPitchEx(beam, false, 0x8803300); }},
      {"stem joins", [&] { return new COpLongChunkAssociate(beam, c); }},
      {"stem leaves", [&] { return new COpLongChunkDeassociate(beam, b); }},
  };
  for (const Case& c : cases) n.bench.ExpectAtomRoundTrip(c.name, c.make);
  // The whole removal, undone, brings the beam back with its stems and ends.
  beam->SetLeftPitchExDirect(0x8803500);
  n.bench.ExpectRoundTrip("beam removal", [&](CScoreOperator& op) { EXPECT_TRUE(beam->Remove(&op, nullptr)); });
  // A creation atom for a kind that is not kept creates nothing.
  EXPECT_FALSE(COpLongChunkCreate::DoIt(n.Staff(), MakeTypeCode("zzz-"), n.NewID(), 0));
}

// A piece's stem list holds up to two stems in the piece and more on the
// heap. Through growth past two, removals at the front, middle and back,
// the fall back to two and a clear, it lists what a plain list would.
TEST(BeamPieceStems, ListTheStemsInOrderAcrossTheMoveToTheHeapAndBack) {
  CStemChunk a(1, QVF_EIGHTH, 0), b(2, QVF_EIGHTH, 0), c(3, QVF_EIGHTH, 0), d(4, QVF_EIGHTH, 0);
  CBeamPieceStems stems;
  std::vector<CDurationChunk*> expected;
  struct Step {
    char op;  // '+' adds the stem at the back, '-' removes it, '0' clears
    CDurationChunk* stem;
  };
  const Step steps[] = {{'+', &a}, {'+', &b}, {'+', &c}, {'+', &d}, {'-', &b}, {'-', &d}, {'-', &a},
                        {'+', &b}, {'+', &a}, {'-', &c}, {'+', &d}, {'-', &d}, {'0', nullptr}, {'+', &c}};
  int i = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(i++);
    if (step.op == '+') {
      stems.push_back(step.stem);
      expected.push_back(step.stem);
    } else if (step.op == '-') {
      stems.erase(std::find(stems.begin(), stems.end(), step.stem));
      expected.erase(std::find(expected.begin(), expected.end(), step.stem));
    } else {
      stems.clear();
      expected.clear();
    }
    ASSERT_EQ(std::vector<CDurationChunk*>(stems.begin(), stems.end()), expected);
    ASSERT_EQ(stems.size(), expected.size());
    if (!expected.empty()) {
      EXPECT_EQ(stems.front(), expected.front());
      EXPECT_EQ(stems.back(), expected.back());
    }
  }
}

// A damaged file whose beam names one stem twice and a stem that a second
// beam names as well: each stem points to the first beam that names it,
// which lists it once, and the second lists none.
TEST(BeamLoading, AStemIsListedOnceByTheFirstBeamThatNamesIt) {
  auto* first = new CBeamChunkData(1);
  auto* second = new CBeamChunkData(2);
  auto* a = new CStemChunk(5, QVF_EIGHTH, 0);
  auto* b = new CStemChunk(6, QVF_EIGHTH, 0);
  for (unsigned int id : {5u, 6u, 5u}) first->AddAssociatedID(id);
  second->AddAssociatedID(6);
  CScoreObjectList list;
  for (CScoreObject* object : std::initializer_list<CScoreObject*>{first, second, a, b}) list.push_back(object);
  CScoreObjectMap byId;
  list.CreateMap(byId);
  for (CScoreObject* object : list) object->ConnectSelf(byId);
  EXPECT_EQ(first->GetStems(), (std::vector<CDurationChunk*>{a, b}));
  EXPECT_TRUE(second->GetStems().empty());
  EXPECT_EQ(a->GetBeam(), first);
  EXPECT_EQ(b->GetBeam(), first);
  CScoreLoadCheck::Dispose(list);
}

// Each end of a beam is a vertical position (staff reference, step and
// fraction: 0 to 0x2FFFFFFF); a record with any other bits is damaged and
// fails the load, rather than carry its stems' lengths past the range of an
// int.
TEST(BeamRecord, AnEndBeyondEveryVerticalPositionFailsTheLoad) {
  CBeamChunkData beam(5);
  CQVFSaver saver{CString("")};
  beam.Save(saver);
  char* data = nullptr;
  const int length = saver.CopyBuffer(data);
  const std::vector<char> good(data, data + length);
  delete[] data;
  ASSERT_GE(good.size(), 18u);
  const size_t leftAt = good.size() - 8, rightAt = good.size() - 4;

  struct Case {
    size_t at;
    int value;
    bool loads;
  } const cases[] = {
      {leftAt, 0x8803000, true},   {rightAt, 0x2FFFFFFF, true}, {leftAt, 0, true},
      {leftAt, 0x30000000, false}, {rightAt, 0x10803000, false},  // a bit beside the staff references
      {rightAt, -1, false},        {leftAt, -2136928256, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.at == leftAt ? "left " : "right ") << c.value);
    CQVFSaver bytes{CString("")};
    for (size_t i = 0; i < good.size(); ++i) {
      const size_t field = i >= c.at && i < c.at + 4 ? i - c.at : 4;
      const char byte = field < 4 ? static_cast<char>(static_cast<unsigned int>(c.value) >> (24 - 8 * field)) : good[i];
      bytes.AddNumber(&byte, 1);
    }
    CQVFLoader loader(&bytes, nullptr);
    CScoreObjectList list;
    EXPECT_EQ(list.Load(loader), c.loads);
    CScoreLoadCheck::Dispose(list);
  }
}

}  // namespace

namespace {

// A drawing context painting into a canvas with black ink.
class InkDC : public CScoreDC {
 public:
  explicit InkDC(CDC* dc) {
    BeginPainting(dc, true, false);
    for (COLORREF& colour : m_colors) colour = 0;
  }
};

int g_page;
int g_staff;

TEST_F(Beams, BeamsRenderAsSlantedStrokesWithTheirStubs) {
  n.Measure(0)->SetCurrentLineDistance(200);
  n.Measure(0)->GetSystem()->SetFavouriteWidth(4000);
  n.Measure(0)->GetSystem()->SetCurrentWidthByFactor(1.0);
  CStemChunk* a = n.Chord(0, 4096, QVF_EIGHTH, {0x8002});
  CStemChunk* b = n.Chord(0, 12288, QVF_SIXTEENTH, {0x8004});
  CStemChunk* c = n.Chord(0, 20480, QVF_SIXTEENTH, {0x8003});
  CStemChunk* d = n.Chord(0, 28672, QVF_EIGHTH, {0x8006});
  CBeamChunkData* beam = Beam({a, b, c, d});
  beam->GetPitchesFromStems(nullptr);
  beam->RecalculateSelf();
  ASSERT_LT(beam->GetLeftPitchEx(), beam->GetRightPitchEx()) << "the beam rises with the notes";

  DrawingCanvas canvas(1200, 300);
  InkDC dc(&canvas.dc());
  dc.SetZoom(30);
  dc.BeginCalculations(4);
  dc.CalculatePage(&g_page, 4000, 1000, 0, 0, 0, 0, 0, 0, true);
  dc.CalculateStaff(0, &g_staff, 0, 1200, 200, 200, 1, false, false, true, true, false, {}, 32776, 32768);
  dc.FinishCalculations();
  dc.SetCurrentStaff(&g_staff);
  dc.SetupDrawingPositionForStaff();
  std::list<int> rects;
  Piece(beam, 0)->CalculateChunkRectangles(&pool, 0, 0, rects, 0);
  Piece(beam, 0)->Draw(&dc, pool.GetAt(rects.back()), DRAW_ON_STAFF, false);
  EXPECT_TRUE(canvas.Save(std::string(ORKENNA_BINARY_DIR) + "/beams.png"));
  dc.EndPainting();

  // Ink lies under the whole stretch from a to d, and the second beam runs
  // from b to c only: below the first beam at a's x there is none of it.
  int minX, minY, maxX, maxY;
  ASSERT_TRUE(canvas.inkBounds(&minX, &minY, &maxX, &maxY));
  EXPECT_NEAR(minX, dc.Zoomed(dc.GetOriginX() + X(a)), 2);
  EXPECT_NEAR(maxX, dc.Zoomed(dc.GetOriginX() + X(d)), 2);
  auto darkInColumn = [&](int x) {
    int dark = 0;
    for (int y = 0; y < canvas.height(); ++y) dark += canvas.at(x, y).dark() ? 1 : 0;
    return dark;
  };
  const int xa = dc.Zoomed(dc.GetOriginX() + X(a)) + 2;
  const int xbc = dc.Zoomed(dc.GetOriginX() + (X(b) + X(c)) / 2);
  EXPECT_GT(darkInColumn(xbc), darkInColumn(xa) + 1);
  Piece(beam, 0)->RemoveRect(rects.back(), true);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
