// The score view's notation, voice, lane and page-view-mode commands. The
// notation commands hand the selection to the controller's edit and then
// lay out and refresh what it moved; the voice commands set the voice the
// change-voice tool gives, how voices are coloured and how staff names are
// shown; the lane commands show the velocity and tempo lanes over the
// score; the view modes re-place the pages, the long view with the
// magnifier in place of the image pane.
#include <algorithm>
#include <vector>

#include "app/CEMFSplitter.h"
#include "app/CMainFrame.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "editing/CScoreContext.h"
#include "editing/CZoomWnd.h"
#include "framework/foundation/Win32Keyboard.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CMenu.h"
#include "platform/menus/Menu.h"
#include "framework/windows/CStatusBarMac.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CWinApp.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/structure/CScore.h"
#include "services/CGProperties.h"
#include "ui/CSummaryAfterRecogDlg.h"

namespace {

// Win32's WM_COMMAND. The magnifier is toggled by sending this to the main window with the
// toggle's command id as wParam.
const UINT kWmCommand = 0x0111;
// Hidden application preference: how voices show (the two low bits).
const UINT IDP_VOICE_DISPLAY = 160;
// Document preferences: how staff names show; lyrics hidden.
const UINT IDP_STAFF_NAMES = 8240;
// A value of 1 greys the lyrics palette command, whatever the palette itself says.
const UINT IDP_LYRICS_HIDDEN = 8247;
const unsigned int kLyricsCommand = 16530;
// The value of preference 8240 each staff-name command sets, in command
// order.
const int kStaffNameValues[] = {0, 1, 2, 4, 5, 3};

// Gives the whole stored value, so callers mask it with 3 to get the display mode. Without a
// properties owner it is 0, which reads as mode 0.
DWORD VoiceDisplay() {
  return g_Properties.GetOwner() != nullptr ? g_Properties->GetHiddenPropertyValue_dword(IDP_VOICE_DISPLAY) : 0;
}

// Null while there is no application object, or when its main window is of another class. Callers
// must test the result.
CMainFrame* MainFrame() {
  CWinApp* app = AfxGetApp();
  return app != nullptr ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Notation commands

void COrkenna4View::AfterNotationCommand(bool relayout) {
  // The pages are rearranged before the refresh, so that the views draw the new layout. Without a
  // score only the refresh happens.
  if (relayout)
    if (CScore* score = GetScore()) score->RearrangePages(nullptr);
  UpdateAllViews();
}

// Passes false: the views are redrawn but the pages are not laid out again.
void COrkenna4View::OnBeamNotes() {
  if (m_pContext == nullptr) return;
  m_pContext->BeamNotes();
  AfterNotationCommand(false);
}

void COrkenna4View::OnFlipStems() {
  if (m_pContext == nullptr) return;
  const bool flipped = m_pContext->FlipStems();
  // Complementing the flags under the mask inverts just these two bits: both clear gives both set,
  // and one set with the other clear swaps them.
  if (!flipped) {
    // Nothing to flip: the stems of the notes put in next turn instead.
    thePal.Flags(PAL_STEMS_REVERSED | PAL_STEM_DOWN_CURSOR,
                 ~thePal.GetFlags() & (PAL_STEMS_REVERSED | PAL_STEM_DOWN_CURSOR));
    thePal.RedrawCursor(false, false, false);
  }
  // A change to the score's own stems needs a new layout; a change to the palette's flags needs
  // only the refresh.
  AfterNotationCommand(flipped);
}

void COrkenna4View::OnSplitVoices() {
  if (m_pContext == nullptr) return;
  m_pContext->SplitVoices();
  AfterNotationCommand(true);
}

void COrkenna4View::OnVerticalAlignment() {
  if (m_pContext == nullptr) return;
  m_pContext->VerticalAlignment();
  AfterNotationCommand(true);
}

void COrkenna4View::OnSwapStems() {
  if (m_pContext == nullptr) return;
  m_pContext->SwapStems();
  AfterNotationCommand(true);
}

void COrkenna4View::OnHalfBeamDirection() {
  if (m_pContext == nullptr) return;
  m_pContext->HalfBeamDirection();
  AfterNotationCommand(true);
}

void COrkenna4View::OnDeleteSelectedArticulations() {
  if (m_pContext == nullptr) return;
  m_pContext->DeleteSelectedArticulations();
  AfterNotationCommand(true);
}

// Unlike the other notation commands this neither lays out pages nor updates the other views; it
// only invalidates this one.
void COrkenna4View::OnDefaultVoices() {
  if (m_pContext == nullptr) return;
  m_pContext->DefaultVoices();
  Invalidate(TRUE);
}

void COrkenna4View::OnUpdateDefaultVoices(CCmdUI*) {}

void COrkenna4View::OnUnifyScore() {
  if (m_pContext == nullptr) return;
  m_pContext->UnifyScore();
  UpdateAllViews();
}

// Runs the dialog modally and returns true only on OK. On cancel the caller's choice keeps
// whatever it held before.
bool COrkenna4View::RunUnifyDialog(int largestStaves, UnifyScoreChoice& choice) {
  CUnifyScoreDlg dialog(this);
  dialog.Preset(largestStaves);
  const bool ok = dialog.DoModal() == IDOK;
  // Called before the result is tested, so it runs after a cancel as well as after OK. It must
  // stay ahead of the early return.
  dialog.StorePreference();
  if (!ok) return false;
  choice.keySignatures = dialog.m_bKeySignatures != 0;
  choice.keyOnFirstMeasure = dialog.m_nKeyBasis != 0;
  choice.timeSignatures = dialog.m_bTimeSignatures != 0;
  choice.clefs = dialog.m_bClefs != 0;
  // Only the value 1 counts here, while the neighbouring fields take any nonzero value as true.
  choice.clefOption = dialog.m_bClefOption == 1;
  choice.spacing = dialog.m_bSpacing != 0;
  choice.spacingOnPartFirstBar = dialog.m_nSpacingBasis != 0;
  return true;
}

// ---------------------------------------------------------------------------
// Voices

void COrkenna4View::SetVoiceButton() {
  // Without a controller the button shows voice 1. The second argument is true for display modes 1
  // to 3 and false for 0.
  if (CMainFrame* frame = MainFrame())
    frame->SetVoiceMode(m_pContext != nullptr ? m_pContext->GetVoice() : 1, (VoiceDisplay() & 3) != 0);
}

// Turns the change-voice tool on, then drops the voice menu below the tool bar's button. The tool
// stays on even if the menu cannot be loaded or is dismissed without a pick.
void COrkenna4View::OnVoiceNum() {
  if (!thePal.IsSet(PAL_VOICE_MODE)) {
    thePal.Flags(PAL_TOOL_MODES, PAL_VOICE_MODE);
    thePal.RedrawCursor(false, false, false);
  }
  // The menu's marks are up to date before it shows.
  if (CWinApp* app = AfxGetApp()) app->OnIdle(0);
  CMenu menu;
  if (!menu.LoadMenu(kVoiceMenu)) return;
  CMainFrame* frame = MainFrame();
  CRect button = frame != nullptr ? frame->GetVoiceColorButtonRect() : CRect();
  CPoint at(button.left, button.bottom);
  if (button.IsRectEmpty()) {
    // Without the tool bar's button the menu drops at the pointer.
    ::GetCursorPos(&at);
  }
  // The item of the controller's voice is marked.
  const int voice = m_pContext != nullptr ? m_pContext->GetVoice() : 1;
  // Walks by position but recognises voices by id, so other items keep their marks. The id
  // ID_VOICE_FIRST + 2, for example, stands for voice 3.
  for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
    const UINT id = menu.GetMenuItemID(int(i));
    if (id >= ID_VOICE_FIRST && id <= ID_VOICE_LAST)
      menu.CheckMenuItem(i, MF_BYPOSITION | (int(id - ID_VOICE_FIRST) + 1 == voice ? MF_CHECKED : MF_UNCHECKED));
  }
  // Items 1 to 4 (voices 1 to 4) show their voice's colour (preferences
  // 1554 to 1557): a 16 x 16 square stroked in black, filled inside.
  if (plat::Menu* items = menu.GetMacMenu()) {
    const int kSide = 16;
    // Position 0 is passed over, and the count check keeps a shorter menu from being indexed past
    // its end.
    for (UINT i = 1; i <= 4 && i < menu.GetMenuItemCount(); ++i) {
      // Without a properties owner the square is filled black.
      const COLORREF colour =
          g_Properties.GetOwner() != nullptr ? g_Properties->GetPropertyValue_dword(kVoiceColours + i) : 0;
      // Four bytes per pixel in the order red, green, blue, alpha: 16 * 16 * 4 = 1024 bytes.
      std::vector<uint8_t> square(size_t(kSide) * kSide * 4, 0);
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          // Rows follow one another without padding: the pixel at x = 3, y = 2 starts at byte (2 *
          // 16 + 3) * 4 = 140.
          uint8_t* p = &square[(size_t(y) * kSide + x) * 4];
          // Leaves a border one pixel wide, so the colour fills x and y from 1 to 14.
          const bool inside = x >= 1 && y >= 1 && x < kSide - 1 && y < kSide - 1;
          p[0] = inside ? GetRValue(colour) : 0;
          p[1] = inside ? GetGValue(colour) : 0;
          p[2] = inside ? GetBValue(colour) : 0;
          p[3] = 255;
        }
      // The platform menu counts items from 1 and the loop from 0, hence i + 1.
      items->setItemIcon(uint16_t(i + 1), square.data(), kSide, kSide);
    }
  }
  // This view owns the menu, so the command of the picked item is sent to it.
  menu.TrackPopupMenu(0, at.x, at.y, this);
  menu.DestroyMenu();
}

