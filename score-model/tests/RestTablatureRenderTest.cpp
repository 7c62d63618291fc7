// Renders rests (with dots and a fermata), a two-note tremolo and a free
// text on a five-line staff, and fret numbers with their rhythm on a
// six-line tablature staff, into `notation-rests-tablature.png` in the build
// folder, and checks where ink lands.
#include <gtest/gtest.h>

#include <string>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpClefIns.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CLongTremoloChunkData.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/tests/NotationTestSupport.h"
#include "services/CGProperties.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const int kLine = 200;
const int kWidth = 6000;

class RenderStaff : public ILaidOutStaff {
 public:
  void RemoveRect(int) override {}
  void RemoveEditShapePoint(int) override {}
  int GetLineDistance() const override { return kLine; }
  int GetWidth() const override { return kWidth; }
};

// Paints in black, except the halo behind a fret number, which stays the
// background's white.
class InkDC : public CScoreDC {
 public:
  void Paint(CDC* dc) {
    BeginPainting(dc, false, false);
    for (COLORREF& colour : m_colors) colour = 0;
  }
  void SetDefaultColor(unsigned long flags, int voice, unsigned long colour) override {
    if (flags & 32) {
      SetColor(RGB(255, 255, 255));
      return;
    }
    CScoreDC::SetDefaultColor(flags, voice, colour);
  }
};

int g_page;

class RestTablatureRender : public ::testing::Test {
 protected:
  // Lays a bar out at the render's width and line distance.
  static void LayOut(CMeasure* m) {
    m->SetCurrentLineDistance(kLine);
    m->GetSystem()->SetFavouriteWidth(kWidth);
    m->GetSystem()->SetCurrentWidthByFactor(1.0);
  }
  // Draws every rectangle the chunk lays on the staff (notes and stems
  // through their own rectangles).
  void DrawDuration(CDurationChunk* chunk, InkDC& dc, RenderStaff& staff) {
    std::list<int> rects;
    chunk->CalculateChunkRectangles(&pool, -1, kLine, 0, rects, 0);
    for (int i : rects) {
      pool.GetAt(i)->SetStaff(&staff);
      pool.GetAt(i)->GetChunk()->Draw(&dc, pool.GetAt(i), DRAW_ON_STAFF, false);
    }
  }
  void DrawMeasureChunk(CMeasureChunk* chunk, InkDC& dc, RenderStaff& staff) {
    std::list<int> rects;
    chunk->CalculateChunkRectangles(&pool, 0, kLine, rects, 0);
    for (int i : rects) {
      pool.GetAt(i)->SetStaff(&staff);
      chunk->Draw(&dc, pool.GetAt(i), DRAW_ON_STAFF, false);
    }
  }

  CRectManager<CStaffRect> pool;
  RenderStaff upper, lower;
  NotationBench n, tab;
};

