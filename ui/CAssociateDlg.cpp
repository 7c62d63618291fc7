/*
 * Pairs pages of image files with pages of the score. Files the user picks become heap entries,
 * one per page, which the image list box owns through its item data; pairing copies such an entry
 * into the caller's list and deletes the original. Each score row carries the index of its entry
 * as item data, which leads the handlers from a row to the caller's vector. Handlers that change
 * the image list finish in OnSelChangeList, which brings the preview up to date. The entries have
 * to be freed while the list box window still exists, so OK and Cancel do it before closing.
 */
#include "ui/CAssociateDlg.h"

#include <algorithm>

#include "framework/windows/CButton.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CFileDialog.h"
#include "imaging/CGear.h"
#include "services/CGProperties.h"
#include "ui/PdfPageConversion.h"

namespace {

const UINT IDS_PART_PAGE = 24731;
const UINT IDS_PAGE = 24732;
const UINT IDS_ADD_TITLE = 25;
const UINT IDS_IMAGE_FILTER = 63565;
const UINT kPrefShowPreview = 96;

// A path without a slash is returned whole.
CString FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return CString((slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
}

// Both lists take their text from here, so an image reads the same before and after pairing. Page
// 2 of a five-page a.tif gives "a.tif, p. 2".
CString PageEntryText(const std::string& path, int page, int pageCount) {
  CString text;
  if (pageCount == 1)
    text.Format("%s", FileNameOf(path).GetString());
  else
    text.Format("%s, p. %hd", FileNameOf(path).GetString(), short(page));
  return text;
}

// The dot has to follow the last slash, or a dot in a folder name would pass for the start of the
// extension. Letter case does not matter.
bool IsPdf(const CString& path) {
  const int dot = path.ReverseFind('.');
  const int slash = path.ReverseFind('/');
  return dot > 0 && dot > slash && path.Mid(dot + 1).CompareNoCase("pdf") == 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CAssociateDlg, CDialog)
  ON_CONTROL(LBN_SELCHANGE, CAssociateDlg::IDC_IMAGES, OnSelChangeList)
  ON_COMMAND(CAssociateDlg::IDC_SHOW_PREVIEW, OnPreview)
  ON_COMMAND(CAssociateDlg::IDC_OTHER, OnOther)
  ON_COMMAND(CAssociateDlg::IDC_ASSOCIATE, OnAssociate)
  ON_COMMAND(CAssociateDlg::IDC_DISASSOCIATE, OnDisassociate)
END_MESSAGE_MAP()

CAssociateDlg::CAssociateDlg(CWnd* parent) : CDialog(IDD, parent) {}

// After OK or Cancel the item pointers are already null, so a second pass here would delete
// nothing.
CAssociateDlg::~CAssociateDlg() {
  if (m_ImageList.GetSafeHwnd() != nullptr) FreeListBoxItems();
}

void CAssociateDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SCORE_PAGES, m_ScoreList);
  DDX_Control(pDX, IDC_IMAGES, m_ImageList);
  DDX_Control(pDX, IDC_PREVIEW, m_preview);
}

BOOL CAssociateDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckDlgButton(IDC_SHOW_PREVIEW, g_Properties->GetHiddenPropertyValue_bool(kPrefShowPreview) ? 1 : 0);
  InitListControl();
  // Starting with a row selected gives Associate a target straight away.
  SelectRow(0);
  return TRUE;
}

CString CAssociateDlg::ImageText(const CImgListEntry& entry) {
  if (entry.m_nPageCount < 1 || entry.m_strPath.empty()) return CString();
  return PageEntryText(entry.m_strPath, entry.m_nImagePage, entry.m_nPageCount);
}

