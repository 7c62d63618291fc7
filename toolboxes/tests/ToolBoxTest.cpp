// Tool boxes without a window: the layout of their items, the press, hold
// and release of buttons with fly-outs, the buttons' tooltips, dragging
// the box by a separator, the sliders' thumb and the tempo slider's engine
// words. The mouse is given in the tool box's client
// coordinates; the commands are recorded instead of reaching a frame.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "toolboxes/CQZToolBox.h"
#include "framework/foundation/Win32MessageCodes.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class RecordingBox : public CQZToolBox {
 public:
  void SendCommand(UINT id, bool post) override { sent.emplace_back(id, post); }
  bool IsControlDown() const override { return false; }
  std::vector<std::pair<UINT, bool>> sent;
};

CPoint Centre(const CQZToolBoxCtrl* c) { return c->m_rect.CenterPoint(); }

void Click(CQZToolBox& box, CPoint at, UINT flags = 0) {
  box.MouseDown(1, flags | MK_LBUTTON, at);
  box.MouseUp(flags, at);
}

std::vector<DWORD> g_engine;
void RecordEngine(DWORD word, LONG) { g_engine.push_back(word); }

}  // namespace

TEST(ToolBoxLayout, ItemsStandInRowsOrColumns) {
  struct Case {
    const char* what;
    int buttons, columns;
    bool separator, horizontal;
    CSize size;
  } cases[] = {
      {"five buttons, two per row", 5, 2, false, true, CSize(2 + 46 + 2, 2 + 69 + 2)},
      {"one row", 3, 0x7FFFFFFF, false, true, CSize(2 + 69 + 2, 2 + 23 + 2)},
      {"one row with an upright separator", 2, 0x7FFFFFFF, true, true, CSize(2 + 46 + 10 + 2, 2 + 23 + 2)},
      {"vertical: one column", 3, 2, false, false, CSize(2 + 23 + 2, 2 + 69 + 2)},
      {"vertical: the separator lies flat", 2, 2, true, false, CSize(2 + 23 + 2, 2 + 46 + 10 + 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingBox box;
    box.m_btnSize = CSize(23, 23);
    box.m_nColumns = c.columns;
    for (int i = 0; i < c.buttons; ++i) {
      if (c.separator && i == 1) box.AddSeparator();
      box.AddButton(100 + i, 1, 2, 3, 4);
    }
    const CSize size = c.horizontal ? box.CalcFixedLayout(FALSE, TRUE) : box.CalcDynamicLayout(0, LM_VERTDOCK);
    EXPECT_EQ(size.cx, c.size.cx);
    EXPECT_EQ(size.cy, c.size.cy);
    for (CQZToolBoxCtrl* item : box.GetControls()) {
      EXPECT_GE(item->m_rect.left, 2);
      EXPECT_LE(item->m_rect.right, size.cx - 2);
    }
  }
}

TEST(ToolBoxButtons, FlyOutsOpenByHoldControlOrMiddleClickAndGiveTheFaceTheChoice) {
  RecordingBox box;
  box.m_btnSize = CSize(23, 23);
  CQZToolBoxBtn* face = box.AddButton(16403, 41012, 41015, 41014, 41013);
  CQZToolBoxBtn* other = box.AddButton(16409, 41036, 41039, 41038, 41037);
  CQZToolBox* fly = face->AddToolBox(nullptr, 16378);
  fly->AddButton(16402, 41008, 41011, 41010, 41009);
  CQZToolBoxBtn* eighth = fly->AddButton(16404, 41016, 41019, 41018, 41017);
  box.CalcFixedLayout(FALSE, TRUE);
  fly->CalcFixedLayout(FALSE, TRUE);
  box.MoveTo(CPoint(100, 200));
  EXPECT_EQ(fly->m_btnSize.cx, 23);

  // A quick click posts the face's command and opens nothing.
  Click(box, Centre(face));
  EXPECT_FALSE(fly->IsOpen());
  ASSERT_EQ(box.sent.size(), 1u);
  EXPECT_EQ(box.sent[0], std::make_pair(UINT(16403), true));

  // Held until the timer: the command is posted and the fly-out opens to
  // the right of the face button.
  box.MouseDown(1, MK_LBUTTON, Centre(face));
  EXPECT_FALSE(fly->IsOpen());
  box.FireTimer();
  EXPECT_TRUE(fly->IsOpen());
  EXPECT_EQ(fly->GetScreenRect().left, 100 + face->m_rect.right);
  EXPECT_EQ(box.sent.size(), 2u);
  box.MouseUp(0, Centre(face));
  EXPECT_EQ(box.sent.size(), 2u) << "the release after opening posts nothing more";

  // Choosing in the fly-out: the face takes the eighth's images and
  // command, the fly-out closes and the eighth's command is posted.
  Click(*fly, Centre(eighth));
  EXPECT_FALSE(fly->IsOpen());
  EXPECT_EQ(face->GetID(), 16404);
  EXPECT_EQ(face->GetImage(CQZToolBoxBtn::kNormal), 41016u);
  EXPECT_EQ(box.sent.back(), std::make_pair(UINT(16404), true));

  // Control-click and middle click open at once; a fly-out moved since it
  // opened stays open after a choice.
  Click(box, Centre(face), MK_CONTROL);
  EXPECT_TRUE(fly->IsOpen());
  fly->MoveTo(CPoint(400, 400));
  Click(*fly, Centre(fly->GetControls()[0]));
  EXPECT_TRUE(fly->IsOpen());
  EXPECT_EQ(face->GetID(), 16402);
  box.HideTemporary();
  EXPECT_FALSE(fly->IsOpen());
  box.MouseDown(2, MK_MBUTTON, Centre(face));
  EXPECT_TRUE(fly->IsOpen());
  box.HideTemporary();

  // Dragging off the pressed face opens the fly-out.
  box.MouseDown(1, MK_LBUTTON, Centre(face));
  box.MouseMove(MK_LBUTTON, Centre(other));
  EXPECT_TRUE(fly->IsOpen());
  box.MouseUp(0, Centre(other));
  box.HideTemporary();

  // ShowCommand: the face shows a command of its fly-out without opening
  // or sending anything; GetControll finds buttons inside fly-outs.
  const size_t sent = box.sent.size();
  box.ShowCommand(16404);
  EXPECT_EQ(face->GetID(), 16404);
  EXPECT_FALSE(fly->IsOpen());
  EXPECT_EQ(box.sent.size(), sent);
  EXPECT_EQ(box.GetControll(16404), face) << "depth first: the face now carries the command";
  EXPECT_EQ(box.GetControll(16402), fly->GetControls()[0]);
  EXPECT_EQ(box.GetControll(16999), nullptr);
}

// A button's tooltip is the string of its command, the long help before
// the first line break and the short help after it; a string without a
// break serves both; no string, no help. A face that takes a fly-out
// button's command takes its help too.
TEST(ToolBoxButtons, TheTooltipIsTheCommandsStringSplitAtItsLineBreak) {
  struct Case {
    UINT command;
    const char *shortHelp, *longHelp;
  } cases[] = {
      {32957, "Edit shapes", "Edit shapes: drag the points of slurs, hairpins and lines"},
      {16403, "Quarter note", "Quarter note"},
      {16999, "", ""},
      {CQZToolBoxBtn::kInert, "", ""},
  };
  RecordingBox box;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    CQZToolBoxBtn* btn = box.AddButton(c.command, 1, 2, 3, 4);
    EXPECT_EQ(btn->GetShortHelp(), c.shortHelp);
    EXPECT_EQ(btn->GetLongHelp(), c.longHelp);
  }
  CQZToolBoxBtn* face = box.AddButton(16403, 1, 2, 3, 4);
  CQZToolBox* fly = face->AddToolBox(nullptr, 16378);
  CQZToolBoxBtn* custom = fly->AddButton(16503, 5, 6, 7, 8);
  face->CopyButtonProperties(custom);
  EXPECT_EQ(face->GetShortHelp(), "Custom tuplet");
  EXPECT_EQ(face->GetLongHelp(), "Tuplet of your own numbers: asks for them");
}

// A press on a separator and the moves that follow carry the floating box
// with the pointer, also when the pointer runs off the thin separator; the
// release ends it, and moves without a press move nothing.
TEST(ToolBoxSeparators, DraggingASeparatorMovesTheBox) {
  RecordingBox box;
  box.m_btnSize = CSize(23, 23);
  box.AddButton(16403, 1, 2, 3, 4);
  CQZToolBoxSeparator* sep = box.AddSeparator();
  box.AddButton(16404, 1, 2, 3, 4);
  box.CalcFixedLayout(FALSE, TRUE);
  box.MoveTo(CPoint(100, 200));
  const CPoint grip = Centre(sep);

  box.MouseDown(1, MK_LBUTTON, grip);
  EXPECT_TRUE(sep->IsDragging());
  // The box follows; the pointer then lies over the grip again.
  box.MouseMove(MK_LBUTTON, CPoint(grip.x + 30, grip.y + 15));
  EXPECT_EQ(box.GetScreenRect().TopLeft(), CPoint(130, 215));
  box.MouseMove(MK_LBUTTON, CPoint(grip.x - 50, grip.y));
  EXPECT_EQ(box.GetScreenRect().TopLeft(), CPoint(80, 215)) << "off the separator, still carried";
  box.MouseUp(0, grip);
  EXPECT_FALSE(sep->IsDragging());
  EXPECT_TRUE(box.sent.empty()) << "a separator sends no command";

  box.MouseMove(0, CPoint(grip.x + 40, grip.y));
  box.MouseMove(0, grip);
  EXPECT_EQ(box.GetScreenRect().TopLeft(), CPoint(80, 215));
}

TEST(ToolBoxButtons, CheckedDisabledAndInertButtonsDrawAndAnswerAsTheirState) {
  RecordingBox box;
  CQZToolBoxBtn* b = box.AddButton(16410, 41044, 41047, 41046, 41045);
  CQZToolBoxBtn* inert = box.AddButton(CQZToolBoxBtn::kInert, 41744, 41744, 41744, 41744);
  box.CalcFixedLayout(FALSE, TRUE);
  b->SetCheck(true);
  EXPECT_EQ(b->GetDrawnState(), CQZToolBoxBtn::kPressed);
  b->Enable(false);
  EXPECT_EQ(b->GetDrawnState(), CQZToolBoxBtn::kDisabled);
  Click(box, Centre(b));
  Click(box, Centre(inert));
  EXPECT_TRUE(box.sent.empty()) << "disabled and inert buttons ignore the mouse";
}

TEST(ToolBoxSliders, AnEmptyRangeOrNoTrackMovesNothing) {
  struct Case {
    const char* what;
    int lo, hi, width;
  } cases[] = {
      {"empty range", 5, 5, 120},
      {"inverted range", 10, 0, 120},
      {"as wide as the thumb", 0, 100, 15},
      {"narrower than the thumb", 0, 100, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingBox box;
    auto* slider = new CQZToolBoxSlider(&box, 1216, CSize(c.width, 16));
    box.AddControl(slider);
    slider->SetRange(c.lo, c.hi);
    box.CalcFixedLayout(FALSE, TRUE);
    EXPECT_EQ(slider->ThumbX(), 0);
    const int before = slider->GetValue();
    const int y = Centre(slider).y;
    box.MouseDown(1, MK_LBUTTON, CPoint(slider->m_rect.left + 1, y));
    EXPECT_TRUE(slider->IsDragged());
    box.MouseMove(MK_LBUTTON, CPoint(60, y));
    EXPECT_EQ(slider->GetValue(), before);
    box.MouseUp(0, CPoint(60, y));
  }
}

TEST(ToolBoxSliders, DraggingSendsEveryChangeAndTheReleasePostsOnce) {
  RecordingBox box;
  auto* slider = new CQZToolBoxSlider(&box, 1216, CSize(115, 16));
  box.AddControl(slider);
  box.CalcFixedLayout(FALSE, TRUE);
  EXPECT_EQ(slider->ThumbX(), 50);  // (50 - 0) * (115 - 15) / 100
  const int x0 = slider->m_rect.left, y = Centre(slider).y;
  box.MouseDown(1, MK_LBUTTON, CPoint(x0 + 57, y));
  box.MouseMove(MK_LBUTTON, CPoint(x0 + 7 + 80, y));
  EXPECT_EQ(slider->GetValue(), 80);
  box.MouseMove(MK_LBUTTON, CPoint(x0 + 500, y));
  EXPECT_EQ(slider->GetValue(), 100);
  box.MouseUp(0, CPoint(x0 + 500, y));
  const std::vector<std::pair<UINT, bool>> expected = {{1216, false}, {1216, false}, {1216, true}};
  EXPECT_EQ(box.sent, expected);
}

TEST(ToolBoxSliders, TheTempoSliderSpeedsAndSlowsTheEngineAndSpringsBack) {
  struct Case {
    int value, multiplier, divisor;
  } words[] = {{100, 300, 100}, {75, 200, 100}, {51, 104, 100}, {50, 100, 100}, {49, 100, 104}, {0, 100, 300}};
  for (const Case& c : words) {
    SCOPED_TRACE(c.value);
    const DWORD w = CQZTempoToolBoxSlider::SpeedWord(c.value, 0, 100);
    EXPECT_EQ(w >> 24, 157u);
    EXPECT_EQ(int((w >> 12) & 0xFFF), c.multiplier);
    EXPECT_EQ(int(w & 0xFFF), c.divisor);
  }

  g_engine.clear();
  auto* const engine = CQZTempoToolBoxSlider::s_sendToEngine;
  ASSERT_NE(engine, nullptr) << "the tempo slider speaks to the playback engine";
  CQZTempoToolBoxSlider::s_sendToEngine = RecordEngine;
  RecordingBox box;
  auto* tempo = new CQZTempoToolBoxSlider(&box, 33000, CSize(115, 16));
  box.AddControl(tempo);
  box.CalcFixedLayout(FALSE, TRUE);
  const int x0 = tempo->m_rect.left, y = Centre(tempo).y;
  box.MouseDown(1, MK_LBUTTON, CPoint(x0 + 57, y));
  box.MouseMove(MK_LBUTTON, CPoint(x0 + 400, y));
  box.MouseUp(0, CPoint(x0 + 400, y));
  CQZTempoToolBoxSlider::s_sendToEngine = engine;
  ASSERT_EQ(g_engine.size(), 2u);
  EXPECT_EQ(g_engine[0], CQZTempoToolBoxSlider::SpeedWord(100, 0, 100));
  EXPECT_EQ(g_engine[1], CQZTempoToolBoxSlider::SpeedWord(50, 0, 100));
  EXPECT_EQ(tempo->GetValue(), 50);
  ASSERT_EQ(box.sent.size(), 1u) << "only the release posts the command";
  EXPECT_TRUE(box.sent[0].second);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
