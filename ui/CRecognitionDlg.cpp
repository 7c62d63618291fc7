/*
 * Runs the dialog that collects page images for recognition, in order and optionally grouped into
 * named parts, and edits the recognition options. Each list row's data pointer holds a CRecogItem
 * the dialog owns; one with a m_groupList is a part header carrying its own pages, the others are
 * single pages. Add turns files into page rows, the row commands rearrange them, and OnOK moves
 * the items into m_pRecogList, while OnCancel deletes them. Both store the options and set
 * m_bEnded, which tells the destructor and OnAdd that the rows are gone.
 */
#include "ui/CRecognitionDlg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/AfxState.h"
#include "framework/foundation/Win32Keyboard.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CFileDialog.h"
#include "framework/windows/CTabCtrl.h"
#include "framework/windows/CWinApp.h"
#include "imaging/CGear.h"
#include "recognition/driver/CRecogList.h"
#include "services/CGProperties.h"
#include "services/PathUtils.h"
#include "ui/CCheckedMessageBox.h"
#include "ui/PdfPageConversion.h"

// A path set here is listed as soon as the dialog opens; empty means none. It is only read in this
// code, not cleared, so it applies to each opening while it stays set.
CString g_ImageEditorRecogFile;

namespace {

const UINT IDS_PART_PREFIX = 24620;
const UINT IDS_CHOOSE_FOLDER = 24621;
const UINT IDS_HIDDEN_TEXTS = 21993;
const UINT IDS_PAGES_NOT_COUNTED = 63041;
const UINT IDS_COMPRESSED_BMP = 63057;
const UINT IDS_PDF_QUESTION = 63069;
const UINT IDS_PDF_QUESTION_CHECK = 63070;
const UINT IDS_PDF_TITLE = 63071;
const UINT IDS_PDF_NO_MORE = 63072;
const UINT IDS_ADD_FILTER = 63565;
const UINT IDS_SAVE_FILTER = 63567;
const UINT IDS_PAGES_NOT_SAVED = 63073;

const UINT kPrefLastImageFolder = 269;
const UINT kPrefOpenConvertedPdf = 544;
const UINT kPrefAskConvertedPdf = 545;

// The check boxes of the options and the hidden boolean preferences they
// stand for.
const struct {
  UINT pref;
  int control;
} kOptionBoxes[] = {{515, 1041}, {516, 1051}, {517, 1043}, {520, 1046}, {522, 1048}, {523, 1049}, {529, 1055},
                    {531, 1158}, {533, 2127}, {534, 2144}, {535, 2145}, {547, 2192}};
// The combo boxes chosen by index and their preferences.
const struct {
  UINT pref;
  int control;
} kOptionCombos[] = {{524, 1139}, {525, 1138}, {526, 2123}};
// Unlike the combos above, this preference holds the number shown in the chosen row, not the row's
// index.
const UINT kPrefTabStrings = 513;
const int kTabStringsCombo = 1140;

// The text after the last "." (not a leading one) of a path's file name,
// equal to ext ignoring case.
bool HasExtension(const CString& path, const char* ext) {
  const int dot = path.ReverseFind('.');
  // A dot in a folder name must not count: for "/a.b/score" the last dot is at 2 and the last
  // slash at 4, so there is no extension.
  const int slash = path.ReverseFind('/');
  if (dot <= 0 || dot < slash) return false;
  return path.Mid(dot + 1).CompareNoCase(ext) == 0;
}

CString PageFileNameOf(const CString& path) {
  const int slash = path.ReverseFind('/');
  return slash < 0 ? path : path.Mid(slash + 1);
}

CString FolderOf(const CString& path) {
  // The result can always be opened as a folder name: "score.tif" gives ".", "/score.tif" gives
  // "/", and "/a/score.tif" gives "/a".
  const int slash = path.ReverseFind('/');
  return slash < 0 ? CString(".") : slash == 0 ? CString("/") : path.Left(slash);
}

// Text cut before its last ".", or all of it when there is none.
CString CutBeforeLastDot(const CString& text) {
  // Callers also pass row texts, where the page suffix stands after the extension and goes with
  // it: "op.1.tif p  2" becomes "op.1".
  const int dot = text.ReverseFind('.');
  return dot < 0 ? text : text.Left(dot);
}

// Creates a new empty file of the pattern QZT<counter><suffix> in folder,
// never one that exists in any form (a dangling link counts): O_EXCL makes
// the choice and the creation one step. Empty when none could be made.
CString CreateExclusiveFile(const CString& folder, const char* suffix) {
  // The limit is the largest counter that fits the five hex digits of the name, so the names run
  // from QZT00001 to QZTFFFFF. A name already taken moves on to the next one; any other error ends
  // the search.
  for (unsigned counter = 1; counter <= 0xFFFFF; ++counter) {
    CString name;
    name.Format("QZT%05X%s", counter, suffix);
    CString path = folder;
    if (path.IsEmpty() || path[path.GetLength() - 1] != '/') path += "/";
    path += name;
    const int fd = ::open(path.GetString(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Only the reserved name matters, so the descriptor is closed at once and the caller writes to
    // the file by its path.
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) break;  // the folder cannot take a new file at all
  }
  return CString();
}

// The virtual key codes of Shift and Control.
bool ShiftAndControlHeld() { return GetKeyState(0x10) < 0 && GetKeyState(0x11) < 0; }

}  // namespace

// ---- Part name --------------------------------------------------------------

CPartNameDlg::CPartNameDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CPartNameDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The length check has to follow the transfer of the same field directly, because a failed check
  // returns the focus to the control exchanged last.
  DDX_Text(pDX, IDC_NAME, m_strName);
  DDV_MaxChars(pDX, m_strName, kMaxName);
}