// The voice button works only in display mode 1; modes 0, 2 and 3 grey it.
void COrkenna4View::OnUpdateVoiceNum(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(thePal.IsSet(PAL_VOICE_MODE));
  pCmdUI->Enable((VoiceDisplay() & 3) == 1);
}

// Command 300 gives voice 1 and 303 gives voice 4. The voice is set first because SetVoiceButton
// reads it back from the controller.
void COrkenna4View::OnRangeSetVoice(UINT nID) {
  if (m_pContext != nullptr) m_pContext->SetVoice(int(nID) - 299);
  SetVoiceButton();
}

void COrkenna4View::OnRangeVoiceColors(UINT nID) {
  // Replaces the two low bits and keeps bits 2 to 15. A stored 6 with the second command becomes 4
  // + 1 = 5. The command's offset must lie in 0 to 3, or it would spill into the kept bits.
  const DWORD value = (VoiceDisplay() & 0xFFFC) + (nID - ID_VOICE_COLORS_FIRST);
  if (g_Properties.GetOwner() != nullptr) g_Properties->SetHiddenPropertyValue_dword(IDP_VOICE_DISPLAY, value);
  if (CMainFrame* frame = MainFrame())
    frame->SetVoiceMode(m_pContext != nullptr ? m_pContext->GetVoice() : 1, (value & 3) != 0);
  UpdateAllViews();
}

