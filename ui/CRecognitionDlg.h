// The recognition dialog (dialog 11007): the user lists the pages to
// recognise (each page of TIFF and BMP files, PDF files turned into a TIFF
// first), puts them in order, groups them into named parts (CPartNameDlg,
// dialog 160), may save them together as one multi-page TIFF, and sets the
// recognition options, which are hidden application preferences. OK fills
// the caller's job list: part headers, each followed by its pages.
//
// Each list entry owns a CRecogItem: a page (file path, page from 1, no
// sub-list) or a part header (the part's name as its path, page 0, an owned
// sub-list of its pages).
//
// Saving the list writes every page into a new file of its own in the
// target's folder, created exclusively (never one that exists, a link
// included), and renames it over the target only after every page has been
// written. A page that cannot be read or written stops the save: the user is
// told which pages, the new file is removed and the list stays as it was.
#pragma once

#include <vector>

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CListBox.h"
#include "image-tools/CPreviewWnd.h"

class CDataExchange;
class CRecogItem;
class CRecogList;
struct NMHDR;

class CPartNameDlg : public CDialog {
 public:
  enum { IDD = 160, IDC_NAME = 1152, kMaxName = 64 };
  explicit CPartNameDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;
  CString m_strName;
};

// The image file that the image window or the scanner asked to recognise;
// the recognition dialog lists it when it opens. Empty when none.
extern CString g_ImageEditorRecogFile;

class CRecognitionDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum {
    IDD = 11007,
    IDC_ADD = 1024,
    IDC_REMOVE = 1025,
    IDC_UP = 1026,
    IDC_DOWN = 1027,
    IDC_SAVE_AS = 1028,
    IDC_GROUP = 1029,
    IDC_ABOUT = 1031,
    IDC_AUTO_PREVIEW = 1040,
    IDC_TEXT_RECOGNITION = 1041,
    IDC_TRIPLETS = 1043,
    IDC_NON_STANDARD_STAVES = 1158,
    IDC_PREVIEW = 1088,
    IDC_LIST = 1120,
    IDC_OPTIONS_TAB = 1167,
    IDC_STATUS_TEXT = 1173,
    IDC_PREVIEW_PANE = 100,
    IDC_OPTIONS_PANE = 101,
  };
  // Status words of a set of entries.
  enum { kHasPartHeader = 1, kHasPage = 2 };
  // The longest selection that is looked at.
  static constexpr int kMaxSelection = 128;
  // Save formats: uncompressed TIFF and CCITT group 4 TIFF.
  static constexpr int kTiffUncompressed = 40;
  static constexpr int kTiffGroup4 = 0x40028;

  explicit CRecognitionDlg(CWnd* parent = nullptr);
  ~CRecognitionDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

  void OnAdd();
  void OnRemove();
  void OnUp();
  void OnDown();
  void OnSaveAs();
  void OnGroup();
  void OnAbout();
  void OnPreview();
  void OnSelChange();
  void OnAutoPreview();
  void OnTextRecognition();
  void OnTriplets();
  void OnRecognizeNonStandardStaff();
  void OnSelchangeOptionsTab(NMHDR*, LRESULT*);
  LRESULT OnDropFiles(WPARAM, LPARAM);
  // Shows the page of the preview path, or clears the preview.
  void ShowPreview();

  // Lists the pages of one file (a PDF is converted first); the number of
  // pages added.
  int AddFileToList(const char* path);
  // 0: preferences into the controls; otherwise controls into preferences.
  void Preferences(int save);
  void ControlsEnable();
  void Preview(bool show);
  void Options(bool show);
  void SwapItems(int a, int b);

  // Status of the selection and of the whole list (kHasPartHeader |
  // kHasPage).
  int SelectionStatus() const;
  int ListStatus() const;
  // The list-box text of a page entry and of a part header.
  static CString PageText(const char* path, int page, int pageCount);
  static CString PartText(const CString& name);

  // Writes every page of the list, in order, into one multi-page TIFF at
  // target (format: kTiffUncompressed or kTiffGroup4), through a new file
  // created exclusively in the target's folder and renamed over the target
  // once complete. True when written; otherwise the target is untouched, no
  // new file is left and failed names the pages that could not be read or
  // written ("file p N" each, one a line).
  bool WritePagesTo(const CString& target, int format, CString& failed) const;

  CListBox m_ListBox;
  CRecogList* m_pRecogList = nullptr;  // the caller's, filled on OK
  int m_nHiddenText = 0;
  // OK or Cancel has ended the dialog (its items are handed on or deleted).
  bool m_bEnded = false;
  // The page the preview shows (empty path: none).
  CString m_strPreviewPath;
  int m_nPreviewPage = 0;
  // The preview of the page chosen (control 1088).
  CPreviewWnd m_preview;

 protected:
  // The choices of the file dialogs and the part-name dialog; tests answer
  // them without a window of their own.
  virtual bool ChooseFilesToAdd(const CString& folder, std::vector<CString>& files);
  // The target path and the chosen filter (1 or 2).
  virtual bool ChooseSaveTarget(CString& path, int& filter);
  virtual bool AskPartName(CString& name);
  // Asks whether to open a converted PDF in the image window instead of
  // listing it: IDYES or IDNO; checked gets the check box.
  virtual int AskOpenConvertedPdf(int& checked);
  // Opens an image file in the image window.
  virtual void OpenImageDocument(const CString& path);
  virtual void AddToRecentFiles(const CString& path);

 private:
  CRecogItem* ItemAt(int index) const;
  void DeleteEntry(int index);
  void DeleteAllEntries();
  // The selected entries, ascending (at most kMaxSelection).
  std::vector<int> Selection() const;
  static int StatusOf(const std::vector<CRecogItem*>& items);
  void EnableControl(int id, bool enable);
};
