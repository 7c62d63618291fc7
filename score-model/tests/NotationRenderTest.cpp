// Renders a bar with chords (seconds, dots, a ledger note), their stems, a
// slur over them, a tie, a triplet bracket and an arpeggio into
// `notation-spanners.png` in the build folder, and checks where ink lands.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <type_traits>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const int kLine = 200;     // line distance (layout units)
const int kWidth = 6000;   // the bar's width

// The laid-out staff the rectangles lie on; it is also the drawing
// context's key for the staff.
class RenderStaff : public ILaidOutStaff {
 public:
  void RemoveRect(int) override {}
  void RemoveEditShapePoint(int) override {}
  int GetLineDistance() const override { return kLine; }
  int GetWidth() const override { return kWidth; }
};

// Painting begins after the pass that sizes the staff and its fonts.
class InkDC : public CScoreDC {
 public:
  void Paint(CDC* dc) {
    BeginPainting(dc, false, false);
    for (COLORREF& colour : m_colors) colour = 0;
  }
};

int g_page;

class NotationRender : public ::testing::Test {
 protected:
  // The chunk's rectangles on the staff, then its drawing.
  template <class T>
  void Draw(T* chunk, InkDC& dc, int unit, bool measureChunk) {
    std::list<int> rects;
    if constexpr (std::is_base_of_v<CDurationChunk, T>)
      chunk->CalculateChunkRectangles(&pool, -1, unit, 0, rects, 0);
    else
      chunk->CalculateChunkRectangles(&pool, 0, unit, rects, 0);
    (void)measureChunk;
    for (int i : rects) pool.GetAt(i)->SetStaff(&staff);
    if (!rects.empty()) chunk->Draw(&dc, pool.GetAt(rects.front()), DRAW_ON_STAFF, true);
  }

  CRectManager<CStaffRect> pool;
  RenderStaff staff;
  NotationBench n;
};

