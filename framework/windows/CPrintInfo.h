// CPrintInfo: a print job's record between CView::DoPreparePrinting and the
// page loop of CView::OnFilePrint: the print dialog's record with the page
// numbers (from, to, minimum and maximum; 0xFFFF stands for an unknown
// number of pages), the page being printed, whether printing goes on, the
// printable area of the current page in hundredths of a point, and the
// platform's page format, print settings and printing session.
//
// Contract: the constructor makes the dialog object (owned) with minimum
// page 1 and maximum 0xFFFF; the destructor releases the record's device
// context and deletes the dialog. The platform objects are not released
// here: OnFilePrint releases them.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"

namespace plat {
class PrintPageFormat;
class PrintSettings;
class PrintSession;
}  // namespace plat

class CPrintDialog;

class CPrintInfo {
 public:
  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  void SetMinPage(UINT nMinPage);
  void SetMaxPage(UINT nMaxPage);
  UINT GetMinPage() const;
  UINT GetMaxPage() const;
  UINT GetFromPage() const;
  UINT GetToPage() const;

  CPrintDialog* m_pPD;
  DWORD m_dwReserved[3];
  BOOL m_bContinuePrinting;
  UINT m_nCurPage;
  UINT m_nNumPreviewPages;
  CString m_strPageDesc;
  void* m_lpUserData;
  CRect m_rectDraw;
  int m_nJobNumber;
  DWORD m_dwReserved2[2];
  plat::PrintPageFormat* m_pageFormat;
  plat::PrintSettings* m_printSettings;
  plat::PrintSession* m_printSession;
};