bool CAssociateDlg::InitListControl() {
  if (m_pImgList == nullptr) return true;
  for (size_t i = 0; i < m_pImgList->size(); ++i) {
    const CImgListEntry& entry = (*m_pImgList)[i];
    CString page;
    if (m_nParts > 1)
      page.Format(IDS_PART_PAGE, entry.m_nPart + 1, entry.m_nPage + 1);
    else
      page.Format(IDS_PAGE, entry.m_nPage + 1);
    const int row = m_ScoreList.InsertItem(int(i), page);
    if (row < 0) return false;
    // The row remembers its index in the caller's vector; OnAssociate and OnDisassociate find the
    // entry through it.
    m_ScoreList.SetItemData(row, DWORD_PTR(i));
    SetSubItem(row, entry);
  }
  return true;
}

void CAssociateDlg::SetSubItem(int row, const CImgListEntry& entry) { m_ScoreList.SetItemText(row, 1, ImageText(entry)); }

CImgListEntry* CAssociateDlg::ImageAt(int index) const {
  return static_cast<CImgListEntry*>(m_ImageList.GetItemDataPtr(index));
}

int CAssociateDlg::AddToListBox(const char* path) {
  CString file(path);
  if (IsPdf(file)) {
    // Left keeps the dot: "song.pdf" is cut to "song." and becomes "song.tif" in the same folder.
    const CString tiff = file.Left(file.ReverseFind('.') + 1) + "tif";
    if (!ConvertPdfPagesToTiff(file, tiff)) return 0;
    file = tiff;
  }
  unsigned count = 0;
  // A nonzero result means the file could not be counted; it adds nothing, just like a file with
  // no pages.
  if (CGear::NumberOfPages(file, &count) != 0 || count == 0) return 0;
  const std::string name = file.GetString();
  for (unsigned page = 1; page <= count; ++page) {
    const int index = m_ImageList.AddString(PageEntryText(name, int(page), int(count)));
    // The list box item now owns this entry. OnAssociate deletes it once it is paired,
    // FreeListBoxItems deletes it otherwise.
    m_ImageList.SetItemDataPtr(index, new CImgListEntry{name, int(page), int(count), 0, 0});
  }
  return int(count);
}

// The items stay in the list with null pointers, which makes a repeated call harmless.
void CAssociateDlg::FreeListBoxItems() {
  for (int i = 0; i < m_ImageList.GetCount(); ++i) {
    delete ImageAt(i);
    m_ImageList.SetItemDataPtr(i, nullptr);
  }
}

