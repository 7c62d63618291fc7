// A tool box in its floating window under the private X server: it shows
// its buttons, and a click synthesised on a button sends the button's
// command.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/windows/CFrameWnd.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "toolboxes/CQZToolBox.h"

using test_support::pumpUntil;
using test_support::pumpUntilShown;

namespace {
class RecordingBox : public CQZToolBox {
 public:
  void SendCommand(UINT id, bool post) override { sent.emplace_back(id, post); }
  bool IsControlDown() const override { return false; }
  std::vector<std::pair<UINT, bool>> sent;
};
}  // namespace

TEST(ToolBoxWindow, AClickOnAButtonSendsItsCommand) {
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  CFrameWnd frame;
  RecordingBox box;
  box.m_btnSize = CSize(23, 23);
  box.AddButton(101, 1, 2, 3, 4);
  CQZToolBoxBtn* second = box.AddButton(102, 5, 6, 7, 8);
  EXPECT_FALSE(box.Create(nullptr, 10258, 16384));
  ASSERT_TRUE(box.Create(&frame, 10258, 16384));
  ASSERT_NE(box.GetFloatingWindow(), nullptr);
  box.ShowSelf(CPoint(60, 60));
  ASSERT_TRUE(pumpUntilShown(box.PlatformView()));
  EXPECT_EQ(box.GetScreenRect().Width(), box.m_size.cx);

  const CPoint at = second->m_rect.CenterPoint();
  ASSERT_TRUE(plat::synthesizeMouse(box.PlatformView(), plat::MouseAction::kPress, plat::Point{double(at.x), double(at.y)}, 1));
  ASSERT_TRUE(plat::synthesizeMouse(box.PlatformView(), plat::MouseAction::kRelease, plat::Point{double(at.x), double(at.y)}, 1));
  ASSERT_TRUE(pumpUntil([&] { return !box.sent.empty(); }));
  EXPECT_EQ(box.sent[0], std::make_pair(UINT(102), true));
  box.HideSelf();
  EXPECT_FALSE(box.GetFloatingWindow()->isVisible());
}
