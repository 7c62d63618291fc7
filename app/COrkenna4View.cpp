// COrkenna4View: construction, panes, updates, drawing, scrolling between
// panes, zoom, status bar and timers.
#include "app/COrkenna4View.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/CEMFSplitter.h"
#include "app/COrkenna4App.h"
#include "app/CMainFrame.h"
#include "app/COrkenna4Doc.h"
#include "framework/foundation/AfxState.h"
#include "editing/CClipboard.h"
#include "editing/CScoreContext.h"
#include "editing/CZoomWnd.h"
#include "framework/windows/CCmdUI.h"
#include "framework/drawing/CBitmap.h"
#include "framework/drawing/CDC.h"
#include "framework/foundation/Win32Memory.h"
#include "platform/graphics/GraphicsContext.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32MessageCodes.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CStatusBarMac.h"
#include "framework/windows/Win32Windows.h"
#include "layout/CQVFPage.h"
#include "midi-ui/CMidiConsole.h"
#include "playback/state/CPlayHints.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "services/CHint.h"
#include "layout/ScorePdfPrinting.h"
#include "score-model/structure/CPart.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "midi-ui/CMidiPlayRangeDialog.h"
#include "operations/CUndoManager.h"
#include "score-model/structure/CScore.h"
#include "services/CGProperties.h"
#include "score-model/structure/CAssociatedImage.h"
#include "ui/CTaskDlg.h"
#include "ui/CSummaryAfterRecogDlg.h"
#include "app/COrkenna4ViewStructure.h"

IMPLEMENT_DYNCREATE(COrkenna4View, CScrollZoomView)

