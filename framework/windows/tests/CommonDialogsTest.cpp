// The common dialogs' help request; the font, colour and print dialogs
// through the scripted choosers and the scripted font panel.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CColorDialog.h"
#include "framework/windows/CFontDialog.h"
#include "framework/windows/CPrintDialog.h"
#include "platform/events/Event.h"
#include "platform/windows/Application.h"
#include "platform/windows/ColorChooser.h"
#include "platform/events/EventLoop.h"
#include "platform/windows/FontPanel.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Stores the control number from the help record, so the test can see which override ran and what
// it received. A null record would leave -1, which differs from both the starting 0 and the 42
// used below.
class CHelpedDialog : public CCommonDialog {
 public:
  CHelpedDialog() : CCommonDialog(nullptr) {}
  BOOL OnHelpInfo(HELPINFO* info) override {
    asked = info ? info->iCtrlId : -1;
    return TRUE;
  }
  int asked = 0;
};

TEST(CommonDialogTest, AHelpRequestReachesOnHelpInfo) {
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = 1;
  info.iCtrlId = 42;
  CHelpedDialog helped;
  // Starting from 0 means the later TRUE can only have been written by the message handling.
  // OnWndMsg's own return value says only that the message was handled; the answer travels through
  // this variable.
  LRESULT result = 0;
  EXPECT_TRUE(helped.OnWndMsg(WM_HELP, 0, reinterpret_cast<LPARAM>(&info), &result));
  EXPECT_EQ(helped.asked, 42);
  EXPECT_EQ(result, TRUE);
  // The base answers that it gives no help.
  CCommonDialog plain(nullptr);
  // 7 is neither TRUE nor FALSE, so the check below also proves that the base class writes an
  // answer instead of leaving the variable alone.
  result = 7;
  EXPECT_TRUE(plain.OnWndMsg(WM_HELP, 0, reinterpret_cast<LPARAM>(&info), &result));
  EXPECT_EQ(result, FALSE);
}

TEST(ColorDialogTest, ShowsTheInitialColourAndReturnsTheChosenOne) {
  plat::HeadlessColorChooser::Reset();
  // A COLORREF holds red in its lowest byte, so 0x000080FF is red FF, green 80, blue 00. The
  // chooser works with 16-bit channels and is shown each byte moved up by eight bits: 0xFF00,
  // 0x8000, 0.
  CColorDialog dlg(0x000080FF);
  EXPECT_EQ(dlg.m_cc.Flags, DWORD(CC_ENABLEHOOK | CC_RGBINIT));
  EXPECT_EQ(dlg.m_cc.lStructSize, 36u);
  // Only the high byte of each channel survives the way back: 0x12, 0xAB and 0xFF pack, blue
  // first, into 0xFFAB12. The low bytes 0x34 and 0xCD are dropped.
  plat::HeadlessColorChooser::QueueAnswer(plat::RGB16{0x1234, 0xABCD, 0xFF00});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  plat::RGB16 shown = plat::HeadlessColorChooser::LastInitial();
  EXPECT_EQ(shown.red, 0xFF00);
  EXPECT_EQ(shown.green, 0x8000);
  EXPECT_EQ(shown.blue, 0);
  EXPECT_EQ(dlg.GetColor(), COLORREF(0xFFAB12));
  // Closed without a new colour: IDCANCEL, the colour unchanged.
  plat::HeadlessColorChooser::QueueCancel();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.GetColor(), COLORREF(0xFFAB12));
  // An initial colour of 0 counts as no initial colour, so the CC_RGBINIT flag seen on the first
  // dialog is absent here.
  CColorDialog black(0);
  EXPECT_EQ(black.m_cc.Flags & CC_RGBINIT, 0u);
  plat::HeadlessColorChooser::Reset();
}

TEST(ColorDialogTest, TheSavedColoursStateStartsWhiteAndGoesThroughItsBase) {
  CNoTrackObject* state = new _AFX_COLOR_STATE;
  const auto* colours = static_cast<_AFX_COLOR_STATE*>(state);
  for (COLORREF c : colours->m_crSavedCustom) EXPECT_EQ(c, COLORREF(0xFFFFFF));
  delete state;  // the base's delete frees it
}

