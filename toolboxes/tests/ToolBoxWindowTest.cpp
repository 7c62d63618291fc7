// A tool box in its floating window under the private X server: it shows
// its buttons, and a click synthesised on a button sends the button's
// command; the pointer over a button shows its help; a drag by a separator
// moves the window.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "framework/windows/CFrameWnd.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/HelpTag.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "toolboxes/CQZToolBox.h"

namespace {
namespace ORKENNA_TEST_FILE {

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

TEST(ToolBoxWindow, ThePointerOverAButtonShowsItsHelpAndASeparatorDragsTheWindow) {
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  CFrameWnd frame;
  RecordingBox box;
  box.m_btnSize = CSize(23, 23);
  CQZToolBoxBtn* shapes = box.AddButton(32957, 1, 2, 3, 4);
  CQZToolBoxSeparator* sep = box.AddSeparator();
  CQZToolBoxBtn* quarter = box.AddButton(16403, 5, 6, 7, 8);
  ASSERT_TRUE(box.Create(&frame, 10258, 16384));
  box.ShowSelf(CPoint(60, 60));
  ASSERT_TRUE(pumpUntilShown(box.PlatformView()));
  auto send = [&](plat::MouseAction action, CPoint at, int button = 0) {
    return plat::synthesizeMouse(box.PlatformView(), action, plat::Point{double(at.x), double(at.y)}, button);
  };

  ASSERT_TRUE(send(plat::MouseAction::kMove, shapes->m_rect.CenterPoint()));
  ASSERT_TRUE(pumpUntil([] { return plat::HelpTag::isShowing(); }));
  EXPECT_EQ(plat::HelpTag::text(), "Edit shapes");
  ASSERT_TRUE(send(plat::MouseAction::kMove, quarter->m_rect.CenterPoint()));
  ASSERT_TRUE(pumpUntil([] { return plat::HelpTag::text() == "Quarter note"; })) << "the next button's help";
  ASSERT_TRUE(send(plat::MouseAction::kMove, sep->m_rect.CenterPoint()));
  ASSERT_TRUE(pumpUntil([] { return !plat::HelpTag::isShowing(); })) << "no help off the buttons";

  const CRect before = box.GetScreenRect();
  const CPoint grip = sep->m_rect.CenterPoint();
  ASSERT_TRUE(send(plat::MouseAction::kPress, grip, 1));
  ASSERT_TRUE(send(plat::MouseAction::kMove, CPoint(grip.x + 40, grip.y + 25), 1));
  ASSERT_TRUE(pumpUntil([&] { return box.GetScreenRect().TopLeft() != before.TopLeft(); }));
  EXPECT_EQ(box.GetScreenRect().TopLeft(), CPoint(before.left + 40, before.top + 25));
  ASSERT_TRUE(send(plat::MouseAction::kRelease, grip, 1));
  test_support::pump();
  EXPECT_TRUE(box.sent.empty());
  box.HideSelf();
}

// The items of the window's one view are the tool box's controls: a button
// ('tbtn') and a slider ('sldr') by their command. A drag of the slider's
// thumb synthesised in the window sends every new value and posts the
// last once more on release; the thumb is drawn where the value puts it.
TEST(ToolBoxWindow, TheSliderAndButtonControlsAnswerTheMouseInTheWindow) {
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  CFrameWnd frame;
  RecordingBox box;
  box.m_btnSize = CSize(23, 23);
  box.m_nColumns = 1;
  auto* slider = new CQZToolBoxSlider(&box, 1216, CSize(115, 16));
  box.AddControl(slider);
  CQZToolBoxBtn* button = box.AddButton(33220, 1, 2, 3, 4);
  ASSERT_TRUE(box.Create(&frame, 10258, 16384));
  box.ShowSelf(CPoint(60, 60));
  ASSERT_TRUE(pumpUntilShown(box.PlatformView()));
  EXPECT_EQ(box.GetControll(1216)->GetSignature(), DWORD('s' << 24 | 'l' << 16 | 'd' << 8 | 'r'));
  EXPECT_EQ(box.GetControll(33220)->GetSignature(), DWORD('t' << 24 | 'b' << 16 | 't' << 8 | 'n'));
  auto send = [&](plat::MouseAction action, CPoint at, int button) {
    return plat::synthesizeMouse(box.PlatformView(), action, plat::Point{double(at.x), double(at.y)}, button);
  };

  const int x0 = slider->m_rect.left, y = slider->m_rect.CenterPoint().y;
  ASSERT_EQ(slider->GetValue(), 50);
  DrawingCanvas before(box.m_size.cx, box.m_size.cy);
  box.OnDraw(&before.dc());
  ASSERT_TRUE(send(plat::MouseAction::kPress, CPoint(x0 + 7 + 50, y), 1));
  ASSERT_TRUE(send(plat::MouseAction::kMove, CPoint(x0 + 7 + 80, y), 1));
  ASSERT_TRUE(pumpUntil([&] { return slider->GetValue() == 80; }));
  ASSERT_TRUE(send(plat::MouseAction::kRelease, CPoint(x0 + 7 + 80, y), 1));
  ASSERT_TRUE(pumpUntil([&] { return box.sent.size() >= 2; }));
  const std::vector<std::pair<UINT, bool>> dragged = {{1216, false}, {1216, true}};
  EXPECT_EQ(box.sent, dragged);

  DrawingCanvas after(box.m_size.cx, box.m_size.cy);
  box.OnDraw(&after.dc());
  const auto same = [](Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  EXPECT_FALSE(same(before.at(x0 + 80 + 7, y), after.at(x0 + 80 + 7, y))) << "the thumb came to 80";
  EXPECT_FALSE(same(before.at(x0 + 50 + 7, y), after.at(x0 + 50 + 7, y))) << "and left 50";
  EXPECT_TRUE(same(before.at(x0 + 20, y), after.at(x0 + 20, y))) << "the track elsewhere stays";

  box.sent.clear();
  const CPoint at = button->m_rect.CenterPoint();
  ASSERT_TRUE(send(plat::MouseAction::kPress, at, 1));
  ASSERT_TRUE(send(plat::MouseAction::kRelease, at, 1));
  ASSERT_TRUE(pumpUntil([&] { return !box.sent.empty(); }));
  EXPECT_EQ(box.sent[0], std::make_pair(UINT(33220), true));
  box.HideSelf();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