void COrkenna4View::OnUpdateRangeVoiceColors(CCmdUI* pCmdUI) {
  pCmdUI->SetRadio((VoiceDisplay() & 3) == pCmdUI->m_nID - ID_VOICE_COLORS_FIRST);
}

// Toggles between modes 0 and 1; modes 2 and 3 also go back to 0.
void COrkenna4View::OnVoiceMode() {
  OnRangeVoiceColors((VoiceDisplay() & 3) == 0 ? ID_VOICE_COLORS_FIRST + 1 : ID_VOICE_COLORS_FIRST);
}

void COrkenna4View::OnUpdateVoiceMode(CCmdUI*) {}

void COrkenna4View::OnColorVoice() {}

void COrkenna4View::OnRangeShowVoiceName(UINT nID) {
  COrkenna4Doc* doc = GetDocument();
  if (doc == nullptr) return;
  // The command's offset indexes the table directly, so nID must be one of six consecutive ids.
  // The fourth command stores 4 and the sixth stores 3.
  doc->SetPropertyValue_int(IDP_STAFF_NAMES, kStaffNameValues[nID - ID_SHOW_VOICE_NAME_FIRST]);
  UpdateAllViews();
  doc->SetModifiedFlag(TRUE);
}

// Looks the value up through the same table as the command, so the mark matches what was stored.
// Without a document no item is marked.
void COrkenna4View::OnUpdateRangeShowVoiceName(CCmdUI* pCmdUI) {
  COrkenna4Doc* doc = GetDocument();
  pCmdUI->SetRadio(doc != nullptr &&
                   doc->GetPropertyValue_int(IDP_STAFF_NAMES) == kStaffNameValues[pCmdUI->m_nID - ID_SHOW_VOICE_NAME_FIRST]);
}