namespace {

const COLORREF kDeskColour = RGB(0xCC, 0xCC, 0xCC);
// The periods are in milliseconds: the autosave is called once a minute, the start-up step is
// tried each second, and the end of a busy operation is looked for twice a second.
const UINT kAutoSaveTimerPeriod = 60000;
const UINT kStartUpTimerPeriod = 1000;
const UINT kBusyTimerPeriod = 500;
// Strings: the part and page of the status bar, the busy text, the offer to
// save a recovered score.
const UINT IDS_STATUS_PART = 24694;
const UINT IDS_STATUS_PAGE = 24695;
const UINT IDS_BUSY = 63056;
const UINT IDS_SAVE_RECOVERED = 50036;
// After a recognition: offer Save As (application preference); the system
// manager's command.
const UINT IDP_SAVE_AFTER_RECOGNITION = 8250;
const UINT IDP_UNIFY_AFTER_RECOGNITION = 530;
// Open the MIDI console with each document.
const UINT IDP_OPEN_CONSOLE = 83;
// The desktop's work area, and the width of a window's edge.
const UINT kWorkAreaParameter = 48;
const int kEdgeWidthMetric = 45;
const UINT ID_SYSTEM_MANAGER = 32819;
const UINT IDP_MEASURE_UNIT = 48;
// Update hints: a full refresh, the page images changed.
const LPARAM kHintRefresh = 0;
const LPARAM kHintImages = 3;
// The magnifier command: it replaces the side-by-side page image once the
// score no longer follows its images.
const UINT ID_MAGNIFIER = 288;
// The document's conversion of its MIDI model into a score.
const UINT kCmdConvertMidiToScore = 32890;
const int kStatusPanes = 11;
// A tie chain longer than this is taken as a broken (circular) chain.
const int kMaxTieChain = 4096;

// The bitmap pixel for pixel with its top left at the point.
void DrawBitmapAt(CDC* dc, CBitmap* bitmap, CPoint at) {
  plat::GraphicsContext* gc = AfxContextFromHdc(dc->GetSafeHdc());
  BITMAP size{};
  // Without a graphics context, an image or a readable size nothing is drawn.
  if (gc == nullptr || bitmap->GetImage() == nullptr || !bitmap->GetBitmap(&size)) return;
  // The image goes straight to the graphics context, so the viewport origin is added by hand: the
  // point (-40, -10) with an origin of (5, 5) lands at (-35, -5).
  const CPoint org = dc->GetViewportOrg();
  const plat::Rect r{{double(at.x + org.x), double(at.y + org.y)}, {double(size.bmWidth), double(size.bmHeight)}};
  gc->drawImageTopDown(r, bitmap->GetImage());
}

// Null when the view has no frame window or the frame has no bar yet. The callers test for this
// and then leave the status display alone.
CStatusBarMac* StatusBarOf(const CWnd* view) {
  auto* frame = dynamic_cast<CFrameWnd*>(view->GetParentFrame());
  return frame != nullptr ? frame->m_pStatusBarMac : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(COrkenna4View, CScrollZoomView)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_ACTIVATE()
  ON_WM_SETFOCUS()
  ON_WM_CLOSE()
  ON_COMMAND(COrkenna4View::ID_SAVE_AS_PDF, OnSaveAsPDF)
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_SAVE_AS_PDF, OnUpdateSaveAsPDF)
  ON_COMMAND(COrkenna4View::ID_PRINT, OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
  ON_COMMAND(COrkenna4View::ID_PRINT_PREVIEW, OnFilePrintPreview)
  ON_COMMAND(COrkenna4View::ID_PRINT_PREVIEW_MENU, OnFilePrintPreview)
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_PRINT_PREVIEW_MENU, OnUpdateFilePrintPreview)
  ON_COMMAND(COrkenna4View::ID_RETURN_FROM_PREVIEW, OnReturnFromPrintPreview)
  ON_COMMAND(COrkenna4View::ID_PAGE_SETUP, OnPageSetup)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_MOUSEMOVE()
  {WM_RBUTTONDBLCLK, 0, 0, 0, AfxSig_v_wp,
   AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &COrkenna4View::OnRButtonDblClk)},
  ON_WM_SETCURSOR()
  ON_COMMAND(COrkenna4View::ID_SCORE_PROPERTIES, OnScoreProperties)
  ON_COMMAND_RANGE(PAL_FIRST_COMMAND, PAL_LAST_COMMAND, OnRangeEMFPaletteCommands)
  ON_COMMAND(COrkenna4View::ID_HAND_MODE, OnEmfHand)
  ON_WM_DESTROY()
  ON_MESSAGE(CZoomWnd::WM_ZOOMWND_ERASE, OnZoomWindowErase)
  ON_MESSAGE(CZoomWnd::WM_ZOOMWND_PAINT, OnZoomWindowPaint)
  ON_COMMAND_RANGE(CZoomWnd::ID_ZOOMWND_100, CZoomWnd::ID_ZOOMWND_TOGGLE, OnRangeZoomWnd)
  ON_UPDATE_COMMAND_UI(CZoomWnd::ID_ZOOMWND_100, OnUpdateRangeZoomWnd)
  ON_UPDATE_COMMAND_UI(CZoomWnd::ID_ZOOMWND_50, OnUpdateRangeZoomWnd)
  ON_UPDATE_COMMAND_UI(CZoomWnd::ID_ZOOMWND_25, OnUpdateRangeZoomWnd)
  ON_UPDATE_COMMAND_UI(CZoomWnd::ID_ZOOMWND_TOGGLE, OnUpdateRangeZoomWnd)
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_HAND_MODE, OnUpdateEmfHand)
  ON_COMMAND(34110, OnEditUndoNarrow)
  ON_COMMAND(57635, OnEditCut)
  ON_COMMAND(57632, OnEditClear)
  ON_COMMAND(57634, OnEditCopy)
  ON_COMMAND(57637, OnEditPaste)
  ON_COMMAND(57639, OnEditPasteReplace)
  ON_COMMAND(34111, OnEditRedoNarrow)
  ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
  ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
  ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
  ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  ON_COMMAND(COrkenna4View::ID_NEXT_PAGE, OnNextPage)
  ON_COMMAND(COrkenna4View::ID_PART_INSERT_ABOVE, OnPartInsertAbove)
  ON_COMMAND(COrkenna4View::ID_PART_INSERT_BELOW, OnPartInsertBelow)
  ON_COMMAND(COrkenna4View::ID_PREV_PAGE, OnPrevPage)
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_NEXT_PAGE, OnUpdateNextPage)
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_PREV_PAGE, OnUpdatePrevPage)
  ON_COMMAND(COrkenna4View::ID_GOTO, OnGoto)
  ON_WM_KEYUP()
  ON_WM_LBUTTONDBLCLK()
  ON_COMMAND(32834, OnEmfModeInsert)
  ON_COMMAND(32845, OnEmfModeInsert)
  ON_UPDATE_COMMAND_UI(32834, OnUpdateEmfModeInsert)
  ON_COMMAND(32836, OnEmfModeDelete)
  ON_UPDATE_COMMAND_UI(32836, OnUpdateEmfModeDelete)
  ON_COMMAND(33186, OnEmfArrow)
  ON_UPDATE_COMMAND_UI(33186, OnUpdateEmfArrow)
  ON_COMMAND(22464, OnProgramChange)
  ON_UPDATE_COMMAND_UI(22464, OnUpdateProgramChange)
  ON_COMMAND(32855, OnEmfSelect)
  ON_UPDATE_COMMAND_UI(32855, OnUpdateEmfSelect)
  ON_COMMAND(375, OnImgzoom)
  ON_UPDATE_COMMAND_UI(375, OnUpdateImgzoom)
  ON_COMMAND(32957, OnEmfEditShape)
  ON_UPDATE_COMMAND_UI(32957, OnUpdateEmfEditShape)
  ON_COMMAND(33159, OnEmfModeHidden)
  ON_UPDATE_COMMAND_UI(33159, OnUpdateEmfModeHidden)
  ON_COMMAND(63506, OnEmfModeAutoBeams)
  ON_UPDATE_COMMAND_UI(63506, OnUpdateEmfModeAutoBeams)
  ON_COMMAND(63505, OnEmfModeAutoPunctuation)
  ON_UPDATE_COMMAND_UI(63505, OnUpdateEmfModeAutoPunctuation)
  ON_COMMAND(2, OnCancel)
  ON_COMMAND(32849, OnQkTie)
  ON_COMMAND(32848, OnQkDot)
  ON_COMMAND(32850, OnQkBeam)
  ON_COMMAND(32879, OnQkSingleCluster)
  ON_COMMAND(32878, OnQkDelete)
  ON_COMMAND(COrkenna4View::ID_VIEW_HORIZONTAL, OnHorizontalView)
  ON_COMMAND(COrkenna4View::ID_VIEW_VERTICAL, OnVerticalView)
  ON_COMMAND(COrkenna4View::ID_VIEW_FACING, OnFacingView)
  ON_COMMAND(COrkenna4View::ID_VIEW_LONG, OnLongView)
  ON_COMMAND(COrkenna4View::ID_BEAM_NOTES, OnBeamNotes)
  ON_COMMAND(COrkenna4View::ID_FLIP_STEMS, OnFlipStems)
  ON_COMMAND(COrkenna4View::ID_SPLIT_VOICES, OnSplitVoices)
  ON_COMMAND(COrkenna4View::ID_VERTICAL_ALIGNMENT, OnVerticalAlignment)
  ON_COMMAND(COrkenna4View::ID_SWAP_STEMS, OnSwapStems)
  ON_COMMAND(COrkenna4View::ID_HALF_BEAM_DIRECTION, OnHalfBeamDirection)
  ON_COMMAND(COrkenna4View::ID_DELETE_SELECTED_ARTICULATIONS, OnDeleteSelectedArticulations)
  ON_COMMAND(COrkenna4View::ID_DEFAULT_VOICES, OnDefaultVoices)
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_DEFAULT_VOICES, OnUpdateDefaultVoices)
  ON_COMMAND(COrkenna4View::ID_UNIFY_SCORE, OnUnifyScore)
  ON_COMMAND(COrkenna4View::ID_VOICE_NUM, OnVoiceNum)
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_VOICE_NUM, OnUpdateVoiceNum)
  ON_COMMAND_RANGE(COrkenna4View::ID_VOICE_FIRST, COrkenna4View::ID_VOICE_LAST, OnRangeSetVoice)
  ON_COMMAND_RANGE(COrkenna4View::ID_VOICE_COLORS_FIRST, COrkenna4View::ID_VOICE_COLORS_LAST, OnRangeVoiceColors)
  ON_UPDATE_COMMAND_UI_RANGE(COrkenna4View::ID_VOICE_COLORS_FIRST, COrkenna4View::ID_VOICE_COLORS_LAST,
                             OnUpdateRangeVoiceColors)
  ON_COMMAND(COrkenna4View::ID_VOICE_MODE, OnVoiceMode)
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_VOICE_MODE, OnUpdateVoiceMode)
  ON_COMMAND_RANGE(COrkenna4View::ID_SHOW_VOICE_NAME_FIRST, COrkenna4View::ID_SHOW_VOICE_NAME_LAST,
                   OnRangeShowVoiceName)
  ON_UPDATE_COMMAND_UI_RANGE(COrkenna4View::ID_SHOW_VOICE_NAME_FIRST, COrkenna4View::ID_SHOW_VOICE_NAME_LAST,
                             OnUpdateRangeShowVoiceName)
  ON_UPDATE_COMMAND_UI_RANGE(PAL_FIRST_COMMAND, PAL_LAST_COMMAND, OnUpdateRangeEMFPaletteCommands)
  ON_COMMAND_RANGE(COrkenna4View::ID_GRCT_VELOCITY, COrkenna4View::ID_GRCT_TEMPO, OnGrCtDataView)
  ON_UPDATE_COMMAND_UI_RANGE(COrkenna4View::ID_GRCT_VELOCITY, COrkenna4View::ID_GRCT_TEMPO, OnUpdateGrCtDataView)
  ON_COMMAND_RANGE(COrkenna4View::ID_GRCT_MODE_FIRST, COrkenna4View::ID_GRCT_MODE_LAST, OnRangeGraphicalControllers)
  ON_UPDATE_COMMAND_UI_RANGE(COrkenna4View::ID_GRCT_MODE_FIRST, COrkenna4View::ID_GRCT_MODE_LAST,
                             OnUpdateRangeGraphicalControllers)
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_VIEW_LONG, OnUpdateLongView)
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_VIEW_FACING, OnUpdateFacingView)
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_VIEW_HORIZONTAL, OnUpdateHorizontalView)
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_VIEW_VERTICAL, OnUpdateVerticalView)
#include "app/COrkenna4ViewScoreCommandsMap.inc"
  ORKENNA4VIEW_STRUCTURE_COMMANDS()
END_MESSAGE_MAP()

COrkenna4View::COrkenna4View()
    : m_nPaneIndex(0),
      m_nPaneCount(0),
      m_bSyncingScroll(false),
      m_ptLastClick(0, 0),
      m_nZoomImageIndex(-1),
      m_bPrintToPDF(false),
      m_bWasImageSynchro(false),
      m_pPrintDC(nullptr),
      m_pContext(nullptr),
      m_bSkipHighlightOnce(false),
      m_nPainted(0),
      m_nSavedPaletteFlags(0),
      m_pPreviewState(nullptr),
      m_horzRuler(false),
      m_vertRuler(true) {
  SetStrips(kRulerStrip, kRulerStrip);
  m_horzRuler.Initialize(this);
  m_vertRuler.Initialize(this);
  m_zoom = 0.0;  // no zoom chosen yet
  theZoomWnd.CreateEx();
}

COrkenna4View::~COrkenna4View() {
  delete m_pContext;
  delete m_pPrintDC;
  delete m_pPreviewState;
  // The main frame keeps a pointer to the score view last in focus, set by OnSetFocus and
  // OnActivateView. It has to let go of this one before the view is gone.
  if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) main->ForgetScoreView(this);
}

