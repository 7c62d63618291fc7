// The measure symbols drawn through the real drawing context and music font
// on one staff: breath mark, dynamics (glyphs and a free name), expression,
// fingering, tempo word, metronome mark and a chord symbol with its
// diagram. The picture is saved in the build folder ("symbols.png") for a
// person to look at; probes check that each symbol put ink where it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpGuitarChordChunkIns.h"
#include "score-model/atoms/COpSimpleMeasureChunkIns.h"
#include "score-model/elements/CBreathChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CExpressionChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CRehearsalChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "score-model/tests/SymbolTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class SymbolPageDC : public CScoreDC {
 public:
  void Paint(CDC* dc) {
    BeginPainting(dc, false, false);
    for (COLORREF& c : m_colors) c = 0;
  }
};

int g_page;
int g_staff;
const int U = 914;  // a line distance in layout units

TEST(SymbolRender, EverySymbolPutsInkWhereItStands) {
  SymbolSettings settings;
  EditBench bench;
  CMeasure* measure = bench.Grid()->GetSystemRef(0)->GetMeasureRef(0);
  const int S = 20;
  DrawingCanvas canvas(60 * S, 16 * S);
  SymbolPageDC dc;
  const std::list<CQVFOssiaEnds> none;
  const double zoom = (S + 0.5) * 100 / U;
  dc.SetZoom(zoom);
  dc.BeginCalculations(4);
  dc.CalculatePage(&g_page, 62 * U, 18 * U, U, U, U, U, 0, 0, true);
  dc.CalculateStaff(0, &g_staff, 0, 7 * U, U, 4 * U, 1, false, false, true, true, false, none, 32776, 32768);
  dc.FinishCalculations();
  dc.Paint(&canvas.dc());
  dc.SetCurrentStaff(&g_staff);
  dc.SetupDrawingPositionForStaff();
  const int originX = dc.Zoomed(dc.GetOriginX());
  for (int p = 32768; p <= 32776; p += 2)
    canvas.dc().FillSolidRect(originX, dc.GetScaledPosForPitch(p), 58 * S, 1, 0);

  // Each symbol at its own place along the staff (x in layout units from the
  // staff's origin), all at their default height except where given.
  struct Place {
    unsigned long type;
    int kind;
    const char* name;
    int spaces;  // x in staff spaces
    int pitchEx;
  };
  const Place places[] = {
      {CBreathChunk::kType, 0, "", 2, 0x08800900},      {CDynaSymbolChunk::kType, 7, "", 6, 0x087FFC00},
      {CDynaSymbolChunk::kType, 4, "", 11, 0x087FFC00}, {CDynaSymbolChunk::kType, 8, "sub. f", 15, 0x087FFC00},
      {CExpressionChunk::kType, 0, "dolce", 22, 0x087FFC00}, {CRehearsalChunk::kType, 3, "", 29, 0x08800C00},
      {CTempoSymbolChunk::kType, 5, "", 33, 0x08800C00},
  };
  CRectManager<CStaffRect>& pool = bench.m_Score.GetStaffRects();
  unsigned int id = 100;
  std::vector<std::pair<int, int>> probes;  // device x, y of each anchor
  for (const Place& p : places) {
    ASSERT_TRUE(COpSimpleMeasureChunkIns::DoIt(measure, p.type, p.kind, ++id, 0));
    auto* symbol = dynamic_cast<CSimpleMeasureChunk*>(measure->FindChunkByID(id));
    symbol->SetUncommonNameDirect(p.name);
    symbol->SetPitchExDirect(p.pitchEx);
    std::list<int> rects;
    symbol->CalculateChunkRectangles(&pool, p.spaces * U - measure->LogicalToScreen(0), U, rects, 0);
    symbol->Draw(&dc, nullptr, 8, false);
    probes.push_back({dc.Zoomed(dc.GetOriginX() + p.spaces * U), dc.GetScaledPosForPitchEx(p.pitchEx)});
  }
  CTempoMarkChunk* mark = CTempoMarkChunk::Create(&bench.m_Operator, measure, 0, ++id);
  mark->SetData(QVF_QUARTER, 1, 60, true);
  std::list<int> rects;
  mark->CalculateChunkRectangles(&pool, 40 * U - measure->LogicalToScreen(0), U, rects, 0);
  mark->Draw(&dc, pool.GetAt(rects.front()), 8, false);
  probes.push_back({dc.Zoomed(dc.GetOriginX() + 40 * U), dc.GetScaledPosForPitchEx(0x08800C00)});

  bench.Do([&](CScoreOperator& op) { op.ExecuteAtom(new COpGuitarChordChunkIns(measure, ++id, 0)); });
  auto* chord = dynamic_cast<CGuitarChordChunk*>(measure->FindChunkByID(id));
  CGuitarChordChunk g7;
  g7.MxSetDefault();
  g7.SetChordData(5, 0, "", "7", "");
  const int frets[6] = {3, 2, 0, 0, 0, 1};
  for (int s = 0; s < 6; ++s) g7.MxSetShape(s, frets[s], 0x10);  // played strings
  chord->SetChordDirect(g7.GetChord(), 1);
  chord->SetPitchExDirect(0x08800A00);
  rects.clear();
  chord->CalculateChunkRectangles(&pool, 52 * U - measure->LogicalToScreen(0), U, rects, 0);
  chord->Draw(&dc, nullptr, 8, false);
  probes.push_back({dc.Zoomed(dc.GetOriginX() + 52 * U), dc.GetScaledPosForPitchEx(0x08800A00)});

  EXPECT_TRUE(canvas.Save(std::string(ORKENNA_BINARY_DIR) + "/symbols.png"));
  // Ink within two staff spaces of every anchor, off the staff lines.
  for (size_t i = 0; i < probes.size(); ++i) {
    bool ink = false;
    const auto [x, y] = probes[i];
    for (int yy = std::max(0, y - 3 * S); yy < std::min(canvas.height(), y + 2 * S) && !ink; ++yy)
      for (int xx = std::max(0, x - S / 2); xx < std::min(canvas.width(), x + 3 * S) && !ink; ++xx)
        if ((yy - dc.GetScaledPosForPitch(32768)) % S != 0 && canvas.at(xx, yy).dark()) ink = true;
    EXPECT_TRUE(ink) << "symbol " << i;
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
