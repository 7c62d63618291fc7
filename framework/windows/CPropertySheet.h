// CPropertySheet and CPropertyPage: the Win32 tabbed-dialog classes with
// their construction and bookkeeping. On this platform a sheet never builds
// a window: Create and DoModal answer 0 at once and show nothing, and the
// page operations do nothing (the page array stays empty). The classes keep
// what code written against them sets (the sheet's header record, caption
// and start page; the page's strings) so that the same calls behave the
// same way. Main thread only.
#pragma once

#include "framework/foundation/CPtrArray.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CWnd.h"

class CPropertyPage;
class CTabCtrl;

// The Win32 sheet header record (52 bytes there).
struct PROPSHEETHEADER {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  HICON hIcon;
  LPCSTR pszCaption;
  UINT nPages;
  UINT nStartPage;
  void* ppsp;
  void* pfnCallback;
  HBITMAP hbmWatermark;
  HPALETTE hplWatermark;
  HBITMAP hbmHeader;
};

// The Win32 page record (40 bytes there).
struct PROPSHEETPAGE {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  LPCSTR pszTemplate;
  HICON hIcon;
  LPCSTR pszTitle;
  void* pfnDlgProc;
  LPARAM lParam;
  void* pfnCallback;
  UINT* pcRefParent;
  LPCSTR pszHeaderTitle;
  LPCSTR pszHeaderSubTitle;
};

enum : DWORD {
  PSH_PROPSHEETPAGE = 0x8,
  PSH_HASHELP = 0x200,
  PSH_WATERMARK_FLAGS = 0x18000,  // watermark bitmap given
  PSH_WATERMARK_PALETTE = 0x20000,
  PSH_HEADER_FLAGS = 0x180000,    // header bitmap given
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
  DECLARE_MESSAGE_MAP()

 public:
  CPropertySheet();
  explicit CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                 HPALETTE hpalWatermark = nullptr, HBITMAP hbmHeader = nullptr);
  CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                 HPALETTE hpalWatermark = nullptr, HBITMAP hbmHeader = nullptr);
  void Construct(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  void Construct(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  void Construct(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                 HPALETTE hpalWatermark = nullptr, HBITMAP hbmHeader = nullptr);
  void Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                 HPALETTE hpalWatermark = nullptr, HBITMAP hbmHeader = nullptr);

  // ---- Creation and running: nothing is shown ----
  virtual BOOL Create(CWnd* = nullptr, DWORD = DWORD(-1), DWORD = 0) { return FALSE; }
  virtual INT_PTR DoModal() { return 0; }
  virtual BOOL OnInitDialog() { return FALSE; }
  virtual void BuildPropPageArray() {}
  virtual LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnCommandHelp(WPARAM, LPARAM) { return 0; }
  virtual void OnSysCommand(UINT nID, LPARAM lParam);
  virtual LRESULT OnSetDefID(WPARAM, LPARAM) { return 0; }
  virtual LRESULT OnKickIdle(WPARAM, LPARAM) { return 0; }
  BOOL ContinueModal() override { return FALSE; }
  BOOL OnCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*) override { return FALSE; }
  BOOL PreTranslateMessage(MSG*) override { return FALSE; }

  // ---- Pages ----
  void EnableStackedTabs(BOOL bStacked) { m_bStacked = bStacked; }
  int GetPageCount() const { return int(m_pages.GetSize()); }
  // 0 for a null page when the sheet has pages; -1 otherwise.
  int GetPageIndex(CPropertyPage* pPage);
  void AddPage(CPropertyPage*) {}
  void RemovePage(CPropertyPage* pPage);
  void RemovePage(int) {}
  BOOL SetActivePage(CPropertyPage* pPage);
  BOOL SetActivePage(int) { return FALSE; }
  CPropertyPage* GetActivePage() const { return nullptr; }
  int GetActiveIndex() const { return 0; }
  CPropertyPage* GetPage(int) const { return nullptr; }
  CTabCtrl* GetTabControl() const { return nullptr; }
  void SetTitle(LPCSTR, UINT = 0) {}
  void EndDialog(int) {}

  // ---- Messages ----
  void OnClose() override;
  // Takes the context-help button's style away, then the default handling.
  virtual int OnNcCreate(LPCREATESTRUCT lpcs);
  // A click on a push, default, user or owner-drawn button becomes the
  // modal result; FALSE.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

  PROPSHEETHEADER m_psh;
  CPtrArray m_pages;
  CString m_strCaption;
  CWnd* m_pParentWnd;
  BOOL m_bStacked;
  BOOL m_bModeless;

 protected:
  void CommonConstruct(CWnd* pParentWnd, UINT iSelectPage);
  void SetBitmaps(HBITMAP hbmWatermark, HPALETTE hpalWatermark, HBITMAP hbmHeader);
};

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
  DECLARE_MESSAGE_MAP()

 public:
  CPropertyPage();
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGE));
  explicit CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGE));
  CPropertyPage(UINT nIDTemplate, UINT nIDCaption, UINT nIDHeaderTitle, UINT nIDHeaderSubTitle = 0,
                DWORD dwSize = sizeof(PROPSHEETPAGE));
  CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption, UINT nIDHeaderTitle, UINT nIDHeaderSubTitle = 0,
                DWORD dwSize = sizeof(PROPSHEETPAGE));
  void Construct(UINT, UINT = 0) {}
  void Construct(LPCSTR, UINT = 0) {}
  void Construct(UINT nIDTemplate, UINT nIDCaption, UINT nIDHeaderTitle, UINT nIDHeaderSubTitle);
  void Construct(LPCSTR lpszTemplateName, UINT nIDCaption, UINT nIDHeaderTitle, UINT nIDHeaderSubTitle);
  void CommonConstruct(LPCSTR, UINT) {}

  // ---- Activation and the sheet's buttons ----
  // The first activation leaves the controls (the dialog set them up);
  // later ones fill them from the members. TRUE.
  virtual BOOL OnSetActive();
  // TRUE when the controls' values could be taken over.
  virtual BOOL OnKillActive();
  virtual BOOL OnApply();
  virtual void OnReset();
  virtual BOOL OnQueryCancel() { return TRUE; }
  virtual LRESULT OnWizardBack() { return 0; }
  virtual LRESULT OnWizardNext() { return 0; }
  virtual BOOL OnWizardFinish();
  void OnOK() override {}
  void OnCancel() override {}
  LRESULT MapWizardResult(LRESULT) { return 0; }
  BOOL IsButtonEnabled(int) { return FALSE; }
  LRESULT QuerySiblings(WPARAM, LPARAM) { return 0; }
  BOOL OnNotify(WPARAM, LPARAM, LRESULT*) override { return FALSE; }
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void SetModified(BOOL = TRUE) {}
  void CancelToClose() {}
  void PreProcessPageTemplate(PROPSHEETPAGE&, BOOL) {}
  void AllocPSP(DWORD) {}
  PROPSHEETPAGE& GetPSP() { return m_psp; }
  const PROPSHEETPAGE& GetPSP() const { return m_psp; }
  // The parent sheet's EndDialog (which does nothing).
  void EndDialog(int nEndID);
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

  PROPSHEETPAGE m_psp;
  CString m_strCaption;
  BOOL m_bFirstSetActive;
  CString m_strHeaderTitle;
  CString m_strHeaderSubTitle;

 private:
  void LoadHeaderStrings(UINT nIDHeaderTitle, UINT nIDHeaderSubTitle);
};