// ---- Recognition dialog -----------------------------------------------------

BEGIN_MESSAGE_MAP(CRecognitionDlg, CDialog)
  ON_COMMAND(CRecognitionDlg::IDC_ADD, OnAdd)
  ON_COMMAND(CRecognitionDlg::IDC_REMOVE, OnRemove)
  ON_COMMAND(CRecognitionDlg::IDC_UP, OnUp)
  ON_COMMAND(CRecognitionDlg::IDC_DOWN, OnDown)
  ON_COMMAND(CRecognitionDlg::IDC_SAVE_AS, OnSaveAs)
  ON_COMMAND(CRecognitionDlg::IDC_GROUP, OnGroup)
  ON_COMMAND(CRecognitionDlg::IDC_ABOUT, OnAbout)
  ON_CONTROL(LBN_DBLCLK, CRecognitionDlg::IDC_LIST, OnPreview)
  ON_CONTROL(LBN_SELCHANGE, CRecognitionDlg::IDC_LIST, OnSelChange)
  ON_COMMAND(CRecognitionDlg::IDC_AUTO_PREVIEW, OnAutoPreview)
  ON_COMMAND(CRecognitionDlg::IDC_TEXT_RECOGNITION, OnTextRecognition)
  ON_COMMAND(CRecognitionDlg::IDC_TRIPLETS, OnTriplets)
  ON_COMMAND(CRecognitionDlg::IDC_NON_STANDARD_STAVES, OnRecognizeNonStandardStaff)
  ON_NOTIFY(TCN_SELCHANGE, CRecognitionDlg::IDC_OPTIONS_TAB, OnSelchangeOptionsTab)
  ON_MESSAGE(WM_DROPFILES, OnDropFiles)
END_MESSAGE_MAP()

// Files dropped on the dialog are not taken: pages come in through Add,
// which checks and converts what it lists.
LRESULT CRecognitionDlg::OnDropFiles(WPARAM, LPARAM) { return 0; }

CRecognitionDlg::CRecognitionDlg(CWnd* parent) : CDialog(IDD, parent) {}

// OnOK has passed the items on and OnCancel has deleted them by the time m_bEnded is set, so
// deleting here after either would free them twice. The items are reachable only through the list
// box, hence the test for its window.
CRecognitionDlg::~CRecognitionDlg() {
  // A dialog destroyed without OK or Cancel still owns its items.
  if (!m_bEnded && m_ListBox.GetSafeHwnd() != nullptr) DeleteAllEntries();
}

void CRecognitionDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_ListBox);
  DDX_Control(pDX, IDC_PREVIEW, m_preview);
}

