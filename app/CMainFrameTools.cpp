// The main frame's score tool-bar buttons that follow the view's voice
// state, the status-bar panes' states, and the start layout once the last
// document window has gone.
#include "app/AppSeams.h"
#include "app/CMainFrame.h"
#include "app/COrkenna4App.h"
#include "framework/windows/CCmdUI.h"

namespace {

struct ButtonImages {
  UINT up, over, grey, down;
};

// IsActive masks: any view; score or image view; score or MIDI view.
const int kAnyView = 63, kScoreOrImage = 33, kScoreOrMidi = 31;

void EnableForActive(CCmdUI* pCmdUI, int mask) {
  COrkenna4App* app = GetOrkennaApp();
  pCmdUI->Enable(app != nullptr && app->IsActive(mask) != 0);
}

}  // namespace

void CMainFrame::SetVoiceMode(int mode, bool colored) {
  static const ButtonImages kColored = {645, 647, 646, 644}, kPlain = {649, 651, 650, 648};
  static const ButtonImages kVoices[4] = {
      {629, 631, 630, 628}, {633, 635, 634, 632}, {637, 639, 638, 636}, {641, 643, 642, 640}};
  const ButtonImages& color = colored ? kColored : kPlain;
  if (m_pColorModeButton != nullptr) m_pColorModeButton->ChangeBitmaps(color.up, color.over, color.grey, color.down);
  m_bVoiceColored = colored;
  if (mode < 1 || mode > 4) return;
  const ButtonImages& voice = kVoices[mode - 1];
  if (m_pVoiceButton != nullptr) m_pVoiceButton->ChangeBitmaps(voice.up, voice.over, voice.grey, voice.down);
  m_nVoiceMode = mode;
}

CRect CMainFrame::GetVoiceColorButtonRect() {
  CRect rect(0, 0, 0, 0);
  const CRect bar = m_wndScoreToolBar.GetScreenRect();
  if (m_pVoiceButton == nullptr || !m_wndScoreToolBar.IsOpen() || bar.IsRectEmpty()) return rect;
  rect = m_pVoiceButton->m_rect;
  rect.OffsetRect(bar.left, bar.top);
  return rect;
}

void CMainFrame::OnMDIChildDestroyed() {
  if (!HasMDIChild()) MDIDestroyed();
}

void CMainFrame::OnUpdateZoom(CCmdUI* pCmdUI) { EnableForActive(pCmdUI, kAnyView); }
void CMainFrame::OnUpdateNormalPoint(CCmdUI* pCmdUI) { EnableForActive(pCmdUI, kAnyView); }
void CMainFrame::OnUpdateSize(CCmdUI* pCmdUI) { EnableForActive(pCmdUI, kScoreOrImage); }
void CMainFrame::OnUpdatePart(CCmdUI* pCmdUI) { EnableForActive(pCmdUI, kScoreOrMidi); }
void CMainFrame::OnUpdatePage(CCmdUI* pCmdUI) { EnableForActive(pCmdUI, kAnyView); }