TEST(FontDialogTest, PanelSelectionsWriteTheLogFont) {
  LOGFONT lf;
  std::memset(&lf, 0, sizeof lf);
  CFontDialog dlg(&lf);
  EXPECT_NE(dlg.m_cf.Flags & CF_INITTOLOGFONTSTRUCT, 0u);
  EXPECT_EQ(dlg.m_cf.lpLogFont, &lf);
  // Heights are points times 96/72, rounded to nearest and negated: 12 gives 16, 10 gives 13.33
  // and so -13, 11 gives 14.67 and so -15. The 11 point case would catch truncation.
  struct Size {
    short points;
    LONG height;
  } sizes[] = {{12, -16}, {10, -13}, {11, -15}};
  for (const Size& s : sizes) {
    dlg.SetFontSize(s.points);
    EXPECT_EQ(lf.lfHeight, s.height) << s.points;
  }
  // Bold and italic go to lfWeight and lfItalic. The other two bits have no field of their own and
  // are kept in the last byte of lfFaceName, shifted down by two: 0x08 becomes 0x02 and 0x40
  // becomes 0x10.
  dlg.SetFontStyle(1 | 2 | 0x08 | 0x40);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfItalic, 1);
  dlg.SetFontStyle(0);
  EXPECT_EQ(lf.lfWeight, 0);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(BYTE(lf.lfFaceName[255]), 0x02 | 0x10);  // outline and extend stay
  // Writing a family name must stop short of byte 255, because the extra style bits live there.
  dlg.SetFontFamily("Serif");
  EXPECT_STREQ(lf.lfFaceName, "Serif");
  EXPECT_EQ(BYTE(lf.lfFaceName[255]), 0x02 | 0x10);
  dlg.SetFontColor(0xFF00, 0x8000, 0x0100);
  EXPECT_EQ(dlg.m_cf.rgbColors, COLORREF(0x0180FF));
}

TEST(FontDialogTest, TheDescriptionGivenToThePanel) {
  LOGFONT lf;
  std::memset(&lf, 0, sizeof lf);
  // lfWeight is still 0, so the bold bit expected below comes from the name's "Bold" suffix, which
  // is also cut from the family. With underline as 4 and shadow as 0x10, the style is 1 | 4 |
  // 0x10.
  std::strcpy(lf.lfFaceName, "Sans Bold");
  lf.lfHeight = -16;
  lf.lfUnderline = 1;
  lf.lfFaceName[255] = 0x04;  // shadow
  CFontDialog dlg(&lf);
  dlg.m_cf.rgbColors = 0x0080FF;
  FontSelectionQDStyle style;
  dlg.FillFontSelectionQDStyle(&style);
  EXPECT_EQ(style.family, "Sans");
  EXPECT_EQ(style.size, 12);
  EXPECT_EQ(style.style, 1 | 4 | 0x10);
  EXPECT_EQ(style.red, 0xFF00);
  EXPECT_EQ(style.green, 0x8000);
  std::strcpy(lf.lfFaceName, "Sans");
  // With no suffix in the name, the weight alone must now yield the bold bit, and 600 is already
  // enough.
  lf.lfWeight = 600;
  dlg.FillFontSelectionQDStyle(&style);
  EXPECT_EQ(style.style & 1, 1);
}

