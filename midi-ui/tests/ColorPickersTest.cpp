// The colour combo and colour list: entries own their items in entry order,
// the window styles, and the swatch each entry draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/drawing/CDC.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CWnd.h"
#include "midi-ui/CColorPickers.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "platform/windows/Application.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class ColorPickersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    window = plat::Window::create(plat::Window::kModalWindow, 0, plat::makeRect(50, 50, 300, 200));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(parent.Attach(HandleOf(window->handle())));
  }
  void TearDown() override {
    if (!window) return;
    parent.m_children.clear();
    parent.Detach();
    window->dispose();
  }
  plat::Window* window = nullptr;
  CWnd parent;
};

template <class Picker>
std::vector<std::string> Labels(const Picker& picker) {
  std::vector<std::string> labels;
  for (int i = 0; i < picker.GetCount(); ++i) {
    auto* item = picker.GetItem(i);
    // The entry's own data is the item shown for it.
    EXPECT_EQ(picker.GetItemDataPtr(i), static_cast<void*>(item)) << i;
    labels.push_back(item ? std::string(item->label.GetString()) : "?");
  }
  return labels;
}

TEST_F(ColorPickersTest, ComboEntriesKeepTheirItemsThroughInsertAndRemove) {
  CColorCombo combo;
  ASSERT_TRUE(combo.Create(DWORD(WS_CHILD) | CBS_DROPDOWN | CBS_HASSTRINGS | CBS_OWNERDRAWVARIABLE, CRect(0, 0, 120, 20),
                           &parent, 11));
  EXPECT_EQ(combo.GetStyle() & 0x233u, DWORD(CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST));
  EXPECT_EQ(combo.AddItem(RGB(255, 0, 0), "1"), 0);
  EXPECT_EQ(combo.AddItem(RGB(0, 255, 0), "2"), 1);
  EXPECT_EQ(combo.InsertItem(0, RGB(0, 0, 255), "0"), 0);
  EXPECT_EQ(combo.InsertItem(9, RGB(0, 0, 0), "x"), CB_ERR);
  EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), Labels(combo));
  combo.RemoveItem(1);
  combo.RemoveItem(7);
  EXPECT_EQ((std::vector<std::string>{"0", "2"}), Labels(combo));
  EXPECT_EQ(combo.GetItem(1)->colour, RGB(0, 255, 0));
  EXPECT_EQ(combo.GetItem(2), nullptr);
  EXPECT_EQ(combo.GetItem(-1), nullptr);
  combo.DestroyWindow();
}

TEST_F(ColorPickersTest, ListEntriesOwnTheirItemsUntilTheListGoes) {
  CColorListBox list;
  ASSERT_TRUE(list.Create(DWORD(WS_CHILD) | LBS_HASSTRINGS | LBS_OWNERDRAWVARIABLE, CRect(0, 0, 120, 100), &parent, 12));
  EXPECT_EQ(list.GetStyle() & 0x70u, DWORD(LBS_OWNERDRAWFIXED));
  list.AddItem(RGB(255, 0, 0), "1");
  list.AddItem(RGB(0, 255, 0), "2");
  list.InsertItem(0, RGB(0, 0, 255), "0");
  EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), Labels(list));
  list.RemoveItem(1);
  EXPECT_EQ((std::vector<std::string>{"0", "2"}), Labels(list));
  list.DestroyWindow();  // the remaining items go with the window (the leak checker sees any left)
  EXPECT_EQ(list.GetItem(0), nullptr);
}

// An entry drawn into a 16-pixel rectangle shows a square swatch of side
// 16 - 4 in the entry's colour, then its label.
TEST_F(ColorPickersTest, EntriesDrawASquareSwatchInTheirColour) {
  constexpr int kW = 60, kH = 24;
  struct Case {
    const char* name;
    bool list;
    int left, top;  // the swatch's top-left corner for the entry rectangle (0, 4, 60, 20)
  };
  for (const Case& c : {Case{"combo", false, 5, 7}, Case{"list", true, 2, 6}}) {
    SCOPED_TRACE(c.name);
    CDC dc;
    ASSERT_TRUE(dc.Mac_CreateOffscreenDC(kW, kH));
    dc.FillSolidRect(0, 0, kW, kH, RGB(255, 255, 255));
    dc.FillSolidRect(kW - 1, 0, 1, 1, RGB(255, 0, 0));  // the reference red
    DRAWITEMSTRUCT dis{};
    dis.itemID = 0;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = CRect(0, 4, kW, 20);
    CColorCombo combo;
    CColorListBox list;
    if (c.list) {
      ASSERT_TRUE(list.Create(WS_CHILD, CRect(0, 0, 120, 100), &parent, 12));
      list.AddItem(RGB(255, 0, 0), "1");
      list.DrawItem(&dis);
      list.DestroyWindow();
    } else {
      ASSERT_TRUE(combo.Create(WS_CHILD, CRect(0, 0, 120, 20), &parent, 11));
      combo.AddItem(RGB(255, 0, 0), "1");
      combo.DrawItem(&dis);
      combo.DestroyWindow();
    }
    AfxContextFromHdc(dc.GetSafeHdc())->flush();
    const auto* bits = static_cast<const BYTE*>(dc.m_pOffscreenBits);
    // Off-screen rows run bottom-up in memory.
    auto pixel = [&](int x, int y) {
      const BYTE* p = bits + (size_t(kH - 1 - y) * kW + size_t(x)) * 4;
      return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    const std::vector<int> white = pixel(0, 0), red = pixel(kW - 1, 0);
    EXPECT_EQ(pixel(c.left + 6, c.top + 6), red);
    // The swatch with its outline, left of the label.
    int minX = kW, minY = kH, maxX = -1, maxY = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x <= c.left + 12; ++x)
        if (pixel(x, y) != white)
          minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    EXPECT_EQ((std::vector<int>{c.left, c.top, 12, 12}), (std::vector<int>{minX, minY, maxX - minX + 1, maxY - minY + 1}));
    // The label's ink after the swatch.
    bool ink = false;
    for (int y = 0; y < kH; ++y)
      for (int x = c.left + 13; x < kW - 1; ++x) ink = ink || pixel(x, y) != white;
    EXPECT_TRUE(ink);
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