// ---------------------------------------------------------------------------
// Palette commands

void COrkenna4View::OnUpdateRangeEMFPaletteCommands(CCmdUI* pCmdUI) {
  const unsigned int id = pCmdUI->m_nID;
  const uint8_t state = thePal.GetState(id);
  bool enabled = (state & PAL_STATE_ENABLED) != 0;
  COrkenna4Doc* doc = GetDocument();
  if (id == kLyricsCommand && doc != nullptr && doc->GetPropertyValue_int(IDP_LYRICS_HIDDEN) == 1) enabled = false;
  // The mark follows the palette's state, not the local flag, so hiding lyrics greys their command
  // without clearing its mark.
  pCmdUI->SetCheck((state & PAL_STATE_CHECKED) != 0 && (state & PAL_STATE_ENABLED) != 0);
  pCmdUI->Enable(enabled);
}

// ---------------------------------------------------------------------------
// Graphical-controller lanes

void COrkenna4View::OnRangeGraphicalControllers(UINT nID) {
  if (m_pContext == nullptr) return;
  // The mode is the command's offset from the first id. The current mode is not set a second time.
  const auto mode = static_cast<uint8_t>(nID - ID_GRCT_MODE_FIRST);
  if (m_pContext->GrCtGetMode() != mode) m_pContext->GrCtSetMode(mode);
}

void COrkenna4View::OnUpdateRangeGraphicalControllers(CCmdUI* pCmdUI) {
  pCmdUI->SetRadio(m_pContext != nullptr && m_pContext->GrCtGetMode() + ID_GRCT_MODE_FIRST == pCmdUI->m_nID);
}

void COrkenna4View::OnGrCtDataView(UINT nID) {
  // The lanes belong to the score pane, so the image pane passes the command on. The test against
  // this keeps the view from calling itself without end.
  if (IsImagePane()) {
    COrkenna4View* other = GetOtherPane();
    if (other != nullptr && other != this) other->OnGrCtDataView(nID);
    return;
  }
  if (m_pContext == nullptr) return;
  const bool velocity = nID == ID_GRCT_VELOCITY;
  // The tempo lane ends a temporary Shift mode.
  if (!velocity) OnKeyUp(16, 0, 0);
  const bool can = velocity ? m_pContext->GrCtCanVelocity() : m_pContext->GrCtCanTempo();
  if (can) {
    if (velocity)
      m_pContext->GrCtSetVelocity();
    else
      m_pContext->GrCtSetTempo();
    // A lane chosen while the lanes are invisible would not show, so the last mode is set to bring
    // it up.
    if (m_pContext->GrCtIsInvisible()) OnRangeGraphicalControllers(ID_GRCT_MODE_LAST);
  } else {
    // When the lane cannot be chosen, the command switches modes instead: a transparent foreground
    // goes to the first mode, anything else to the last.
    OnRangeGraphicalControllers(m_pContext->GrCtIsForegroundTransparent() ? ID_GRCT_MODE_FIRST : ID_GRCT_MODE_LAST);
  }
  // Read again here because the steps above may have changed the mode. A lane counts as shown only
  // if it is both the chosen one and visible.
  const bool visible = !m_pContext->GrCtIsInvisible();
  m_pContext->SetControllerViews(m_pContext->GrCtIsVelocity() && visible, m_pContext->GrCtIsTempo() && visible);
  UpdateAllViews();
  thePal.RedrawCursor(false, false, false);
}