COrkenna4Doc* COrkenna4View::GetDocument() const { return dynamic_cast<COrkenna4Doc*>(m_pDocument); }

CScore* COrkenna4View::GetScore() const {
  COrkenna4Doc* doc = GetDocument();
  return doc != nullptr ? doc->GetScore() : nullptr;
}

// ---- Panes --------------------------------------------------------------------------

CSplitterWnd* COrkenna4View::GetSplitter() const { return dynamic_cast<CSplitterWnd*>(GetParent()); }

// Returns this view itself, not null, when there is no second pane. Callers that must not act on
// themselves compare the result with this.
COrkenna4View* COrkenna4View::GetOtherPane() const {
  auto* splitter = dynamic_cast<CEMFSplitter*>(GetParent());
  if (splitter == nullptr || m_nPaneCount < 2) return const_cast<COrkenna4View*>(this);
  for (int i = 0; i < splitter->GetCount(); ++i) {
    auto* pane = dynamic_cast<COrkenna4View*>(splitter->GetPane(i));
    if (pane != nullptr && pane != this) return pane;
  }
  return const_cast<COrkenna4View*>(this);
}

// Decides which scroll direction the panes share: horizontal in the splitter's kVertical mode,
// vertical in the other modes.
bool COrkenna4View::MirrorsHorizontal() const {
  auto* splitter = dynamic_cast<CEMFSplitter*>(GetParent());
  return splitter != nullptr && splitter->GetMode() == CEMFSplitter::kVertical;
}

// ---- Creation and updates --------------------------------------------------------------

int COrkenna4View::OnCreate(LPCREATESTRUCT lpcs) {
  if (CScrollZoomView::OnCreate(lpcs) == -1) return -1;
  // Ticks until StartUpStep finds the document ready, because the window is created before its
  // document can be used.
  SetTimer(kStartUpTimer, kStartUpTimerPeriod, nullptr);
  auto* frame = dynamic_cast<CFrameWnd*>(GetParentFrame());
  // The bar belongs to the frame, so a second pane in the same frame finds it there and makes no
  // other.
  if (frame != nullptr && frame->m_pStatusBarMac == nullptr) {
    if (CStatusBarMac* bar = frame->MacCreateStatusBar(kStatusPanes)) {
      // Pairs of pane number and width. The numbers must stay below kStatusPanes, and the
      // StatusBar methods write to 1, 2, 3, 4 and 10 of them.
      const int sizes[][2] = {{1, 70}, {2, 70}, {3, 100}, {4, 200}, {6, 30},
                              {7, 30}, {8, 30}, {9, 30}, {5, 30}, {10, 35}};
      for (const auto& s : sizes) bar->SetPaneSize(s[0], s[1]);
    }
  }
  return 0;
}

void COrkenna4View::OnInitialUpdate() {
  double zoom = m_zoom;
  CScrollZoomView::OnInitialUpdate();
  // A second pane opens at the zoom of the first, so both show the same scale. A zoom of 0 counts
  // as not chosen and leads to 100 percent.
  if (m_nPaneCount == 2) zoom = GetOtherPane()->GetZoom();
  if (zoom > 0)
    Zoom(zoom, nullptr, nullptr);
  else
    OnRangeZoom(kZoom100);
  CScore* score = GetScore();
  // A score with page images opens beside them: the image pane, closed or
  // not made yet, gets half of the window (as a share: a window not laid
  // out yet has no height to halve).
  if (auto* splitter = dynamic_cast<CEMFSplitter*>(GetParent());
      splitter != nullptr && score != nullptr && score->HasAssociatedImages()) {
    // The split position at which the image pane is shut depends on the mode: 1.0 for kVertical,
    // 0.0 otherwise.
    const float closed = splitter->GetMode() == CEMFSplitter::kVertical ? 1.0f : 0.0f;
    // A split that the user has already opened is left where it is; only a missing or closed pane
    // is given its half.
    if (m_nPaneCount < 2 || splitter->GetSplitPos() == closed) {
      splitter->SetSplitPos(0.5f);
      // The image hint makes the controllers build their zoomed page images again now that the
      // panes have changed.
      if (CDocument* doc = GetDocument()) doc->UpdateAllViews(nullptr, kHintImages, nullptr);
    }
  }
  OnUpdate(nullptr, kHintRefresh, nullptr);
  // A MIDI file opened to become a score: its window asks its document for
  // the conversion at once.
  COrkenna4App* app = GetOrkennaApp();
  COrkenna4Doc* doc = GetDocument();
  // The request is taken only by a view whose document has MIDI and no score, so another window
  // opening meanwhile does not use it up.
  if (app != nullptr && (app->m_nRequestFlags & kRequestConvertOpenedMidi) && doc != nullptr && !doc->HasScore() &&
      doc->HasMidi()) {
    // Cleared before the command is posted, so one view alone asks for the conversion. Posting
    // lets this method finish before the conversion dialog opens.
    app->m_nRequestFlags &= ~unsigned(kRequestConvertOpenedMidi);
    PostMessage(WM_COMMAND, kCmdConvertMidiToScore);
  }
  // Enters this window among the magnifier's servers; OnDestroy takes it out again.
  theZoomWnd.PushServer(m_hWnd);
  SetTimer(kAutoSaveTimer, kAutoSaveTimerPeriod, nullptr);
}

void COrkenna4View::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
  COrkenna4Doc* doc = GetDocument();
  // The controller is made on the first update that finds a score. A document with MIDI alone
  // never gets past this point, so m_pContext stays null there and other methods have to test it.
  if (m_pContext == nullptr) {
    if (doc == nullptr || !doc->HasScore()) return;
    // A score the document could not lay out (it had no view to measure its
    // texts with) is laid out by its first view. Either way the view makes
    // the rectangles it hits and highlights.
    CScore* score = doc->GetScore();
    if (score->GetNumOfPages() == 0) {
      MeasureScoreTexts(*score);
      score->RearrangePages(nullptr);
    }
    score->CreateAllChunkRectangles();
    m_pContext = new CScoreContext(score, doc->GetOperator(), this);
    // The controller measures its workspace by the zoom, so it must have the value before the
    // refresh below asks for the dimensions.
    m_pContext->SetZoom(m_zoom);
  }
  // Nothing is refreshed for a controller that does not validate, as the steps below read its
  // part, page and workspace.
  if (!m_pContext->Validate()) return;
  if (lHint == kHintRefresh) {
    RefreshViewState(true);
  } else if (lHint == HINT_PLAY_HIGHLIGHT) {
    if (!IsImagePane()) ShowPlayHighlight(pHint);
  } else if (lHint == kHintImages) {
    m_pContext->RecreateZoomedImages();
    Invalidate(TRUE);
  }
}

// Needs a controller: m_pContext is used without a test, and both callers make sure of it first.
// With invalidate false the caller is left to choose what is painted again.
void COrkenna4View::RefreshViewState(bool invalidate) {
  if (!IsImagePane()) {
    CScore* score = GetScore();
    CPart* part = m_pContext->GetPart();
    // Part and page numbers count from 0 in the model and from 1 on the status bar, hence the
    // added 1.
    StatusBarPart(score->GetPartNum(part) + 1, score->GetNumOfParts());
    if (part != nullptr) StatusBarPage(part->GetNumOfPage(m_pContext->GetPage()) + 1, part->GetNumberOfPages());
    StatusBarSize(m_pContext->GetCurrentPageTemplateSizeDescription());
    // Rounds up, so a zoom of 66.2 percent is shown as 67.
    StatusBarZoom(int(std::ceil(GetEffectiveZoom())));
  }
  UpdateRulers();
  if (invalidate) Invalidate(FALSE);
  CRect client;
  GetClientRect(&client);
  const CSize workspace = m_pContext->GetWorkspaceDimension();
  // One line step is 36 pixels at full size and follows the zoom: at 0.5 it is 18.
  const int line = int(m_zoom * 36);
  // A quarter of the client size is added, so the end of the score can be scrolled clear of the
  // edge: a workspace of 1000 by 800 in a client of 400 by 200 gives 1100 by 850.
  const CSize total(workspace.cx + client.Width() / 4, workspace.cy + client.Height() / 4);
  // Setting the same sizes again scrolls to where the pane is and paints
  // it whole: a refresh that paints only bands keeps sizes that stand.
  if (invalidate || total != GetTotalSize() || CSize(line, line) != GetLineSize())
    SetScrollSizes(total, CSize(line, line));
  if (theZoomWnd.IsActive()) theZoomWnd.Update(nullptr, 0, TRUE);
}