// The panel shows the font being edited; what the user takes in it goes
// into the LOGFONT (the styles the panel has no say in kept), and its
// closing ends the dialog with IDOK, whether or not a font was taken.
TEST(FontDialogTest, ThePanelsSelectionIsKeptWhenItCloses) {
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  plat::HeadlessFontPanel::Reset();
  LOGFONT lf;
  std::memset(&lf, 0, sizeof lf);
  std::strcpy(lf.lfFaceName, "Serif");
  lf.lfHeight = -16;
  lf.lfUnderline = 1;
  CFontDialog dlg(&lf);
  plat::HeadlessFontPanel::QueueSelection(plat::FontChoice{"Sans", 10, true, false});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // LastSelection is what the panel was given when shown, not what was picked in it: the original
  // Serif, with height -16 turned back into 12 points.
  EXPECT_EQ(plat::HeadlessFontPanel::LastSelection().family, "Serif");
  EXPECT_EQ(plat::HeadlessFontPanel::LastSelection().size, 12);
  EXPECT_STREQ(lf.lfFaceName, "Sans");
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_FALSE(plat::IsFontPanelVisible());
  // This run closes the panel without a selection, so the values from the first run must remain.
  plat::HeadlessFontPanel::QueueClose();
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_STREQ(lf.lfFaceName, "Sans");
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(plat::HeadlessFontPanel::ShowCount(), 2);
  // Without a LOGFONT the dialog edits its own.
  CFontDialog own;
  EXPECT_EQ(own.m_cf.lpLogFont, &own.m_lf);
  CHARFORMAT cf{};
  cf.dwMask = CFM_COLOR;
  cf.crTextColor = 0x123456;
  CFontDialog rich(cf);
  EXPECT_EQ(rich.m_cf.rgbColors, COLORREF(0x123456));
  EXPECT_TRUE(CFontDialog::ReEnterModalLoop());  // none running
  plat::HeadlessFontPanel::Reset();
}

void Reactivate(plat::EventLoopTimerRef, void*) { CFontDialog::ReEnterModalLoop(); }

// The application coming back to the front while the dialog runs: the
// panel hides and shows again with the font taken so far, and the dialog
// goes on until the panel closes.
TEST(FontDialogTest, ReactivationShowsThePanelAgainWithTheSelectionSoFar) {
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  plat::HeadlessFontPanel::Reset();
  LOGFONT lf{};
  std::strcpy(lf.lfFaceName, "Serif");
  lf.lfHeight = -16;
  CFontDialog dlg(&lf);
  // The trailing true leaves the panel open after this selection, so the dialog is still running
  // when the timer fires.
  plat::HeadlessFontPanel::QueueSelection(plat::FontChoice{"Mono", 14, false, true}, true);
  plat::HeadlessFontPanel::QueueSelection(plat::FontChoice{"Sans", 11, false, false});
  // The callback has to fire inside DoModal's own event loop, so the timer is installed before
  // that call blocks.
  plat::EventLoopTimerRef timer = plat::EventLoop::main()->installTimer(0.2, 0, Reactivate, nullptr);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  plat::EventLoop::removeTimer(timer);
  EXPECT_EQ(plat::HeadlessFontPanel::ShowCount(), 2);
  // The second showing starts from the first selection, which proves Mono had reached the LOGFONT
  // before the dialog ended.
  EXPECT_EQ(plat::HeadlessFontPanel::LastSelection().family, "Mono");
  EXPECT_TRUE(plat::HeadlessFontPanel::LastSelection().italic);
  EXPECT_EQ(plat::HeadlessFontPanel::LastSelection().size, 14);
  EXPECT_STREQ(lf.lfFaceName, "Sans");
  EXPECT_EQ(lf.lfHeight, -15);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(CFontDialog::sm_fontDialog, nullptr);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  plat::HeadlessFontPanel::Reset();
}

// The panel's events as the hidden window's handler takes them.
TEST(FontDialogTest, ThePanelsEventsEditTheLogFont) {
  LOGFONT lf{};
  CFontDialog dlg(&lf);
  plat::Event* selection = plat::Event::create(plat::fourCC("font"), 2, 0);
  selection->set(plat::fourCC("fmsz"), plat::typeSInt16, int16_t(12));
  // The name is passed as five bytes with no terminator, so its length comes from the event
  // parameter.
  selection->setParameter(plat::fourCC("fmfm"), plat::typeChar, "Serif", 5);
  selection->set(plat::fourCC("fmst"), plat::typeSInt16, int16_t(2 | 0x08));
  const uint16_t rgb[3] = {0x1200, 0x3400, 0x5600};
  selection->setParameter(plat::fourCC("fclr"), plat::fourCC("cRGB"), rgb, sizeof rgb);
  // The dialog arrives as the handler's user data. The event is reported as not handled even
  // though its values have been applied.
  EXPECT_EQ(CFontDialog::FontEventHandler(nullptr, selection, &dlg), plat::kEventNotHandledErr);
  selection->release();
  EXPECT_EQ(lf.lfHeight, -16);
  EXPECT_STREQ(lf.lfFaceName, "Serif");
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfFaceName[255], 0x02);  // outline
  EXPECT_EQ(dlg.m_cf.rgbColors, COLORREF(0x563412));
  // The hidden window takes no part in focus changes.
  plat::Event* focus = plat::Event::create(plat::kEventClassWindow, 200, 0);
  EXPECT_EQ(CFontDialog::FontEventHandler(nullptr, focus, &dlg), plat::kNoErr);
  focus->release();
}

