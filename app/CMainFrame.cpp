#include "app/CMainFrame.h"

#include "app/CDialogUndoRedo.h"
#include "app/CScoreStructure4.h"
#include "app/CJukebox.h"
#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/foundation/Win32MessageCodes.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CView.h"
#include "midi-ui/CMidiDeviceDialog.h"
#include "midi-ui/CMidiVDrumKitDialog.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "playback/CMidiTimerDll.h"
#include "playback/state/CMidiPlayback.h"
#include "playback/state/CMidiRecState.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "framework/windows/CCmdUI.h"
#include "services/CGProperties.h"
#include "ui/CInstrumentSettingsDialog.h"
#include "ui/CScrStrucDlg.h"
#include "ui/CTaskDlg.h"

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

namespace {

const UINT kCmdAskForQuickRefGuide = 32885;
const UINT kCmdShowTaskWindow = 32899;
const UINT kCmdResetToolsPalettes = 32928;
const UINT kCmdInstrumentSettings = 22468;
const UINT kCmdMidiDevices = 22433;
const UINT kCmdScoreStructure = 32820;
// The palette-recycle command and the application property it turns over.
const UINT kCmdPaletteRecycle = 99;
const UINT kRecyclePalettes = 64;
// Hidden setting: the voices are shown in colour (either of the low bits).
const UINT kHiddenVoiceColors = 160;
const int kPrintPreviewLayout = 4;
// The mini console's tool box: its identifier, style and title string.
const UINT kMiniConsoleId = 501, kMiniConsoleTitle = 110;
const DWORD kToolBoxStyle = 10292;
const UINT kCmdViewMiniConsole = 32935;
// The tool bars' show-or-hide commands.
const UINT kCmdViewNavigator = 32912, kCmdViewImageToolbar = 32799, kCmdViewMainToolbar = 59392,
           kCmdViewEmfToolbar = 32838, kCmdViewMidiToolbar = 32929, kCmdViewPrintPreviewToolbar = 34108;
// The palettes' commands.
const UINT kCmdResetPalettes = 32877, kCmdPalettesAllShow = 32897, kCmdPalettesAllHide = 32898;
const UINT kCmdMidiEcho = 22452, kCmdMidiPanic = 22444, kCmdJukebox = 22445, kCmdDefineVirtualDrumKit = 22475;
// The score and image tool bars' buttons the frame keeps.
const UINT kCmdUndo = 57643, kCmdRedo = 57644, kCmdColorMode = 33189, kCmdVoice = 32839, kCmdLineWidth = 33194;
// GetToolBar's identifier of the navigator.
const UINT kNavigatorBar = 16395;
// The status-bar panes' command identifiers.
const UINT kPaneZoom = 16, kPanePoint = 40000, kPaneSize = 18, kPanePart = 21, kPanePage = 22;

}  // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_QZ_REOPEN, OnQZReopen)
  ON_MESSAGE(WM_EVENTTIME, OnPlaybackEventTime)
  ON_MESSAGE(WM_QZ_DOMODAL, OnQZDoModal)
  ON_MESSAGE(WM_QZ_MESSAGEBOX, OnQZMessageBox)
  ON_MESSAGE(WM_QZ_MESSAGEBOXSTR, OnQZMessageBoxStr)
  ON_MESSAGE(WM_QZ_RETRIEVEAUTOSAVED, OnRetrieveAutoSaved)
  ON_MESSAGE(WM_QZ_CONVERTQVFTOMIDI, OnConvertQvfToMidi)
  ON_MESSAGE(WM_QZ_CONVERTQVFTOWAVE, OnConvertQvfToWave)
  ON_COMMAND(kCmdAskForQuickRefGuide, OnAskForShowingQuickRefGuide)
  ON_COMMAND(kCmdShowTaskWindow, OnShowTaskWindow)
  ON_COMMAND(kCmdResetToolsPalettes, OnResetToolsPalettes)
  ON_COMMAND_RANGE(PAL_FIRST_BAR, PAL_FIRST_BAR + 6, OnRangeEMFPalette)
  ON_UPDATE_COMMAND_UI(PAL_FIRST_BAR + 0, OnUpdatePaletteBar)
  ON_UPDATE_COMMAND_UI(PAL_FIRST_BAR + 1, OnUpdatePaletteBar)
  ON_UPDATE_COMMAND_UI(PAL_FIRST_BAR + 2, OnUpdatePaletteBar)
  ON_UPDATE_COMMAND_UI(PAL_FIRST_BAR + 3, OnUpdatePaletteBar)
  ON_UPDATE_COMMAND_UI(PAL_FIRST_BAR + 4, OnUpdatePaletteBar)
  ON_UPDATE_COMMAND_UI(PAL_FIRST_BAR + 5, OnUpdatePaletteBar)
  ON_UPDATE_COMMAND_UI(PAL_FIRST_BAR + 6, OnUpdatePaletteBar)
  ON_COMMAND(kCmdPaletteRecycle, OnPaletteRecycle)
  ON_UPDATE_COMMAND_UI(kCmdPaletteRecycle, OnUpdatePaletteRecycle)
  ON_COMMAND(kCmdInstrumentSettings, OnInstrumentSettings)
  ON_COMMAND(kCmdMidiDevices, OnMidiDevices)
  ON_COMMAND(kCmdScoreStructure, OnScoreStruc)
  ON_UPDATE_COMMAND_UI(kPaneZoom, OnUpdateZoom)
  ON_UPDATE_COMMAND_UI(kPanePoint, OnUpdateNormalPoint)
  ON_UPDATE_COMMAND_UI(kPaneSize, OnUpdateSize)
  ON_UPDATE_COMMAND_UI(kPanePart, OnUpdatePart)
  ON_UPDATE_COMMAND_UI(kPanePage, OnUpdatePage)
  ON_COMMAND(CQZMiniConsole::kCmdRewind, OnMiniConsoleRewind)
  ON_COMMAND(CQZMiniConsole::kCmdStop, OnMiniConsoleStop)
  ON_COMMAND(CQZMiniConsole::kCmdPlay, OnMiniConsolePlay)
  ON_COMMAND(CQZMiniConsole::kCmdRecord, OnMiniConsoleRec)
  ON_UPDATE_COMMAND_UI(CQZMiniConsole::kCmdRewind, OnUpdateMiniConsole)
  ON_UPDATE_COMMAND_UI(CQZMiniConsole::kCmdStop, OnUpdateMiniConsole)
  ON_UPDATE_COMMAND_UI(CQZMiniConsole::kCmdPlay, OnUpdateMiniConsole)
  ON_UPDATE_COMMAND_UI(CQZMiniConsole::kCmdRecord, OnUpdateMiniConsole)
  ON_COMMAND(kCmdViewMiniConsole, OnViewMiniConsole)
  ON_UPDATE_COMMAND_UI(kCmdViewMiniConsole, OnUpdateViewMiniConsole)
  ON_COMMAND(kCmdViewMainToolbar, OnViewMainToolbar)
  ON_COMMAND(kCmdViewEmfToolbar, OnViewEmfToolbar)
  ON_COMMAND(kCmdViewMidiToolbar, OnViewMidiToolbar)
  ON_COMMAND(kCmdViewImageToolbar, OnViewImageToolbar)
  ON_COMMAND(kCmdViewNavigator, OnViewNavigator)
  ON_COMMAND(kCmdViewPrintPreviewToolbar, OnViewPrintPreviewToolbar)
  ON_UPDATE_COMMAND_UI(kCmdViewMainToolbar, OnUpdateViewMainToolbar)
  ON_UPDATE_COMMAND_UI(kCmdViewEmfToolbar, OnUpdateViewEmfToolbar)
  ON_UPDATE_COMMAND_UI(kCmdViewMidiToolbar, OnUpdateViewMidiToolbar)
  ON_UPDATE_COMMAND_UI(kCmdViewImageToolbar, OnUpdateViewImageToolbar)
  ON_UPDATE_COMMAND_UI(kCmdViewNavigator, OnUpdateViewNavigator)
  ON_UPDATE_COMMAND_UI(kCmdViewPrintPreviewToolbar, OnUpdateViewPrintPreviewToolbar)
  ON_COMMAND(kCmdResetPalettes, OnResetPalettes)
  ON_COMMAND(kCmdPalettesAllShow, OnPalettesAllShow)
  ON_COMMAND(kCmdPalettesAllHide, OnPalettesAllHide)
  ON_COMMAND(kCmdMidiPanic, OnMidiPanic)
  ON_COMMAND(kCmdJukebox, OnJukebox)
  ON_COMMAND(kCmdMidiEcho, OnMidiEcho)
  ON_COMMAND(kCmdDefineVirtualDrumKit, OnDefineVirtualDrumKit)
  ON_UPDATE_COMMAND_UI(kCmdMidiEcho, OnUpdateMidiEcho)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

