// CDialog: a dialog box loaded from the layout "d<id>", window "<id>",
// whose controls are exchanged with its members (DoDataExchange). DoModal
// runs it in a nested modal loop on the main loop and returns IDOK, IDCANCEL
// or EndDialog's value; a dialog that cannot be loaded gives IDCANCEL. Create
// loads it modelessly (hidden; the caller shows it). While a modal dialog
// runs, mouse handling reaches only it; every way out of DoModal restores the
// previous mouse lock. Every dialog object is on a class-wide list in
// construction order. Main thread only.
#pragma once

#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CWnd.h"

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
  DECLARE_MESSAGE_MAP()

 public:
  CDialog();
  CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual INT_PTR DoModal();
  void EndDialog(int nResult);
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void PreInitDialog() {}
  virtual void OnSetFont(CFont*) {}
  virtual BOOL CreateIndirect(const void*, CWnd*, void* = nullptr) { return FALSE; }
  BOOL InitModalIndirect(void* hDialogTemplate, CWnd* pParentWnd = nullptr);
  BOOL InitModalIndirect(const void* lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit);
  BOOL CheckAutoCenter() override { return FALSE; }

  virtual LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
  // WM_INITDIALOG: PreInitDialog, then 0 (OnInitDialog is not called here).
  virtual LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
  // WM_SETFONT: OnSetFont with the font of lParam, then 0.
  virtual LRESULT HandleSetFont(WPARAM wParam, LPARAM lParam);

  // Input goes to the dialog's own keyboard handling, except while the
  // top-level frame asks for help on what is clicked.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The dialog's own map first; commands (IDs 0x8000 to 0xEFFF) then go to
  // the parent window and to the thread object.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  // Before and after a modal run by hand (DoModal calls neither): PreModal
  // turns the application's modeless windows off and answers the owner
  // (none here); PostModal does nothing.
  HWND PreModal();
  void PostModal() {}
  void SetHelpID(UINT nIDR) { m_nIDHelp = nIDR; }
  void NextDlgCtrl() { SendMessage(0x0028, 0, 0); }
  void PrevDlgCtrl() { SendMessage(0x0028, 1, 0); }
  void GotoDlgCtrl(CWnd* pWndCtrl) {
    SendMessage(0x0028, reinterpret_cast<WPARAM>(pWndCtrl ? pWndCtrl->GetSafeHwnd() : nullptr), 1);
  }
  void SetDefID(UINT nID) { SendMessage(1025, nID, 0); }
  DWORD GetDefID() { return DWORD(SendMessage(1024, 0, 0)); }
  void MapDialogRect(LPRECT) const {}

  void OnPaint() override {}
  // Clicks go on to the platform's own handling.
  void OnLButtonDown(UINT, CPoint) override { SetHandlerResult(false); }
  void OnLButtonUp(UINT, CPoint) override { SetHandlerResult(false); }
  void OnLButtonDblClk(UINT, CPoint) override { SetHandlerResult(false); }
  void OnRButtonDown(UINT, CPoint) override { SetHandlerResult(false); }
  void OnRButtonUp(UINT, CPoint) override { SetHandlerResult(false); }
  void OnRButtonDblClk(UINT, CPoint) override { SetHandlerResult(false); }
  void OnMButtonDown(UINT, CPoint) override { SetHandlerResult(false); }
  void OnMButtonUp(UINT, CPoint) override { SetHandlerResult(false); }
  void OnMButtonDblClk(UINT, CPoint) override { SetHandlerResult(false); }
  void OnMouseMove(UINT, CPoint) override { SetHandlerResult(false); }

  static CDialog* GetFirstDialog() { return sm_pFirstDialog; }
  CDialog* GetNextDialog() const { return m_pNextDialog; }

  UINT m_nIDHelp = 0;
  LPCSTR m_lpszTemplateName = nullptr;
  void* m_hDialogTemplate = nullptr;
  const void* m_lpDialogTemplate = nullptr;
  void* m_lpDialogInit = nullptr;
  HWND m_hWndTop = nullptr;
  int m_nDialogResult = IDCANCEL;
  CDialog* m_pNextDialog = nullptr;

 protected:
  // Loads the layout of dialog nID as this object's window; FALSE when it
  // cannot be loaded.
  BOOL LoadDialogWindow(UINT nID);
  void OnOKCommand() { OnOK(); }
  void OnCancelCommand() { OnCancel(); }

 private:
  void AddDialog();
  void RemoveDialog();
  static CDialog* sm_pFirstDialog;
};
