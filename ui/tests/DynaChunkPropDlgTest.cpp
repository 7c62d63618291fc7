// The playback values dialog: sliders that keep their order by dragging the
// other one along, Default and Reset defaults (the factory values become the
// defaults and show only at the next Default), the none check disabling the
// second value, the controls a configuration hides and the text trimmed on
// OK. The picture goes to value-properties-dialog.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "ui/CDynaChunkPropDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The application folder is set while statics are initialized, before a dialog is created by the
// tests.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

plat::View* Control(CWnd& dialog, int id) {
  CWnd* item = dialog.GetDlgItem(id);
  return item == nullptr ? nullptr : item->PlatformView();
}

// Reads the text as a signed number. No success flag is passed, so a text that is no number cannot
// be told apart here.
int Number(CWnd& dialog, int id) { return int(dialog.GetDlgItemInt(id, nullptr, TRUE)); }

// A crescendo hairpin's dialog: both values 10 to 127, begin <= end.
void Crescendo(CDynaChunkPropDlg& dialog, int begin, int end) {
  // The values shown (begin and end), the defaults (50 and 100) and the factory values (40 and
  // 110) all differ in the tests below, so a number on the screen shows which pair it came from.
  dialog.m_strCaption = "Hairpin";
  dialog.m_nMin = 10;
  dialog.m_nMax = 127;
  dialog.m_nValue1 = begin;
  dialog.m_nValue2 = end;
  dialog.m_nDefault1 = 50;
  dialog.m_nDefault2 = 100;
  dialog.m_nReset1 = 40;
  dialog.m_nReset2 = 110;
  // Keeps begin from going above end. The order test sets this flag and its opposite anew for each
  // case.
  dialog.m_bFirstNotAboveSecond = TRUE;
  dialog.m_bShowText = TRUE;
}

// Without a display the skip in SetUp keeps the test bodies from running, so they create their
// dialogs without checking.
class DynaChunkPropDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  }
};

}  // namespace

// Each case opens the dialog with 60 and 80 in the order it asks for, moves one slider, and then
// looks at the edits, the sliders and, after OK, the members.
TEST_F(DynaChunkPropDlgTest, TheSliderNotMovedFollowsToKeepTheOrder) {
  // In the first case slider 1 goes to 100, past the 80 of slider 2, so both end at 100. In the
  // fourth the order is reversed, 80 over 60: slider 2 goes to 90 and takes slider 1 along to 90.
  const struct {
    bool increasing;  // begin <= end, else end <= begin
    int slider, position;
    int value1, value2;
  } cases[] = {
      {true, CDynaChunkPropDlg::IDC_SLIDER1, 100, 100, 100},  // begin above the end drags the end along
      {true, CDynaChunkPropDlg::IDC_SLIDER2, 30, 30, 30},     // the end below the begin drags the begin
      {true, CDynaChunkPropDlg::IDC_SLIDER1, 70, 70, 80},     // in order: nothing follows
      {false, CDynaChunkPropDlg::IDC_SLIDER2, 90, 90, 90},
      {false, CDynaChunkPropDlg::IDC_SLIDER1, 30, 30, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.increasing << " " << c.slider << " " << c.position);
    CDynaChunkPropDlg dialog;
    // The starting values must already fit the order being tested, so they are swapped for the
    // decreasing cases.
    Crescendo(dialog, c.increasing ? 60 : 80, c.increasing ? 80 : 60);
    // Exactly one of the two order flags is set in each case.
    dialog.m_bFirstNotAboveSecond = c.increasing;
    dialog.m_bSecondNotAboveFirst = !c.increasing;
    ASSERT_TRUE(dialog.Create(CDynaChunkPropDlg::IDD));
    // Moves the slider as a user would, so that the dialog's own handler has to bring the other
    // one along.
    ASSERT_TRUE(plat::chooseControlValue(Control(dialog, c.slider), c.position));
    EXPECT_EQ(Number(dialog, CDynaChunkPropDlg::IDC_EDIT1), c.value1);
    EXPECT_EQ(Number(dialog, CDynaChunkPropDlg::IDC_EDIT2), c.value2);
    // The edits could be right while a slider stayed behind, so the slider positions are compared
    // as well.
    EXPECT_EQ(dialog.m_slider1.GetPos(), c.value1);
    EXPECT_EQ(dialog.m_slider2.GetPos(), c.value2);
    // OK copies the shown values into the members. The dialog was opened with Create, so the test
    // destroys the window itself.
    ASSERT_TRUE(plat::clickControl(Control(dialog, IDOK)));
    EXPECT_EQ(dialog.m_nValue1, c.value1);
    EXPECT_EQ(dialog.m_nValue2, c.value2);
    dialog.DestroyWindow();
  }
}