// The base call comes first because it attaches m_ListBox and m_preview through DoDataExchange.
// The preferences are loaded before ControlsEnable, which derives the state of several option
// controls from check boxes.
BOOL CRecognitionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  Preferences(0);
  ControlsEnable();
  // Selecting a tab from code sends no TCN_SELCHANGE, so the two panes are switched by hand to
  // match tab 1, the options.
  if (auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(IDC_OPTIONS_TAB))) tabs->SetCurSel(1);
  Preview(false);
  Options(true);
  for (int id : {2181, int(IDC_ABOUT), 2190})
    if (CWnd* item = GetDlgItem(id)) item->ShowWindow(SW_HIDE);
  if (!g_ImageEditorRecogFile.IsEmpty()) {
    AddFileToList(g_ImageEditorRecogFile);
    ControlsEnable();
  }
  return TRUE;
}

// Null for a row whose pointer was cleared. The row keeps ownership, so a caller that takes the
// item over must also remove the row or clear its pointer.
CRecogItem* CRecognitionDlg::ItemAt(int index) const {
  return static_cast<CRecogItem*>(m_ListBox.GetItemDataPtr(index));
}

CString CRecognitionDlg::PageText(const char* path, int page, int pageCount) {
  CString text = PageFileNameOf(CString(path));
  if (pageCount > 1) {
    CString suffix;
    // The number is padded to two places, so page 3 of a longer file reads "name.tif p  3". A file
    // with one page shows its bare name.
    suffix.Format(" p %2d", page);
    text += suffix;
  }
  return text;
}

CString CRecognitionDlg::PartText(const CString& name) {
  CString prefix;
  prefix.LoadString(IDS_PART_PREFIX);
  // The cap holds the localized prefix to 15 characters; the part name after it is not cut.
  if (prefix.GetLength() > 15) prefix = prefix.Left(15);
  return prefix + name;
}

// Returns the number of rows added: 0 when the file could not be converted or counted, and also
// when a converted PDF was opened as a document instead. In that last case the dialog has already
// ended, so a caller must test m_bEnded before touching the list again.
int CRecognitionDlg::AddFileToList(const char* path) {
  CString file(path);
  if (HasExtension(file, "pdf")) {
    // The cut keeps the dot, so "/a/op.pdf" is converted to "/a/op.tif" beside it, and from here
    // on the TIFF stands in for the PDF.
    CString tiff = file.Left(file.ReverseFind('.') + 1) + "tif";
    if (!ConvertPdfPagesToTiff(file, tiff)) return 0;
    bool open = g_Properties->GetHiddenPropertyValue_bool(kPrefOpenConvertedPdf);
    // The question appears only while opening is not already switched on and asking still is.
    // Ticking the box stores the answer as the new opening preference and turns asking off, so
    // later PDFs follow it silently; a ticked refusal is confirmed with a notice.
    if (!open && g_Properties->GetHiddenPropertyValue_bool(kPrefAskConvertedPdf)) {
      int checked = 0;
      const int answer = AskOpenConvertedPdf(checked);
      if (checked) {
        g_Properties->SetHiddenPropertyValue_bool(kPrefOpenConvertedPdf, answer == IDYES);
        g_Properties->SetHiddenPropertyValue_bool(kPrefAskConvertedPdf, false);
        if (answer != IDYES) {
          CString text, caption;
          text.LoadString(IDS_PDF_NO_MORE);
          caption.LoadString(IDS_PDF_TITLE);
          MessageBoxA(text, caption, MB_ICONINFORMATION);
        }
      }
      open = answer == IDYES;
    }
    if (open) {
      // The document is opened before OnCancel, which deletes the rows gathered so far, stores the
      // options and closes the dialog.
      OpenImageDocument(tiff);
      OnCancel();
      return 0;
    }
    file = tiff;
  }
  unsigned count = 0;
  const int error = CGear::NumberOfPages(file, &count);
  // A file reported without pages is refused like one that cannot be read, so each file that
  // passes yields at least one row.
  if (error != 0 || count == 0) {
    CString text;
    text.LoadString(error == GEAR_ERR_COMPRESSED_BMP ? IDS_COMPRESSED_BMP : IDS_PAGES_NOT_COUNTED);
    MessageBoxA(text, file, MB_ICONEXCLAMATION);
    return 0;
  }
  for (unsigned page = 1; page <= count; ++page) {
    CRecogItem* item = new CRecogItem(file, int(page), nullptr);
    // The pointer goes to the index AddString returns, not to an assumed last row, which stays
    // right even if the list box sorts its rows. Pages are numbered from 1.
    const int index = m_ListBox.AddString(PageText(file, int(page), int(count)));
    m_ListBox.SetItemDataPtr(index, item);
  }
  return int(count);
}