ToolBarVisibility CMainFrame::LayoutOf(int type) {
  //                        main   nav    score  image  midi   mini   preview opacity
  static const ToolBarVisibility kLayouts[6] = {
      {true, true, true, false, false, false, false, false},   // start, no document window
      {true, true, true, false, false, true, false, false},    // score view
      {true, true, false, false, true, true, false, false},    // MIDI view
      {true, true, false, true, false, false, false, false},   // image view
      {false, false, false, false, false, false, true, false}, // print preview
      {true, true, true, false, false, true, false, true},     // score view in overlay mode
  };
  return kLayouts[type < 0 || type > 5 ? 0 : type];
}

void CMainFrame::MakeToolbarsLayout(int type, int force) {
  if (type == m_nToolbarsLayout) return;
  // Only the return from print preview (forced) leaves its layout.
  if (force == 0 && m_nToolbarsLayout == kPrintPreviewLayout) return;
  if (type < 0 || type > 5) return;
  m_nToolbarsLayout = type;
  m_bMiniConsoleEnabled = type == 1 || type == 2 || type == 5;
  const ToolBarVisibility shown = LayoutOf(type);
  AppSeams().toolBoxes->ApplyLayout(shown, m_bMiniConsoleEnabled);
  ShowBar(m_wndNavigator, shown.navigator);
  ShowBar(m_wndMainToolBar, shown.main);
  ShowBar(m_wndScoreToolBar, shown.score);
  // The image and MIDI bars stand just right of the score bar when both
  // show; the mini console right of the MIDI bar, else of the score bar.
  if (shown.score && shown.image) DockRightOf(m_wndImageToolBar, m_wndScoreToolBar);
  ShowBar(m_wndImageToolBar, shown.image);
  if (shown.score && shown.midi) DockRightOf(m_wndMidiToolBar, m_wndScoreToolBar);
  ShowBar(m_wndMidiToolBar, shown.midi);
  if (m_wndMiniConsole.GetSafeHwnd() != nullptr && shown.miniConsole && !m_wndMiniConsole.IsOpen())
    DockRightOf(m_wndMiniConsole, shown.midi ? m_wndMidiToolBar : m_wndScoreToolBar);
  ShowMiniConsole(shown.miniConsole);
  m_wndMiniConsole.EnableControls(m_bMiniConsoleEnabled);
  if (shown.opacity)
    ShowOpacityToolbox();
  else if (m_wndOpacityToolBox.GetSafeHwnd() != nullptr)
    HideOpacityToolbox();
  ShowBar(m_wndPrintPreviewToolBar, shown.printPreview);
  // An idle pass, so that the buttons now showing take their commands'
  // states at once (once the frame is made: during its creation the
  // application is still starting).
  if (CWinApp* app = AfxGetApp(); app != nullptr && m_bCreated) app->OnIdle(0);
}

