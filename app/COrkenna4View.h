// COrkenna4View: the score view. The score window's splitter makes one or
// two of them: with page images the first of two panes shows the images
// (the image pane) and the second the notation; without images one pane
// shows the notation. Each view owns one editing controller (CScoreContext),
// made on its first update and given the view's zoom; drawing goes through
// it. The view keeps the grey desk and the 20-pixel ruler strips, mirrors
// scrolling and the wheel to the other pane along the axis the splitter's
// arrangement shares, writes the status bar's part, page, size, zoom and
// pointer texts, and runs its timers: 1 (a minute: the document's autosave
// tick), 5 (a second: the start-up step, once) and 6 (half a second: one
// redraw after the document's busy operation ends); other timers are the
// controller's.
#pragma once

#include <cstdint>

#include "editing/CQZRuler.h"
#include "editing/CScrollZoomView.h"
#include "editing/IScoreEditorView.h"
#include "framework/foundation/CString.h"

class COrkenna4Doc;
class CScore;
class CScoreContext;
class CScoreDC;
class CPrintInfo;
class CCmdUI;
class CSplitterWnd;

// What print preview changes in the view, recorded on entering it and put
// back on leaving it.
struct ScorePreviewState {
  int nTopViewHeight = 0;  // the image pane's length in pixels; 0 when closed
  double dZoom = 0.0;
  int nViewMode = 0;
  uint32_t nPaletteFlags = 0;
  int nScrollH = 0;
  int nScrollV = 0;
  // An edit during the preview broke the score's synchronisation with its
  // page images: the magnifier opens on return instead of the image pane.
  bool bMagnifierPending = false;
};

class COrkenna4View : public CScrollZoomView, public IScoreEditorView {
  DECLARE_DYNCREATE(COrkenna4View)
  DECLARE_MESSAGE_MAP()

 public:
  // The view's timers.
  enum : UINT { kAutoSaveTimer = 1, kStartUpTimer = 5, kBusyTimer = 6 };
  // Print and save as PDF.
  enum : UINT { ID_PRINT = 57607, ID_SAVE_AS_PDF = 34106, ID_HAND_MODE = 33207 };
  // Print preview: enter (two commands) and return.
  enum : UINT { ID_PRINT_PREVIEW = 57609, ID_PRINT_PREVIEW_MENU = 34109, ID_RETURN_FROM_PREVIEW = 33199 };
  // The zoom print preview shows the pages at (50 per cent).
  enum : UINT { kPreviewZoomCommand = 40278 };
  // The width of the ruler strips at the top and left.
  static const int kRulerStrip = 20;

  COrkenna4View();
  ~COrkenna4View() override;

  COrkenna4Doc* GetDocument() const;
  CScore* GetScore() const;
  CScoreContext* GetContext() const { return m_pContext; }

  // ---- Panes
  // Set by the splitter when it makes or re-identifies the panes.
  void SetPane(int index, int count) {
    m_nPaneIndex = index;
    m_nPaneCount = count;
  }
  int GetPaneIndex() const { return m_nPaneIndex; }
  int GetPaneCount() const { return m_nPaneCount; }
  bool IsImagePane() const override { return m_nPaneCount == 2 && m_nPaneIndex == 0; }
  CSplitterWnd* GetSplitter() const;
  // The other pane of a split window; this view otherwise.
  COrkenna4View* GetOtherPane() const;

  // ---- Framework overrides
  int OnCreate(LPCREATESTRUCT lpcs) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  // The status bar's panes, the rulers, the scroll range and the magnifier
  // after a change; with `invalidate` the whole pane is painted again (and
  // the scroll range set even when it stands).
  void RefreshViewState(bool invalidate);
  // After an edit by the mouse: the bands the edit changed are painted
  // again, or the whole pane when the controller cannot name them; the
  // document's other views are refreshed.
  void RefreshAfterEdit();
  // The part of the workspace (zoomed document coordinates) the score pane
  // shows beside its rulers.
  CRect ShownWorkspace() const;
  void OnDraw(CDC* pDC) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  // The narrow buttons beside undo and redo (34110, 34111): the history
  // drop-downs.
  void OnEditUndoNarrow();
  // Edit commands: cut (57635) and copy (57634) through the controller;
  // paste (57637) and paste replacing (57639) choose the paste tool (the
  // paste itself follows at the next click) or, in a text editor, paste
  // the text.
  virtual void OnEditCut();
  virtual void OnEditCopy();
  virtual void OnEditPaste();
  virtual void OnEditPasteReplace();
  // Delete (57632, also Backspace and Delete): a symbol being edited in
  // place takes the Delete key; otherwise everything selected goes as one
  // step and the pages are broken again.
  virtual void OnEditClear();
  void OnEditRedoNarrow();
  // Undo (57643) and redo (57644) of the document's last action; the pages
  // are broken again (twice: a second pass settles what the first moved)
  // so that what the layout derives from the score is as it was.
  virtual void OnEditUndo();
  virtual void OnEditRedo();
  virtual void OnUpdateEditUndo(CCmdUI* pCmdUI);
  virtual void OnUpdateEditRedo(CCmdUI* pCmdUI);
  void AfterUndoOrRedo();
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
  // The image pane hands activation to the score pane; focus makes the view
  // the main frame's last focused score view; closing ends a text edit.
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
  void OnSetFocus(CWnd* pOldWnd) override;
  void OnClose() override;
  // Whether keys go to an open text editor (the score pane's, for both).
  BOOL IsUsingTextInput() const override;