// Dialogs start at 60 and 80. A reset alone leaves those, a reset followed by Default gives the
// factory 40 and 110, and Default alone gives the ordinary 50 and 100.
TEST_F(DynaChunkPropDlgTest, ResetDefaultsShowsOnlyAtTheNextDefault) {
  struct Case {
    bool reset, pressDefault;
    int value1, value2;
  };
  for (const Case& c : {Case{true, false, 60, 80}, Case{true, true, 40, 110}, Case{false, true, 50, 100}}) {
    SCOPED_TRACE(testing::Message() << c.reset << " " << c.pressDefault);
    CDynaChunkPropDlg dialog;
    Crescendo(dialog, 60, 80);
    dialog.m_strText = "  cresc.  ";
    ASSERT_TRUE(dialog.Create(CDynaChunkPropDlg::IDD));
    if (c.reset) {
      ASSERT_TRUE(plat::clickControl(Control(dialog, CDynaChunkPropDlg::IDC_RESET_DEFAULTS)));
    }
    // Checked between the two clicks, because a Default pressed afterwards would hide a reset that
    // had changed the display too early.
    EXPECT_EQ(Number(dialog, CDynaChunkPropDlg::IDC_EDIT1), 60) << "nothing shown changes at a reset";
    if (c.pressDefault) {
      ASSERT_TRUE(plat::clickControl(Control(dialog, CDynaChunkPropDlg::IDC_DEFAULT)));
    }
    EXPECT_EQ(Number(dialog, CDynaChunkPropDlg::IDC_EDIT1), c.value1);
    EXPECT_EQ(Number(dialog, CDynaChunkPropDlg::IDC_EDIT2), c.value2);
    ASSERT_TRUE(plat::clickControl(Control(dialog, IDOK)));
    EXPECT_EQ(dialog.m_nValue1, c.value1);
    EXPECT_EQ(dialog.m_nValue2, c.value2);
    // The request is handed to the caller as a flag that must be set exactly when Reset was
    // pressed, whether or not Default followed. The comparison with 0 turns it into a bool.
    EXPECT_EQ(dialog.m_bResetRequested != 0, c.reset);
    EXPECT_STREQ(dialog.m_strText.GetString(), "cresc.");
    dialog.DestroyWindow();
  }
}

// Opens with none chosen and follows the second slider through two clicks on the check and one on
// Default, then through OK.
TEST_F(DynaChunkPropDlgTest, TheNoneCheckDisablesTheSecondValue) {
  // A tempo word of the kind whose default is no tempo of its own.
  CDynaChunkPropDlg dialog;
  dialog.m_strCaption = "Tempo Word";
  dialog.m_strApplyToAllText = "Apply to every tempo word of this kind";
  dialog.m_strLabel2 = "Beats per minute:";
  dialog.m_strNoneText = "No tempo of its own";
  // A double negative: FALSE keeps the none check in the dialog, and this test needs it.
  dialog.m_bNoNoneCheck = FALSE;
  // Takes away the first slider together with its edit, so only the second value is in use here.
  dialog.m_bHideFirst = TRUE;
  dialog.m_bShowText = TRUE;
  dialog.m_bApplyToAll = TRUE;
  dialog.m_nMin = 20;
  dialog.m_nMax = 400;
  dialog.m_nValue2 = 100;
  // The dialog starts with none while its default, set below, is a value. Pressing Default
  // therefore has to change the check as well as the number.
  dialog.m_bNone = TRUE;
  dialog.m_nDefault2 = 100;
  dialog.m_bDefaultNone = FALSE;
  ASSERT_TRUE(dialog.Create(CDynaChunkPropDlg::IDD));
  EXPECT_FALSE(Control(dialog, CDynaChunkPropDlg::IDC_SLIDER1)->isVisible());
  EXPECT_FALSE(Control(dialog, CDynaChunkPropDlg::IDC_EDIT1)->isVisible());
  EXPECT_TRUE(Control(dialog, CDynaChunkPropDlg::IDC_TEXT)->isVisible());
  EXPECT_EQ(Control(dialog, CDynaChunkPropDlg::IDC_NONE)->text(), "No tempo of its own");
  // The check box shows 1 because m_bApplyToAll was set before Create.
  EXPECT_EQ(Control(dialog, CDynaChunkPropDlg::IDC_APPLY_TO_ALL)->value(), 1);
  EXPECT_FALSE(Control(dialog, CDynaChunkPropDlg::IDC_SLIDER2)->isEnabled());
  ASSERT_TRUE(plat::clickControl(Control(dialog, CDynaChunkPropDlg::IDC_NONE)));
  EXPECT_TRUE(Control(dialog, CDynaChunkPropDlg::IDC_SLIDER2)->isEnabled());
  // Clicked a second time so that the slider is disabled again. Otherwise Default would have
  // nothing to bring back.
  ASSERT_TRUE(plat::clickControl(Control(dialog, CDynaChunkPropDlg::IDC_NONE)));
  EXPECT_FALSE(Control(dialog, CDynaChunkPropDlg::IDC_SLIDER2)->isEnabled());
  // Default loads "a tempo of its own": the slider comes back.
  ASSERT_TRUE(plat::clickControl(Control(dialog, CDynaChunkPropDlg::IDC_DEFAULT)));
  EXPECT_TRUE(Control(dialog, CDynaChunkPropDlg::IDC_SLIDER2)->isEnabled());
  plat::Window* window = dialog.PlatformWindow();
  ASSERT_NE(window, nullptr);
  // Shown before the capture, which is then tried again until the window has a real size.
  dialog.ShowWindow(SW_SHOW);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h) && w > 1; }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/value-properties-dialog.png", px.data(), w, h,
                             size_t(w) * 4));
  ASSERT_TRUE(plat::clickControl(Control(dialog, IDOK)));
  // OK gives back the state Default left, no longer none, and the second value of 100.
  EXPECT_FALSE(dialog.m_bNone);
  EXPECT_EQ(dialog.m_nValue2, 100);
  dialog.DestroyWindow();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
