// CMainFrame: the application's main window. It arranges the tool boxes in
// six layouts by the kind of the active view (the tool boxes themselves are
// a seam until they exist), and serves the private messages by which worker
// threads and the CD writer get work done on the main thread:
//   2049 nothing; 2050 a dialog run modally; 2051 an OK/Cancel box of two
//   string identifiers; 2052 an OK/Cancel box of two texts; 2053 the next
//   autosave file; 2054 and 2055 the CD writer's conversions.
// The answers of 2050 to 2052 go back through the application's relay.
//
// CChildFrame: the document window of score and MIDI documents; its title is
// the document's title, ":n" for the n-th window of the document, and the
// view's title suffix.
#pragma once

class CCmdUI;
class CView;

#include "app/AppSeams.h"
#include "app/CFrameToolBox.h"
#include "app/CQZOpacityToolBox.h"
#include "app/CQZMiniConsole.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CMDIChildWnd.h"
#include "framework/windows/CMDIFrameWnd.h"

// The private messages of the main frame.
enum : UINT {
  WM_QZ_REOPEN = 2049,
  WM_QZ_DOMODAL = 2050,
  WM_QZ_MESSAGEBOX = 2051,
  WM_QZ_MESSAGEBOXSTR = 2052,
  WM_QZ_RETRIEVEAUTOSAVED = 2053,
  WM_QZ_CONVERTQVFTOMIDI = 2054,
  WM_QZ_CONVERTQVFTOWAVE = 2055,
};

