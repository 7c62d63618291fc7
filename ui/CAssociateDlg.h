// The associate-images dialog (dialog 207): which page image belongs to
// which score page. The score-page list (list control 1121) shows a row for
// each entry of the caller's image list (column 0 the score page, column 1
// its image); the image list (list box 1120) holds image pages brought in
// from further files (TIFF, BMP, PDF turned into a TIFF) and not yet paired.
// Associating pairs the current image page with the selected row; clearing
// empties every row. The caller's entries are changed in place; the caller
// applies those with a page count of at least 1 after OK (an empty path
// removes an association).
#pragma once

#include <vector>

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CListBox.h"
#include "framework/windows/CListCtrl.h"
#include "image-tools/CPreviewWnd.h"
#include "score-model/structure/CAssociatedImage.h"

class CDataExchange;

class CAssociateDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum {
    IDD = 207,
    IDC_SCORE_PAGES = 1121,
    IDC_PREVIEW = 1119,
    IDC_IMAGES = 1120,
    IDC_SHOW_PREVIEW = 1040,
    IDC_OTHER = 1024,
    IDC_ASSOCIATE = 1025,
    IDC_DISASSOCIATE = 1026
  };

  explicit CAssociateDlg(CWnd* parent = nullptr);
  ~CAssociateDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  void OnSelChangeList();
  void OnPreview();
  void OnOther();
  void OnAssociate();
  void OnDisassociate();

  // One row for each entry, in order; true when every entry got a row.
  bool InitListControl();
  // Column 1 of a row from its entry: nothing without an image, the file
  // name for a one-page file, the name and the page otherwise.
  void SetSubItem(int row, const CImgListEntry& entry);
  // Lists the pages of an image file (a PDF is converted first); the page
  // count (0 when nothing was added).
  int AddToListBox(const char* path);
  void FreeListBoxItems();
  void SetupListboxScrollWidth() {}

  // The text of column 1 for an entry ("" when it has no image).
  static CString ImageText(const CImgListEntry& entry);

  CListCtrl m_ScoreList;
  CListBox m_ImageList;
  CImgList* m_pImgList = nullptr;  // the caller's, filled before DoModal
  int m_nParts = 1;                // the score's parts
  // The page the preview shows (empty path: none).
  CString m_strPreviewPath;
  int m_nPreviewPage = 0;
  // The preview of the image page chosen (control 1119).
  CPreviewWnd m_preview;

 protected:
  // The files chosen to add; tests answer without a window of their own.
  virtual bool ChooseImageFiles(std::vector<CString>& files);

 private:
  CImgListEntry* ImageAt(int index) const;
  int SelectedRow() const;
  void SelectRow(int row);
};
