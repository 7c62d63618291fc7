// The end of recognition on the main thread: the score's texts are measured
// and every part is laid out on pages.
#include <gtest/gtest.h>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "layout/CLaidOutFactory.h"
#include "layout/tests/LayoutTestSupport.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/ILaidOutLine.h"

TEST(RecognitionFinish, TheTextsAreMeasuredAndEveryPartLaidOut) {
  CLaidOutFactory::Install();
  LayoutBench bench({8000, 8000, 8000, 8000});
  CPart* second = bench.AddPart();
  CTextChunk* text = nullptr;
  // The text hangs on the second bar's first staff; creation may yield null, hence the assertion
  // before it is dereferenced.
  bench.Do([&](CScoreOperator& op) { text = CTextChunk::Create(&op, bench.Measure(1, 0), 4000); });
  ASSERT_NE(text, nullptr);
  text->SetDataDirect(CTextData(CString("dolce"), 0));
  // Together with the zero page count below, this pins the starting state, so the sizes and pages
  // found later can only come from FinishRecognition.
  ASSERT_LE(text->GetWidth(), 0) << "not measured yet";
  ASSERT_EQ(bench.m_Score.GetNumOfPages(), 0);

  DrawingCanvas canvas(16, 16);
  bench.m_Score.FinishRecognition(&canvas.dc());
  EXPECT_GT(text->GetWidth(), 0);
  EXPECT_GT(text->GetHeight(), 0);
  ASSERT_GT(bench.m_Score.GetNumOfPages(), 0);
  for (int b = 0; b < 4; ++b) EXPECT_NE(bench.Part()->FindSystem(bench.Bar(b)), nullptr) << "bar " << b;
  // The second part keeps its own systems, so its bar comes from its own manager; only the first
  // is checked.
  EXPECT_NE(second->FindSystem(second->GetSystemManager()->GetSystemRef(0)), nullptr);
}
