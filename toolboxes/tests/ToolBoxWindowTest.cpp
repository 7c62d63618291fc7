// A tool box in its floating window under the private X server: it shows
// its buttons, and a click synthesised on a button sends the button's
// command; the pointer over a button shows its help; a drag by a separator
// moves the window.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "framework/windows/CFrameWnd.h"
#include "platform/tests/EventPump.h"
#include "platform/graphics/Image.h"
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

// Buttons in colours of their image identifiers, so that the picture shows
// which face lies where.
class ColouredBox : public RecordingBox {
 public:
  void DrawImage(CDC* pDC, UINT imageId, const CRect& rect) override {
    pDC->FillSolidRect(&rect, RGB(40 * (imageId % 6), 200 - 20 * (imageId % 9), 90 + 15 * (imageId % 11)));
    pDC->Draw3dRect(&rect, RGB(255, 255, 255), RGB(60, 60, 60));
  }
  void OnRButtonDown(UINT, CPoint point) override { rightDowns.push_back(point); }
  std::vector<CPoint> rightDowns;
};

// Every button and slider is a control view of its own in the tool box's
// view: signature and command as its identifier, the item's size at the
// item's place. A click made for an item's view reaches that item, a press
// held on a fly-out button opens the fly-out through the timer of the
// button's view, and the window shows what the tool box draws.
TEST(ToolBoxWindow, EachItemIsAControlViewThatDrawsAndAnswersForItsItem) {
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  CFrameWnd frame;
  ColouredBox box;
  box.m_btnSize = CSize(23, 23);
  box.m_nColumns = 3;
  CQZToolBoxBtn* whole = box.AddButton(16400, 1, 2, 3, 4);
  box.AddSeparator();
  CQZToolBoxBtn* half = box.AddButton(16401, 5, 6, 7, 8);
  CQZToolBox* fly = half->AddToolBox(&frame, 16366);
  CQZToolBoxBtn* eighth = fly->AddButton(16403, 9, 10, 11, 12);
  ASSERT_TRUE(box.Create(&frame, 10258, 16384));
  // Items added to a tool box that has its window get their views at once.
  CQZToolBoxBtn* quarter = box.AddButton(16402, 13, 14, 15, 16, CSize(30, 20));
  auto* slider = new CQZToolBoxSlider(&box, 1216, CSize(69, 16));
  box.AddControl(slider);
  box.CalcFixedLayout(FALSE, TRUE);
  fly->CalcFixedLayout(FALSE, TRUE);
  box.ShowSelf(CPoint(60, 60));
  ASSERT_TRUE(pumpUntilShown(box.PlatformView()));

  const plat::FourCC tbtn = plat::fourCC("tbtn"), sldr = plat::fourCC("sldr");
  struct Expected {
    CQZToolBoxCtrl* item;
    plat::FourCC signature;
    int id;
  };
  const std::vector<Expected> expected = {
      {whole, tbtn, 16400}, {half, tbtn, 16401}, {quarter, tbtn, 16402}, {slider, sldr, 1216}};
  ASSERT_EQ(box.PlatformView()->subviews().size(), expected.size()) << "separators have no view of their own";
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.id);
    ASSERT_NE(e.item->GetView(), nullptr);
    plat::View* v = e.item->GetView()->PlatformView();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->superview(), box.PlatformView());
    EXPECT_EQ(v->id().signature, e.signature);
    EXPECT_EQ(v->id().id, e.id);
    EXPECT_EQ(box.PlatformView()->findByID(plat::ViewID{e.signature, e.id}), v);
    EXPECT_EQ(int(v->frame().size.width), e.item->m_size.cx);
    EXPECT_EQ(int(v->frame().size.height), e.item->m_size.cy);
    EXPECT_EQ(int(v->frame().origin.x), e.item->m_rect.left);
    EXPECT_EQ(int(v->frame().origin.y), e.item->m_rect.top);
  }
  ASSERT_NE(eighth->GetView(), nullptr) << "a fly-out's buttons have views in the fly-out's window";
  EXPECT_EQ(eighth->GetView()->PlatformView()->superview(), fly->PlatformView());

  // The screen shows the tool box's drawing: the views draw their items in
  // place.
  DrawingCanvas drawn(box.m_size.cx, box.m_size.cy);
  box.OnDraw(&drawn.dc());
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(pumpUntil([&] { return box.PlatformView()->capture(&px, &w, &h) && w == box.m_size.cx; }));
  ASSERT_EQ(h, box.m_size.cy);
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/toolbox-item-views.png", px.data(), w, h,
                             size_t(w) * 4));
  EXPECT_TRUE(drawn.Save(std::string(ORKENNA_BINARY_DIR) + "/toolbox-item-views-drawn.png"));
  int differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &px[(size_t(y) * w + x) * 4];
      const Rgba d = drawn.at(x, y);
      if (std::abs(p[0] - d.r) > 2 || std::abs(p[1] - d.g) > 2 || std::abs(p[2] - d.b) > 2) ++differing;
    }
  EXPECT_EQ(differing, 0);

  // A click made for the quarter's own view reaches the quarter.
  auto send = [](CQZToolBoxCtrl* item, plat::MouseAction action, int button) {
    const CPoint at(item->m_size.cx / 2, item->m_size.cy / 2);
    return plat::synthesizeMouse(item->GetView()->PlatformView(), action, plat::Point{double(at.x), double(at.y)},
                                 button);
  };
  ASSERT_TRUE(send(quarter, plat::MouseAction::kPress, 1));
  EXPECT_TRUE(quarter->IsPressed());
  ASSERT_TRUE(send(quarter, plat::MouseAction::kRelease, 1));
  ASSERT_TRUE(pumpUntil([&] { return !box.sent.empty(); }));
  EXPECT_EQ(box.sent[0], std::make_pair(UINT(16402), true));

  // The right button on an item goes to the tool box, in its coordinates.
  ASSERT_TRUE(send(quarter, plat::MouseAction::kPress, 2));
  ASSERT_TRUE(send(quarter, plat::MouseAction::kRelease, 2));
  ASSERT_TRUE(pumpUntil([&] { return !box.rightDowns.empty(); }));
  EXPECT_EQ(box.rightDowns[0], CPoint(quarter->m_rect.left + quarter->m_size.cx / 2,
                                      quarter->m_rect.top + quarter->m_size.cy / 2));

  // Held, the half's press opens its fly-out when its view's timer fires.
  box.sent.clear();
  ASSERT_TRUE(send(half, plat::MouseAction::kPress, 1));
  EXPECT_FALSE(fly->IsOpen());
  ASSERT_TRUE(pumpUntil([&] { return fly->IsOpen(); }));
  ASSERT_TRUE(pumpUntilShown(fly->PlatformView()));
  ASSERT_TRUE(send(half, plat::MouseAction::kRelease, 1));
  test_support::pump();
  EXPECT_EQ(box.sent, (std::vector<std::pair<UINT, bool>>{{16401, true}})) << "the opening posts the face's command";

  // Choosing in the fly-out gives the face the eighth: command and view
  // identifier alike.
  box.sent.clear();
  ASSERT_TRUE(send(eighth, plat::MouseAction::kPress, 1));
  ASSERT_TRUE(send(eighth, plat::MouseAction::kRelease, 1));
  ASSERT_TRUE(pumpUntil([&] { return !box.sent.empty(); }));
  EXPECT_EQ(box.sent[0], std::make_pair(UINT(16403), true));
  EXPECT_EQ(half->GetID(), 16403);
  EXPECT_EQ(half->GetView()->PlatformView()->id().id, 16403);
  EXPECT_FALSE(fly->IsOpen());
  box.HideSelf();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