void CMainFrame::ShowBar(CQZToolBox& bar, bool show) {
  if (bar.GetSafeHwnd() == nullptr || show == bar.IsOpen()) return;
  if (!show) {
    bar.HideSelf();
    return;
  }
  const CRect at = bar.GetScreenRect();
  bar.ShowSelf(at.IsRectEmpty() ? bar.m_defaultPos : at.TopLeft());
}

void CMainFrame::DockRightOf(CQZToolBox& bar, CQZToolBox& of) {
  if (bar.GetSafeHwnd() == nullptr || of.GetSafeHwnd() == nullptr) return;
  const CRect left = of.GetScreenRect();
  if (left.IsRectEmpty()) return;
  bar.MoveTo(CPoint(left.right + 1, left.top));
}

void CMainFrame::OnViewMainToolbar() { ToggleBar(m_wndMainToolBar); }
void CMainFrame::OnViewEmfToolbar() { ToggleBar(m_wndScoreToolBar); }
void CMainFrame::OnViewMidiToolbar() { ToggleBar(m_wndMidiToolBar); }
void CMainFrame::OnViewImageToolbar() { ToggleBar(m_wndImageToolBar); }
void CMainFrame::OnViewNavigator() { ToggleBar(m_wndNavigator); }
void CMainFrame::OnViewPrintPreviewToolbar() { ToggleBar(m_wndPrintPreviewToolBar); }
void CMainFrame::OnUpdateViewMainToolbar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_wndMainToolBar.IsOpen() ? 1 : 0); }
void CMainFrame::OnUpdateViewEmfToolbar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_wndScoreToolBar.IsOpen() ? 1 : 0); }
void CMainFrame::OnUpdateViewMidiToolbar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_wndMidiToolBar.IsOpen() ? 1 : 0); }
void CMainFrame::OnUpdateViewImageToolbar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_wndImageToolBar.IsOpen() ? 1 : 0); }
void CMainFrame::OnUpdateViewNavigator(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_wndNavigator.IsOpen() ? 1 : 0); }
void CMainFrame::OnUpdateViewPrintPreviewToolbar(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_nToolbarsLayout == kPrintPreviewLayout);
  pCmdUI->SetCheck(m_wndPrintPreviewToolBar.IsOpen() ? 1 : 0);
}