bool CRecognitionDlg::ChooseFilesToAdd(const CString& folder, std::vector<CString>& files) {
  CString filter;
  filter.LoadString(IDS_ADD_FILTER);
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                     this);
  CString buffer;
  // The dialog's own record (the block GetOFN hands out is not read back):
  // room for several chosen paths, and the folder shown first.
  dialog.m_ofn.lpstrFile = buffer.GetBuffer(4096);
  // This is the size requested from GetBuffer above. The buffer must stay locked until the loop
  // below has read the paths, since GetNextPathName takes them from it; ReleaseBuffer(0) then
  // discards the text.
  dialog.m_ofn.nMaxFile = 4096;
  dialog.m_ofn.lpstrInitialDir = folder;
  const bool chosen = dialog.DoModal() == IDOK;
  if (chosen) {
    POSITION pos = dialog.GetStartPosition();
    while (pos != nullptr) files.push_back(dialog.GetNextPathName(pos));
  }
  buffer.ReleaseBuffer(0);
  // True guarantees at least one path, which OnAdd relies on when it takes files.front().
  return chosen && !files.empty();
}

void CRecognitionDlg::OnAdd() {
  CString folder = g_Properties->GetHiddenPropertyValue_string(kPrefLastImageFolder);
  // Holding Shift and Control lets the user first pick the folder the file dialog starts in;
  // cancelling that choice keeps the remembered one.
  if (ShiftAndControlHeld()) {
    MessageBeep(0);
    CString chosen;
    if (BrowseFolder(IDS_CHOOSE_FOLDER, chosen)) folder = chosen;
  }
  std::vector<CString> files;
  if (!ChooseFilesToAdd(folder, files)) return;
  for (const CString& file : files) {
    AddFileToList(file);
    if (m_bEnded) return;  // the file went to the image window instead
    AddToRecentFiles(file);
  }
  ControlsEnable();
  g_Properties->SetHiddenPropertyValue_string(kPrefLastImageFolder, FolderOf(files.front()));
}

// Returns the selected row indexes in ascending order, at most kMaxSelection of them. Callers
// depend on the sorting: they take front() and back() as the outermost rows and walk backwards to
// delete. A negative answer from the list box, its error value, becomes an empty selection.
std::vector<int> CRecognitionDlg::Selection() const {
  std::vector<int> indexes(kMaxSelection);
  const int n = m_ListBox.GetSelItems(kMaxSelection, indexes.data());
  indexes.resize(n > 0 ? size_t(n) : 0);
  std::sort(indexes.begin(), indexes.end());
  return indexes;
}

// Combines one flag per kind of item, so comparing the result with a single flag by equality means
// that only this kind is present. An empty set gives 0 and a mixture gives both flags, and neither
// passes such a test.
int CRecognitionDlg::StatusOf(const std::vector<CRecogItem*>& items) {
  int status = 0;
  for (const CRecogItem* item : items) {
    if (item == nullptr) continue;
    status |= item->m_groupList != nullptr ? kHasPartHeader : kHasPage;
  }
  return status;
}

int CRecognitionDlg::SelectionStatus() const {
  std::vector<CRecogItem*> items;
  for (int index : Selection()) items.push_back(ItemAt(index));
  return StatusOf(items);
}

int CRecognitionDlg::ListStatus() const {
  std::vector<CRecogItem*> items;
  for (int i = 0; i < m_ListBox.GetCount(); ++i) items.push_back(ItemAt(i));
  return StatusOf(items);
}

// Deletes the item before its row, because the pointer can no longer be fetched once the row is
// gone. Use it only for items the list still owns; OnGroup, which moves items into a header,
// removes the rows directly.
void CRecognitionDlg::DeleteEntry(int index) {
  delete ItemAt(index);
  m_ListBox.DeleteString(UINT(index));
}

void CRecognitionDlg::DeleteAllEntries() {
  for (int i = m_ListBox.GetCount() - 1; i >= 0; --i) DeleteEntry(i);
}