void COrkenna4View::RefreshAfterEdit() {
  std::vector<CRect> bands;
  const CRect shown = ShownWorkspace();
  // Without usable bands there is no telling what changed, so this pane and all views of the
  // document are refreshed whole.
  if (m_pContext == nullptr || !m_pContext->TakeChangedBands(bands, &shown)) {
    Invalidate(FALSE);
    UpdateAllViews();
    return;
  }
  // This pane paints again only the bands that show something else, and
  // its rulers when their markers moved; the document's other views are
  // refreshed whole.
  const auto markers = [](const CQZRuler& ruler) {
    // Copies the markers into plain numbers, so the state before the refresh can be compared by
    // value with the state after it.
    std::vector<int> out;
    for (const CQZRulerPos& p : ruler.Positions())
      out.insert(out.end(), {int(p.m_bTopLeft), int(p.m_bTab), int(p.m_crLight), int(p.m_crDark), int(p.m_crFill),
                             int(p.m_nID), p.m_nPos});
    return out;
  };
  // Taken before RefreshViewState, which updates the rulers. Taken later, both copies would be
  // equal and a moved marker would stay unpainted.
  const std::vector<int> horizontal = markers(m_horzRuler), vertical = markers(m_vertRuler);
  if (m_pContext->Validate()) RefreshViewState(false);
  // Comes after the refresh, because the bands are placed by the scroll position and new scroll
  // sizes may have changed that.
  for (const CRect& band : bands) InvalidateZoomedRect(band);
  CRect client;
  GetClientRect(&client);
  // A strip of width 0 means that no ruler is shown on that side, so there is nothing to paint.
  if (m_topStrip > 0 && markers(m_horzRuler) != horizontal) {
    CRect strip(0, 0, client.right, m_topStrip);
    InvalidateRect(&strip, FALSE);
  }
  if (m_leftStrip > 0 && markers(m_vertRuler) != vertical) {
    CRect strip(0, 0, m_leftStrip, client.bottom);
    InvalidateRect(&strip, FALSE);
  }
  // Passing this view as the sender leaves it out of the update; otherwise the full refresh would
  // undo the saving made by the bands.
  if (CDocument* doc = GetDocument()) doc->UpdateAllViews(this, kHintRefresh, nullptr);
}

// ---- Drawing ------------------------------------------------------------------------------

void COrkenna4View::OnDraw(CDC* pDC) {
  if (m_pContext == nullptr || pDC == nullptr) return;
  CRect client;
  GetClientRect(&client);
  // The pane's own paint draws only what the window asks for: the bounds
  // of its update area, which the paint's context is clipped to.
  CRect update = client;
  CRect asked;
  // The narrowing holds only for a paint into this very window. For a printer or another window's
  // context the whole client area is drawn.
  if (!pDC->IsPrinting() && pDC->GetWindow() == this && pDC->GetOutputClipBox(&asked))
    update.IntersectRect(&client, &asked);
  const CPoint scroll = GetScrollPosition();
  CRect rect = client;
  rect.OffsetRect(scroll);
  pDC->FillSolidRect(update.left, update.top, update.Width(), update.Height(), kDeskColour);
  COrkenna4Doc* doc = GetDocument();
  if (doc == nullptr) return;
  ++m_nPainted;
  m_lastPaintArea = update;
  // While an operation runs the score is not drawn at all. The pane shows the busy text, and the
  // timer set here paints it again when the operation has ended.
  if (doc->IsDuringOperation()) {
    CString busy;
    busy.LoadString(IDS_BUSY);
    pDC->TextOut(0, 0, busy);
    SetTimer(kBusyTimer, kBusyTimerPeriod, nullptr);
    return;
  }
  // On the screen the score starts beside the ruler strips. With a strip of 20 and a scroll
  // position of 300 the origin is -280, so workspace 300 falls on client 20. In print there are no
  // strips.
  const CPoint origin = pDC->IsPrinting() ? CPoint(-rect.left, -rect.top)
                                          : CPoint(m_leftStrip - rect.left, m_topStrip - rect.top);
  const CPoint oldOrigin = pDC->SetViewportOrg(origin);
  // The score's part of the update area, in the workspace.
  if (update != client) {
    // Moves the update area from the client to the workspace by the same origin: with an origin of
    // -280, client 50 becomes workspace 330.
    rect = update;
    rect.OffsetRect(-origin.x, -origin.y);
  }
  if (IsImagePane())
    m_pContext->DrawImages(pDC, rect);
  else
    m_pContext->DrawScore(pDC, rect);
  pDC->SetViewportOrg(oldOrigin);
  // The rulers over their strips, opaque, from the client's top left.
  if (!pDC->IsPrinting()) {
    // The rulers are placed in client coordinates and must not move with the score, so the origin
    // is 0 while they are drawn.
    const CPoint before = pDC->SetViewportOrg(0, 0);
    pDC->Mac_MakeOpaque();
    m_horzRuler.Draw(pDC);
    m_vertRuler.Draw(pDC);
    pDC->Mac_SetupTransparency();
    pDC->SetViewportOrg(before);
  }
  // Holds for one paint: the flag is lowered by the paint that obeys it, and the next one
  // highlights as usual.
  if (m_bSkipHighlightOnce) {
    m_bSkipHighlightOnce = false;
  } else if (!IsImagePane() && !pDC->IsPrinting()) {
    // The current symbol highlighted again, and the band over the fresh
    // paint: drawn whole, nothing of an earlier one to erase.
    m_pContext->HilightCurrent();
    m_pContext->Validate();
    m_pContext->ActivateSelectionRect(true);
    m_pContext->DrawSelectionRectangle();
    m_pContext->UpdateSelectionFromChunks();
  }
  Mac_InvalidateStoredState();
  if (COrkenna4App* app = GetOrkennaApp()) app->NoteDocumentDrawn();
}

// ---- Timers ---------------------------------------------------------------------------------

void COrkenna4View::OnTimer(UINT_PTR nIDEvent) {
  COrkenna4Doc* doc = GetDocument();
  switch (nIDEvent) {
    case kAutoSaveTimer:
      if (doc != nullptr) doc->GetAutoSave().TimerAutoSave();
      break;
    case kStartUpTimer:
      // StartUpStep kills its timer once the document is ready. Until then the tick ends here and
      // comes again a second later.
      if (!StartUpStep()) return;
      break;
    case kBusyTimer:
      // The timer keeps running while the operation lasts. At its end the busy text is replaced in
      // both panes, as either may have painted it.
      if (doc == nullptr || !doc->IsDuringOperation()) {
        KillTimer(kBusyTimer);
        Invalidate(TRUE);
        if (m_nPaneCount == 2) GetOtherPane()->Invalidate(TRUE);
      }
      break;
    default:
      // The controller's timers: auto-scroll, caret, band refresh, fret entry.
      if (m_pContext != nullptr) m_pContext->Timer(UINT(nIDEvent));
      break;
  }
  CScrollZoomView::OnTimer(nIDEvent);
}