CQZToolBox* CMainFrame::GetToolBar(UINT id) { return id == kNavigatorBar ? &m_wndNavigator : nullptr; }

void CMainFrame::ShowMiniConsole(bool show) {
  if (m_wndMiniConsole.GetSafeHwnd() == nullptr || show == m_wndMiniConsole.IsOpen()) return;
  if (!show) {
    m_wndMiniConsole.HideSelf();
    return;
  }
  const CRect at = m_wndMiniConsole.GetScreenRect();
  m_wndMiniConsole.ShowSelf(at.IsRectEmpty() ? m_wndMiniConsole.m_defaultPos : at.TopLeft());
}

void CMainFrame::OnViewMiniConsole() { ShowMiniConsole(!m_wndMiniConsole.IsOpen()); }

void CMainFrame::OnUpdateViewMiniConsole(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_wndMiniConsole.IsOpen() ? 1 : 0); }

LRESULT CMainFrame::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CMDIFrameWnd::OnIdleUpdateCmdUI(wParam, lParam);
  UpdateToolBars();
  return result;
}

void CMainFrame::UpdateToolBars() {
  // The tool boxes float in windows of their own, outside this window's
  // children: the frame updates those that show. A button whose command
  // nothing handles now is greyed.
  for (CQZToolBox* bar :
       {static_cast<CQZToolBox*>(&m_wndMiniConsole), static_cast<CQZToolBox*>(&m_wndMainToolBar),
        static_cast<CQZToolBox*>(&m_wndScoreToolBar), static_cast<CQZToolBox*>(&m_wndMidiToolBar),
        static_cast<CQZToolBox*>(&m_wndImageToolBar), static_cast<CQZToolBox*>(&m_wndNavigator),
        static_cast<CQZToolBox*>(&m_wndPrintPreviewToolBar)})
    if (bar->IsOpen()) bar->OnUpdateCmdUI(this, TRUE);
}

void CMainFrame::ViewActivated(int kind, bool overlay) {
  int layout = -1;
  if (kind == 30) layout = 2;
  else if (kind == 32) layout = 3;
  else if (kind == 1) layout = overlay ? 5 : 1;
  if (layout >= 0) MakeToolbarsLayout(layout, 0);
  // A MIDI or image view has no palettes.
  if (kind == 30 || kind == 32) thePal.ChangeDocument(nullptr);
  m_bMiniConsoleEnabled = layout == 1 || layout == 2 || layout == 5;
  m_wndMiniConsole.EnableControls(m_bMiniConsoleEnabled);
  // The play and record marks follow the active score document.
  if (COrkenna4Doc* doc = CQZMiniConsole::ActiveScoreDocument())
    m_wndMiniConsole.OnUpdateData(doc, CQZMiniConsole::kHintPlayState, nullptr);
}

void CMainFrame::OnResetTools() {
  AppSeams().toolBoxes->ResetPositions();
  for (CQZToolBox* bar : {static_cast<CQZToolBox*>(&m_wndMainToolBar), static_cast<CQZToolBox*>(&m_wndMiniConsole),
                          static_cast<CQZToolBox*>(&m_wndNavigator), static_cast<CQZToolBox*>(&m_wndMidiToolBar),
                          static_cast<CQZToolBox*>(&m_wndImageToolBar), static_cast<CQZToolBox*>(&m_wndScoreToolBar),
                          static_cast<CQZToolBox*>(&m_wndPrintPreviewToolBar)})
    if (bar->GetSafeHwnd() != nullptr) bar->MacMoveToDefaultPos();
  const int previous = m_nToolbarsLayout;
  m_nToolbarsLayout = -1;
  MakeToolbarsLayout(previous, 0);
}