bool CAssociateDlg::ChooseImageFiles(std::vector<CString>& files) {
  CString filter, title;
  filter.LoadString(IDS_IMAGE_FILTER);
  title.LoadString(IDS_ADD_TITLE);
  CFileDialog dialog(TRUE, nullptr, nullptr,
                     OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
  CString buffer;
  // The dialog's own record (the block GetOFN hands out is not read back):
  // room for several chosen paths, and the dialog's title.
  dialog.m_ofn.lpstrFile = buffer.GetBuffer(4096);
  dialog.m_ofn.nMaxFile = 4096;
  dialog.m_ofn.lpstrTitle = title;
  // Filter indexes count from 1, so this preselects the first filter.
  dialog.m_ofn.nFilterIndex = 1;
  const bool chosen = dialog.DoModal() == IDOK;
  if (chosen) {
    POSITION pos = dialog.GetStartPosition();
    while (pos != nullptr) files.push_back(dialog.GetNextPathName(pos));
  }
  // The buffer may be released only now, after the loop has read the chosen paths out of it.
  buffer.ReleaseBuffer(0);
  return chosen && !files.empty();
}

void CAssociateDlg::OnOther() {
  std::vector<CString> files;
  if (!ChooseImageFiles(files)) return;
  // The old count tells below whether any page was added; if none was, the selection stays as it
  // is.
  const int first = m_ImageList.GetCount();
  for (const CString& file : files) AddToListBox(file);
  if (first < m_ImageList.GetCount()) m_ImageList.SetCurSel(first);
  OnSelChangeList();
}

// Clears the path and page first, so that no selection, or an unticked preview box, ends in an
// empty preview.
void CAssociateDlg::OnSelChangeList() {
  m_strPreviewPath.Empty();
  m_nPreviewPage = 0;
  const int current = m_ImageList.GetCurSel();
  const CImgListEntry* image = current >= 0 ? ImageAt(current) : nullptr;
  if (image != nullptr && image->m_nPageCount != 0 && IsDlgButtonChecked(IDC_SHOW_PREVIEW)) {
    m_strPreviewPath = image->m_strPath.c_str();
    m_nPreviewPage = image->m_nImagePage;
  }
  if (!m_preview.GetSafeHwnd()) return;
  // The entries' pages count from 1, the preview's from 0.
  if (m_strPreviewPath.IsEmpty()) m_preview.SetPreviewImage(static_cast<IMGSTRUCT*>(nullptr));
  else m_preview.SetPreviewImage(m_strPreviewPath.GetString(), std::max(0, m_nPreviewPage - 1));
}

void CAssociateDlg::OnPreview() { OnSelChangeList(); }

int CAssociateDlg::SelectedRow() const { return m_ScoreList.GetNextItem(-1, LVNI_SELECTED); }

// Every other row is deselected, so a row number outside the list leaves nothing selected.
void CAssociateDlg::SelectRow(int row) {
  for (int r = 0; r < m_ScoreList.GetItemCount(); ++r)
    m_ScoreList.SetItemState(r, r == row ? UINT(LVIS_SELECTED) : 0u, LVIS_SELECTED);
}

void CAssociateDlg::OnAssociate() {
  const int current = m_ImageList.GetCurSel();
  const int row = SelectedRow();
  if (current < 0 || row < 0 || m_pImgList == nullptr) return;
  CImgListEntry* image = ImageAt(current);
  const size_t index = size_t(m_ScoreList.GetItemData(row));
  if (image == nullptr || index >= m_pImgList->size()) return;
  CImgListEntry& entry = (*m_pImgList)[index];
  // The image takes over the row's score position first, because the assignment below replaces the
  // whole entry.
  image->m_nPart = entry.m_nPart;
  image->m_nPage = entry.m_nPage;
  entry = *image;
  SetSubItem(row, entry);
  // The caller's entry is a copy by now, so the original and its list item can go; a page is thus
  // paired only once.
  delete image;
  m_ImageList.DeleteString(UINT(current));
  // The same index now holds the next image. If the last one was taken, the selection steps back:
  // with four images and index 3 chosen, three remain and index 2 is selected.
  if (m_ImageList.GetCount() > 0)
    m_ImageList.SetCurSel(current < m_ImageList.GetCount() ? current : m_ImageList.GetCount() - 1);
  // Both lists have moved on by one, so pressing the button again pairs the next image with the
  // next score page.
  SelectRow(row + 1);  // past the last row: none
  OnSelChangeList();
}

void CAssociateDlg::OnDisassociate() {
  if (m_pImgList == nullptr) return;
  for (int row = 0; row < m_ScoreList.GetItemCount(); ++row) {
    const size_t index = size_t(m_ScoreList.GetItemData(row));
    if (index >= m_pImgList->size()) continue;
    CImgListEntry& entry = (*m_pImgList)[index];
    // Only the image part is cleared; the score part and page still say which row of the score
    // this is.
    entry.m_nImagePage = 0;
    entry.m_strPath.clear();
    // The page count stays: the caller applies the row as a removed
    // association when it had an image.
    SetSubItem(row, entry);
  }
  OnSelChangeList();
}

void CAssociateDlg::OnOK() {
  FreeListBoxItems();
  g_Properties->SetHiddenPropertyValue_bool(kPrefShowPreview, IsDlgButtonChecked(IDC_SHOW_PREVIEW) != 0);
  EndDialog(IDOK);
}

// Frees only the unpaired pages. Pairings already made were written into the caller's list and are
// not undone here.
void CAssociateDlg::OnCancel() {
  FreeListBoxItems();
  EndDialog(IDCANCEL);
}
