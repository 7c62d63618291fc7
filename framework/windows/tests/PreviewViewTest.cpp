// The print-preview classes nobody creates keep a preview's arithmetic: the
// scale of a page, the pages shown, the page in force and its commands'
// states; the preview device context keeps its scale and passes text on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/windows/CCmdUI.h"
#include "framework/windows/CPreviewDC.h"
#include "framework/windows/CPreviewView.h"
#include "framework/windows/CPrintInfo.h"
#include "framework/windows/CPrintPreviewState.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class CRecordingCmdUI : public CCmdUI {
 public:
  std::vector<std::string> calls;
  void Enable(BOOL on) override { calls.push_back(on ? "enable" : "disable"); }
  void SetText(LPCSTR text) override { calls.push_back(std::string("text ") + text); }
};

}  // namespace

TEST(PreviewViewTest, PagesZoomStepsAndCommandStatesFollowTheRange) {
  CPreviewView view;
  EXPECT_EQ(CSize(400, 800), view.CalcScaleRatio(CSize(600, 400), CSize(500, 800)));  // height bound
  EXPECT_EQ(CSize(300, 800), view.CalcScaleRatio(CSize(300, 400), CSize(800, 600)));  // width bound
  view.m_pPreviewInfo = new CPrintInfo;
  view.m_pPreviewInfo->SetMaxPage(5);
  view.SetCurrentPage(9, FALSE);
  EXPECT_EQ(5u, view.m_nCurrentPage);
  view.SetCurrentPage(0, FALSE);
  EXPECT_EQ(1u, view.m_nCurrentPage);
  CRecordingCmdUI prev, next, pages;
  view.OnUpdatePrevPage(&prev);
  view.OnUpdateNextPage(&next);
  EXPECT_EQ(std::vector<std::string>{"disable"}, prev.calls);
  EXPECT_EQ(std::vector<std::string>{"enable"}, next.calls);
  view.OnNextPage();
  EXPECT_EQ(2u, view.m_nCurrentPage);
  // One page shown: the command offers two, and the other way round.
  view.OnUpdateNumPageChange(&pages);
  EXPECT_EQ((std::vector<std::string>{"text Two Pages", "enable"}), pages.calls);
  view.OnNumPageChange();
  EXPECT_EQ(2u, view.m_nPages);
  EXPECT_EQ(2u, view.m_nZoomOutPages);
  // Zoomed out is the lowest step.
  view.OnZoomOut();
  EXPECT_EQ(UINT(CPreviewView::ZOOM_OUT), view.m_nZoomState);
  CPrintPreviewState state;
  EXPECT_EQ(59648u, state.nIDMainPane);
  EXPECT_EQ(2u, state.dwStates);
  EXPECT_FALSE(state.lpfnCloseProc(nullptr));
}

TEST(PreviewViewTest, ThePreviewContextKeepsItsScaleAndDrawsNothing) {
  CPreviewDC dc;
  EXPECT_EQ(1, dc.m_nScaleNum);
  EXPECT_EQ(CSize(8, 8), dc.m_sizeTopLeft);
  dc.SetScaleRatio(3, 4);
  dc.SetTopLeftOffset(CSize(10, 12));
  EXPECT_EQ(3, dc.m_nScaleNum);
  EXPECT_EQ(4, dc.m_nScaleDen);
  EXPECT_EQ(CSize(10, 12), dc.m_sizeTopLeft);
  EXPECT_FALSE(dc.TextOut(0, 0, "text", 4));
  EXPECT_EQ(0, dc.SaveDC());
  EXPECT_EQ(nullptr, dc.SelectStockObject(0));
  EXPECT_EQ(CSize(0, 0), dc.TabbedTextOut(0, 0, "a", 1, 0, nullptr, 0));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
