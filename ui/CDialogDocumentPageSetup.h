// CDialogDocumentPageSetup: chooses the page templates of a part: how pages
// pick their template (the document layout set), the paper and orientation,
// and the template of each page position, from the page-layout library. It
// edits a copy of a part's CPageInfoManager that the caller hands in and
// reads back.
//
// The page-layout library is the user's file "Pages/pages.qzp" in the user
// folder: the marker "VER 008" (or the older "VER 007"), a count byte and
// the template records. It is read when the dialog opens and written whole
// on OK and Apply; a missing or unreadable file gives the 24 built-in
// templates. Templates are added and edited through CPageTemplateSettings.
// The library holds at most 255 templates, as many as its count byte can
// say: Add is disabled once it is full.
//
// Use: construct, set m_templates and m_nPartCount, DoModal (IDOK, IDCANCEL
// or kApplyResult), then read m_templates and m_nAllParts. RunPageSetup does
// exactly that for callers that want one call. Layout 336.
#pragma once

#include <vector>

#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CListBox.h"
#include "framework/windows/CStatic.h"
#include "score-base/page-templates/CPageInfoManager.h"

class CDialogDocumentPageSetup : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 336 };
  // DoModal's answer for the Apply button.
  enum : int { kApplyResult = 20900 };
  enum : int {
    IDC_LAYOUT_SET = 2038,
    IDC_PAPER = 2036,
    IDC_ORIENTATION = 2055,
    IDC_LIBRARY = 2056,
    IDC_POSITION_0 = 2049,
    IDC_POSITION_1 = 2069,
    IDC_POSITION_2 = 2070,
    IDC_POSITION_3 = 2073,
    IDC_ADD = 2060,
    IDC_EDIT = 2061,
    IDC_REMOVE = 2062,
    IDC_ALL_PARTS = 1158,
    IDC_APPLY = 3,
    IDC_FORMAT_SCORE = 2187,
    IDC_STATIC_2074 = 2074,
  };
  // The largest library the file's count byte can hold.
  enum : int { kMaxLibrary = 255 };

  explicit CDialogDocumentPageSetup(CWnd* parent = nullptr);

  // 2 when the manager holds a recognised-page template, else 1.
  int GetDocumentLayoutSet() const;
  // On a dialog created and initialised but not shown: chooses the set that
  // centres each recognised page on the paper and takes it as OK; returns 1.
  int AutoCenterOnPage();

  // The library file: read (built-in templates when it is missing or not
  // recognised) and written whole. Save answers false when the file could
  // not be written.
  void Load();
  bool Save();
  void CreateDefaultPageLayouts();
  // The path of the library file.
  static CString LibraryPath();
  // The first library template with that description; null when none.
  CPageInfo* FindPageInfoByDescr(const CString& text);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  virtual void OnCbnSelchangeDocumentLayout();
  virtual void OnCbnSelchangecmbdocumentorientation();
  virtual void OnCbnSelchangecmbdocumentdimensions();
  virtual void OnBnClickedbtnaddpagelayout();
  virtual void OnBnClickedbtneditpagelayout();
  virtual void OnBnClickedbtnremovepagelayout();
  virtual void OnLbnSelchangelstlayouts();
  virtual void OnBnClickedApply();
  virtual void OnBnClickedFormatScore();

  void FillListAndPageCombos();
  void UpdateButtons();
  // The choices into m_templates; false when a position's template is not
  // in the library (nothing further is then stored).
  bool SaveCurrentPageInfos();

  // The paper form and orientation the combos show (-1 without a choice).
  int ShownForm() const;
  int ShownOrientation() const;
  // The string identifier of the layout set combo's chosen entry (0 none).
  UINT ShownSetEntry() const;

  CPageInfoManager m_templates;
  std::vector<CPageInfo> m_library;
  CComboBox m_layoutSet;
  CComboBox m_paper;
  CComboBox m_orientation;
  CComboBox m_positions[4];  // by position 0 to 3
  CListBox m_list;
  int m_nPartCount = 1;
  int m_nAllParts = 0;
  // Which position combos the layout set shows.
  bool m_bPositionShown[4] = {false, false, false, false};

 protected:
  // Asks whether to remove the template; true for OK. Tests answer here.
  virtual bool ConfirmRemove(const CString& description);
  // Runs the template dialog on the template; true on OK (the template then
  // holds the result with its name).
  virtual bool RunTemplateDialog(CPageInfo& info);

 private:
  void SelectEntryById(CComboBox& combo, UINT id);
  void FillPaperAndOrientation(UINT setEntry);
  void ShowPositionCombos(UINT setEntry);
  void SelectFormAndOrientation(int form, int orientation);
  void EnableControl(int id, bool enable);
  void ShowControl(int id, bool show);
};

// Runs the page setup dialog modally on a part's templates: answers IDOK,
// IDCANCEL or CDialogDocumentPageSetup::kApplyResult; on OK and Apply the
// templates hold the result and *allParts (when given) the all-parts box.
int RunPageSetup(CPageInfoManager& templates, int partCount, CWnd* parent = nullptr, int* allParts = nullptr);
