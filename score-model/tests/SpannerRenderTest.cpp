// The line spanners and pedals drawn through the real drawing context and
// music font, three staves of three measures: octave lines, a trill with
// its accidental, a hairpin, a written crescendo and a ritardando with
// their dashes, a glissando, pedal marks and both kinds of long pedal. The
// picture is saved in the build folder ("spanners.png") for a person to
// look at; probes check that each spanner put ink where it begins.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpLongChunkAssociate.h"
#include "score-model/atoms/COpLongChunkCreate.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CAll8ChunkData.h"
#include "score-model/elements/CCrescendoChunkData.h"
#include "score-model/elements/CGlissChunkData.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CLongPedalChunkData.h"
#include "score-model/elements/CLongPedalStepChunk.h"
#include "score-model/elements/CPedalChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-model/tests/SpannerKindsSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class PageDC : public CScoreDC {
 public:
  void Paint(CDC* dc) {
    BeginPainting(dc, false, false);
    for (COLORREF& c : m_colors) c = 0;
  }
};

const int U = 914;      // a line distance in layout units
const int S = 20;       // a line distance in pixels
const int kBar = 18 * U;  // every measure's width

int g_page;
int g_staves[3];

TEST(SpannerRender, EverySpannerPutsInkWhereItBegins) {
  SpannerBench b;
  CSystemManager* grid = b.n.bench.Grid();
  for (int bar = 0; bar < 3; ++bar) {
    grid->GetSystemRef(bar)->SetFavouriteWidth(kBar);
    grid->GetSystemRef(bar)->SetCurrentWidthByFactor(1.0);
  }
  auto M = [&](int bar) { return b.n.Measure(bar); };
  ASSERT_EQ(M(0)->GetCurrentWidth(), kBar);

  DrawingCanvas canvas(58 * S, 62 * S);
  PageDC dc;
  const std::list<CQVFOssiaEnds> none;
  dc.SetZoom((S + 0.5) * 100 / U);
  dc.BeginCalculations(4);
  dc.CalculatePage(&g_page, 60 * U, 64 * U, U, U, U, U, 0, 0, true);
  for (int row = 0; row < 3; ++row)
    dc.CalculateStaff(row, &g_staves[row], 0, 7 * U, U, 5 * U, 1, false, false, true, true, false, none, 32776,
                      32768);
  dc.FinishCalculations();
  dc.Paint(&canvas.dc());
  for (int row = 0; row < 3; ++row) {
    dc.SetCurrentStaff(&g_staves[row]);
    dc.SetupDrawingPositionForStaff();
    const int originX = dc.Zoomed(dc.GetOriginX());
    for (int p = 32768; p <= 32776; p += 2)
      canvas.dc().FillSolidRect(originX, dc.GetScaledPosForPitch(p), 56 * S, 1, 0);
  }

  // The spanners, made as the editor makes them.
  CScoreOperator& op = b.n.bench.m_Operator;
  CStemChunk* low = b.n.Chord(2, 6000, QVF_QUARTER, {0x8001});
  CStemChunk* high = b.n.Chord(2, 24000, QVF_QUARTER, {0x8007});
  struct Row {
    int row;
    CLongChunkData* data;
    unsigned long flags;
  };
  std::vector<Row> rows;
  b.n.bench.Do([&](CScoreOperator&) {
    rows.push_back({0, CAll8ChunkData::Create(&op, M(0), 2000, M(1), 20000, LONG_SUBTYPE_OCTAVE_UP), 0});
    auto* trill = CTrillChunkData::Create(&op, M(1), 24000, M(2), 30000);
    trill->SetAccidentalDirect(128);
    rows.push_back({0, trill, 0});
    auto* hairpin = CHairpinChunkData::Create(&op, M(0), 2000, M(1), 12000, LONG_SUBTYPE_CRESCENDO);
    hairpin->SetBasePitchEx(0x087FFC00);
    rows.push_back({0, hairpin, 0});
    rows.push_back({1, CAll8ChunkData::Create(&op, M(0), 2000, M(0), 30000, LONG_SUBTYPE_OCTAVE_DOWN), 0});
    rows.push_back({1, CCrescendoChunkData::Create(&op, M(1), 2000, M(1), 30000, LONG_SUBTYPE_CRESCENDO), 0x1000});
    auto* rit = CAccelerandoChunkData::Create(&op, M(2), 2000, M(2), 30000, LONG_SUBTYPE_RITARDANDO);
    rit->SetBasePitchEx(0x08800E00);
    rows.push_back({1, rit, 0x1000});
    const unsigned int id = op.GetNewID();
    op.ExecuteAtom(new COpLongChunkCreate(b.n.Staff(), CGlissChunkData::kType, id, 0));
    CLongChunkData* gliss = b.n.Staff()->FindLongChunkByID(id);
    op.ExecuteAtom(new COpLongChunkAssociate(gliss, low->GetFirstNote2()));
    op.ExecuteAtom(new COpLongChunkAssociate(gliss, high->GetFirstNote2()));
    rows.push_back({0, gliss, 0});
    auto* notched = CLongPedalChunkData::CreateLongPedal(&op, LONG_SUBTYPE_PEDAL_2, M(0), 1000, M(1), 28000);
    CLongPedalStepChunk::Create(&op, M(0), 20000, notched);
    CLongPedalStepChunk::Create(&op, M(1), 9000, notched);
    rows.push_back({2, notched, 0});
    rows.push_back({2, CLongPedalChunkData::CreateLongPedal(&op, LONG_SUBTYPE_PEDAL_1, M(2), 1000, M(2), 14000), 0});
  });
  for (Row& r : rows) r.data->CheckMeasures();

  // Each piece drawn in its measure's place along its row.
  std::vector<std::pair<int, int>> probes;  // device x, y where each begins
  CRectManager<CStaffRect> pool;
  for (const Row& r : rows) {
    dc.SetCurrentStaff(&g_staves[r.row]);
    dc.SetupDrawingPositionForStaff();
    bool first = true;
    for (CLongChunk* piece : static_cast<CLongChunkPiecedData*>(r.data)->GetPieces()) {
      const int bar = static_cast<int>(piece->GetMeasure()->GetSystem()->GetPosition());
      const int left = U + bar * kBar + piece->GetBeginX();
      const int index = pool.GetNew();
      pool.GetAt(index)->Set(piece, left, 0, U + bar * kBar + piece->GetEndX(), 10, left);
      piece->Draw(&dc, pool.GetAt(index), r.flags, false);
      pool.FreeRect(index);
      // A glissando begins at its first note, the others at their height.
      auto* gliss = dynamic_cast<CGlissChunkData*>(r.data);
      const int y = gliss != nullptr ? (gliss->GetFirstNote()->GetPitch() - 1) * 256 : r.data->GetBasePitchEx();
      if (first) probes.push_back({dc.Zoomed(dc.GetOriginX() + left), dc.GetScaledPosForPitchEx(y)});
      first = false;
    }
  }
  // Pedal marks under the third row.
  dc.SetCurrentStaff(&g_staves[2]);
  dc.SetupDrawingPositionForStaff();
  CRectManager<CStaffRect>& rects = b.n.bench.m_Score.GetStaffRects();
  int pos = 18000;
  for (int kind : {PEDAL_KIND_PRESS, PEDAL_KIND_RELEASE}) {
    CPedalChunk* mark = CPedalChunk::Create(&op, M(2), pos, kind);
    ASSERT_NE(mark, nullptr);
    mark->SetPitchExDirect(0x087FF800);
    const int x = U + 2 * kBar + M(2)->LogicalToScreen(pos);
    std::list<int> made;
    mark->CalculateChunkRectangles(&rects, U + 2 * kBar, U, made, 0);
    mark->Draw(&dc, nullptr, 8, false);
    probes.push_back({dc.Zoomed(dc.GetOriginX() + x), dc.GetScaledPosForPitchEx(0x087FF800)});
    pos += 6000;
  }

  EXPECT_TRUE(canvas.Save(std::string(ORKENNA_BINARY_DIR) + "/spanners.png"));
  for (size_t i = 0; i < probes.size(); ++i) {
    bool ink = false;
    const auto [px, py] = probes[i];
    for (int yy = std::max(0, py - 3 * S); yy < std::min(canvas.height(), py + 3 * S) && !ink; ++yy)
      for (int xx = std::max(0, px - S); xx < std::min(canvas.width(), px + 3 * S) && !ink; ++xx)
        if (canvas.at(xx, yy).dark()) ink = true;
    EXPECT_TRUE(ink) << "spanner " << i;
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
