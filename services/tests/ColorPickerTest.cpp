// The colour picker's shared table of custom colours.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/windows/ColorChooser.h"
#include "services/CQZColorDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Checks the table of sixteen custom colours that all pickers share through static
// CQZColorDlg::adwCustColors. A reset leaves seven preset colours in slots 0 to 6 and 0xFFFFFFFF,
// the mark of a free slot, in slots 7 to 15. Since the table and the headless chooser's queued
// answers outlive a test, both are reset before and after each one.
class ColorPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CQZColorDlg::ResetCustomColors();
    plat::HeadlessColorChooser::Reset();
  }
  void TearDown() override {
    CQZColorDlg::ResetCustomColors();
    plat::HeadlessColorChooser::Reset();
  }
  static const COLORREF* Table() { return CQZColorDlg::adwCustColors; }
};

TEST_F(ColorPickerTest, PickersRememberNewColoursInTheFirstFreeSlot) {
  CQZColorDlg known(0xF0FFFF, 0, nullptr);  // slot 0 already
  EXPECT_EQ(Table()[7], 0xFFFFFFFFu);
  EXPECT_EQ(known.m_cc.lpCustColors, CQZColorDlg::adwCustColors);
  CQZColorDlg picker(0xAB000001, 0, nullptr);  // the top byte dropped
  EXPECT_EQ(picker.GetColor(), 0x000001u);
  EXPECT_EQ(Table()[7], 0x000001u);
  // The answer must be queued before DoModal. Its high bytes become a COLORREF with red lowest:
  // 0x56, 0x34, 0x12 give 0x123456.
  plat::HeadlessColorChooser::QueueAnswer(plat::RGB16{0x5600, 0x3400, 0x1200});
  EXPECT_EQ(picker.DoModal(), IDOK);
  EXPECT_EQ(picker.GetColor(), 0x123456u);
  EXPECT_EQ(Table()[8], 0x123456u);
  EXPECT_TRUE(MatchCustomColor(0x123456));
  EXPECT_FALSE(MatchCustomColor(0x654321));
  EXPECT_EQ(Table()[9], 0x654321u);
}

TEST_F(ColorPickerTest, AFullTableReplacesSlotZero) {
  // Nine new colours fill slots 7 to 15, so the next unknown one has no free slot.
  for (COLORREF c = 1; c <= 9; ++c) MatchCustomColor(c);
  ASSERT_EQ(std::count(Table(), Table() + 16, 0xFFFFFFFFu), 0);
  const std::vector<COLORREF> rest(Table() + 1, Table() + 16);
  EXPECT_FALSE(MatchCustomColor(0x777777));
  EXPECT_EQ(Table()[0], 0x777777u);
  EXPECT_FALSE(MatchCustomColor(0x888888));
  EXPECT_EQ(Table()[0], 0x888888u);
  EXPECT_EQ(rest, std::vector<COLORREF>(Table() + 1, Table() + 16));
}

TEST_F(ColorPickerTest, TheFreeMarkGoesIntoAFreeSlotAndStaysFree) {
  EXPECT_FALSE(MatchCustomColor(0xFFFFFFFF));
  EXPECT_EQ(std::count(Table(), Table() + 16, 0xFFFFFFFFu), 9);
  EXPECT_FALSE(MatchCustomColor(0xFFFFFFFF));  // still not found
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
