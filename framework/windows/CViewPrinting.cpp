// CView: printing. DoPreparePrinting sets up the platform's printing
// session (the print dialog, or a PDF file as destination); OnFilePrint runs
// the page loop, calling the view's printing functions with a device
// context on each page, whose unit is a hundredth of a point with y growing
// downwards from the top of the paper. A job that fails is reported with a
// message naming the cause; a PDF file that could not be completed is not
// left behind. Print preview is not available.
#include <algorithm>
#include <cmath>
#include <string>

#include "framework/drawing/CDC.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CFileException.h"
#include "framework/foundation/Win32Files.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CPrintDialog.h"
#include "framework/windows/CPrintInfo.h"
#include "framework/windows/CPrintPreviewState.h"
#include "framework/windows/CView.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/text/TextEncoding.h"
#include "platform/windows/PrintSession.h"

namespace {

// The job name of a print job that does not go to a PDF file.
const char kPrintJobName[] = "Orkenna";
constexpr UINT kPrintingUnknownPageCount = 0xFFFF;

// The message of a print job that failed for another cause than its file.
const UINT kIdPrintFailed = 61740;

// Tells the user that the job failed and why: for a PDF file that could not
// be made, written or named, the file's cause (a missing folder, one that
// may not be written, a full volume) as a save of the document reports it.
void ReportPrintFailure(CDocument* document, const plat::PrintSettings* settings, int systemError) {
  const std::string file = settings ? settings->outputFile : std::string();
  const CString name = !file.empty() ? CString(file.c_str())
                       : document   ? document->GetTitle()
                                    : CString(kPrintJobName);
  if (!file.empty() && systemError != 0) {
    CFileException cause(CFileException::ErrnoToException(systemError), systemError, name);
    if (document)
      document->ReportSaveLoadException(name, &cause, TRUE, kIdPrintFailed);
    else
      AfxReportSaveLoadFailure(name, &cause, TRUE, kIdPrintFailed);
    return;
  }
  char title[260] = {};
  AfxGetFileTitle(name, title, sizeof title);
  CString prompt;
  AfxFormatString1(prompt, kIdPrintFailed, title[0] ? title : LPCSTR(name));
  AfxMessageBox(prompt, MB_ICONEXCLAMATION, kIdPrintFailed);
}

// Releases what DoPreparePrinting made.
void ReleasePrintObjects(CPrintInfo& info) {
  delete info.m_pageFormat;
  delete info.m_printSettings;
  delete info.m_printSession;
  info.m_pageFormat = nullptr;
  info.m_printSettings = nullptr;
  info.m_printSession = nullptr;
}

}  // namespace

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo) {
  if (!pInfo) return;
  // With an unknown number of pages only the first is known to exist.
  pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != kPrintingUnknownPageCount || pInfo->m_nCurPage == 1;
}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
  if (!pInfo) return FALSE;
  if (!pInfo->m_printSession) pInfo->m_printSession = new plat::PrintSession;
  plat::PrintSession* session = pInfo->m_printSession;
  if (pInfo->m_pageFormat) {
    session->validatePageFormat(pInfo->m_pageFormat);
  } else {
    pInfo->m_pageFormat = new plat::PrintPageFormat;
    session->defaultPageFormat(pInfo->m_pageFormat);
  }
  if (pInfo->m_printSettings) {
    if (session->validatePrintSettings(pInfo->m_printSettings)) return FALSE;
  } else {
    pInfo->m_printSettings = new plat::PrintSettings;
    if (session->defaultPrintSettings(pInfo->m_printSettings)) return FALSE;
  }
  plat::PrintSettings* settings = pInfo->m_printSettings;
  settings->minPage = pInfo->GetMinPage();
  settings->maxPage = pInfo->GetMaxPage();
  if (Mac_IsPrintingToPDF()) {
    const CString path = Mac_CreatePrintToPDFFilePath();
    if (path.IsEmpty()) return FALSE;
    std::string utf8;
    if (!plat::ToUtf8WithFallback(LPCSTR(path), size_t(path.GetLength()), utf8)) return FALSE;
    return session->setDestinationFile(settings, "application/pdf", utf8) == 0;
  }
  bool accepted = false;
  if (session->printDialog(settings, pInfo->m_pageFormat, &accepted) || !accepted) return FALSE;
  // 16 bits each: all pages (0xFFFFFFFF) become 65535.
  pInfo->m_pPD->m_pd->nFromPage = WORD(settings->firstPage);
  pInfo->m_pPD->m_pd->nToPage = WORD(settings->lastPage);
  return TRUE;
}