void CMainFrame::OnResetToolsPalettes() { OnResetTools(); }

void CMainFrame::OnResetPalettes() {
  thePal.SetReplaceBar(0);
  COrkenna4App* app = GetOrkennaApp();
  if (app == nullptr || app->GetOpenDocumentCount() == 0) return;
  thePal.ResetData();
  thePal.HideTemporaryPalettes();
  thePal.UpdateData(false);
}

void CMainFrame::OnPalettesAllShow() {
  thePal.SetReplaceBar(0);
  thePal.ShowAll(true);
}

void CMainFrame::OnPalettesAllHide() {
  thePal.SetReplaceBar(0);
  thePal.ShowAll(false);
}

void CMainFrame::OnMidiPanic() {
  if (CMidiPlayback* playback = CMidiPlayback::GetInstance(false)) playback->Stop();
  CMidiTimerDll::AllNotesOff();
}

void CMainFrame::OnJukebox() {
  if (CJukeboxFloating* panel = CJukeboxFloating::GetInstance(false, this)) {
    panel->ShowWindow(SW_SHOW);
    panel->BringWindowToTop();
    return;
  }
  CJukeboxDialog dialog(this);
  if (dialog.DoModal() != IDOK) return;
  if (CJukeboxFloating* panel = CJukeboxFloating::GetInstance(true, this)) panel->ShowWindow(SW_SHOW);
}

void CMainFrame::OnShowTaskWindow() {
  // The window offers a way to begin; a document open already (one given
  // on the command line opens before the start-up's request arrives) has
  // begun, as opening one closes the window.
  COrkenna4App* app = GetOrkennaApp();
  if (CTaskDlg::CurrentDisplayedTaskDlg != nullptr || (app != nullptr && app->EnumerateDocuments(~0) > 0)) return;
  CTaskDlg dialog(this);
  dialog.DoModal();
}

void CMainFrame::OnDefineVirtualDrumKit() {
  CMidiVDrumKitDialog dialog(this);
  dialog.DoModal();
}

void CMainFrame::OnMidiEcho() {
  const bool on = !CMidiRecState::IsEcho();
  CMidiRecState::SetEcho(on);
  CMidiPlayback* playback = CMidiPlayback::GetInstance(on);
  if (playback == nullptr) return;
  if (on)
    playback->StartEcho();
  else
    playback->StopEcho();
}

void CMainFrame::OnUpdateMidiEcho(CCmdUI* pCmdUI) { pCmdUI->SetCheck(CMidiRecState::IsEcho() ? 1 : 0); }

void CMainFrame::OnInstrumentSettings() { CMidiInstrumentManager::GetInstance()->OnInstrumentSettings(); }

void CMainFrame::OnMidiDevices() {
  if (CMidiPlayback* playback = CMidiPlayback::GetInstance(false)) playback->Stop();
  // The manager runs the device dialog and takes its choice; the open
  // documents then reassign their instruments to the devices now chosen.
  if (!CMidiInstrumentManager::GetInstance()->OnDevicesSettings()) return;
  if (COrkenna4App* app = GetOrkennaApp()) app->OnDevSetChanged();
}

// New scores from the parts, staves and voices of the open scores: the
// editor over the tree of the open documents, then one new document per
// document of the edited tree. While they are made every score document
// counts as being in an operation.
void CMainFrame::OnScoreStruc() {
  CScrStrucDlg dialog(this);
  CMapScrStrucTree map(dialog.m_tree);
  if (dialog.DoModal() != IDOK) return;
  CMyList<CScrStrucDoc> list;
  map.CreateDocList(dialog.m_tree, list);
  COrkenna4App* app = GetOrkennaApp();
  if (app != nullptr) app->m_bCreatingDocs = true;
  {
    CScoreStructure4 builder;
    builder.CreateAllDocs(list);
  }
  if (app != nullptr) app->m_bCreatingDocs = false;
}

