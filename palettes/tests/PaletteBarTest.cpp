// The palette windows' contents without a window: every palette and fly-out
// is built as tabled, each of its buttons shows a picture with ink of its
// own (drawn in the music font or its text fonts), the face buttons follow
// the chosen command, and the rehearsal marks switch between numbers and
// letters. The seven palettes with their fly-outs are kept as palettes.png
// in the build folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/drawing/CDC.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "palettes/CPaletteBar.h"
#include "platform/graphics/Image.h"
#include "score-drawing/CMarcantoFont.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

int DarkIn(DrawingCanvas& canvas, const CRect& r) {
  plat::SyncPixelBuffer(canvas.bitmap().m_pPixels);
  int n = 0;
  for (int y = std::max(0, int(r.top) + 2); y < std::min(canvas.height(), int(r.bottom) - 2); ++y)
    for (int x = std::max(0, int(r.left) + 2); x < std::min(canvas.width(), int(r.right) - 2); ++x)
      n += canvas.bitmap().m_pPixels[(size_t(y) * canvas.width() + x) * 4] < 100 ? 1 : 0;
  return n;
}

// Every box of a palette: the palette, then its fly-outs depth first.
void Boxes(CQZToolBox* box, std::vector<CQZToolBox*>& out) {
  out.push_back(box);
  for (CQZToolBoxCtrl* c : box->GetControls())
    if (CQZToolBox* sub = c->GetSubToolbox()) Boxes(sub, out);
}

}  // namespace

TEST(PaletteBars, EveryButtonShowsItsOwnPicture) {
  ASSERT_TRUE(CMarcantoFont::IsInstalled());
  CPaletteBar bars[7];
  std::vector<CQZToolBox*> boxes;
  int buttons = 0;
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(BuildPalette(bars[i], i, nullptr));
    EXPECT_TRUE(IsPaletteBar(&bars[i]));
    Boxes(&bars[i], boxes);
  }
  EXPECT_FALSE(BuildPalette(bars[0], 7, nullptr));
  // All boxes stacked, a gap between them, scaled up 3 times for the eye.
  int width = 0, height = 4;
  for (CQZToolBox* b : boxes) {
    width = std::max(width, int(b->m_size.cx));
    height += b->m_size.cy + 4;
  }
  DrawingCanvas canvas(width + 8, height);
  int y = 4;
  for (CQZToolBox* b : boxes) {
    canvas.dc().SetViewportOrg(4, y);
    b->OnDraw(&canvas.dc());
    canvas.dc().SetViewportOrg(0, 0);
    for (CQZToolBoxCtrl* c : b->GetControls()) {
      auto* btn = dynamic_cast<CQZToolBoxBtn*>(c);
      if (!btn) continue;
      ++buttons;
      EXPECT_NE(CPaletteBar::FirstImage(btn->GetImage(0)), 0u) << "command " << btn->GetID();
      CRect at = c->m_rect;
      at.OffsetRect(4, y);
      if (btn->GetID() != int(CQZToolBoxBtn::kInert)) {
        EXPECT_GT(DarkIn(canvas, at), 3) << "command " << btn->GetID();
      }
    }
    y += b->m_size.cy + 4;
  }
  EXPECT_GT(buttons, 170);
  std::vector<uint8_t> rgba(size_t(canvas.width()) * canvas.height() * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    const uint8_t v = canvas.bitmap().m_pPixels[i];
    rgba[i] = rgba[i + 1] = rgba[i + 2] = v;
    rgba[i + 3] = 255;
  }
  plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/palettes.png", rgba.data(), canvas.width(), canvas.height(),
                 size_t(canvas.width()) * 4);
}

TEST(PaletteBars, FacesFollowTheCommandAndRehearsalMarksSwitch) {
  CPaletteBar notes, text;
  ASSERT_TRUE(BuildPalette(notes, 0, nullptr));
  ASSERT_TRUE(BuildPalette(text, 6, nullptr));
  EXPECT_EQ(notes.m_size.cx, 2 + 46 + 2);
  CQZToolBoxCtrl* face = notes.GetControls()[0];
  EXPECT_EQ(face->GetID(), 16403);
  notes.ShowCommand(16405);
  EXPECT_EQ(face->GetID(), 16405);
  EXPECT_EQ(static_cast<CQZToolBoxBtn*>(face)->GetImage(0), 41020u);
  EXPECT_NE(notes.GetControll(16417), nullptr) << "the double sharp in the accidentals' fly-out";

  auto* mark = static_cast<CQZToolBoxBtn*>(text.GetControll(16538));
  ASSERT_NE(mark, nullptr);
  SwitchRehearsalImages(text, true);
  EXPECT_EQ(mark->GetImage(0), 41597u);
  EXPECT_EQ(static_cast<CQZToolBoxBtn*>(text.GetControll(16536))->GetImage(0), 41581u);
  SwitchRehearsalImages(text, false);
  EXPECT_EQ(mark->GetImage(0), 41593u);
  EXPECT_EQ(mark->GetImage(CQZToolBoxBtn::kPressed), 41594u) << "pressed is the first image plus one";
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