void COrkenna4View::OnEditUndoNarrow() {
  if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) frame->OnToolbarDropDown(ID_EDIT_UNDO, this);
}

void COrkenna4View::OnEditRedoNarrow() {
  if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) frame->OnToolbarDropDown(ID_EDIT_REDO, this);
}

void COrkenna4View::OnEditUndo() {
  COrkenna4Doc* doc = GetDocument();
  // A fret being typed ends before the history moves.
  if (m_pContext != nullptr) m_pContext->StopEditingTabulatureNote();
  // False means that the history did not move, so the costly layout and refresh are left out.
  if (doc == nullptr || !doc->GetUndoManager()->Undo()) return;
  AfterUndoOrRedo();
}

void COrkenna4View::OnEditRedo() {
  COrkenna4Doc* doc = GetDocument();
  // A fret being typed ends before the history moves.
  if (m_pContext != nullptr) m_pContext->StopEditingTabulatureNote();
  if (doc == nullptr || !doc->GetUndoManager()->Redo()) return;
  AfterUndoOrRedo();
}

// Needs a document, which both callers have tested for. A document without a score skips the
// layout but still has its views refreshed.
void COrkenna4View::AfterUndoOrRedo() {
  COrkenna4Doc* doc = GetDocument();
  if (CScore* score = doc->GetScore()) {
    // The order matters: the layout uses the text sizes, so they are measured first, and the time
    // positions are set up once the pages stand.
    RecalculateTexts();
    score->RearrangePages(nullptr);
    score->RearrangePages(nullptr);
    score->SetupTimePositions();
  }
  doc->UpdateAllViews(nullptr, 0, nullptr);
}

void COrkenna4View::OnUpdateEditUndo(CCmdUI* pCmdUI) {
  COrkenna4Doc* doc = GetDocument();
  pCmdUI->Enable(doc != nullptr && doc->GetUndoManager()->CanUndo());
}

void COrkenna4View::OnUpdateEditRedo(CCmdUI* pCmdUI) {
  COrkenna4Doc* doc = GetDocument();
  pCmdUI->Enable(doc != nullptr && doc->GetUndoManager()->CanRedo());
}

// Null without an application object; callers have to test for it.
CClipboard* COrkenna4View::GetScoreClipboard() {
  COrkenna4App* app = GetOrkennaApp();
  return app != nullptr ? app->m_pClipboard : nullptr;
}

void COrkenna4View::OnEditCut() {
  if (m_pContext == nullptr) return;
  m_pContext->Cut();
  UpdateAllViews();
}

void COrkenna4View::OnEditClear() {
  if (m_pContext == nullptr) return;
  const UINT kDeleteKey = 46;
  // The Delete key is offered to the controller first. If it is used there, this view is repainted
  // and the selected symbols are not deleted as well.
  if (m_pContext->ProcessKey(kDeleteKey, 0)) {
    Invalidate(TRUE);
    return;
  }
  m_pContext->DeleteSelected();
  if (CScore* score = GetScore()) score->RearrangePages(nullptr);
  UpdateAllViews();
}

void COrkenna4View::OnEditCopy() {
  if (m_pContext != nullptr) m_pContext->CopySelection();
}

void COrkenna4View::OnEditPaste() { ChoosePasteTool(PAL_PASTE_MODE); }

void COrkenna4View::OnEditPasteReplace() { ChoosePasteTool(PAL_PASTE_REPLACE_MODE); }

// With a text editor open the text is pasted at once. Otherwise this only sets the paste tool in
// the palette, and nothing is pasted here.
void COrkenna4View::ChoosePasteTool(uint32_t mode) {
  if (m_pContext != nullptr && m_pContext->GetTextEditor() != nullptr) {
    m_pContext->PasteText();
  } else {
    // Each paste command asks again how whole bars are pasted.
    if (CClipboard* clipboard = GetScoreClipboard()) clipboard->SetShowDialog(true);
    // A mode that is already on is left alone. Otherwise it takes the place of the other tool
    // modes, and the cursor is redrawn to match.
    if (!thePal.IsSet(mode)) {
      thePal.Flags(PAL_TOOL_MODES, mode);
      thePal.RedrawCursor(false, false, false);
    }
  }
  UpdateAllViews();
}

void COrkenna4View::RetrievedSave() {
  COrkenna4Doc* doc = GetDocument();
  if (doc == nullptr) return;
  // Lowered before the question is asked, so the offer for this document is made only once.
  doc->m_bRestored = false;
  if (AfxMessageBox(IDS_SAVE_RECOVERED, MB_YESNO) == IDYES) PostMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
  // The next waiting autosave file, once this one has been dealt with.
  CAutoSave::RetrievingFinished();
}

bool COrkenna4View::StartUpStep() {
  // A document that has opened takes the task window's place.
  CTaskDlg::CloseTaskDlg();
  COrkenna4Doc* doc = GetDocument();
  // Not while the document is still being made, opened or saved.
  if (!IsWindowVisible() || doc == nullptr || !doc->IsReady()) return false;
  // Killed before the dialogs below: they run their own message loops, in which the timer would
  // fire again and start the same step a second time.
  KillTimer(kStartUpTimer);
  // Each pane has its own start-up timer. The image pane stops here, so the dialogs come from the
  // score pane alone.
  if (IsImagePane()) return false;
  // A recovered document gets its save offer in place of the dialogs that follow a recognition.
  if (doc->m_bRestored) {
    RetrievedSave();
  } else {
    PostRecogDialogs();
  }
  // The console with every document that opens (no plug-in instruments are
  // in use, so neither the instrument editor nor its preset dialog).
  if (g_Properties->GetPropertyValue_bool(IDP_OPEN_CONSOLE)) ShowConsoleAndAriaEditor(true, false);
  return true;
}

void COrkenna4View::ShowConsoleAndAriaEditor(bool console, bool editor) {
  (void)editor;
  COrkenna4Doc* doc = GetDocument();
  if (AfxGetMainWnd() == nullptr || doc == nullptr) return;
  if (!console) doc->ShowMidiConsole(false);
  doc->ShowMidiConsole(true);
  CMidiConsole* window = CMidiConsole::m_pInstance;
  if (!console || window == nullptr) return;
  // Right edge at the desktop's, less the window edge; top at the desktop's.
  RECT desktop{};
  // If the work area cannot be read the console stays where the system put it.
  if (!SystemParametersInfoA(kWorkAreaParameter, 0, &desktop, 0)) return;
  CRect rect;
  window->GetWindowRect(&rect);
  // The offset is the target less the present edge. With a desktop from top 25 to right 1920, an
  // edge of 5 and a window at right 1500 and top 100, the console moves by 415 and -75.
  rect.OffsetRect(desktop.right - GetSystemMetrics(kEdgeWidthMetric) - rect.right, desktop.top - rect.top);
  window->MoveWindow(&rect, TRUE);
}

void COrkenna4View::PostRecogDialogs() {
  COrkenna4Doc* doc = GetDocument();
  if (doc == nullptr || !doc->m_bRecognized || !doc->m_bPostRecogPending) return;
  // Lowered before the summary is shown, so one recognition leads to one round of dialogs.
  doc->m_bPostRecogPending = false;
  bool offerSave = true;
  const int result = ShowSummaryAfterRecognition(doc->m_recogSummary, this);
  if (result == CSummaryAfterRecogDlg::kShowImages) {
    CScore* score = doc->GetScore();
    COrkenna4App* app = GetOrkennaApp();
    // The page-image template (the templates of windows not built yet are
    // not registered, so it is not found by its place in the list).
    CDocTemplate* images = app != nullptr ? app->m_pImageTemplate : nullptr;
    if (score != nullptr && images != nullptr) {
      CImgList files;
      score->EnumerateImageFiles(&files);
      std::string last;
      for (const CImgListEntry& entry : files) {
        // A file with several pages can be listed once for each page. Comparing with the last path
        // opens it once, but only neighbours are compared: a, a, b opens two files, while a, b, a
        // opens three.
        if (entry.m_strPath.empty() || entry.m_strPath == last) continue;
        last = entry.m_strPath;
        images->OpenDocumentFile(last.c_str());
      }
    }
    // The page images have just come to the front, so the Save As dialog is not put over them.
    offerSave = false;
  } else if (result == CSummaryAfterRecogDlg::kOpenSystemDialog) {
    // Sent and not posted, so the command has been handled before the unification and the save
    // offer below.
    SendMessage(WM_COMMAND, ID_SYSTEM_MANAGER, 0);
  }
  // The user asked for the unification after every recognition.
  if (g_Properties->GetPropertyValue_bool(IDP_UNIFY_AFTER_RECOGNITION)) OnUnifyScore();
  if (offerSave && g_Properties->GetPropertyValue_bool(IDP_SAVE_AFTER_RECOGNITION))
    PostMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
}