class CMainFrame : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
  DECLARE_MESSAGE_MAP()

 public:
  CMainFrame();

  // The bars each layout type 0 to 5 shows.
  static ToolBarVisibility LayoutOf(int type);

  // Applies a layout type (0 to 5). Unforced, it leaves the print-preview
  // layout (4) alone: only the return from print preview forces.
  void MakeToolbarsLayout(int type, int force);
  void SetToolbarsLayoutType(int type) { m_nToolbarsLayout = type; }
  int GetToolbarsLayoutType() const { return m_nToolbarsLayout; }
  // A view of the kind became active: 1 score, 30 MIDI, 32 image, 0 none.
  void ViewActivated(int kind, bool overlay);
  // Every tool box to its default place; the current layout again.
  void OnResetTools();
  // The palettes' pending replacement cleared; with a document open, the
  // palettes' data reset, the temporary palettes hidden and the palettes
  // refreshed (32877).
  void OnResetPalettes();
  // Every palette shown (32897) or hidden (32898).
  void OnPalettesAllShow();
  void OnPalettesAllHide();
  // The tool bars' show-or-hide commands; each is ticked while its bar
  // shows. The print-preview bar's command is enabled only in print preview.
  void OnViewMainToolbar();
  void OnViewEmfToolbar();
  void OnViewMidiToolbar();
  void OnViewImageToolbar();
  void OnViewNavigator();
  void OnViewPrintPreviewToolbar();
  void OnUpdateViewMainToolbar(CCmdUI* pCmdUI);
  void OnUpdateViewEmfToolbar(CCmdUI* pCmdUI);
  void OnUpdateViewMidiToolbar(CCmdUI* pCmdUI);
  void OnUpdateViewImageToolbar(CCmdUI* pCmdUI);
  void OnUpdateViewNavigator(CCmdUI* pCmdUI);
  void OnUpdateViewPrintPreviewToolbar(CCmdUI* pCmdUI);
  // MIDI panic (22444): playback stops and every note is turned off.
  void OnMidiPanic();
  // Jukebox (22445): the jukebox's panel to the front when it is up;
  // otherwise the play list, and after its Play the panel, which starts it.
  void OnJukebox();
  // MIDI echo (22452): the input devices echoed to the output devices, on
  // or off; ticked while on.
  void OnMidiEcho();
  void OnUpdateMidiEcho(CCmdUI* pCmdUI);
  // Virtual drum kit (22475): the kit's settings dialog, modal.
  void OnDefineVirtualDrumKit();
  // The task window, modal (32899; start-up posts it with preference 67).
  // Not shown over a document already open, nor twice.
  void OnShowTaskWindow();
  // The tool box of an identifier: the navigator for 16395, else null.
  CQZToolBox* GetToolBar(UINT id);
  // The tool bars, for the layouts and the views that drop menus under
  // their buttons.
  CFrameToolBox& GetMainToolBar() { return m_wndMainToolBar; }
  CFrameToolBox& GetScoreToolBar() { return m_wndScoreToolBar; }
  CFrameToolBox& GetMidiToolBar() { return m_wndMidiToolBar; }
  CFrameToolBox& GetImageToolBar() { return m_wndImageToolBar; }
  CFrameToolBox& GetNavigator() { return m_wndNavigator; }
  CFrameToolBox& GetPrintPreviewToolBar() { return m_wndPrintPreviewToolBar; }
  CQZToolBoxBtn* GetUndoButton() const { return m_pUndoButton; }
  CQZToolBoxBtn* GetRedoButton() const { return m_pRedoButton; }
  CQZToolBoxBtn* GetVoiceButton() const { return m_pVoiceButton; }
  CQZToolBoxBtn* GetColorModeButton() const { return m_pColorModeButton; }
  // The image tool bar's line-width button, under which the image view
  // drops its menu of pen widths.
  CQZToolBoxBtn* GetLineWidthButton() const { return m_pLineWidthButton; }
  // The last document window went: the start layout.
  void MDIDestroyed() { MakeToolbarsLayout(0, 0); }
  void OnMDIChildDestroyed() override;
  // The score tool bar's colour-mode button (colored or not) and voice
  // button (voice 1 to 4; another mode leaves it as it is).
  void SetVoiceMode(int mode, bool colored);
  int GetVoiceMode() const { return m_nVoiceMode; }
  // The voice button's window rectangle (screen coordinates); empty when
  // the score tool bar does not show it.
  CRect GetVoiceColorButtonRect();
  bool IsVoiceColored() const { return m_bVoiceColored; }
  // The status-bar panes: zoom, point and page for any active view, size
  // for a score or image view, part for a score or MIDI view.
  void OnUpdateZoom(CCmdUI* pCmdUI);
  void OnUpdateNormalPoint(CCmdUI* pCmdUI);
  void OnUpdateSize(CCmdUI* pCmdUI);
  void OnUpdatePart(CCmdUI* pCmdUI);
  void OnUpdatePage(CCmdUI* pCmdUI);
  // The playback engine's messages go to playback before dispatch
  // (CMainFramePlayback.cpp).
  BOOL PreTranslateMessage(MSG* pMsg) override;

  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  // The palette windows go with the frame.
  void OnDestroy() override;
  // Palette commands 16384..16390 (the palettes' context menu): brings the
  // palette up in the place chosen, or hides it when it shows.
  void OnRangeEMFPalette(UINT id);
  // Checked while the palette shows.
  void OnUpdatePaletteBar(CCmdUI* pCmdUI);
  // A palette brought up from a palette's menu takes that palette's place
  // (application property 64), turned on and off; checked while on.
  void OnPaletteRecycle();
  void OnUpdatePaletteRecycle(CCmdUI* pCmdUI);

  LRESULT OnQZReopen(WPARAM wParam, LPARAM lParam);
  // The engine's event-time report (1290) comes through ordinary dispatch
  // and goes to playback, which ignores it.
  LRESULT OnPlaybackEventTime(WPARAM wParam, LPARAM lParam);
  LRESULT OnQZDoModal(WPARAM wParam, LPARAM lParam);
  LRESULT OnQZMessageBox(WPARAM wParam, LPARAM lParam);
  LRESULT OnQZMessageBoxStr(WPARAM wParam, LPARAM lParam);
  LRESULT OnRetrieveAutoSaved(WPARAM wParam, LPARAM lParam);
  LRESULT OnConvertQvfToMidi(WPARAM wParam, LPARAM lParam);
  LRESULT OnConvertQvfToWave(WPARAM wParam, LPARAM lParam);
  void OnClose() override;
  void OnAskForShowingQuickRefGuide();
  void OnResetToolsPalettes();
  // The instrument settings of the output devices (22468).
  void OnInstrumentSettings();
  // MIDI Devices (22433): playback stops; the devices dialog; when it was
  // confirmed every document learns that the devices changed.
  void OnMidiDevices();
  void OnScoreStruc();
  // The undo (57643) or redo (57644) history drop-down of the view's
  // document, under the frame's tool bar row (CDialogUndoRedo).
  void OnToolbarDropDown(int command, CView* view);

  // The score view that last had the focus; null when none (a view that
  // goes is forgotten).
  void SetLastFocusedScoreView(CView* view) { m_pFocusView = view; }
  CView* GetLastFocusedScoreView() const { return m_pFocusView; }
  void ForgetScoreView(const CView* view) {
    if (m_pFocusView == view) m_pFocusView = nullptr;
  }

  // The overlay's opacity tool box (made on first showing) and its slider;
  // the slider is null before the box exists.
  void ShowOpacityToolbox();
  void HideOpacityToolbox();
  CSliderCtrl* GetOpacitySlider();
  CQZOpacityToolBox& GetOpacityToolbox() { return m_wndOpacityToolBox; }

  // The mini console: commands 1171 to 1174 go to its buttons' handlers,
  // their update to its own; 32935 shows or hides it.
  CQZMiniConsole& GetMiniConsole() { return m_wndMiniConsole; }
  void OnMiniConsoleRewind() { m_wndMiniConsole.OnBtnPrev(); }
  void OnMiniConsoleStop() { m_wndMiniConsole.OnBtnStop(); }
  void OnMiniConsolePlay() { m_wndMiniConsole.OnBtnPlay(); }
  void OnMiniConsoleRec() { m_wndMiniConsole.OnBtnRec(); }
  void OnUpdateMiniConsole(CCmdUI* pCmdUI) { m_wndMiniConsole.OnUpdateCmd(pCmdUI); }
  void OnViewMiniConsole();
  void OnUpdateViewMiniConsole(CCmdUI* pCmdUI);
  // The idle pass also updates the tool bars that show.
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam) override;
  // The showing tool bars' buttons take their commands' states.
  void UpdateToolBars();

 private:
  // Shows an OK/Cancel box and hands its answer to the waiting worker.
  void AnswerWithBox(const CString& text, const CString& caption);
  // Shows the mini console where it last was (its default place the first
  // time) or hides it.
  void ShowMiniConsole(bool show);
  // Shows a tool bar where it last was (its default place the first time)
  // or hides it.
  static void ShowBar(CQZToolBox& bar, bool show);
  // Moves bar to just right of of's window.
  void DockRightOf(CQZToolBox& bar, CQZToolBox& of);
  void ToggleBar(CQZToolBox& bar) { ShowBar(bar, !bar.IsOpen()); }

  int m_nToolbarsLayout = -1;
  bool m_bCreated = false;  // OnCreate has finished
  bool m_bMiniConsoleEnabled = false;
  int m_nVoiceMode = 0;
  bool m_bVoiceColored = false;
  CView* m_pFocusView = nullptr;
  CFrameToolBox m_wndNavigator;
  CFrameToolBox m_wndMainToolBar;
  CQZToolBoxBtn* m_pUndoButton = nullptr;
  CQZToolBoxBtn* m_pRedoButton = nullptr;
  CFrameToolBox m_wndPrintPreviewToolBar;
  CQZToolBoxBtn* m_pColorModeButton = nullptr;
  CFrameToolBox m_wndScoreToolBar;
  CQZToolBoxBtn* m_pVoiceButton = nullptr;
  CQZOpacityToolBox m_wndOpacityToolBox;
  CFrameToolBox m_wndImageToolBar;
  CQZToolBoxBtn* m_pLineWidthButton = nullptr;
  CQZMiniConsole m_wndMiniConsole;
  CFrameToolBox m_wndMidiToolBar;
};

class CChildFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CChildFrame)

 public:
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  // " : suffix" after the title; nothing for an empty suffix.
  void SetTitleSuffix(const CString& suffix);
  const CString& GetTitleSuffix() const { return m_strTitleSuffix; }

 private:
  CString m_strTitleSuffix;
};