void CRecognitionDlg::OnRemove() {
  // With Shift and Control held nothing is removed: a resource text picked by m_nHiddenText is put
  // into the preview control instead.
  if (ShiftAndControlHeld()) {
    MessageBeep(0);
    CString text;
    text.LoadString(IDS_HIDDEN_TEXTS + UINT(m_nHiddenText));
    SetDlgItemText(IDC_PREVIEW, text);
    ++m_nHiddenText;
    return;
  }
  const std::vector<int> selection = Selection();
  if (selection.empty()) return;
  // Working from the bottom up keeps the remaining indexes valid, as each deletion shifts only the
  // rows below it.
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) DeleteEntry(*it);
  const int count = m_ListBox.GetCount();
  // Selects the row that moved into the first freed place, or the last row if there is none.
  // Removing rows 3 and 4 of five leaves three rows; 3 is not below 3, so row 2 is selected.
  if (count > 0) m_ListBox.SetSel(selection.front() < count ? selection.front() : count - 1, TRUE);
  // Selecting from code sends no LBN_SELCHANGE, so the handler is called directly to refresh the
  // preview and the buttons.
  OnSelChange();
}

// Exchanges text, item pointer and selection state of two rows, so a selected row stays selected
// at its new place. Expects a < b; out-of-range rows are left alone. Each row is deleted and
// reinserted at the same index before the next is touched, so both indexes stay valid, and the
// items themselves are neither copied nor freed.
void CRecognitionDlg::SwapItems(int a, int b) {
  if (a < 0 || b >= m_ListBox.GetCount()) return;
  CString textA, textB;
  m_ListBox.GetText(a, textA);
  m_ListBox.GetText(b, textB);
  void* itemA = m_ListBox.GetItemDataPtr(a);
  void* itemB = m_ListBox.GetItemDataPtr(b);
  const int selA = m_ListBox.GetSel(a), selB = m_ListBox.GetSel(b);
  m_ListBox.DeleteString(UINT(a));
  m_ListBox.InsertString(a, textB);
  m_ListBox.SetItemDataPtr(a, itemB);
  m_ListBox.DeleteString(UINT(b));
  m_ListBox.InsertString(b, textA);
  m_ListBox.SetItemDataPtr(b, itemA);
  m_ListBox.SetSel(a, selB > 0);
  m_ListBox.SetSel(b, selA > 0);
}

// Goes from the top row down so that neighbours move as a block: with C and D selected in A B C D,
// the swaps give A C B D and then A C D B. If row 0 is selected it comes first and stops the loop,
// so nothing moves.
void CRecognitionDlg::OnUp() {
  for (int index : Selection()) {
    if (index == 0) break;
    SwapItems(index - 1, index);
  }
  ControlsEnable();
}

void CRecognitionDlg::OnDown() {
  const std::vector<int> selection = Selection();
  const int count = m_ListBox.GetCount();
  // Mirrors OnUp from the bottom: the lowest selected row moves first to make room for the one
  // above it. If the last row is selected, nothing moves.
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
    if (*it >= count - 1) break;
    SwapItems(*it, *it + 1);
  }
  ControlsEnable();
}

bool CRecognitionDlg::AskPartName(CString& name) {
  CPartNameDlg dialog(this);
  dialog.m_strName = name;
  if (dialog.DoModal() != IDOK) return false;
  name = dialog.m_strName;
  return true;
}

// Replaces the selected page rows with one part header that holds their items in list order. A
// selection containing a header is refused, so parts are not nested. Cancelling the name dialog
// changes nothing, because the header is created only afterwards.
void CRecognitionDlg::OnGroup() {
  const std::vector<int> selection = Selection();
  if (selection.empty() || SelectionStatus() != kHasPage) return;
  CString first;
  m_ListBox.GetText(selection.front(), first);
  CString name = CutBeforeLastDot(first);
  if (!AskPartName(name)) return;
  CRecogItem* header = new CRecogItem(name, 0, new CRecogList);
  // The header must collect the items while their rows still exist. The rows are then removed with
  // DeleteString alone, since the items live on in the header's list.
  for (int index : selection) header->m_groupList->AddTail(ItemAt(index));
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) m_ListBox.DeleteString(UINT(*it));
  // The rows above the first selected one were not touched, so its old index is still the right
  // place for the header, even when the selected pages were scattered.
  const int at = m_ListBox.InsertString(selection.front(), PartText(name));
  m_ListBox.SetItemDataPtr(at, header);
  m_ListBox.SetSel(-1, FALSE);
  m_ListBox.SetSel(at, TRUE);
  ControlsEnable();
}