TEST_F(RestTablatureRender, RestsTremoloTextAndTablature) {
  // The upper staff: a quarter rest with a dot and a fermata, an eighth
  // rest, a whole rest, two half notes joined by a three-stroke tremolo and
  // a text.
  CMeasure* m = n.Measure(0);
  LayOut(m);
  auto rest = [&](int pos, QVF_DURATION d) {
    auto* r = new CRestChunk(n.NewID(), d, 0);
    CVerticalEventChunk* e = n.AddEvent(0, pos);
    EXPECT_TRUE(r->InsertSelfToVE(e));
    return r;
  };
  CRestChunk* quarter = rest(2000, QVF_QUARTER);
  quarter->SetNumDotsDirect(1);
  quarter->SetFermataDirect(static_cast<unsigned char>(-1));
  CRestChunk* eighth = rest(7000, QVF_EIGHTH);
  CRestChunk* whole = rest(11000, QVF_WHOLE);
  CStemChunk* a = n.Chord(0, 17000, QVF_HALF, {0x8002});
  CStemChunk* b = n.Chord(0, 24000, QVF_HALF, {0x8005});
  CLongTremoloChunkData* tremolo = CLongTremoloChunkData::CreateTremolo(nullptr, a, b);
  ASSERT_NE(tremolo, nullptr);
  tremolo->SetNumDirect(3);
  tremolo->CheckMeasures();
  tremolo->RecalculateSelf();
  CTextChunk* text = nullptr;
  n.bench.Do([&](CScoreOperator& op) { text = CTextChunk::Create(&op, m, 28000); });
  ASSERT_NE(text, nullptr);
  text->SetDataDirect(CTextData(CString("tremolo"), 0));
  text->SetPitchExDirect(0x8801400);

  // The lower staff: six strings, a chord in voice 0 and a note in voice 1.
  for (int bar = 0; bar < 3; ++bar) tab.Measure(bar)->AutoSetupNumLines(6);
  COpClefIns::DoIt(tab.Measure(0), 0, tab.NewID());
  tab.Measure(0)->GetBeginingClef()->SetClefTypeDirect(CLEF_TABLATURE);
  LayOut(tab.Measure(0));
  auto chord = [&](int pos, int voice, QVF_DURATION d, std::vector<std::pair<int, int>> notes) {
    CTabulatureStemChunk* stem = CTabulatureStemChunk::Create(nullptr, tab.AddEvent(0, pos), voice, d);
    for (auto [line, fret] : notes)
      CTabulatureNoteChunk::CreateOnLine(nullptr, stem, line)->SetParamDirect(NOTE_PARAM_FRET, fret);
    return stem;
  };
  CTabulatureStemChunk* c1 = chord(3000, 0, QVF_QUARTER, {{0, 3}, {1, 2}, {5, 12}});
  CTabulatureStemChunk* c2 = chord(12000, 0, QVF_HALF, {{2, 7}});
  CTabulatureStemChunk* c3 = chord(22000, 1, QVF_EIGHTH, {{3, 10}});

  DrawingCanvas canvas(1000, 720);
  InkDC dc;
  dc.SetZoom(15);
  dc.BeginCalculations(4);
  dc.CalculatePage(&g_page, kWidth + 400, 3000, 0, 0, 0, 0, 0, 0, true);
  dc.CalculateStaff(0, &upper, 0, 1000, kLine, kLine, 2, false, true, true, false, false, {}, 32776, 32768);
  dc.CalculateStaff(1, &lower, 0, 800, kLine, kLine, 2, true, false, false, true, false, {}, 32777, 32767);
  dc.FinishCalculations();
  dc.Paint(&canvas.dc());
  g_Properties.SetOwner(nullptr);

  dc.SetCurrentStaff(&upper);
  dc.SetupDrawingPositionForStaff();
  m->Draw(&dc, 0, nullptr, false);
  for (CRestChunk* r : {quarter, eighth, whole}) DrawDuration(r, dc, upper);
  for (CStemChunk* s : {a, b}) {
    DrawDuration(s, dc, upper);
    for (const CNoteChunk* note : s->GetNotes().GetList())
      dc.DrawNotehead(s->GetSingleStaffRect()->GetAnchorX(), s->GetDuration(), note->GetPitch(), note->IsLeftOfStem(),
                      0);
  }
  for (CLongChunk* piece : tremolo->GetPieces()) DrawMeasureChunk(piece, dc, upper);
  text->SetSizeDirect(1500, 300);
  DrawMeasureChunk(text, dc, upper);

  dc.SetCurrentStaff(&lower);
  dc.SetupDrawingPositionForStaff();
  tab.Measure(0)->Draw(&dc, 0, nullptr, false);
  for (CTabulatureStemChunk* s : {c1, c2, c3}) DrawDuration(s, dc, lower);
  EXPECT_TRUE(canvas.Save(std::string(ORKENNA_BINARY_DIR) + "/notation-rests-tablature.png"));

  auto darkIn = [&](int x0, int x1, int y0, int y1) {
    int dark = 0;
    for (int x = std::max(x0, 0); x < std::min(x1, canvas.width()); ++x)
      for (int y = std::max(y0, 0); y < std::min(y1, canvas.height()); ++y) dark += canvas.at(x, y).dark() ? 1 : 0;
    return dark;
  };
  auto X = [&](int layout) { return dc.Zoomed(dc.GetOriginX() + layout); };
  dc.SetCurrentStaff(&upper);
  dc.SetupDrawingPositionForStaff();
  // The quarter rest stands around the middle line.
  const int restX = X(quarter->GetSingleStaffRect()->GetRect().left);
  const int mid = dc.GetScaledPosForPitch(0x88004);
  EXPECT_GT(darkIn(restX, restX + dc.Zoomed(kLine), mid - 4, mid + 4), 0);
  // Tremolo strokes between the two stems, above the notes.
  const int between = X((a->GetCurrentPos(kLine) + b->GetCurrentPos(kLine)) / 2);
  const int strokeTop = dc.GetScaledPosForPitchEx(tremolo->GetFirstEnd() + 256);
  const int strokeLow = dc.GetScaledPosForPitchEx(tremolo->GetSecondEnd() - 3 * 375);
  EXPECT_GT(darkIn(between - 2, between + 2, std::min(strokeTop, strokeLow), std::max(strokeTop, strokeLow)), 6);
  // A fret number on the top string of the tablature staff.
  dc.SetCurrentStaff(&lower);
  dc.SetupDrawingPositionForStaff();
  const int fretX = X(c1->GetSingleStaffRect()->GetAnchorX());
  const int top = dc.GetScaledPosForPitch(0x88000 | 32777);
  EXPECT_GT(darkIn(fretX - 15, fretX + 15, top - 8, top + 8), 10);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