// ---- Activation ------------------------------------------------------------------------------

void COrkenna4View::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  auto* splitter = dynamic_cast<CEMFSplitter*>(GetParent());
  const bool overlay = splitter != nullptr && splitter->GetMode() == CEMFSplitter::kOverlay;
  COrkenna4Doc* doc = GetDocument();
  if (COrkenna4App* app = GetOrkennaApp())
    app->ViewActivated(doc != nullptr && doc->HasScore() ? 1 : 30, bActivate && overlay);
  // Runs on activation and deactivation alike, and before the palettes change, so an open text
  // does not outlive the change of view.
  if (m_pContext != nullptr) m_pContext->FinishTextEditing(true);
  // A view that has shown its score refreshes the document's views when it
  // comes forward (status bar, rulers, scroll sizes).
  if (bActivate && m_pContext != nullptr && doc != nullptr && doc->HasScore()) UpdateAllViews();
  if (bActivate)
    if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) main->SetLastFocusedScoreView(this);
  // The palettes follow the active score: its tools come back with it.
  if (doc != nullptr && doc->HasScore()) {
    // On activation the palettes take over the document's stored tools; on deactivation the
    // present tools are stored there. Without the second half the first would bring back old
    // settings.
    if (bActivate) {
      doc->UpdatePalettesData();
      thePal.ChangeDocument(doc->GetPaletteState());
    } else
      thePal.SaveInCurrentDocumentState();
  }
  // The status bar's buttons: the score's view mode pressed; the new-page
  // and long-view buttons are not offered in print preview.
  if (CStatusBarMac* bar = StatusBarOf(this)) {
    if (bActivate) {
      if (doc != nullptr && doc->HasScore()) bar->m_nViewMode = doc->GetScore()->GetViewMode();
      const BOOL outside = !IsInPrintPreview();
      bar->EnableItems(outside, TRUE, TRUE, TRUE, outside);
    } else {
      // The buttons act on the active view, so they are all disabled when this one steps back.
      bar->EnableItems(FALSE, FALSE, FALSE, FALSE, FALSE);
    }
  }
  CScrollZoomView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void COrkenna4View::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CScrollZoomView::OnActivate(nState, pWndOther, bMinimized);
  // Only an image pane that is being activated goes on: it hands the active role to the score
  // pane, which receives the editing commands.
  if (!IsImagePane() || (nState != WA_ACTIVE && nState != WA_CLICKACTIVE)) return;
  COrkenna4View* other = GetOtherPane();
  auto* frame = dynamic_cast<CFrameWnd*>(GetParentFrame());
  if (other != this && frame != nullptr) frame->SetActiveView(other);
}

void COrkenna4View::OnSetFocus(CWnd* pOldWnd) {
  CScrollZoomView::OnSetFocus(pOldWnd);
  if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) main->SetLastFocusedScoreView(this);
}

// Text editing ends while window and controller still exist; the base class may destroy both.
void COrkenna4View::OnClose() {
  if (m_pContext != nullptr) m_pContext->FinishTextEditing(true);
  CScrollZoomView::OnClose();
}

BOOL COrkenna4View::IsUsingTextInput() const {
  if (IsImagePane()) {
    // The image pane has no editor of its own and answers for its partner. The test against this
    // stops endless recursion, as GetOtherPane can return the same view.
    COrkenna4View* other = GetOtherPane();
    return other != this && other->IsUsingTextInput();
  }
  return m_pContext != nullptr && m_pContext->GetTextEditor() != nullptr;
}

// ---- Playback highlight ---------------------------------------------------------------------

void COrkenna4View::ShowPlayHighlight(CObject* pHint) {
  auto* hint = dynamic_cast<CPlayHighlight*>(pHint);
  // The hint arrives as a general object. Any other type, or a highlight without a score note, is
  // ignored.
  if (hint == nullptr || hint->m_pScoreNote == nullptr || m_pContext == nullptr) return;
  CNoteBaseChunk* note = hint->m_pScoreNote;
  // A note that has not been given its rectangles would have nothing to highlight or scroll to, so
  // they are made for the whole score first.
  if (note->GetRects().empty())
    if (CScore* score = GetScore()) score->CreateAllChunkRectangles();
  // The note that starts to sound is scrolled into view.
  if (hint->m_bOn)
    if (CStaffRect* rect = note->GetSingleStaffRect()) {
      CRect visible;
      GetClientRect(&visible);
      // Moves the client rectangle by the scroll position, as staff rectangles lie in the
      // workspace and the two are compared there.
      visible.OffsetRect(GetScrollPosition());
      m_pContext->ShowStaffRect(rect, false, &visible, false);
    }
  // The whole tie chain sounds as one note.
  for (int guard = 0; note->GetPrevTiedNote() != nullptr && guard < kMaxTieChain; ++guard)
    note = note->GetPrevTiedNote();
  // Starts from the first note of the chain, found by the loop above: with three tied notes a hint
  // for any of them switches all three. The limit ends the loop if the chain runs in a circle.
  for (int guard = 0; note != nullptr && guard < kMaxTieChain; ++guard, note = note->GetNextTiedNote())
    if (CStaffRect* rect = note->GetSingleStaffRect()) m_pContext->Hilight(rect, hint->m_bOn, false);
}

// ---- Modification bracket ----------------------------------------------------------------------

void COrkenna4View::BeginScoreModify() {
  CScore* score = GetScore();
  // Records before the edit whether the score follows its page images. FinishScoreModify compares
  // with this value, so the two calls must enclose the edit as a pair.
  m_bWasImageSynchro = score != nullptr && score->GetScoreParam(SCORE_PAGE_IMAGE_SYNC) != 0;
}

void COrkenna4View::FinishScoreModify(bool reset) {
  // The edit may have added or removed bars: an open play-range window
  // reads the range and the bar count again.
  if (CMidiPlayRangeDialog* range = CMidiPlayRangeDialog::GetInstance())
    if (COrkenna4Doc* doc = GetDocument()) range->UpdateMidi(doc->GetMidi());
  CScore* score = GetScore();
  // Acts only when the edit itself ended the link to the images: on before, off now. A score that
  // had no link, or still has it, returns here.
  if (!m_bWasImageSynchro || score == nullptr || score->GetScoreParam(SCORE_PAGE_IMAGE_SYNC) != 0) return;
  if (m_pPreviewState == nullptr) {
    // The command is sent only while the magnifier is not active, so one that is already open is
    // left as it is.
    if (!theZoomWnd.IsActive()) SendMessage(WM_COMMAND, ID_MAGNIFIER, 0);
    return;
  }
  // In print preview the magnifier waits for the return, which then leaves
  // the image pane closed when asked.
  m_pPreviewState->bMagnifierPending = true;
  if (reset) m_pPreviewState->nTopViewHeight = 0;
}

// ---- Magnifier ------------------------------------------------------------------------------

