// COrkenna4View: printing. The framework's print loop asks the view for the
// page range (every laid-out page of the score), the paper's orientation of
// each page and a drawing of each page; a PDF run (Save as PDF) goes through
// the same loop into the file the user names. For the run the palettes
// are put into hand mode, so that no editing decoration prints, and the
// score is computed for a print context of the printer's resolution at 97 %
// of the page's size; afterwards the palettes and the screen layout return.
// Print preview is a mode of the view itself (see EnterPreview below).
// Page setup runs its dialog over the print preview; printing with "centre
// before printing" set centres recognised pages on the paper for the run
// and takes the centring back afterwards.
#include <algorithm>

#include "app/CEMFSplitter.h"
#include "app/CMainFrame.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "editing/CScoreContext.h"
#include "editing/CZoomWnd.h"
#include "framework/foundation/AfxState.h"
#include "framework/windows/CMDIChildWnd.h"
#include "framework/windows/CMDIFrameWnd.h"
#include "framework/drawing/CDC.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CFileDialog.h"
#include "framework/windows/CPrintDialog.h"
#include "framework/windows/CPrintInfo.h"
#include "layout/CQVFPage.h"
#include "platform/windows/PrintSession.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/structure/CScore.h"
#include "services/CGProperties.h"
#include "ui/CDialogDocumentPageSetup.h"

namespace {

// The device's resolution in dots per inch (horizontal and vertical).
const int kLogPixelsX = 88, kLogPixelsY = 90;
// Application settings: print in colour; document setting: rehearsal marks
// as letters (1).
const UINT IDP_PRINT_IN_COLOUR = 1539;
const UINT IDP_DOC_REHEARSAL_LETTERS = 8224;
// The title of the save dialog of a PDF file.
const UINT IDS_SAVE_PDF_TITLE = 63588;
// Every palette mode bit; hand mode alone.
const uint32_t kAllPaletteFlags = 0xFFFFFFFFu;
const uint32_t kHandMode = 0x200000u;
// Save dialog: overwrite prompt, hide read-only, path must exist, explorer.
const DWORD kSavePdfFlags = 0x880006;
// Layout units (1/9144 inch) in points.
const double kPointsPerUnit = 72.0 / 9144.0;
// The main frame's tool-bar layouts: print preview, score.
const int kPreviewLayout = 4, kScoreLayout = 1;
// The view mode print preview shows the score in (pages).
const int kPageViewMode = 0;
// Scroll code: to a position.
const UINT kScrollToPosition = 5;
// The magnifier's show command.
const UINT kMagnifierCommand = 288;
// Application setting: centre the music on the page before printing.
const UINT IDP_CENTRE_BEFORE_PRINTING = 52;

void MakeToolbarsLayout(int type, int force) {
  if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) main->MakeToolbarsLayout(type, force);
}

}  // namespace

BOOL COrkenna4View::OnPreparePrinting(CPrintInfo* pInfo) {
  CScore* score = GetScore();
  const UINT pages = score != nullptr ? UINT(std::max(score->GetNumOfPages(), 1)) : 1;
  pInfo->SetMinPage(1);
  pInfo->SetMaxPage(pages);
  if (m_bPrintToPDF && pInfo->m_pPD != nullptr && pInfo->m_pPD->m_pd != nullptr) {
    // Straight to the file: every page.
    pInfo->m_pPD->m_pd->nFromPage = 1;
    pInfo->m_pPD->m_pd->nToPage = WORD(pages);
  }
  return DoPreparePrinting(pInfo);
}

CString COrkenna4View::Mac_CreatePrintToPDFFilePath() {
  COrkenna4Doc* doc = GetDocument();
  if (doc == nullptr) return CString();
  CString proposal = doc->GetPathName();
  if (proposal.IsEmpty()) proposal = doc->GetTitle();
  const int dot = proposal.ReverseFind('.');
  const int slash = proposal.ReverseFind('/');
  if (dot > slash) proposal = proposal.Left(dot);
  proposal += ".pdf";
  CFileDialog dialog(FALSE, "pdf", proposal, kSavePdfFlags, nullptr, this);
  CString title;
  if (title.LoadString(IDS_SAVE_PDF_TITLE)) dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK) return CString();
  return dialog.GetPathName();
}