void COrkenna4View::OnUpdateGrCtDataView(CCmdUI* pCmdUI) {
  CScoreContext* ctx = m_pContext;
  // The image pane takes its marks from the other pane's controller, matching where the command is
  // carried out.
  if (IsImagePane()) {
    COrkenna4View* other = GetOtherPane();
    ctx = other != nullptr ? other->GetContext() : nullptr;
  }
  if (ctx == nullptr) return;
  const bool visible = !ctx->GrCtIsInvisible();
  const bool velocity = ctx->GrCtIsVelocity() && visible, tempo = ctx->GrCtIsTempo() && visible;
  pCmdUI->SetRadio(pCmdUI->m_nID == ID_GRCT_VELOCITY ? velocity : tempo);
  // Updating the menu item also hands the controller the current lane state, with the same rule as
  // the command itself.
  ctx->SetControllerViews(velocity, tempo);
}

// ---------------------------------------------------------------------------
// Page view modes

bool COrkenna4View::ShowsImagePane() const {
  // A collapsed image pane has length 0 and counts as not shown, even though the splitter still
  // has two panes.
  if (m_nPaneCount != 2) return false;
  auto* splitter = dynamic_cast<CEMFSplitter*>(GetParent());
  return splitter != nullptr && splitter->GetImagePaneLength() > 0;
}

// Closes the magnifier only if the long view opened it. The command is a toggle, so it is sent
// only while the magnifier is active; otherwise it would open it. The flag is cleared in both
// panes even when nothing is closed.
void COrkenna4View::AutoCloseZoomWnd() {
  // The magnifier stands in the image pane's place: the window shows one
  // pane.
  if (m_bZoomWndAutoOpened && theZoomWnd.IsActive() && !ShowsImagePane())
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(kWmCommand, CZoomWnd::ID_ZOOMWND_TOGGLE, 0);
  m_bZoomWndAutoOpened = false;
  if (COrkenna4View* other = GetOtherPane()) other->m_bZoomWndAutoOpened = false;
}

// The one number serves the score and the status bar alike: 0 horizontal, 1 vertical, 2 facing, 3
// long. Without a score neither is touched.
void COrkenna4View::SwitchViewMode(int mode) {
  CScore* score = GetScore();
  if (score == nullptr) return;
  score->SwitchToView(static_cast<ViewModeType>(mode));
  if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(GetParentFrame()))
    if (CStatusBarMac* bar = frame->m_pStatusBarMac) {
      bar->m_nViewMode = mode;
      bar->UpdateIcons();
    }
  Invalidate(TRUE);
  UpdateAllViews();
}

void COrkenna4View::OnHorizontalView() {
  AutoCloseZoomWnd();
  SwitchViewMode(0);
}

void COrkenna4View::OnVerticalView() {
  AutoCloseZoomWnd();
  SwitchViewMode(1);
}

void COrkenna4View::OnFacingView() {
  AutoCloseZoomWnd();
  SwitchViewMode(2);
}

void COrkenna4View::OnLongView() {
  SwitchViewMode(3);
  // A magnifier that is already active is left alone and not flagged, so leaving the long view
  // will not close it. Both panes get the flag, since either may receive the next view command.
  if (ShowsImagePane() && theZoomWnd.Exist() && !theZoomWnd.IsActive()) {
    m_bZoomWndAutoOpened = true;
    if (COrkenna4View* other = GetOtherPane()) other->m_bZoomWndAutoOpened = true;
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(kWmCommand, CZoomWnd::ID_ZOOMWND_TOGGLE, 0);
  }
}

void COrkenna4View::OnUpdateHorizontalView(CCmdUI* pCmdUI) { UpdateViewMode(pCmdUI, 0); }
void COrkenna4View::OnUpdateVerticalView(CCmdUI* pCmdUI) { UpdateViewMode(pCmdUI, 1); }
void COrkenna4View::OnUpdateFacingView(CCmdUI* pCmdUI) { UpdateViewMode(pCmdUI, 2); }
void COrkenna4View::OnUpdateLongView(CCmdUI* pCmdUI) { UpdateViewMode(pCmdUI, 3); }

// The long view carries a check mark, the other three a radio mark. The items stay enabled without
// a score, but none is marked.
void COrkenna4View::UpdateViewMode(CCmdUI* pCmdUI, int mode) {
  CScore* score = GetScore();
  pCmdUI->Enable(TRUE);
  const bool on = score != nullptr && score->GetViewMode() == mode;
  if (mode == 3)
    pCmdUI->SetCheck(on);
  else
    pCmdUI->SetRadio(on);
}