void CMainFrame::ShowOpacityToolbox() {
  if (m_wndOpacityToolBox.GetSafeHwnd() == nullptr && !m_wndOpacityToolBox.CreateToolBox(this)) return;
  m_wndOpacityToolBox.ShowToolBox();
}

void CMainFrame::HideOpacityToolbox() { m_wndOpacityToolBox.HideToolBox(); }

CSliderCtrl* CMainFrame::GetOpacitySlider() {
  return m_wndOpacityToolBox.GetSafeHwnd() != nullptr ? &m_wndOpacityToolBox.GetSlider() : nullptr;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // The tool bars in their order; a tool bar that cannot be made fails the
  // frame.
  if (!m_wndMainToolBar.CreateFromDescription(this, kToolBoxStyle, CFrameToolBox::MainToolBar())) return -1;
  m_pUndoButton = m_wndMainToolBar.GetButton(kCmdUndo);
  m_pRedoButton = m_wndMainToolBar.GetButton(kCmdRedo);
  if (!m_wndScoreToolBar.CreateFromDescription(this, kToolBoxStyle, CFrameToolBox::ScoreToolBar())) return -1;
  m_pColorModeButton = m_wndScoreToolBar.GetButton(kCmdColorMode);
  m_pVoiceButton = m_wndScoreToolBar.GetButton(kCmdVoice);
  if (!m_wndMiniConsole.Create(this, kToolBoxStyle, kMiniConsoleId)) return -1;
  if (!m_wndMidiToolBar.CreateFromDescription(this, kToolBoxStyle, CFrameToolBox::MidiToolBar())) return -1;
  if (!m_wndImageToolBar.CreateFromDescription(this, kToolBoxStyle, CFrameToolBox::ImageToolBar())) return -1;
  m_pLineWidthButton = m_wndImageToolBar.GetButton(kCmdLineWidth);
  if (!m_wndNavigator.CreateFromDescription(this, kToolBoxStyle, CFrameToolBox::Navigator())) return -1;
  if (!m_wndPrintPreviewToolBar.CreateFromDescription(this, kToolBoxStyle, CFrameToolBox::PrintPreviewToolBar()))
    return -1;
  // The palettes float beside the score windows; they show when a score
  // view becomes active.
  AppSeams().toolBoxes->MakePalettes(this);
  m_nToolbarsLayout = -1;
  SetVoiceMode(1, (g_Properties->GetHiddenPropertyValue_dword(kHiddenVoiceColors) & 3) != 0);
  OnResetTools();
  MakeToolbarsLayout(0, 0);
  ViewActivated(0, false);
  m_bCreated = true;
  return 0;
}

void CMainFrame::OnDestroy() {
  AppSeams().toolBoxes->DestroyPalettes();
  CMDIFrameWnd::OnDestroy();
}

void CMainFrame::OnRangeEMFPalette(UINT id) { thePal.SwitchPalette(id, 0); }

void CMainFrame::OnUpdatePaletteBar(CCmdUI* pCmdUI) {
  IPaletteWindows* windows = thePal.GetWindows();
  pCmdUI->SetCheck(windows != nullptr && windows->IsPaletteVisible(int(pCmdUI->m_nID - PAL_FIRST_BAR)) ? 1 : 0);
}

void CMainFrame::OnPaletteRecycle() {
  thePal.SetReplaceBar(0);
  if (IPropertiesOwner* owner = g_Properties.GetOwner())
    owner->SetPropertyValue_bool(kRecyclePalettes, !owner->GetPropertyValue_bool(kRecyclePalettes));
}

void CMainFrame::OnUpdatePaletteRecycle(CCmdUI* pCmdUI) {
  IPaletteWindows* windows = thePal.GetWindows();
  pCmdUI->SetCheck(windows != nullptr && windows->RecyclesPalettes() ? 1 : 0);
}

void CMainFrame::OnClose() {
  // Quitting goes through the application's quit path; closing the window
  // only stores the palettes.
  AppSeams().toolBoxes->StorePalettes();
}

LRESULT CMainFrame::OnQZReopen(WPARAM, LPARAM) { return 0; }

LRESULT CMainFrame::OnQZDoModal(WPARAM, LPARAM lParam) {
  auto* dialog = reinterpret_cast<CDialog*>(lParam);
  const int result = dialog != nullptr ? static_cast<int>(dialog->DoModal()) : IDCANCEL;
  if (COrkenna4App* app = GetOrkennaApp()) app->AnswerWorker(result);
  return 0;
}