void COrkenna4View::Mac_SetupPrintPage(CPrintInfo* pInfo) {
  CScore* score = GetScore();
  if (score == nullptr || pInfo == nullptr || pInfo->m_pageFormat == nullptr) return;
  ILaidOutPage* laidOut = score->GetPage(int(pInfo->m_nCurPage) - 1);
  auto* page = dynamic_cast<CQVFPage*>(laidOut);
  const bool landscape = page != nullptr && page->m_orientation == PAGE_LANDSCAPE;
  // The paper is the page template's sheet (upright), so that each page
  // prints on paper of its own size, as the score printer prints it, not
  // on the session's default paper.
  if (laidOut != nullptr) {
    const CSize size = laidOut->GetDimensions();
    if (size.cx > 0 && size.cy > 0) {
      const double width = size.cx * kPointsPerUnit, height = size.cy * kPointsPerUnit;
      if (landscape)
        pInfo->m_pageFormat->setPaper(height, width);
      else
        pInfo->m_pageFormat->setPaper(width, height);
    }
  }
  pInfo->m_pageFormat->setOrientation(landscape ? plat::PrintPageFormat::kLandscape
                                                : plat::PrintPageFormat::kPortrait);
}

void COrkenna4View::OnBeginPrinting(CDC* pDC, CPrintInfo*) {
  CScore* score = GetScore();
  if (score == nullptr || pDC == nullptr) return;
  const int dpi = std::min(pDC->GetDeviceCaps(kLogPixelsX), pDC->GetDeviceCaps(kLogPixelsY));
  m_nSavedPaletteFlags = thePal.GetFlags();
  thePal.Flags(kAllPaletteFlags, kHandMode);
  score->RearrangePages(nullptr);
  delete m_pPrintDC;
  m_pPrintDC = new CScoreDC(&score->GetTextStyles());
  m_pPrintDC->SetZoom(CScoreDC::PrintZoom(dpi));
  m_pPrintDC->BeginCalculations(4);
  score->CalculateSelf(m_pPrintDC);
  score->CreateAllChunkRectangles();
}

void COrkenna4View::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  CScore* score = GetScore();
  COrkenna4Doc* doc = GetDocument();
  if (score == nullptr || doc == nullptr || m_pPrintDC == nullptr || pDC == nullptr) return;
  ILaidOutPage* page = score->GetPage(int(pInfo->m_nCurPage) - 1);
  if (page == nullptr) return;
  IPropertiesOwner* settings = doc->GetDocProperties();
  m_pPrintDC->SetDocument(settings);
  m_pPrintDC->BeginPainting(pDC, !g_Properties->GetPropertyValue_bool(IDP_PRINT_IN_COLOUR), true);
  m_pPrintDC->SetRehearsalStyle(settings->GetPropertyValue_int(IDP_DOC_REHEARSAL_LETTERS) == 1);
  page->Draw(m_pPrintDC, nullptr, nullptr);
  m_pPrintDC->EndPainting();
}

void COrkenna4View::OnEndPrinting(CDC*, CPrintInfo*) {
  delete m_pPrintDC;
  m_pPrintDC = nullptr;
  thePal.Flags(kAllPaletteFlags, m_nSavedPaletteFlags);
  // The screen's layout and hit rectangles again.
  if (CScore* score = GetScore()) {
    score->RearrangePages(nullptr);
    score->CreateAllChunkRectangles();
  }
  UpdateAllViews();
}

void COrkenna4View::OnFilePrint() {
  if (IsImagePane()) {
    COrkenna4View* other = GetOtherPane();
    if (other != this) other->OnFilePrint();
    return;
  }
  if (GetScore() == nullptr) return;
  // Recognised pages are centred on the paper for the run only: the
  // centring is undone afterwards.
  const bool centre = g_Properties->GetPropertyValue_bool(IDP_CENTRE_BEFORE_PRINTING);
  COrkenna4Doc* doc = GetDocument();
  if (centre && doc == nullptr) return;
  COperation* before = centre ? doc->AutoCenterOnPage(this) : nullptr;
  CScrollZoomView::OnFilePrint();
  if (centre) doc->RestorePreviousLayout(before, this);
}

void COrkenna4View::OnSaveAsPDF() {
  if (IsImagePane()) {
    COrkenna4View* other = GetOtherPane();
    if (other != this) other->OnSaveAsPDF();
    return;
  }
  m_bPrintToPDF = true;
  OnFilePrint();
  m_bPrintToPDF = false;
}

