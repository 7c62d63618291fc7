/*
 * Keeps a print job's page numbers in the record of the dialog it owns, not in fields of its own,
 * so the accessors and any code holding m_pPD see the same values.
 */
#include "framework/windows/CPrintInfo.h"

#include "framework/drawing/CDC.h"
#include "framework/windows/CPrintDialog.h"

CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, 0x40004, nullptr)),
      m_dwReserved{0, 0, 0},
      m_bContinuePrinting(TRUE),
      m_nCurPage(1),
      m_nNumPreviewPages(0),
      m_lpUserData(nullptr),
      m_rectDraw(0, 0, 0, 0),
      m_nJobNumber(-1),
      m_dwReserved2{0, 0},
      m_pageFormat(nullptr),
      m_printSettings(nullptr),
      m_printSession(nullptr) {
  m_pPD->m_pd->nMinPage = 1;
  m_pPD->m_pd->nMaxPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo() {
  // The device context goes first, because its handle is read through the dialog, which is deleted
  // next.
  if (m_pPD && m_pPD->m_pd->hDC) {
    ::DeleteDC(m_pPD->m_pd->hDC);
    m_pPD->m_pd->hDC = nullptr;
  }
  delete m_pPD;
}

// The record holds 16-bit page numbers, so larger values wrap: 65536 is stored as 0 and 70000 as
// 4464.
void CPrintInfo::SetMinPage(UINT nMinPage) { m_pPD->m_pd->nMinPage = WORD(nMinPage); }
void CPrintInfo::SetMaxPage(UINT nMaxPage) { m_pPD->m_pd->nMaxPage = WORD(nMaxPage); }
UINT CPrintInfo::GetMinPage() const { return m_pPD->m_pd->nMinPage; }
UINT CPrintInfo::GetMaxPage() const { return m_pPD->m_pd->nMaxPage; }
UINT CPrintInfo::GetFromPage() const { return m_pPD->m_pd->nFromPage; }
UINT CPrintInfo::GetToPage() const { return m_pPD->m_pd->nToPage; }
