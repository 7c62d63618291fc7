// A measure draws its staff lines with the marks of a selected or wrong
// measure (wrong only while the document shows wrong measures, neither for
// plain drawing) and its bar's multi-measure rest, through the drawing
// context onto pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <list>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

int g_page, g_staff;
const COLORREF kWrong = 0x4080ff, kSelected = 0xffc080;

class Document : public TestScoreDocument {
 public:
  Document() { BuildDocumentProperties(&properties); }
  IPropertiesOwner* GetDocProperties() override { return &properties; }
  IPropertiesOwner properties;
};

class MeasureDC : public CScoreDC {
 public:
  void Paint(CDC* dc) {
    BeginPainting(dc, false, false);
    for (COLORREF& c : m_colors) c = 0;
    m_colors[1] = kWrong;      // flagged measures
    m_colors[14] = 0xffffff;   // the background
    m_colors[16] = kSelected;  // selected measures
    SetDefaultColor(8, -1, 0);
  }
};

class MeasureDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    score.CreateScoreEmpty(&doc);
    part = new CPart(doc.m_Generator.GetNewID());
    part->CreatePart(&score);
    score.AddPart(part);
    bar = part->GetSystemManager()->InsertNewSystem(0, 3000, 1);
    ASSERT_NE(bar, nullptr);
    measure = bar->GetMeasureRef(0);
    ASSERT_NE(measure, nullptr);
    dc.SetZoom(10);
    dc.BeginCalculations(4);
    dc.CalculatePage(&g_page, 4000, 2000, 0, 0, 0, 0, 0, 0, true);
    dc.CalculateStaff(0, &g_staff, 0, 500, 100, 500, 1, false, false, true, true, false,
                      std::list<CQVFOssiaEnds>(), 32776, 32768);
    dc.FinishCalculations();
  }
  void TearDown() override { score.DeletePart(0); }

  // The colour inside the staff's second space after drawing.
  Rgba Draw(unsigned long flags) {
    DrawingCanvas canvas(500, 200);
    dc.Paint(&canvas.dc());
    dc.SetCurrentStaff(&g_staff);
    dc.SetupDrawingPositionForStaff();
    measure->Draw(&dc, flags, nullptr, false);
    const int top = dc.GetPageInfo(0)->m_staves[0].m_nTop;
    return canvas.at(dc.Zoomed(dc.GetOriginX() + 500), top + 15);
  }

  Document doc;
  CScore score;
  CPart* part = nullptr;
  CSystem* bar = nullptr;
  CMeasure* measure = nullptr;
  MeasureDC dc;
};

// Whether a pixel shows the colour (cairo may round a channel by one).
bool shows(const Rgba& p, COLORREF c) {
  return std::abs(p.r - GetRValue(c)) <= 1 && std::abs(p.g - GetGValue(c)) <= 1 &&
         std::abs(p.b - GetBValue(c)) <= 1;
}

}  // namespace

TEST_F(MeasureDrawing, AWrongMeasureIsMarkedOnlyWhileTheDocumentShowsWrongMeasures) {
  EXPECT_EQ(Draw(0), kWhitePixel);
  measure->SetErrorDirect(true);
  doc.properties.SetPropertyValue_bool(8252, false);
  EXPECT_EQ(Draw(0), kWhitePixel);
  doc.properties.SetPropertyValue_bool(8252, true);
  EXPECT_TRUE(shows(Draw(0), kWrong));
  EXPECT_EQ(Draw(0x80), kWhitePixel);
  measure->Select();
  EXPECT_TRUE(shows(Draw(0), kSelected));
  EXPECT_EQ(Draw(0x80), kWhitePixel);
}

TEST_F(MeasureDrawing, TheBarsMultiMeasureRestStandsInTheMiddleOfTheMeasure) {
  DrawingCanvas canvas(500, 200);
  bar->SetMultiRestDirect(7);
  dc.Paint(&canvas.dc());
  dc.SetCurrentStaff(&g_staff);
  dc.SetupDrawingPositionForStaff();
  measure->Draw(&dc, 0, nullptr, false);
  // The count stands above the staff, centred on the measure's middle.
  const int top = dc.GetPageInfo(0)->m_staves[0].m_nTop;
  const int centre = dc.Zoomed(dc.GetOriginX() + 1500);
  int left = 1 << 30, right = -1;
  for (int y = 0; y < top - 2; ++y)
    for (int x = 0; x < 500; ++x)
      if (canvas.at(x, y).dark()) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0);
  EXPECT_NEAR((left + right) / 2.0, centre, 2.0);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
