// Tool bars and dialog bars are inert: nothing can be created, the sizes
// and texts given are kept, the layout answers the bar's fixed size, and a
// row of buttons wraps at separators.
#include <gtest/gtest.h>

#include "framework/windows/CToolBar.h"

namespace {
namespace ORKENNA_TEST_FILE {

TEST(ToolBarTest, ABarCannotBeCreatedAndKeepsWhatItIsGiven) {
  CToolBar bar;
  EXPECT_EQ(CSize(16, 15), bar.m_sizeImage);
  EXPECT_EQ(CSize(23, 22), bar.m_sizeButton);
  EXPECT_EQ(3, bar.m_cyTopBorder);
  EXPECT_EQ(6, bar.m_cxLeftBorder);
  EXPECT_FALSE(bar.Create(nullptr));
  EXPECT_EQ(nullptr, bar.m_hWnd);
  bar.SetSizes(CSize(30, 28), CSize(20, 18));
  EXPECT_EQ(CSize(30, 28), bar.m_sizeButton);
  EXPECT_EQ(CSize(20, 18), bar.m_sizeImage);
  EXPECT_EQ("", std::string(bar.GetButtonText(0).GetString()));
  // A record nobody fills reads as an enabled-bit-flipped empty button.
  EXPECT_EQ(UINT(TBSTATE_ENABLED) << 16, bar.GetButtonStyle(0));
  EXPECT_EQ(0u, bar.GetItemID(3));
  EXPECT_EQ(-1, bar.OnToolHitTest(CPoint(5, 5), nullptr));
  // The layout is the bar's fixed size.
  EXPECT_EQ(CSize(32767, 0), bar.CalcFixedLayout(TRUE, TRUE));
  EXPECT_EQ(CSize(0, 0), bar.CalcDynamicLayout(-1, LM_HORZDOCK));
  CToolBarCtrl ctrl;
  EXPECT_FALSE(ctrl.Create(WS_CHILD, CRect(0, 0, 100, 20), nullptr, 1));
}

TEST(ToolBarTest, ARowWrapsAtTheSeparatorBeforeTheButtonThatDoesNotFit) {
  CToolBar bar;  // buttons 23 wide
  TBBUTTON buttons[5] = {};
  buttons[2].fsStyle = TBSTYLE_SEP;
  buttons[2].iBitmap = 6;
  // 23 + 23 + 6 + 23 + 23 = 98.
  struct Case {
    int width, rows, wrappedAt;
  };
  for (const Case& c : {Case{100, 1, -1}, Case{80, 2, 2}, Case{40, 4, 0}}) {
    EXPECT_EQ(c.rows, bar.WrapToolBar(buttons, 5, c.width)) << c.width;
    int wrapped = -1;
    for (int i = 0; i < 5 && wrapped < 0; ++i)
      if (buttons[i].fsState & TBSTATE_WRAP) wrapped = i;
    EXPECT_EQ(c.wrappedAt, wrapped) << c.width;
  }
}

TEST(ToolBarTest, ADialogBarStretchesAlongItsSideAndElseKeepsItsTemplateSize) {
  CDialogBar bar;
  EXPECT_FALSE(bar.Create(nullptr, 100u, 0u, 1u));
  bar.m_sizeDefault = CSize(200, 40);
  EXPECT_EQ(CSize(32767, 40), bar.CalcFixedLayout(TRUE, TRUE));
  EXPECT_EQ(CSize(200, 32767), bar.CalcFixedLayout(TRUE, FALSE));
  EXPECT_EQ(CSize(200, 40), bar.CalcFixedLayout(FALSE, TRUE));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