TEST_F(NotationRender, StemsSlursTiesTupletsAndArpeggiosOnOneStaff) {
  CMeasure* m = n.Measure(0);
  m->SetCurrentLineDistance(kLine);
  m->GetSystem()->SetFavouriteWidth(kWidth);
  m->GetSystem()->SetCurrentWidthByFactor(1.0);
  // A chord with a second and an arpeggio, a dotted note, two tied notes
  // and a low note with ledger lines.
  CStemChunk* a = n.Chord(0, 3000, QVF_QUARTER, {0x8001, 0x8002, 0x8004});
  CStemChunk* b = n.Chord(0, 9000, QVF_EIGHTH, {0x8005});
  b->SetHeightDirect(-1792);
  b->SetNumDotsDirect(1);
  b->ManageNoteSides();
  CStemChunk* c = n.Chord(0, 15000, QVF_QUARTER, {0x8003});
  c->GetFirstNote2()->SetAccidentalDirect(ACC_SHARP);
  CStemChunk* d = n.Chord(0, 21000, QVF_QUARTER, {0x8003});
  CStemChunk* e = n.Chord(0, 27000, QVF_HALF, {0x7ffc});
  CSlurChunkData* slur = nullptr;
  CTupletChunkData* tuplet = nullptr;
  CArpeggioChunk* arpeggio = nullptr;
  n.bench.Do([&](CScoreOperator& op) {
    slur = CSlurChunkData::Create(&op, m, 2000, m, 28000);
    tuplet = CTupletChunkData::Create(&op, m, 8000, m, 22000);
    arpeggio = CArpeggioChunk::InsertArpeggio(&op, a->GetVerticalEvent(), ARPEGGIO_PLAIN);
    arpeggio->SetPitches(&op, 0x8004, 0x8001);
  });
  ASSERT_NE(slur, nullptr);
  ASSERT_NE(tuplet, nullptr);
  slur->CheckMeasures();
  slur->GetPositionFromStems(nullptr, false);
  tuplet->CheckMeasures();
  tuplet->GetPitchesFromStems(nullptr);
  auto* tie = new CTieChunkData(n.NewID());
  tie->InsertSelf(n.Staff());
  tie->AssociateDirect(c->GetFirstNote2());
  tie->AssociateDirect(d->GetFirstNote2());
  tie->CheckMeasures();

  DrawingCanvas canvas(1000, 360);
  InkDC dc;
  dc.SetZoom(15);
  dc.BeginCalculations(4);
  dc.CalculatePage(&g_page, kWidth + 400, 2000, 0, 0, 0, 0, 0, 0, true);
  dc.CalculateStaff(0, &staff, 0, 1000, kLine, kLine, 1, false, false, true, true, false, {}, 32776, 32768);
  dc.FinishCalculations();
  dc.Paint(&canvas.dc());
  dc.SetCurrentStaff(&staff);
  dc.SetupDrawingPositionForStaff();
  m->Draw(&dc, 0, nullptr, false);
  for (CStemChunk* stem : {a, b, c, d, e}) {
    Draw(stem, dc, kLine, false);
    stem->DrawLedgerLines(&dc, 0);  // the stem draws its noteheads and their accidentals
  }
  for (CLongChunk* piece : slur->GetPieces()) Draw(piece, dc, kLine, true);
  for (CLongChunk* piece : tie->GetPieces()) Draw(piece, dc, kLine, true);
  for (CLongChunk* piece : tuplet->GetPieces()) Draw(piece, dc, kLine, true);
  {
    std::list<int> rects;
    arpeggio->CalculateChunkRectangles(&pool, a->GetVerticalEvent()->GetCurrentPos(), kLine, rects, 0);
    for (int i : rects) pool.GetAt(i)->SetStaff(&staff);
    arpeggio->Draw(&dc, pool.GetAt(rects.front()), DRAW_ON_STAFF, true);
  }
  EXPECT_TRUE(canvas.Save(std::string(ORKENNA_BINARY_DIR) + "/notation-spanners.png"));
  dc.EndPainting();

  auto darkIn = [&](int x0, int x1, int y0, int y1) {
    int dark = 0;
    for (int x = std::max(x0, 0); x < std::min(x1, canvas.width()); ++x)
      for (int y = std::max(y0, 0); y < std::min(y1, canvas.height()); ++y) dark += canvas.at(x, y).dark() ? 1 : 0;
    return dark;
  };
  auto X = [&](int layout) { return dc.Zoomed(dc.GetOriginX() + layout); };
  auto Y = [&](int pitchEx) { return dc.GetScaledPosForPitchEx(pitchEx); };
  // The slur passes above the tied notes, clear of the staff's top line.
  const int midX = X((c->GetSingleStaffRect()->GetAnchorX() + d->GetSingleStaffRect()->GetAnchorX()) / 2);
  const int slurY = Y(slur->GetPoint(0).y);
  EXPECT_GT(darkIn(midX - 3, midX + 3, 0, Y(0x8800800)), 0) << "ink above the staff between the tied notes";
  (void)slurY;
  // The arpeggio stands left of its chord.
  const int chordX = X(a->GetSingleStaffRect()->GetAnchorX());
  EXPECT_GT(darkIn(chordX - dc.Zoomed(3 * kLine), chordX - dc.Zoomed(kLine), Y(0x8800400), Y(0x8800100)), 0);

  // The score, reloaded (identifiers renumbered), seeds the native-stream
  // fuzz target with every record of these symbols.
  ExpectReloadKeepsTheBytes(n.bench.m_Score);
  ReloadedScore copy(ScoreFileBytes(n.bench.m_Score));
  ASSERT_TRUE(copy.ok);
  const std::vector<char> seed = ScoreFileBytes(copy.score);
  std::ofstream(std::string(ORKENNA_BINARY_DIR) + "/qvf-seed-spanners.qvf", std::ios::binary)
      .write(seed.data(), static_cast<std::streamsize>(seed.size()));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