void CRecognitionDlg::OnAbout() {
  // The application's about box is its standard command.
  const UINT kAppAbout = 0xE140;
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, kAppAbout, 0);
}

bool CRecognitionDlg::ChooseSaveTarget(CString& path, int& filter) {
  CString filters;
  filters.LoadString(IDS_SAVE_FILTER);
  CFileDialog dialog(FALSE, ".TIF", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filters, this);
  // The dialog's own record: it opens on the compressed type and answers
  // the type the user chose (the block GetOFN hands out is not written back).
  dialog.m_ofn.nFilterIndex = 2;
  if (dialog.DoModal() != IDOK) return false;
  path = dialog.GetPathName();
  filter = int(dialog.m_ofn.nFilterIndex);
  return !path.IsEmpty();
}

// Writes the pages into a temporary file and renames it onto the target only if each one
// succeeded, so a failure leaves an existing target as it was. On failure, failed names the pages
// that could not be loaded or saved, or the target when the file itself could not be made or
// renamed; it stays empty when there are no pages.
bool CRecognitionDlg::WritePagesTo(const CString& target, int format, CString& failed) const {
  failed.Empty();
  // Every page in list order, the pages of a part in their part's order.
  std::vector<const CRecogItem*> pages;
  for (int i = 0; i < m_ListBox.GetCount(); ++i) {
    const CRecogItem* item = ItemAt(i);
    if (item == nullptr) continue;
    if (item->m_groupList == nullptr) {
      pages.push_back(item);
      continue;
    }
    POSITION pos = item->m_groupList->GetHeadPosition();
    while (pos != nullptr) pages.push_back(item->m_groupList->GetNext(pos));
  }
  if (pages.empty()) return false;
  // The temporary file sits in the target's own folder because rename cannot move a file to
  // another file system.
  const CString temporary = CreateExclusiveFile(FolderOf(target), ".TIF");
  if (temporary.IsEmpty()) {
    failed = target;
    return false;
  }
  // Stays true until a page has really been saved, so SaveImage gets 0 for the first page written
  // and 1 for those after it, even when earlier pages failed. The loop goes on after a failure to
  // gather all the failing pages for the message.
  bool first = true;
  for (const CRecogItem* page : pages) {
    CGear gear;
    if (gear.LoadPageUndisplayed(page->m_path, page->m_page, 0) == 0 &&
        gear.SaveImage(temporary, format, first ? 0 : 1) == 0) {
      first = false;
      continue;
    }
    CString line;
    line.Format("%s p %d", PageFileNameOf(page->m_path).GetString(), page->m_page);
    if (!failed.IsEmpty()) failed += "\n";
    failed += line;
  }
  if (!failed.IsEmpty() || std::rename(temporary.GetString(), target.GetString()) != 0) {
    if (failed.IsEmpty()) failed = target;
    ::unlink(temporary.GetString());
    return false;
  }
  return true;
}

void CRecognitionDlg::OnSaveAs() {
  CString chosen;
  int filter = 2;
  if (!ChooseSaveTarget(chosen, filter)) return;
  // The extension is normalized whatever was typed or chosen: "op1.tiff" becomes "op1.TIF".
  // AddFileToList below therefore never takes its PDF branch for this file.
  const CString target = CutBeforeLastDot(chosen) + ".TIF";
  CString failed;
  if (!WritePagesTo(target, filter == 1 ? kTiffUncompressed : kTiffGroup4, failed)) {
    // Nothing was replaced: the list stays as it is and the user learns
    // which pages stood in the way.
    CString text;
    text.Format(IDS_PAGES_NOT_SAVED, failed.GetString());
    MessageBoxA(text, target, MB_ICONEXCLAMATION);
    return;
  }
  // The old entries are dropped only after the new file is in place. The list is then rebuilt from
  // that file as plain page rows, so any grouping into parts is gone.
  DeleteAllEntries();
  AddFileToList(target);
  AddToRecentFiles(target);
  ControlsEnable();
}