void COrkenna4View::OnDestroy() {
  // Pairs with PushServer in OnInitialUpdate and must run while m_hWnd is still valid. On a result
  // of 0 the picture is dropped and the magnifier redrawn.
  if (theZoomWnd.RemoveServer(m_hWnd) == 0) {
    theZoomWnd.AssignImage(nullptr, 0);
    theZoomWnd.Update(nullptr, 0, TRUE);
  }
  CScrollZoomView::OnDestroy();
}

void COrkenna4View::SetupZoomWnd(CPoint point) {
  if (!theZoomWnd.IsActive() || (theZoomWnd.GetOptions() & CZoomWnd::kFollowPointer) == 0 || m_pContext == nullptr)
    return;
  theZoomWnd.SetActiveServer(m_hWnd);
  // GetPosForZoomWnd changes m_nZoomImageIndex through its second argument, so the old value has
  // to be kept before the call.
  const int before = m_nZoomImageIndex;
  const CPoint pos = m_pContext->GetPosForZoomWnd(ToDocument(point), m_nZoomImageIndex);
  // An index of -1 means that no page image belongs to this point, and the magnifier is emptied.
  if (m_nZoomImageIndex == -1) {
    theZoomWnd.AssignImage(nullptr, 0);
  } else {
    const POINT at{pos.x, pos.y};
    theZoomWnd.Update(&at, 1, FALSE);
  }
  // Moving within one image needs only the new position. A change of image, or from an image to
  // none, redraws the magnifier whole.
  if (m_nZoomImageIndex != before) theZoomWnd.Update(nullptr, 0, TRUE);
}

// Answers 1 only when a picture at the present zoom is ready to be drawn. In any other case the
// answer is 0.
LRESULT COrkenna4View::OnZoomWindowErase(WPARAM wParam, LPARAM) {
  return wParam != 0 && theZoomWnd.IsActive() && (theZoomWnd.GetOptions() & CZoomWnd::kImageMask) != 0 &&
                 theZoomWnd.HasImage() && theZoomWnd.GetBitmap(theZoomWnd.GetZoom()) != nullptr
             ? 1
             : 0;
}

LRESULT COrkenna4View::OnZoomWindowPaint(WPARAM wParam, LPARAM) {
  auto* dc = reinterpret_cast<CDC*>(wParam);
  // While this view has captured the mouse, as during a drag, the magnifier is not painted from
  // here.
  if (GetCapture() == this || dc == nullptr || !theZoomWnd.IsActive()) return 0;
  CRect client;
  theZoomWnd.GetStatic().GetClientRect(&client);
  const int zoom = theZoomWnd.GetZoom();
  // Puts the followed point in the middle of the magnifier: position 200 at zoom 50 is pixel 100,
  // and half of a client width of 60 leaves a left corner of 70.
  const CPoint corner(MulDiv(theZoomWnd.GetPos().x, zoom, 100) - client.Width() / 2,
                      MulDiv(theZoomWnd.GetPos().y, zoom, 100) - client.Height() / 2);
  if ((theZoomWnd.GetOptions() & CZoomWnd::kImageMask) != 0) {
    if (m_pContext == nullptr) return 0;
    CString path;
    int imagePage = 0;
    CPart* part = m_pContext->GetPart();
    // The model counts the pages of an image file from 0 and AssignImage is given them from 1.
    // Without image data the picture assigned earlier stays in use.
    if (part != nullptr && part->GetImageData(m_nZoomImageIndex, path, imagePage))
      theZoomWnd.AssignImage(path, imagePage + 1);
    CBitmap* bitmap = theZoomWnd.GetBitmap(zoom);
    dc->FillSolidRect(&client, RGB(255, 255, 192));
    // Near the scan's top or left edge the scan stays at the corner.
    if (bitmap != nullptr) DrawBitmapAt(dc, bitmap, CPoint(-std::max(corner.x, 0), -std::max(corner.y, 0)));
  }
  return m_pContext != nullptr ? 1 : 0;
}

void COrkenna4View::OnRangeZoomWnd(UINT nID) {
  if (!theZoomWnd.Exist()) return;
  if (IsImagePane()) {
    // The magnifier is handled by the score pane. If this view has no partner the command is
    // dropped.
    COrkenna4View* other = GetOtherPane();
    if (other != this) other->OnRangeZoomWnd(nID);
    return;
  }
  if (nID == CZoomWnd::ID_ZOOMWND_TOGGLE) {
    if (theZoomWnd.IsWindowVisible()) {
      theZoomWnd.ShowWindow(SW_HIDE);
      CRect client;
      GetClientRect(&client);
      // Hiding the magnifier brings the image pane back at half the height. The request is posted,
      // so the splitter changes its panes after this handler has returned.
      if (CWnd* splitter = GetParent()) splitter->PostMessage(CEMFSplitter::WM_SPLIT_QVF_PANES, client.Height() / 2, 0);
      return;
    }
  } else {
    const int option = CZoomWnd::FindMenuCmd(int(nID));
    // The option has been set by now. The rest only brings up a hidden magnifier, so it is skipped
    // for a refused option or a window already in view.
    if (theZoomWnd.SetZoomWndOpt(option) == -1 || theZoomWnd.IsWindowVisible()) return;
  }
  // Shown in place of the image pane.
  if (m_nPaneCount == 2)
    if (auto* splitter = dynamic_cast<CEMFSplitter*>(GetParent())) splitter->CloseTopView();
  theZoomWnd.ShowWindow(SW_SHOWNOACTIVATE);
  theZoomWnd.SetActiveServer(m_hWnd);
  theZoomWnd.Update(nullptr, 0, TRUE);
}

void COrkenna4View::OnUpdateRangeZoomWnd(CCmdUI* pCmdUI) {
  pCmdUI->Enable(theZoomWnd.Exist());
  if (pCmdUI->m_nID == CZoomWnd::ID_ZOOMWND_TOGGLE)
    pCmdUI->SetCheck(theZoomWnd.IsActive());
  else
    pCmdUI->SetRadio(theZoomWnd.GetZoomWndMode(CZoomWnd::FindMenuCmd(int(pCmdUI->m_nID))) != 0);
}

// ---- Scrolling between panes ------------------------------------------------------------------

void COrkenna4View::OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  // The other pane calls back into this one when it scrolls. The flag turns that call away;
  // without it the two would scroll each other without end.
  if (m_bSyncingScroll) return;
  m_bSyncingScroll = true;
  // The partner gets the same scroll code and position, but only in the mode where the panes share
  // the horizontal direction. Otherwise this pane moves alone.
  if (m_nPaneCount == 2 && MirrorsHorizontal()) GetOtherPane()->OnHScroll(nSBCode, nPos, pScrollBar);
  CScrollZoomView::OnHScroll(nSBCode, nPos, pScrollBar);
  m_bSyncingScroll = false;
  // Painted at once and not with the next idle paint, so the score keeps up with the scroll bar.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void COrkenna4View::OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  if (m_bSyncingScroll) return;
  m_bSyncingScroll = true;
  // The counterpart of OnHScroll: the vertical direction is shared in every splitter mode except
  // kVertical.
  if (m_nPaneCount == 2 && !MirrorsHorizontal()) GetOtherPane()->OnVScroll(nSBCode, nPos, pScrollBar);
  CScrollZoomView::OnVScroll(nSBCode, nPos, pScrollBar);
  m_bSyncingScroll = false;
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

BOOL COrkenna4View::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  if (m_bSyncingScroll) return FALSE;
  m_bSyncingScroll = true;
  Invalidate(TRUE);
  const BOOL result = CScrollZoomView::OnMouseWheel(nFlags, zDelta, pt);
  // The wheel moves both panes whatever the splitter's mode. The flag set above stops the partner
  // from sending the event back, and only this pane's result is returned.
  if (m_nPaneCount == 2) GetOtherPane()->OnMouseWheel(nFlags, zDelta, pt);
  m_bSyncingScroll = false;
  return result;
}

