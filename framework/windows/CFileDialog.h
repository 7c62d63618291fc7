// CFileDialog: the open and save dialogs. Used modally: construct, set
// fields of m_ofn where needed (the initial folder, the file buffer, the
// filter index), DoModal, then read the paths and the chosen filter.
//
// The filter text is a list of pairs, description then pattern, each ended
// by '|'; a pattern is one or more entries "*.ext" separated by ';', "*.*"
// matching everything. The dialog lists folders and, while a type is
// chosen, the files whose extension agrees with one of its entries (letter
// case ignored, over the characters both have). A save dialog keeps the
// typed name's extension in step with the chosen type and appends the
// type's extension to the answer when the name lacks it. An open dialog
// with OFN_ALLOWMULTISELECT answers every chosen path, sorted, each ended
// by a NUL and the list by another.
//
// DoModal returns IDOK, IDCANCEL, or 3 when the dialog cannot answer (the
// answer does not fit the buffer); a missing customisation layout ("d0")
// gives IDCANCEL. The customisation window holds the type popup; it is
// loaded by the first DoModal and lives with the object. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "framework/foundation/CPlex.h"
#include "framework/windows/CCommonDialog.h"
#include "platform/windows/FileChooser.h"

typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// The Win32 file-dialog record (the fields the dialog uses).
struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};

enum : DWORD {
  OFN_READONLY = 0x1,
  OFN_OVERWRITEPROMPT = 0x2,
  OFN_HIDEREADONLY = 0x4,
  OFN_ENABLEHOOK = 0x20,
  OFN_ENABLETEMPLATE = 0x40,
  OFN_ALLOWMULTISELECT = 0x200,
  OFN_PATHMUSTEXIST = 0x800,
  OFN_FILEMUSTEXIST = 0x1000,
  OFN_EXPLORER = 0x80000,
  OFN_ENABLESIZING = 0x800000,
};

// The file-dialog notifications of WM_NOTIFY.
enum : int {
  CDN_INITDONE = -601,
  CDN_SELCHANGE = -602,
  CDN_FOLDERCHANGE = -603,
  CDN_SHAREVIOLATION = -604,
  CDN_HELP = -605,
  CDN_FILEOK = -606,
  CDN_TYPECHANGE = -607,
};

struct OFNOTIFY {
  NMHDR hdr;
  OPENFILENAME* lpOFN;
  LPSTR pszFile;
};

class CFileDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CFileDialog)

 public:
  CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
              DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
              CWnd* pParentWnd = nullptr, DWORD dwSize = 0);
  ~CFileDialog() override;

  INT_PTR DoModal() override;

  // The first chosen path (a first entry ending with '/' is joined with
  // the second).
  CString GetPathName() const;
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;
  CString GetFileName() const { return CString(); }
  CString GetFileExt() const { return CString(); }
  CString GetFileTitle() const { return CString(); }
  CString GetFolderPath() const { return CString(); }
  OPENFILENAME& GetOFN() { return *m_pOFN; }
  void SetTemplate(LPCSTR lpWin3ID, LPCSTR lpWin4ID);
  void SetTemplate(UINT nWin3ID, UINT nWin4ID);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // The platform toolbox's version; there is none to ask here, so the
  // stored value (0).
  static int GetHIToolboxVersion();

  // Overridables, called for the file-dialog notifications.
  virtual UINT OnShareViolation(LPCSTR) { return 0; }
  virtual BOOL OnFileNameOK() { return 0; }
  virtual void OnLBSelChangedNotify(UINT, UINT, UINT) {}
  // Centres the parent window.
  virtual void OnInitDone();
  virtual void OnFileNameChange() {}
  virtual void OnFolderChange() {}
  virtual void OnTypeChange() {}
  void SetControlText(int, LPCSTR) {}
  void HideControl(int) {}
  void SetDefExt(LPCSTR) {}
  // The chooser's accept event: nothing to do (the answer is read after
  // the dialog closes).
  void OnAcceptEvent() {}

  // ---- The dialog's own logic, public for the platform glue ----
  // Builds the type popup of the customisation window from the filter;
  // FALSE (and every file listed) when it fails.
  BOOL CustomizeTypeCombo();
  // The dialog's report of its course (plat::FileDialogEventKind), with
  // the dialog as data: user changes go to OnOSEvent, the rest to the
  // handlers below.
  static void EventHandler(int selector, plat::FileDialogSession& params, void* dialog);
  // A change the user made: a save dialog's name follows the chosen type.
  void OnOSEvent(plat::FileDialogSession& params);
  // The user's click in the dialog's type menu: takes the type chosen now.
  void OnMouseDownEvent(plat::FileDialogSession& params);
  // The custom area's size, agreed with the dialog: as wide and as high as
  // the customisation window, the dialog's own offer kept where it already
  // suffices.
  void OnCustomizeEvent(plat::FileDialogSession& params);
  // The dialog shows: FALSE when the customisation window has no pane to
  // offer. The dialog's own type menu stands in for the pane, and its
  // reports of the user's changes for a save dialog's mouse handler.
  BOOL OnStartEvent(plat::FileDialogSession& params);
  // The dialog closes: nothing of the dialog's is held past it.
  void OnTerminateEvent(plat::FileDialogSession& params);
  // Whether the file at the path is listed with the type chosen now (the
  // dialog is the data).
  static BOOL FilterProc(const char* path, bool isFolder, void* dialog);
  // Keeps the typed save name's extension in step with the chosen type.
  void ValidateExtension(plat::FileDialogSession& params);
  // The name as it reads with the chosen type's extension.
  CString ValidateExtension(const CString& name) const;
  // Writes the chosen paths into lpstrFile, sorted; FALSE without any.
  BOOL ProcessReplyRecord(std::vector<std::string> paths);
  // The answer of an open (the paths) or save (the folder, then the name).
  int ProcessDialogResult(bool chosen, const std::vector<std::string>& paths);

  OPENFILENAME m_ofn;
  OPENFILENAME* m_pOFN;
  BOOL m_bOpenFileDialog;
  CString m_strFilter;
  char m_szFileTitle[64];
  char m_szFileName[260];
  bool m_bTypePopupPending;
  std::vector<std::string> m_filterPatterns;
  std::vector<std::string> m_filterNames;
  int m_nTypeIndex;
  // The custom area's last right and bottom, for the size negotiation.
  int16_t m_nLastCustomWidth;
  int16_t m_nLastCustomHeight;

 private:
  // The pattern that names the extension of saves: the chosen one, else
  // the first; empty without patterns.
  std::string SavePattern() const;
  // Loads the customisation window "d0"/"0" as this object's window.
  BOOL LoadCustomization();
  DWORD m_nOFNSize;
};