void CRecognitionDlg::Preview(bool show) {
  if (CWnd* pane = GetDlgItem(IDC_PREVIEW_PANE)) pane->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CRecognitionDlg::Options(bool show) {
  if (CWnd* pane = GetDlgItem(IDC_OPTIONS_PANE)) pane->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CRecognitionDlg::OnSelchangeOptionsTab(NMHDR*, LRESULT* result) {
  auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(IDC_OPTIONS_TAB));
  const bool preview = tabs == nullptr || tabs->GetCurSel() == 0;
  Preview(preview);
  Options(!preview);
  if (preview) OnSelChange();
  if (result != nullptr) *result = 0;
}

// Shows a page only while tab 0 is current and exactly one page row is selected. A part header, a
// multiple selection or the options tab clears the preview instead.
void CRecognitionDlg::OnSelChange() {
  auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(IDC_OPTIONS_TAB));
  const std::vector<int> selection = Selection();
  m_strPreviewPath.Empty();
  m_nPreviewPage = 0;
  if (tabs != nullptr && tabs->GetCurSel() == 0 && selection.size() == 1) {
    const CRecogItem* item = ItemAt(selection.front());
    if (item != nullptr && item->m_groupList == nullptr) {
      m_strPreviewPath = item->m_path;
      m_nPreviewPage = item->m_page;
    }
  }
  ShowPreview();
  ControlsEnable();
}

void CRecognitionDlg::ShowPreview() {
  // Does nothing until the preview control is attached. An empty path clears the picture; the cast
  // there picks the overload taking an image rather than a path.
  if (!m_preview.GetSafeHwnd()) return;
  // The entries' pages count from 1, the preview's from 0.
  if (m_strPreviewPath.IsEmpty()) m_preview.SetPreviewImage(static_cast<IMGSTRUCT*>(nullptr));
  else m_preview.SetPreviewImage(m_strPreviewPath.GetString(), std::max(0, m_nPreviewPage - 1));
}

// A double-click previews the row that has the caret, whichever tab is current and however many
// rows are selected. A part header clears the picture.
void CRecognitionDlg::OnPreview() {
  m_strPreviewPath.Empty();
  m_nPreviewPage = 0;
  const int current = m_ListBox.GetCaretIndex();
  if (current < 0) return;
  const CRecogItem* item = ItemAt(current);
  if (item != nullptr && item->m_groupList == nullptr) {
    m_strPreviewPath = item->m_path;
    m_nPreviewPage = item->m_page;
  }
  ShowPreview();
}

void CRecognitionDlg::OnAutoPreview() { OnSelChange(); }
void CRecognitionDlg::OnTextRecognition() { ControlsEnable(); }
void CRecognitionDlg::OnTriplets() { ControlsEnable(); }
void CRecognitionDlg::OnRecognizeNonStandardStaff() { ControlsEnable(); }

void CRecognitionDlg::EnableControl(int id, bool enable) {
  if (CWnd* item = GetDlgItem(id)) item->EnableWindow(enable);
}

// Brings the buttons in line with what their handlers accept, so it has to run after each change
// of rows, selection or the governing check boxes. Up and Down are off when the selection touches
// the matching end, and OK needs a list of only pages or only part headers.
void CRecognitionDlg::ControlsEnable() {
  const std::vector<int> selection = Selection();
  const int count = m_ListBox.GetCount();
  const bool selected = !selection.empty();
  EnableControl(IDC_REMOVE, selected);
  // The test of selected must come first, since front() and back() are invalid on an empty
  // selection.
  EnableControl(IDC_UP, selected && selection.front() != 0);
  EnableControl(IDC_DOWN, selected && selection.back() != count - 1);
  EnableControl(IDC_SAVE_AS, count > 0);
  EnableControl(IDC_GROUP, SelectionStatus() == kHasPage);
  const int status = ListStatus();
  EnableControl(IDOK, status == kHasPartHeader || status == kHasPage);
  const bool text = IsDlgButtonChecked(IDC_TEXT_RECOGNITION) != 0;
  for (int id : {2145, 1051, 2144, 2123}) EnableControl(id, text);
  EnableControl(2192, IsDlgButtonChecked(IDC_NON_STANDARD_STAVES) != 0);
  EnableControl(2127, IsDlgButtonChecked(IDC_TRIPLETS) != 0);
}