// ---- Zoom ---------------------------------------------------------------------------------------

void COrkenna4View::Zoom(double zoom, CView* pSender, POINT* pPoint) {
  CScrollZoomView::Zoom(zoom, pSender, pPoint);
  // The controller takes the zoom before the views measure their workspace.
  if (m_pContext != nullptr) m_pContext->SetZoom(m_zoom);
  // Goes to all views, this one included, so that status bar, rulers and scroll sizes follow the
  // new zoom.
  if (CDocument* doc = GetDocument()) doc->UpdateAllViews(nullptr, kHintRefresh, nullptr);
  Invalidate(TRUE);
}

void COrkenna4View::ZoomScroll(double zoom, CPoint normalPoint, int mode, bool bothPanes) {
  CScrollZoomView::ZoomScroll(zoom, normalPoint, mode, bothPanes);
  // The partner is called with false, which ends the exchange after one step.
  if (bothPanes && m_nPaneCount == 2) GetOtherPane()->ZoomScroll(zoom, normalPoint, mode, false);
}

void COrkenna4View::ZoomedScroll(CPoint zoomedPoint, int mode, bool bothPanes) {
  CScrollZoomView::ZoomedScroll(zoomedPoint, mode, bothPanes);
  if (bothPanes && m_nPaneCount == 2) GetOtherPane()->ZoomedScroll(zoomedPoint, mode, false);
}

CSize COrkenna4View::GetCurrentPageDimension() {
  return m_pContext != nullptr ? m_pContext->GetCurrentPageDimension() : CSize(0, 0);
}

CPoint COrkenna4View::GetCurrentPageOrigin(bool zoomed) {
  // Before there is a controller the origin is (0, 0), so callers get a usable value without a
  // test of their own.
  return m_pContext != nullptr ? m_pContext->GetCurrentPageOrigin(zoomed) : CPoint(0, 0);
}

// ---- Status bar -------------------------------------------------------------------------------

void COrkenna4View::StatusBarPart(int part, int count) {
  CStatusBarMac* bar = StatusBarOf(this);
  if (bar == nullptr) return;
  CString format, text;
  format.LoadString(IDS_STATUS_PART);
  text.Format(format, part, count);
  bar->SetPaneText(1, text, TRUE);
}

void COrkenna4View::StatusBarPage(int page, int count) {
  CStatusBarMac* bar = StatusBarOf(this);
  if (bar == nullptr) return;
  CString format, text;
  format.LoadString(IDS_STATUS_PAGE);
  text.Format(format, page, count);
  bar->SetPaneText(2, text, TRUE);
}

void COrkenna4View::StatusBarPosition(CPointEx point) {
  CStatusBarMac* bar = StatusBarOf(this);
  if (bar == nullptr) return;
  const CPoint origin = GetCurrentPageOrigin(false);
  // Makes the point relative to the page. The amounts are absolute, so a point left of the page or
  // above it shows its distance without a sign.
  point.MoveNormal(CPoint(-origin.x, -origin.y), m_zoom);
  const double x = std::abs(point.m_normal.x), y = std::abs(point.m_normal.y);
  CString text;
  // The document units divide by 9144 for an inch and by 3600 for a centimetre: 18288 is shown as
  // 2.00 inches. Any other setting leaves the pane empty.
  switch (g_Properties->GetPropertyValue_int(IDP_MEASURE_UNIT)) {
    case 0: text.Format(" %.2lf,%.2lf inches", x / 9144, y / 9144); break;
    case 1: text.Format(" %.1lf,%.1lf cm", x / 3600, y / 3600); break;
    default: break;
  }
  bar->SetPaneText(3, text, TRUE);
}

void COrkenna4View::StatusBarSize(const CString& size) {
  CStatusBarMac* bar = StatusBarOf(this);
  if (bar == nullptr) return;
  CString text;
  text.Format(" %s", static_cast<LPCSTR>(size));
  bar->SetPaneText(4, text, TRUE);
}

void COrkenna4View::StatusBarZoom(int percent) {
  CStatusBarMac* bar = StatusBarOf(this);
  if (bar == nullptr) return;
  CString text;
  // Padded to three digits, so the text keeps its width between 50 and 100 percent.
  text.Format("%3d%%", percent);
  bar->SetPaneText(10, text, TRUE);
}

CString COrkenna4View::GetStatusText(int pane) const {
  CStatusBarMac* bar = StatusBarOf(this);
  return bar != nullptr ? bar->GetPaneText(pane) : CString();
}

// ---- What the controller needs of the view -------------------------------------------------------

CDC* COrkenna4View::GetDrawingContext() {
  // The caller must hand the context back through ReleaseDrawingContext. Null is possible and has
  // to be tested.
  CDC* dc = GetDC();
  if (dc == nullptr) return nullptr;
  CRect client;
  GetClientRect(&client);
  // Keeps direct drawing off the ruler strips. It is set before OnPrepareDC, while the context
  // still counts in client coordinates.
  dc->IntersectClipRect(m_leftStrip, m_topStrip, client.right, client.bottom);
  OnPrepareDC(dc, nullptr);
  return dc;
}

void COrkenna4View::ReleaseDrawingContext(CDC* dc) {
  if (dc != nullptr) ReleaseDC(dc);
}

void COrkenna4View::RecalculateTexts() {
  COrkenna4Doc* doc = GetDocument();
  CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
  if (score == nullptr) return;
  // Text sizes depend on a drawing context. If none can be had the old sizes stay in force.
  if (CDC* dc = GetDrawingContext()) {
    score->RecalculateTextsSizes(dc);
    ReleaseDrawingContext(dc);
  }
}

void COrkenna4View::InvalidateView() {
  UpdateRulers();
  Invalidate(TRUE);
}

void COrkenna4View::UpdateRulers() {
  // Rulers belong to the score pane. An image pane, a view not yet counted into a splitter, and
  // one without a controller leave them as they are.
  if (m_pContext == nullptr || IsImagePane() || m_nPaneCount == 0) return;
  m_pContext->UpdateRulers(m_vertRuler, m_horzRuler);
}

void COrkenna4View::OnRulerChange(int id, int position) {
  if (m_pContext == nullptr) return;
  m_pContext->OnRulerChange(id, position);
  UpdateAllViews();
}

void COrkenna4View::UpdateAllViews() {
  // With no sender named this view is refreshed as well; RefreshAfterEdit names itself when it has
  // done its own part.
  if (CDocument* doc = GetDocument()) doc->UpdateAllViews(nullptr, kHintRefresh, nullptr);
}

// Unlike GetDrawingContext this neither clips away the ruler strips nor prepares the context for
// the scroll position.
CDC* COrkenna4View::GetEditorDC() { return GetDC(); }

CETextStyleMgr* COrkenna4View::GetEditorTextStyles() {
  CScore* score = GetScore();
  return score != nullptr ? &score->GetTextStyles() : nullptr;
}

CRect COrkenna4View::GetEditorClientRect() {
  // The score's part of the client area, less the ruler strips, in the
  // coordinates the editor's points take less the scroll position.
  CRect client;
  GetClientRect(&client);
  // A client of 500 by 300 with strips of 20 gives 480 by 280. The lower limit of 0 keeps a window
  // smaller than its strips from giving a negative size.
  return CRect(0, 0, std::max(0, int(client.Width()) - m_leftStrip), std::max(0, int(client.Height()) - m_topStrip));
}

void COrkenna4View::InvalidateZoomedRect(const CRect& zoomed) {
  CRect r = zoomed;
  const CPoint scroll = GetScrollPosition();
  // The reverse of the shift in OnDraw: with a strip of 20 and a scroll position of 300, workspace
  // 330 becomes client 50.
  r.OffsetRect(m_leftStrip - scroll.x, m_topStrip - scroll.y);
  InvalidateRect(&r, FALSE);
}