  // ---- Printing (COrkenna4ViewPrinting.cpp): the laid-out pages through the
  // framework's print loop, to a printer or a PDF file (command 34106).
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  BOOL Mac_IsPrintingToPDF() const override { return m_bPrintToPDF; }
  CString Mac_CreatePrintToPDFFilePath() override;
  void Mac_SetupPrintPage(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnFilePrint() override;
  virtual void OnSaveAsPDF();
  virtual void OnUpdateSaveAsPDF(CCmdUI* pCmdUI);
  // The print run's drawing context; null outside a print run.
  CScoreDC* GetPrintDC() const { return m_pPrintDC; }
  // Print preview: the view itself shows the pages whole at 50 %, in view
  // mode 0 and hand mode, with the image pane closed and the preview tool
  // bar layout; the return puts back what the entry recorded. Entering
  // again while it lasts records the current values again.
  virtual void OnFilePrintPreview();
  virtual void OnReturnFromPrintPreview();
  virtual void OnUpdateFilePrintPreview(CCmdUI* pCmdUI);
  bool IsInPrintPreview() const override { return m_pPreviewState != nullptr; }
  // Page setup (command 32818; the image pane hands it to the score pane):
  // the page setup dialog inside the print preview.
  enum : UINT { ID_PAGE_SETUP = 32818 };
  virtual void OnPageSetup();
  // Enters the print preview, runs the controller's page settings (for
  // printing: the automatic centring of recognised pages, no dialog) as a
  // score modification and leaves the preview again unless the dialog
  // ended with Apply.
  void DoPageSetup(bool forPrint);
  // The page setup dialog for the controller (automatic: created hidden and
  // centring recognised pages).
  int RunPageSetupDialog(CPageInfoManager& templates, int parts, bool automatic, int& allParts) override;
  bool IsDocumentDuringOperation() const override;
  void SetDocumentDuringOperation(bool busy) override;
  const ScorePreviewState* GetPreviewState() const { return m_pPreviewState; }

  // ---- Zoom
  void Zoom(double zoom, CView* pSender, POINT* pPoint) override;
  void ZoomScroll(double zoom, CPoint normalPoint, int mode, bool bothPanes) override;
  void ZoomedScroll(CPoint zoomedPoint, int mode, bool bothPanes) override;
  CSize GetCurrentPageDimension() override;
  CPoint GetCurrentPageOrigin(bool zoomed) override;

  // ---- Status bar (panes 1 to 4 and 10 of the frame's bar)
  void StatusBarPart(int part, int count);
  void StatusBarPage(int page, int count);
  void StatusBarPosition(CPointEx point);
  void StatusBarSize(const CString& text);
  void StatusBarZoom(int percent);
  // The status bar's text of a pane; empty without a bar.
  CString GetStatusText(int pane) const;

  // ---- IScoreEditorView
  CDC* GetDrawingContext() override;
  void ReleaseDrawingContext(CDC* dc) override;
  // Measures every text of the score again with this window's drawing context.
  void RecalculateTexts();
  void InvalidateView() override;
  void UpdateAllViews() override;
  void SetEditorTimer(UINT id, UINT elapse) override { SetTimer(id, elapse, nullptr); }
  void KillEditorTimer(UINT id) override { KillTimer(id); }
  CDC* GetEditorDC() override;
  CETextStyleMgr* GetEditorTextStyles() override;
  CRect GetEditorClientRect() override;
  CPoint GetEditorScrollPosition() override { return GetScrollPosition(); }
  void InvalidateZoomedRect(const CRect& zoomed) override;
  void ZoomEditorToPoint(CPoint normalPoint, double factor) override { ZoomToPoint(normalPoint, factor); }
  void ZoomEditorToRect(CSelectionRect* band) override { ZoomToRect(band, 0); }
  // The application's one score clipboard.
  CClipboard* GetScoreClipboard() override;
  void ScrollEditorTo(CPoint zoomed) override { ZoomedScroll(zoomed, 2, true); }

  // ---- Magnifier (the application's one CZoomWnd): this view paints it
  // while it is its active client.
  // Follows the pointer (a client point): the image position under it.
  void SetupZoomWnd(CPoint point);
  // Messages 2049 and 2050 from the magnifier: wParam its device context.
  LRESULT OnZoomWindowErase(WPARAM wParam, LPARAM lParam);
  LRESULT OnZoomWindowPaint(WPARAM wParam, LPARAM lParam);
  // Commands 285 to 287 (zoom) and 288 (show or hide).
  virtual void OnRangeZoomWnd(UINT nID);
  virtual void OnUpdateRangeZoomWnd(CCmdUI* pCmdUI);
  void OnDestroy() override;
  int GetZoomImageIndex() const { return m_nZoomImageIndex; }

  // ---- Modification bracket: a modification that breaks the score's
  // synchronisation with its page images opens the magnifier (command 288)
  // in place of the side-by-side image.
  void BeginScoreModify();
  void FinishScoreModify(bool reset);

  // The next paint leaves out the highlight and band pass (auto-scroll).
  void SkipHighlightOnce() override { m_bSkipHighlightOnce = true; }
  bool IsSkippingHighlightOnce() const { return m_bSkipHighlightOnce; }
  void UpdateEditorWindow() override { UpdateWindow(); }

  // ---- Mouse and palette commands (COrkenna4ViewInput.cpp): a button or
  // move in the score pane goes to the controller in document coordinates
  // (client point plus scroll position less the ruler strips); a palette
  // command sets its state and insert mode.
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnRButtonDown(UINT nFlags, CPoint point) override;
  void OnRButtonUp(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnRButtonDblClk(UINT nFlags, CPoint point) override;
  // The palette's edit cursor over the score, the arrow over the rulers.
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  void SetEditCursor();
  // The cursor identifier the view showed last (32512 for the arrow).
  unsigned int GetShownCursor() const { return m_nShownCursor; }
  // The score's context menu (22502) at a client point: in arrow mode, and
  // in insert or delete mode without a palette command. OnScoreProperties
  // (32821) opens it at the pointer, kept inside the client area.
  enum : UINT { kScoreContextMenu = 22502, ID_SCORE_PROPERTIES = 32821, kArrowCursor = 32512 };
  bool OpensContextMenu() const;
  void ShowScoreProperties(CPoint point);
  virtual void OnScoreProperties();
  // Whether this pane hands the pointer to the controller: the score pane
  // always, the image pane in hand and zoom modes.
  bool PassesMouse() const;
  // Posts a move to where the pointer rests, so that the controller sees
  // it again after a button-up.
  void PostMouseAtRest();
  // A palette command (16400 to 16573) becomes the insert tool's; an open
  // text edit is finished first.
  virtual void OnRangeEMFPaletteCommands(UINT id);
  // Hand mode (33207): the pointer drags the page.
  virtual void OnEmfHand();
  virtual void OnUpdateEmfHand(CCmdUI* pCmdUI);
  CPoint ToDocument(CPoint client) const;
  bool IsScorePlaying() const override;

  // ---- Keyboard and mode commands (COrkenna4ViewKeys.cpp)
  // The page view modes.
  enum : UINT { ID_VIEW_LONG = 902, ID_VIEW_FACING = 903, ID_VIEW_HORIZONTAL = 904, ID_VIEW_VERTICAL = 905 };
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  // A typed character goes to the controller (the text being edited).
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  // Page Up and Page Down (32807, 32808): the previous or next page of the
  // score becomes current and both panes scroll to its top left corner.
  enum : UINT { ID_PREV_PAGE = 32807, ID_NEXT_PAGE = 32808 };
  virtual void OnNextPage();
  virtual void OnPrevPage();
  virtual void OnUpdateNextPage(CCmdUI* pCmdUI);
  virtual void OnUpdatePrevPage(CCmdUI* pCmdUI);
  void ShowPageAfter(bool next);
  // Go To (32876): the go-to dialog and the jump.
  enum : UINT { ID_GOTO = 32876 };
  virtual void OnGoto();
  // Insert Part Above and Below (32828, 32829): a new part from the
  // new-score dialog's part mode before or after the current part.
  enum : UINT { ID_PART_INSERT_ABOVE = 32828, ID_PART_INSERT_BELOW = 32829 };
  virtual void OnPartInsertAbove();
  virtual void OnPartInsertBelow();
  void InsertPartBeside(bool above);
  bool RunNewPartDialog(CScore* score, CPageInfo& page, CScoreSetup& setup, CSystemSetup& system,
                        CPageInfoManager& templates) override;
  // A new window on this view's document; its score view's controller.
  CScoreContext* OpenEditorInNewWindow() override;
  // The ending, expression and tempo dialogs for the controller.
  bool RunEndingDialog(unsigned long& endings) override;
  bool RunExpressionDialog(CString& text) override;
  bool RunTempoDialog(int& base, int& dots, int& bpm) override;
  bool RunNotePropertiesDialog(NotePropertiesChoice& choice) override;
  bool RunValueDialog(ValuePropertiesChoice& choice) override;
  bool RunArpeggioDialog(int& spread, bool& applyToAll, bool& setDefault) override;
  bool RunKeySignatureDialog(int& count, int& kind, bool& showChange) override;
  bool RunTimeSignatureDialog(int& numerator, int& denominator, bool& showChange) override;
  bool RunTrillDialog(int& speed, bool& applyToAll) override;
  bool RunBarlineDialog(BarlinePropertiesChoice& choice) override;
  bool RunTupletDialog(TupletPropertiesChoice& choice) override;
  void EditProgramChange(CMidiTrack* track, long time, int voice) override;
  bool RunChordDialog(const CGuitarChordChunk* start, CGuitarChordChunk& chord, IPropertiesOwner* properties) override;
  void RememberChord(const CGuitarChunkData& chord) override;
  int AskEditorQuestion(const CString& title, const CString& text, const CString& check, unsigned int kind,
                        bool& ticked) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  void OnMouseLeave() override;
  void SendEditorCommand(unsigned int id) override;
  void PostEditorCommand(unsigned int id) override;
  bool ConfirmEditorMessage(unsigned int message) override;
  virtual void OnEmfModeInsert();
  virtual void OnEmfModeDelete();
  virtual void OnEmfArrow();
  virtual void OnProgramChange();
  virtual void OnEmfSelect();
  virtual void OnImgzoom();
  virtual void OnEmfEditShape();
  virtual void OnEmfModeHidden();
  virtual void OnEmfModeAutoBeams();
  virtual void OnEmfModeAutoPunctuation();
  virtual void OnCancel();
  virtual void OnUpdateEmfModeInsert(CCmdUI* pCmdUI);
  virtual void OnUpdateEmfModeDelete(CCmdUI* pCmdUI);
  virtual void OnUpdateEmfArrow(CCmdUI* pCmdUI);
  virtual void OnUpdateProgramChange(CCmdUI* pCmdUI);
  virtual void OnUpdateEmfSelect(CCmdUI* pCmdUI);
  virtual void OnUpdateImgzoom(CCmdUI* pCmdUI);
  virtual void OnUpdateEmfEditShape(CCmdUI* pCmdUI);
  virtual void OnUpdateEmfModeHidden(CCmdUI* pCmdUI);
  virtual void OnUpdateEmfModeAutoBeams(CCmdUI* pCmdUI);
  virtual void OnUpdateEmfModeAutoPunctuation(CCmdUI* pCmdUI);
  // Quick keys: tie and dot (on, or insert and delete swapped), the beam
  // cycle, cluster or the last duration, delete mode and its command.
  virtual void OnQkTie();
  virtual void OnQkDot();
  virtual void OnQkBeam();
  virtual void OnQkSingleCluster();
  virtual void OnQkDelete();
  // ---- Page view modes (COrkenna4ViewCommands.cpp): the score's pages
  // side by side (904), one under another (905), facing (903), or as one
  // long line (902). The long view in a split window opens the magnifier in
  // place of the image pane; the other three close a magnifier the long
  // view opened (AutoCloseZoomWnd), never one the user opened.
  virtual void OnHorizontalView();
  virtual void OnVerticalView();
  virtual void OnFacingView();
  virtual void OnLongView();
  virtual void OnUpdateHorizontalView(CCmdUI* pCmdUI);
  virtual void OnUpdateVerticalView(CCmdUI* pCmdUI);
  virtual void OnUpdateFacingView(CCmdUI* pCmdUI);
  virtual void OnUpdateLongView(CCmdUI* pCmdUI);
  // Enabled; marked while the score shows the mode (the long view checked,
  // the others as radio items).
  void UpdateViewMode(CCmdUI* pCmdUI, int mode);
  void AutoCloseZoomWnd();
  // Two panes, the image pane open.
  bool ShowsImagePane() const;
  bool IsZoomWndAutoOpened() const { return m_bZoomWndAutoOpened; }

  // ---- Notation commands on the selection (COrkenna4ViewCommands.cpp):
  // the controller's edit, then the pages again where the edit moves
  // things, and every view of the document refreshed. Flip stems with
  // nothing to flip turns the stem direction of the notes put in next.
  enum : UINT {
    ID_BEAM_NOTES = 32776, ID_FLIP_STEMS = 32837, ID_SPLIT_VOICES = 32936, ID_VERTICAL_ALIGNMENT = 32901,
    ID_SWAP_STEMS = 63502, ID_HALF_BEAM_DIRECTION = 63547, ID_DELETE_SELECTED_ARTICULATIONS = 32900,
    ID_DEFAULT_VOICES = 32892, ID_UNIFY_SCORE = 32853
  };
  virtual void OnBeamNotes();
  virtual void OnFlipStems();
  virtual void OnSplitVoices();
  virtual void OnVerticalAlignment();
  virtual void OnSwapStems();
  virtual void OnHalfBeamDirection();
  virtual void OnDeleteSelectedArticulations();
  virtual void OnDefaultVoices();
  virtual void OnUpdateDefaultVoices(CCmdUI* pCmdUI);
  // The unify dialog and the unification of the part.
  virtual void OnUnifyScore();
  bool RunUnifyDialog(int largestStaves, UnifyScoreChoice& choice) override;

  // ---- Voices (COrkenna4ViewCommands.cpp). The voice button (32839)
  // turns voice-number mode on and drops the voice menu (300) under the
  // main frame's voice button; its items 300 to 304 choose the voice the
  // change-voice tool gives (1 to 4, 5 all). The colour commands 115 to 117
  // set how notes are coloured (hidden preference 160's two low bits: off,
  // by voice, by instrument); 33189 turns voice colours on and off. The
  // staff-name commands 63580 to 63585 set document preference 8240.
  enum : UINT {
    ID_VOICE_NUM = 32839, kVoiceMenu = 300, kVoiceColours = 1553, ID_VOICE_FIRST = 300, ID_VOICE_LAST = 304, ID_VOICE_COLORS_FIRST = 115,
    ID_VOICE_COLORS_LAST = 117, ID_VOICE_MODE = 33189, ID_SHOW_VOICE_NAME_FIRST = 63580,
    ID_SHOW_VOICE_NAME_LAST = 63585
  };
  virtual void OnVoiceNum();
  virtual void OnUpdateVoiceNum(CCmdUI* pCmdUI);
  virtual void OnRangeSetVoice(UINT nID);
  virtual void OnRangeVoiceColors(UINT nID);
  virtual void OnUpdateRangeVoiceColors(CCmdUI* pCmdUI);
  virtual void OnVoiceMode();
  virtual void OnUpdateVoiceMode(CCmdUI* pCmdUI);
  virtual void OnColorVoice();
  virtual void OnRangeShowVoiceName(UINT nID);
  virtual void OnUpdateRangeShowVoiceName(CCmdUI* pCmdUI);
  // The main frame's voice buttons follow the controller's voice and the
  // colour mode.
  void SetVoiceButton();

  // ---- Graphical-controller lanes (COrkenna4ViewCommands.cpp): the
  // velocity (32988) and tempo (32989) lanes over the score and their
  // modes 32980 to 32983 (invisible, background, foreground, transparent).
  enum : UINT { ID_GRCT_VELOCITY = 32988, ID_GRCT_TEMPO = 32989, ID_GRCT_MODE_FIRST = 32980, ID_GRCT_MODE_LAST = 32983 };
  virtual void OnGrCtDataView(UINT nID);
  virtual void OnUpdateGrCtDataView(CCmdUI* pCmdUI);
  virtual void OnRangeGraphicalControllers(UINT nID);
  virtual void OnUpdateRangeGraphicalControllers(CCmdUI* pCmdUI);

  // ---- Score structure, images and libraries (COrkenna4ViewStructure.cpp):
  // the controller's structure edit as one undoable action, then the pages
  // again where the edit moves lines, this view repainted and every view of
  // the document refreshed. The ossia commands act at the last click or
  // context-menu point.
  enum : UINT {
    ID_SYSTEM_INSERT_BELOW = 32830, ID_SYSTEM_INSERT_ABOVE = 32827, ID_SYSTEM_REMOVE = 32833,
    ID_STAFF_REMOVE = 32921, ID_PART_DELETE = 32831, ID_OSSIA_INSERT_ABOVE = 33213, ID_OSSIA_INSERT_BELOW = 33214,
    ID_OSSIA_REMOVE = 33215, ID_BRACKET = 32945, ID_ADD_EMPTY_PAGES = 906, ID_EDIT_GUCH_LIBRARY = 149,
    ID_IMAGE_ASSOCIATE = 32814, ID_SCORE_HEADER = 32888, ID_TEXT_STYLES = 33212, ID_MASTER_PERCUSSION_MAP = 22446,
    ID_STAFF_PROPERTIES = 35027, ID_STAFF_PROPERTIES_TAB = 33225
  };
  virtual void OnSystemInsertBelow();
  virtual void OnSystemInsertAbove();
  virtual void OnSystemRemove();
  virtual void OnStaffRemove();
  virtual void OnUpdateStaffRemove(CCmdUI* pCmdUI);
  // The staves and instruments dialog over the controller, in the line view
  // (32819) or in the master view to insert a staff (32917; enabled where a
  // staff can be shown beside the current one). OK New makes a new score
  // from the current part with the dialog's choices.
  enum : UINT { ID_SYSTEM_MANAGER = 32819, ID_STAFF_INSERT = 32917 };
  virtual void OnStaffInsert();
  virtual void OnUpdateStaffInsert(CCmdUI* pCmdUI);
  virtual void OnSystemManager();
  void ShowSystemManagerDlg(bool forceMaster);
  virtual void OnPartDelete();
  virtual void OnUpdatePartDelete(CCmdUI* pCmdUI);
  virtual void OnOssiaInsertAbove();
  virtual void OnOssiaInsertBelow();
  virtual void OnOssiaRemove();
  virtual void OnUpdateOssiaRemove(CCmdUI* pCmdUI);
  virtual void OnBracket();
  // The staff properties dialog on the staff at the last click; the second
  // asks for the staff to become a tablature.
  virtual void OnStaffProperties();
  virtual void OnStaffPropertiesTAB();
  int RunStaffPropertiesDialog(StaffPropertiesChoice& choice) override;
  bool RunBracketDialog(CBracketingInfo& snapshot) override;
  // The spacing and relink dialogs over the current line, which the view
  // shows highlighted (and with its spacing marks) while they run.
  enum : UINT { ID_SPACING = 35025, ID_RELINK = 32939 };
  virtual void OnSpacing();
  virtual void OnRelink();
  // One percussion map for all percussion staves of the current part;
  // enabled when the part has a percussion staff.
  virtual void OnMasterPercussionMap();
  virtual void OnUpdateMasterPercussionMap(CCmdUI* pCmdUI);
  bool RunDrumSetDialog(CDrumSet& map, int lines) override;
  // The score's automatic drum track (33174): its patterns over the bars
  // and the part that carries it.
  enum : UINT { ID_AUTOMATIC_DRUM_TRACK = 33174 };
  virtual void OnAutomaticDrumTrack();
  int RunAutoDrumTrackDialog(CDrumPatternList& list, CPart*& part, CDrumData& pattern) override;
  // A new MIDI document on the pattern, through the piano roll's template.
  void EditDrumPatternInNewDocument(const CDrumData& pattern) override;
  // A new drum score, through File > New.
  void NewDrumPatternDocument() override;
  virtual void OnAddEmptyPages();
  bool RunAddEmptyPagesDialog(int& lines, int& barsPerLine) override;
  // The score header: title, composer, part name and their fonts.
  virtual void OnScoreHeader();
  bool RunScoreHeaderDialog(ScoreHeaderFields& fields) override;
  // The text-styles dialog for the score (style 0 shown first); the texts
  // are measured again, the pages broken again and the views redrawn.
  virtual void OnTextStyles();
  int RunTextStyleDialog(int style, bool locked) override;
  // The chord library: the chord chooser over the document's settings.
  virtual void OnEditGuchLibrary();
  // The associate-images dialog: the chosen pairs stored in the score, the
  // window split when the score now has page images.
  virtual void OnImageAssociate();
  // Reached by no command: they keep their places among the handlers.
  virtual void OnDeleteEntirePart() {}
  virtual void OnSelectEntirePart() {}
  // A document opened from an autosave file: Save As is offered once, and
  // the next waiting autosave file may then be offered.
  void RetrievedSave();

  // A palette command's item: checked while checked and enabled, enabled
  // while enabled; the lyrics command (16530) is off while lyrics are
  // hidden (document preference 8247).
  virtual void OnUpdateRangeEMFPaletteCommands(CCmdUI* pCmdUI);

  // ---- Display, notation and lane commands (COrkenna4ViewScoreCommands.cpp)
  enum : UINT {
    ID_SHOW_MEASURE_NUMBERS = 63591, ID_SHOW_CHORD_NAME_AND_FRET = 63592, ID_SHOW_CHORD_NAME_ONLY = 63593,
    ID_SHOW_CHORD_NONE = 63595, ID_CHORD_ALIGN_BOTTOM = 63594, ID_LYRIC_SHOW = 63543, ID_LYRIC_HIDE = 63544,
    ID_SHOW_ERRORS = 32960, ID_SHOW_ACTIVE_STAFF = 32918, ID_PLAY_AS_WRITTEN = 32770,
    ID_DOCUMENT_SETTINGS = 35024, ID_APPLY_AUTO_BEAMS = 63546, ID_APPLY_AUTO_SPACE = 63545,
    ID_NORMALIZE_VELOCITY_FIRST = 33140, ID_NORMALIZE_VELOCITY_LAST = 33143, ID_NORMALIZE_TEMPO_FIRST = 33144,
    ID_NORMALIZE_TEMPO_LAST = 33147, ID_RESET_VELOCITY = 32991, ID_RESET_TEMPO = 32992,
    ID_FILE_SAVE_AS_WAV = 34112, ID_SAVE_MUSICXML_AND_OPEN = 32925
  };
  // Measure numbers off keeps the numbering (hidden document preference
  // 8299) that switching them on again gives back.
  virtual void OnShowMeasureNumbers();
  virtual void OnUpdateShowMeasureNumbers(CCmdUI* pCmdUI);
  // Chord symbols: name and diagram, name only, or nothing (document
  // preference 8194: 0, 2, 3); the pages are broken again.
  virtual void OnShowChordNameAndFret();
  virtual void OnUpdateShowChordNameAndFret(CCmdUI* pCmdUI);
  virtual void OnShowChordNameOnly();
  virtual void OnUpdateShowChordNameOnly(CCmdUI* pCmdUI);
  virtual void OnShowChordNone();
  virtual void OnUpdateShowChordNone(CCmdUI* pCmdUI);
  virtual void OnChordAlignBottom();
  virtual void OnUpdateChordAlignBottom(CCmdUI* pCmdUI);
  // Lyrics shown or hidden (document preference 8247).
  virtual void OnLyricShow();
  virtual void OnUpdateLyricShow(CCmdUI* pCmdUI);
  virtual void OnLyricHide();
  virtual void OnUpdateLyricHide(CCmdUI* pCmdUI);
  // Bars with errors marked (document preference 8252); the active staff
  // highlighted (application preference 65).
  virtual void OnShowErrors();
  virtual void OnUpdateShowErrors(CCmdUI* pCmdUI);
  virtual void OnShowActiveStaff();
  virtual void OnUpdateShowActiveStaff(CCmdUI* pCmdUI);
  // Playback ignores the bars' lock to their time signatures (document
  // preference 8321 at 1); the time positions follow.
  virtual void OnPlayAsWritten();
  virtual void OnUpdatePlayAsWritten(CCmdUI* pCmdUI);
  // The document's settings dialog; then the pages and the bar numbers.
  virtual void OnDocumentSettings();
  // Format Score (32947): the format dialog over the current part, as a
  // score modification.
  enum : UINT { ID_FORMAT_SCORE = 32947 };
  virtual void OnFormatScore();
  // Transpose (32851): the transpose dialog, then the chosen bars
  // transposed as one undoable step (COrkenna4ViewTranspose.cpp).
  enum : UINT { ID_TRANSPOSE = 32851 };
  virtual void OnTranspose();
  int RunFormatScoreDialog(FormatScoreChoice& choice) override;
  // Select All (57642): every symbol and bar of the current part.
  virtual void OnEditSelectAll();
  virtual void OnApplyAutoBeamsToSelectedMeasures();
  virtual void OnApplyAutoSpaceToSelectedMeasures();
  // The lanes: normalise velocities or tempi by 20 to 80 per cent, or
  // reset them (32991 velocities, 32992 tempi).
  virtual void OnRangeGrCtNormalizeVelocity(UINT nID);
  virtual void OnRangeGrCtNormalizeTempo(UINT nID);
  virtual void OnRangeGrCtReset(UINT nID);
  // Image information (32815): the current page's scanned image described;
  // offered while the page has one.
  enum : UINT { ID_IMAGE_INFO = 32815 };
  virtual void OnImageInfo();
  virtual void OnUpdateImageInfo(CCmdUI* pCmdUI);
  // Print (57607, 57608) and page setup (32818) are always offered.
  virtual void OnUpdateFilePrint(CCmdUI* pCmdUI);
  virtual void OnUpdatePageSetup(CCmdUI* pCmdUI);
  void ShowEditorMessage(unsigned int message) override;
  // ---- Export (COrkenna4ViewExport.cpp). Save as audio (34112): a WAVE
  // file rendered from a temporary MIDI file of the score, which is kept
  // only when the rendering failed (message 392). Export MusicXML and open
  // it in the notation program the user named (32925; offered only when
  // that program was found).
  virtual void OnFileSaveAsWav();
  virtual void OnUpdateFileSaveAsWav(CCmdUI* pCmdUI);
  virtual void OnSaveMusicXMLOpenFinale();
  virtual void OnUpdateSaveMusicXMLOpenFinale(CCmdUI* pCmdUI);

  // The number of paints of the view with its controller and document.
  int GetPaintedCount() const { return m_nPainted; }
  // The client rectangle the last paint drew (the bounds of its update area).
  const CRect& GetLastPaintArea() const { return m_lastPaintArea; }
  // Both rulers refilled by the controller (score panes only).
  void UpdateRulers();
  // A released ruler marker applied by the controller; all views updated.
  void OnRulerChange(int id, int position);
  // The rulers along the top and the left edge.
  CQZRuler& GetHorzRuler() { return m_horzRuler; }
  CQZRuler& GetVertRuler() { return m_vertRuler; }
  // Whether the score was synchronised with its page images when the
  // current modification began.
  bool WasImageSynchro() const { return m_bWasImageSynchro; }

 private:
  // The axis the splitter's arrangement shares between the panes: true for
  // horizontal scrolling (panes side by side).
  bool MirrorsHorizontal() const;
  // The status bar's view-mode buttons, the views, after a view mode change.
  void SwitchViewMode(int mode);
  // The pages again and every view refreshed, after a notation command.
  void AfterNotationCommand(bool relayout);
  // After a display preference changed: the pages broken again when asked,
  // the window invalidated when asked, every view refreshed.
  void AfterDisplayChange(bool relayout, bool invalidate);
  void SetChordDisplay(int value);
  void CheckChordDisplay(CCmdUI* pCmdUI, int value);
  void SetLyricsHidden(bool hidden);
  // Sets an exclusive editing mode (and reloads the cursor, updating the
  // views when asked); a toggled mode remembers the mode it replaces.
  void SetEditingMode(uint32_t mode, bool update);
  // Paste or paste replacing as the tool (see OnEditPaste).
  void ChoosePasteTool(uint32_t mode);
  void ToggleEditingMode(uint32_t mode);
  void QuickToggle(unsigned int command);
  // The start-up step of timer 5; false while it must wait.
  bool StartUpStep();

 public:
  // Once for a document that recognition has just made: the summary of the
  // run (application preference 8249), whose answer may open the page
  // images as image documents (then no save is offered) or ask for the
  // system manager; then, with preference 8250, Save As is posted.
  void PostRecogDialogs();
  // Opens the MIDI console over this document (with `console` false, one
  // already open for another document is closed again right after) and, with
  // `console` set, moves it to the desktop's top right corner. The editor flag
  // asks for the plug-in instrument editor, which comes with the plug-in host;
  // no plug-in instruments are in use without it, so the flag changes nothing.
  void ShowConsoleAndAriaEditor(bool console, bool editor);

 private:
  // Hint 1: the notes of a played note's tie chain highlighted or not.
  void ShowPlayHighlight(CObject* pHint);

  int m_nPaneIndex;
  int m_nPaneCount;
  // The long view opened the magnifier (set in both panes).
  bool m_bZoomWndAutoOpened = false;
  bool m_bSyncingScroll;
  CPoint m_ptLastClick;
  unsigned int m_nShownCursor = 0;
  int m_nZoomImageIndex;
  bool m_bPrintToPDF;
  bool m_bWasImageSynchro;
  CScoreDC* m_pPrintDC;       // owned, during a print run
  CScoreContext* m_pContext;  // owned
  bool m_bSkipHighlightOnce;
  int m_nPainted;
  CRect m_lastPaintArea;
  uint32_t m_nSavedPaletteFlags;
  ScorePreviewState* m_pPreviewState;  // owned; null outside print preview
  CQZRuler m_horzRuler;
  CQZRuler m_vertRuler;
};