void CMainFrame::AnswerWithBox(const CString& text, const CString& caption) {
  CString shown = caption.IsEmpty() ? text : caption + "\n\n" + text;
  const int result = AfxMessageBox(shown, MB_OKCANCEL);
  if (COrkenna4App* app = GetOrkennaApp()) app->AnswerWorker(result);
}

LRESULT CMainFrame::OnQZMessageBox(WPARAM wParam, LPARAM lParam) {
  COrkenna4App* app = GetOrkennaApp();
  if (app == nullptr) return 0;
  // An identifier of 0 keeps the previous text.
  if (wParam != 0) app->m_strBoxText.LoadString(static_cast<UINT>(wParam));
  if (lParam != 0) app->m_strBoxCaption.LoadString(static_cast<UINT>(lParam));
  AnswerWithBox(app->m_strBoxText, app->m_strBoxCaption);
  return 0;
}

LRESULT CMainFrame::OnQZMessageBoxStr(WPARAM wParam, LPARAM lParam) {
  const char* text = reinterpret_cast<const char*>(wParam);
  const char* caption = reinterpret_cast<const char*>(lParam);
  AnswerWithBox(CString(text != nullptr ? text : ""), CString(caption != nullptr ? caption : ""));
  return 0;
}

void CMainFrame::OnToolbarDropDown(int command, CView* view) {
  auto* doc = view != nullptr ? dynamic_cast<COrkenna4Doc*>(view->GetDocument()) : nullptr;
  if (doc == nullptr || (command != CDialogUndoRedo::kUndo && command != CDialogUndoRedo::kRedo)) return;
  CDialogUndoRedo dialog(this);
  dialog.SetMainFrame(this);
  dialog.SetDocument(doc, doc->GetUndoManager());
  // The list drops under the undo or redo button; without the main tool
  // bar showing, at the top of the frame's client area.
  CQZToolBoxBtn* button = command == CDialogUndoRedo::kUndo ? m_pUndoButton : m_pRedoButton;
  CRect anchor;
  const CRect bar = m_wndMainToolBar.GetScreenRect();
  if (button != nullptr && m_wndMainToolBar.IsOpen() && !bar.IsRectEmpty()) {
    anchor = button->m_rect;
    anchor.OffsetRect(bar.left, bar.top);
  } else {
    GetClientRect(&anchor);
    anchor.bottom = anchor.top;
    ClientToScreen(&anchor);
  }
  dialog.Prepare(static_cast<unsigned>(command), anchor);
  dialog.DoModal();
}

LRESULT CMainFrame::OnRetrieveAutoSaved(WPARAM, LPARAM) {
  if (COrkenna4App* app = GetOrkennaApp()) app->RetrieveAutoSaved();
  return 0;
}

// The CD writer's conversions belong to the audio CD work; until then there
// is nothing to convert for.
LRESULT CMainFrame::OnConvertQvfToMidi(WPARAM wParam, LPARAM lParam) {
  COrkenna4App* app = GetOrkennaApp();
  if (app == nullptr) return 0;
  return app->QZCD_Callback(reinterpret_cast<LPCSTR>(wParam), reinterpret_cast<LPCSTR>(lParam));
}
LRESULT CMainFrame::OnConvertQvfToWave(WPARAM, LPARAM) { return 0; }

void CMainFrame::OnAskForShowingQuickRefGuide() {
  // The guide is offered only when it is installed: a user should not be
  // asked whether to open what is not there.
  COrkenna4App* app = GetOrkennaApp();
  if (app == nullptr || !g_Properties->GetHiddenPropertyValue_bool(82)) return;
  app->OfferQuickReferenceGuide();
}

void CChildFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CMDIChildWnd::OnUpdateFrameTitle(bAddToTitle);
  if (!bAddToTitle || m_strTitleSuffix.IsEmpty() || m_hWnd == nullptr) return;
  CString title;
  GetWindowTextA(title);
  SetWindowText(title + m_strTitleSuffix);
}

void CChildFrame::SetTitleSuffix(const CString& suffix) {
  m_strTitleSuffix = suffix.IsEmpty() ? CString() : CString(" : ") + suffix;
  OnUpdateFrameTitle(TRUE);
}