// Copies the options from the controls to the hidden preferences when save is nonzero, and the
// other way when it is 0. Combos missing from the dialog are passed over.
void CRecognitionDlg::Preferences(int save) {
  for (const auto& box : kOptionBoxes) {
    if (save)
      g_Properties->SetHiddenPropertyValue_bool(box.pref, IsDlgButtonChecked(box.control) != 0);
    else
      CheckDlgButton(box.control, g_Properties->GetHiddenPropertyValue_bool(box.pref) ? 1 : 0);
  }
  for (const auto& combo : kOptionCombos) {
    auto* control = dynamic_cast<CComboBox*>(GetDlgItem(combo.control));
    if (control == nullptr) continue;
    if (save) {
      // With no row chosen the stored value is kept rather than overwritten with -1.
      if (control->GetCurSel() >= 0) g_Properties->SetHiddenPropertyValue_int(combo.pref, control->GetCurSel());
    } else {
      control->SetCurSel(g_Properties->GetHiddenPropertyValue_int(combo.pref));
    }
  }
  if (auto* strings = dynamic_cast<CComboBox*>(GetDlgItem(kTabStringsCombo))) {
    if (save) {
      CString text;
      if (strings->GetCurSel() >= 0) {
        strings->GetLBText(strings->GetCurSel(), text);
        g_Properties->SetHiddenPropertyValue_int(kPrefTabStrings, std::atoi(text));
      }
    } else {
      CString text;
      text.Format("%i", g_Properties->GetHiddenPropertyValue_int(kPrefTabStrings));
      // The stored number is looked up by its text. If it is 7 and no row reads "7", index stays
      // -1, the combo shows no choice, and a later save leaves the 7 untouched.
      int index = -1;
      for (int i = 0; i < strings->GetCount() && index < 0; ++i) {
        CString item;
        strings->GetLBText(i, item);
        if (item == text) index = i;
      }
      strings->SetCurSel(index);
    }
  }
}

int CRecognitionDlg::AskOpenConvertedPdf(int& checked) {
  CCheckedMessageBox box(this);
  const int answer = int(box.DoMessageBox(IDS_PDF_TITLE, IDS_PDF_QUESTION, IDS_PDF_QUESTION_CHECK,
                                          MB_YESNO | MB_ICONQUESTION, 0));
  checked = box.m_nChecked;
  return answer;
}

void CRecognitionDlg::OpenImageDocument(const CString& path) {
  if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(path);
}

void CRecognitionDlg::AddToRecentFiles(const CString& path) {
  if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path);
}

// Hands the items over to m_pRecogList as a flat sequence in which each part header is followed by
// its pages: parts A with two pages and B with one give A, page, page, B, page. Without a target
// list, or with an empty or mixed one on screen, it returns and the dialog stays open.
void CRecognitionDlg::OnOK() {
  if (m_pRecogList == nullptr) return;
  const int status = ListStatus();
  const int count = m_ListBox.GetCount();
  if (status == kHasPartHeader) {
    for (int i = 0; i < count; ++i) {
      CRecogItem* header = ItemAt(i);
      m_pRecogList->AddTail(header);
      POSITION pos = header->m_groupList->GetHeadPosition();
      while (pos != nullptr) m_pRecogList->AddTail(header->m_groupList->GetNext(pos));
      header->m_groupList->RemoveAll();  // the pages now belong to the job list
    }
  } else if (status == kHasPage) {
    CString first;
    m_ListBox.GetText(0, first);
    // The part is named after the first page's file name, without its page
    // suffix and extension.
    const CRecogItem* firstItem = ItemAt(0);
    const CString name = CutBeforeLastDot(PageFileNameOf(firstItem->m_path));
    // Ungrouped pages get a header made here, so the job list starts with a header in this case
    // too.
    m_pRecogList->AddTail(new CRecogItem(name, 0, new CRecogList));
    for (int i = 0; i < count; ++i) m_pRecogList->AddTail(ItemAt(i));
  } else {
    return;  // empty or mixed: the dialog stays open
  }
  // The items belong to the job list now, so the rows let go of their pointers before they are
  // cleared; DeleteAllEntries must not be used here.
  for (int i = 0; i < count; ++i) m_ListBox.SetItemDataPtr(0 + i, nullptr);
  m_ListBox.ResetContent();
  // The options are read from the controls, so they are stored before the dialog ends.
  Preferences(1);
  m_bEnded = true;
  EndDialog(IDOK);
}

// Cancelling discards the pages but still stores the options. AddFileToList also ends the dialog
// this way after opening a converted PDF as a document.
void CRecognitionDlg::OnCancel() {
  DeleteAllEntries();
  Preferences(1);
  m_bEnded = true;
  EndDialog(IDCANCEL);
}