void CView::OnFilePrint() {
  CPrintInfo info;
  if (!OnPreparePrinting(&info)) {
    ReleasePrintObjects(info);
    return;
  }
  const BOOL toPdf = Mac_IsPrintingToPDF();
  plat::PrintSession* session = info.m_printSession;
  plat::PrintSettings* settings = info.m_printSettings;
  plat::PrintPageFormat* format = info.m_pageFormat;
  // Without the platform objects (OnPreparePrinting did not prepare the
  // session) there is nothing to print with.
  int32_t error = session && settings && format ? 0 : plat::kPrintInvalidObjectErr;
  if (!error) {
    std::string name = kPrintJobName;
    if (toPdf) {
      const CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
      if (!plat::ToUtf8WithFallback(LPCSTR(title), size_t(title.GetLength()), name)) error = plat::kPrintGeneralErr;
    }
    settings->jobName = name;
  }
  const UINT minPage = info.GetMinPage(), maxPage = info.GetMaxPage();
  const UINT first = std::min(std::max(info.GetFromPage(), minPage), maxPage);
  const UINT last = std::min(std::max(info.GetToPage(), minPage), maxPage);
  const int step = last < first ? -1 : 1;
  const UINT end = last == kPrintingUnknownPageCount ? kPrintingUnknownPageCount : UINT(int(last) + step);
  if (!error) {
    settings->firstPage = first;
    settings->lastPage = last;
    error = session->setDocumentFormat("application/pdf");
  }
  if (!error) {
    Mac_SetupPrintPage(&info);
    error = session->beginDocument(settings, format);
  }
  if (!error) {
    for (info.m_nCurPage = first; !error && info.m_nCurPage != end; info.m_nCurPage = UINT(int(info.m_nCurPage) + step)) {
      if (session->error()) break;
      Mac_SetupPrintPage(&info);
      if ((error = session->beginPage(format))) break;
      plat::GraphicsContext* context = nullptr;
      const int32_t contextError = session->graphicsContext(&context);
      const plat::PrintRect paper = format->adjustedPaperRect();
      const double pageHeight = format->orientation() == plat::PrintPageFormat::kLandscape
                                    ? paper.right - paper.left
                                    : paper.bottom - paper.top;
      const plat::PrintRect page = format->adjustedPageRect();
      info.m_rectDraw = CRect(int(page.left * 100), int(page.top * 100), int(page.right * 100), int(page.bottom * 100));
      bool stop = false;
      if (context && !contextError) {
        context->translateCTM(0, pageHeight);
        context->scaleCTM(0.01, -0.01);
        CDC dc(nullptr, AfxHdcFromContext(context));
        dc.m_bPrinting = TRUE;
        if (info.m_nCurPage == first) OnBeginPrinting(&dc, &info);
        OnPrepareDC(&dc, &info);
        // A view that knows of no further page ends the job here, before
        // anything is drawn on this one.
        if (!info.m_bContinuePrinting)
          stop = true;
        else
          OnPrint(&dc, &info);
      }
      if (stop) {
        session->abandonPage();
        break;
      }
      const int32_t endError = session->endPage();
      error = contextError ? contextError : endError;
    }
    OnEndPrinting(nullptr, &info);
    const int32_t endError = session->endDocument();
    if (!error) error = endError;
  }
  if (!error && session) error = session->error();
  if (error && error != plat::kPrintCancelledErr)
    ReportPrintFailure(m_pDocument, settings, session ? session->systemError() : 0);
  ReleasePrintObjects(info);
}

void CView::OnFilePrintPreview() {
  auto* state = new CPrintPreviewState;
  AfxMessageBox(AFX_IDP_COMMAND_FAILURE, 0, UINT(-1));
  delete state;
}