void COrkenna4View::OnUpdateSaveAsPDF(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

// ---- Print preview ---------------------------------------------------------------------------

void COrkenna4View::OnFilePrintPreview() {
  if (IsImagePane()) {
    COrkenna4View* other = GetOtherPane();
    if (other != this) other->OnFilePrintPreview();
    return;
  }
  CScore* score = GetScore();
  if (score == nullptr) return;
  if (m_pPreviewState == nullptr) m_pPreviewState = new ScorePreviewState;
  // The image pane closes for the preview; its length comes back on return.
  if (m_nPaneCount == 2)
    if (auto* splitter = dynamic_cast<CEMFSplitter*>(GetSplitter())) {
      m_pPreviewState->nTopViewHeight = splitter->GetImagePaneLength();
      splitter->CloseTopView();
    }
  m_pPreviewState->dZoom = m_zoom;
  m_pPreviewState->nViewMode = score->GetViewMode();
  m_pPreviewState->nPaletteFlags = thePal.GetFlags();
  m_pPreviewState->nScrollH = GetScrollPos2(0);
  m_pPreviewState->nScrollV = GetScrollPos2(1);
  m_pPreviewState->bMagnifierPending = false;

  MakeToolbarsLayout(kPreviewLayout, 0);
  if (auto* child = dynamic_cast<CMDIChildWnd*>(GetParentFrame()))
    if (CMDIFrameWnd* main = child->GetMDIFrame()) main->MDIMaximize(child);

  OnRangeZoom(kPreviewZoomCommand);
  score->SwitchToView(kPageViewMode);
  thePal.Flags(kAllPaletteFlags, kHandMode);
  thePal.RedrawCursor(false, false, false);
  UpdateAllViews();
  OnActivateView(TRUE, this, nullptr);
}

void COrkenna4View::OnReturnFromPrintPreview() {
  MakeToolbarsLayout(kScoreLayout, 1);
  if (ScorePreviewState* state = m_pPreviewState) {
    if (m_nPaneCount == 2 && state->nTopViewHeight > 0)
      if (auto* splitter = dynamic_cast<CEMFSplitter*>(GetSplitter())) splitter->ReopenTopView(state->nTopViewHeight);
    if (CScore* score = GetScore()) score->SwitchToView(state->nViewMode);
    Zoom(state->dZoom, nullptr, nullptr);
    COrkenna4View* other = GetOtherPane();
    if (other != this) other->Zoom(state->dZoom, nullptr, nullptr);
    UpdateAllViews();
    thePal.Flags(kAllPaletteFlags, state->nPaletteFlags);
    thePal.RedrawCursor(false, false, false);
    OnHScroll2(kScrollToPosition, state->nScrollH);
    OnVScroll2(kScrollToPosition, state->nScrollV);
    if (state->bMagnifierPending && !theZoomWnd.IsActive()) SendMessage(WM_COMMAND, kMagnifierCommand, 0);
  }
  delete m_pPreviewState;
  m_pPreviewState = nullptr;
  OnActivateView(TRUE, this, nullptr);
}

void COrkenna4View::OnUpdateFilePrintPreview(CCmdUI* pCmdUI) { pCmdUI->Enable(!IsInPrintPreview()); }

// ---- Page setup --------------------------------------------------------------------------------

void COrkenna4View::OnPageSetup() {
  if (IsImagePane()) {
    COrkenna4View* other = GetOtherPane();
    if (other != this) other->OnPageSetup();
    return;
  }
  DoPageSetup(false);
}

void COrkenna4View::DoPageSetup(bool forPrint) {
  if (GetScore() == nullptr || m_pContext == nullptr) return;
  OnFilePrintPreview();
  BeginScoreModify();
  const bool leave = m_pContext->PageSettings(forPrint);
  UpdateAllViews();
  FinishScoreModify(!forPrint);
  const int topHeight = m_pPreviewState != nullptr ? m_pPreviewState->nTopViewHeight : 0;
  // After Apply the view stays in the preview to show the result.
  if (leave) OnReturnFromPrintPreview();
  if (forPrint && topHeight > 0 && m_nPaneCount == 2)
    if (auto* splitter = dynamic_cast<CEMFSplitter*>(GetSplitter()))
      if (splitter->GetImagePaneLength() == 0) splitter->ReopenTopView(topHeight);
}

int COrkenna4View::RunPageSetupDialog(CPageInfoManager& templates, int parts, bool automatic, int& allParts) {
  CDialogDocumentPageSetup dialog(this);
  dialog.m_templates = templates;
  dialog.m_nPartCount = parts;
  int result = IDCANCEL;
  if (automatic) {
    // Made and initialised without being shown.
    if (!dialog.Create(CDialogDocumentPageSetup::IDD, this)) return IDCANCEL;
    result = dialog.AutoCenterOnPage();
    dialog.DestroyWindow();
  } else {
    result = int(dialog.DoModal());
  }
  if (result == IDOK || result == CDialogDocumentPageSetup::kApplyResult) {
    templates = dialog.m_templates;
    allParts = dialog.m_nAllParts;
  }
  return result;
}

bool COrkenna4View::IsDocumentDuringOperation() const {
  const COrkenna4Doc* doc = const_cast<COrkenna4View*>(this)->GetDocument();
  return doc != nullptr && doc->IsDuringOperation();
}

void COrkenna4View::SetDocumentDuringOperation(bool busy) {
  if (COrkenna4Doc* doc = GetDocument()) doc->m_bDuringOperation = busy;
}