TEST(FontDialogTest, TheHiddenWindowLivesOnlyWhileTheDialogRuns) {
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  plat::HeadlessFontPanel::Reset();
  LOGFONT lf{};
  CFontDialog dlg(&lf);
  plat::HeadlessFontPanel::QueueSelection(plat::FontChoice{"Sans", 12, false, true});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(lf.lfItalic, 1);
  // Here the window is created outside DoModal, so the test must call Dispose itself to take it
  // down.
  ASSERT_TRUE(dlg.CreateEventTarget());
  EXPECT_NE(dlg.m_hWnd, nullptr);
  ASSERT_TRUE(dlg.InstallHandlersEx());
  ASSERT_TRUE(dlg.InstallHandlersEx());  // one handler: the earlier one goes
  EXPECT_TRUE(plat::IsFontPanelVisible());
  dlg.Dispose();
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  plat::HeadlessFontPanel::Reset();
}

TEST(PrintDialogTest, TheRecordWithoutADialog) {
  CPrintDialog print(FALSE);
  EXPECT_EQ(print.DoModal(), 0);
  EXPECT_EQ(print.m_pd, &print.m_pdActual);
  EXPECT_EQ(print.m_pd->lStructSize, 68u);
  EXPECT_EQ(print.m_pd->Flags, DWORD(PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK | PD_RETURNDC));
  EXPECT_EQ(print.m_nIDHelp, 28680u);
  // Asking for setup drops the PD_RETURNIC passed in, and also selects the other help ID.
  CPrintDialog setup(TRUE, PD_RETURNIC);
  EXPECT_EQ(setup.m_pd->Flags, DWORD(PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK | PD_PRINTSETUP));
  EXPECT_EQ(setup.m_nIDHelp, 28681u);
  EXPECT_EQ(print.GetDriverName(), CString(""));
  EXPECT_EQ(print.CreatePrinterDC(), nullptr);
  // Device names from the record's block.
  const char names[] = "drv\0dev\0port";
  HLOCAL block = LocalAlloc(0, sizeof(DEVNAMES) + sizeof names);
  auto* dn = static_cast<DEVNAMES*>(LocalLock(block));
  // Offsets count from the start of the record, and the strings follow it directly. Each
  // three-letter name takes four bytes with its terminator, hence the steps of 4 and 8.
  dn->wDriverOffset = sizeof(DEVNAMES);
  dn->wDeviceOffset = sizeof(DEVNAMES) + 4;
  dn->wOutputOffset = sizeof(DEVNAMES) + 8;
  std::memcpy(reinterpret_cast<char*>(dn) + sizeof(DEVNAMES), names, sizeof names);
  print.m_pd->hDevNames = block;
  EXPECT_EQ(print.GetDriverName(), CString("drv"));
  EXPECT_EQ(print.GetDeviceName(), CString("dev"));
  EXPECT_EQ(print.GetPortName(), CString("port"));
  // The attached dialog shares the first one's record instead of copying it. Deleting it must
  // leave that record usable, since print goes on using it.
  CPrintDialog* attached = print.AttachOnSetup();
  EXPECT_EQ(attached->m_pd, print.m_pd);
  EXPECT_EQ(attached->m_nIDHelp, 28681u);
  delete attached;
  print.OnPrintSetup();
  // The handle is cleared before the block is freed, so print is not left holding a dead one.
  print.m_pd->hDevNames = nullptr;
  LocalFree(block);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
