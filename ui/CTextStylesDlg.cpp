/*
 * Edits a working copy of a text-style table behind a list box, with a preview, a name prompt and
 * a picker for the user's style library. The list box keeps a working index as the data of an
 * entry, and OnSelChange refreshes m_nCurrent from the selection. The handlers act on that index,
 * change the working copy and call OnSelChange to update buttons and preview. The table handed in
 * stays untouched until OnOK, whereas the library is opened per command and written back when its
 * object is destroyed.
 */
#include "ui/CTextStylesDlg.h"

#include <cstring>

#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/foundation/WinGdi.h"
#include "framework/windows/CColorDialog.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CFontDialog.h"
#include "score-base/user-libraries/CETextStyleLib.h"

namespace {

const UINT IDS_CANNOT_DELETE_BUILT_IN = 34000;
const UINT IDS_STYLE_DELETED = 34001;
const UINT IDS_LIBRARY_CAPTION = 63061;
const UINT IDS_LIBRARY_REPLACE = 63062;
const UINT IDS_LIBRARY_STORED = 63063;
const COLORREF kSampleWhite = 0xFFFFFF;

// The text of a string-table message with the style's name for %1.
CString Message(UINT id, const char* name) {
  CString text;
  AfxFormatString1(text, id, name);
  return text;
}

// The name cut to what a style holds (63 bytes), never inside a UTF-8
// character.
CString StyleName(const CString& entered) {
  const char* s = entered.GetString();
  int n = static_cast<int>(std::strlen(s));
  const int room = static_cast<int>(sizeof(tagETextStyle{}.szName)) - 1;
  if (n > room) {
    // A cut at n splits nothing if byte n begins a character. A two-byte character in bytes 62 and
    // 63 makes s[63] a continuation byte, so n drops from 63 to 62 and the whole character goes.
    n = room;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  }
  return CString(s, n);
}

void SetName(tagETextStyle& style, const CString& name) {
  // A new style starts as a copy of the current one, so the old name is wiped first. strncpy adds
  // no terminator when the name fills its limit; the zero left in the last byte provides it.
  std::memset(style.szName, 0, sizeof style.szName);
  std::strncpy(style.szName, name.GetString(), sizeof style.szName - 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// The preview

void CTextCtrl::OnDraw(CDC* pDC) {
  // OnOK of the styles dialog empties the working copy that m_pStyles points at, so a repaint
  // after that must find no style to read.
  if (m_pStyles == nullptr || m_pStyles->GetSize() == 0 || pDC == nullptr) return;
  const int index = m_nStyle >= 0 && m_nStyle < m_pStyles->GetSize() ? m_nStyle : 0;
  const tagETextStyle& style = m_pStyles->GetAt(index);
  CRect r;
  GetClientRect(&r);
  CFont font;
  font.CreateFontIndirect(&style.lf);
  CFont* old = pDC->SelectObject(&font);
  pDC->SetTextColor(style.crColor);
  pDC->SetBkMode(TRANSPARENT);
  // OnEraseBkgnd leaves the old picture standing, so this fill is what removes the previous
  // sample.
  pDC->FillSolidRect(&r, kSampleWhite);
  pDC->TextOut(0, 0, m_strText.IsEmpty() ? CString(style.szName) : m_strText);
  pDC->SelectObject(old);
}

// ---------------------------------------------------------------------------
// The name dialog

CTextStylesNewDlg::CTextStylesNewDlg(CWnd* parent) : CDialog(UINT(IDD), parent) {}

void CTextStylesNewDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_NAME, m_strName);
}

// ---------------------------------------------------------------------------
// The library dialog

BEGIN_MESSAGE_MAP(CTextStylesLibDialog, CDialog)
  ON_COMMAND(CTextStylesLibDialog::IDC_REMOVE, OnBnClickedRemoveButton)
END_MESSAGE_MAP()

CTextStylesLibDialog::CTextStylesLibDialog(CETextStyleLib* pLibrary, CWnd* parent)
    : CDialog(UINT(IDD), parent), m_pLibrary(pLibrary) {}

void CTextStylesLibDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_list);
}

BOOL CTextStylesLibDialog::OnInitDialog() {
  // The base call runs DoDataExchange and so attaches m_list; before it FillList would find no
  // window and return.
  CDialog::OnInitDialog();
  m_chosen.RemoveAll();
  m_removed.RemoveAll();
  FillList();
  return TRUE;
}

void CTextStylesLibDialog::FillList() {
  if (m_list.GetSafeHwnd() == nullptr) return;
  m_list.ResetContent();
  if (m_pLibrary == nullptr) return;
  for (int i = 0; i < m_pLibrary->GetSize(); ++i) m_list.AddString(m_pLibrary->GetAt(i).szName);
}

// The list holds the library's styles in library order, so a list position
// is a library index: two styles of one name stay apart.
void CTextStylesLibDialog::OnBnClickedRemoveButton() {
  if (m_pLibrary == nullptr || m_list.GetSafeHwnd() == nullptr) return;
  // Going from the end keeps list positions and library indices in step: RemoveAt moves only later
  // entries, which have been visited, while the list box stays as it was until FillList. A
  // negative GetSel is an error and counts as not selected.
  for (int i = m_list.GetCount() - 1; i >= 0; --i) {
    if (i >= m_pLibrary->GetSize() || m_list.GetSel(i) <= 0) continue;
    m_removed.Add(m_pLibrary->GetAt(i));
    m_pLibrary->RemoveAt(i);
  }
  FillList();
}

void CTextStylesLibDialog::OnOK() {
  if (m_pLibrary != nullptr && m_list.GetSafeHwnd() != nullptr)
    for (int i = 0; i < m_list.GetCount() && i < m_pLibrary->GetSize(); ++i)
      if (m_list.GetSel(i) > 0) m_chosen.Add(m_pLibrary->GetAt(i));
  CDialog::OnOK();
}

// The library object belongs to the caller and writes its file on destruction however the dialog
// ends, so a cancel has to put the removed styles back into it.
void CTextStylesLibDialog::OnCancel() {
  // Removals last only when the dialog ends with OK.
  if (m_pLibrary != nullptr)
    for (int i = 0; i < m_removed.GetSize(); ++i) m_pLibrary->Add(m_removed[i]);
  m_removed.RemoveAll();
  CDialog::OnCancel();
}

// ---------------------------------------------------------------------------
// The styles dialog

BEGIN_MESSAGE_MAP(CTextStylesDlg, CDialog)
  ON_CONTROL(LBN_SELCHANGE, CTextStylesDlg::IDC_LIST, OnSelChange)
  ON_COMMAND(CTextStylesDlg::IDC_NEW, OnAddStyle)
  ON_COMMAND(CTextStylesDlg::IDC_FONT, OnModifyStyle)
  ON_COMMAND(CTextStylesDlg::IDC_COLOR, OnModifyStyleSelectColor)
  ON_COMMAND(CTextStylesDlg::IDC_DELETE, OnDeleteStyle)
  ON_COMMAND(CTextStylesDlg::IDC_TO_LIBRARY, OnBnClickedToLibraryButton)
  ON_COMMAND(CTextStylesDlg::IDC_FROM_LIBRARY, OnBnClickedFromLibraryButton)
END_MESSAGE_MAP()

CTextStylesDlg::CTextStylesDlg(CETextStyleMgr* pStyles, const CString& strSample, CWnd* parent)
    : CDialog(UINT(IDD), parent), m_pStyles(pStyles), m_strSample(strSample) {
  if (m_pStyles != nullptr) m_styles = *m_pStyles;
  // Working and table indices start out identical; OnDeleteStyle removes entries here so that the
  // remaining ones keep their original table places.
  for (int i = 0; i < m_styles.GetSize(); ++i) m_tableIndex.Add(i);
}

void CTextStylesDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_list);
  DDX_Control(pDX, IDC_PREVIEW, m_preview);
  DDX_Control(pDX, IDC_TO_LIBRARY, m_btnToLibrary);
}

BOOL CTextStylesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_nCount = m_styles.GetSize();
  m_nLastExisting = m_nCount - 1;
  // The initial style's list position, kept while entries land before it.
  int shown = -1;
  for (int i = 0; i < m_nCount; ++i) {
    // AddString returns where the entry landed, which in a sorted list need not be i, so the
    // working index travels as item data. With names B and A and style 0 current, B lands at 0,
    // then A lands at 0 too and shown moves to 1.
    const int at = m_list.AddString(m_styles[i].szName);
    if (at < 0) continue;
    m_list.SetItemData(at, DWORD_PTR(i));
    if (i == m_nCurrent)
      shown = at;
    else if (shown >= 0 && at <= shown)
      ++shown;
  }
  if (shown < 0) shown = 0;
  m_preview.m_pStyles = &m_styles;
  m_preview.m_strText = m_strSample;
  if (shown < m_list.GetCount()) m_preview.m_nStyle = int(m_list.GetItemData(shown));
  m_list.SetCurSel(shown);
  if (m_bLocked) {
    m_list.EnableWindow(FALSE);
    if (CWnd* button = GetDlgItem(IDC_NEW)) button->EnableWindow(FALSE);
    if (CWnd* button = GetDlgItem(IDC_DELETE)) button->EnableWindow(FALSE);
  }
  OnSelChange();
  return TRUE;
}

tagETextStyle& CTextStylesDlg::Current() {
  // Entry 0 exists only in a non-empty copy; the callers check GetSize first, directly or through
  // ChooseFont. The reference points into m_styles, so it must not be held across an Add or
  // RemoveAt.
  return m_styles[m_nCurrent >= 0 && m_nCurrent < m_styles.GetSize() ? m_nCurrent : 0];
}

void CTextStylesDlg::OnSelChange() {
  const int sel = m_list.GetCurSel();
  if (sel >= 0) m_nCurrent = int(m_list.GetItemData(sel));
  m_preview.m_nStyle = m_nCurrent;
  const bool userStyle = m_nCurrent >= CETextStyleMgr::kBuiltInStyles;
  // This runs after a style is changed or picked, so the lock must be tested again here or Delete
  // would be enabled in a locked dialog.
  if (CWnd* button = GetDlgItem(IDC_DELETE)) button->EnableWindow(userStyle && !m_bLocked);
  if (m_btnToLibrary.GetSafeHwnd() != nullptr) m_btnToLibrary.EnableWindow(userStyle);
  if (m_preview.GetSafeHwnd() != nullptr) m_preview.Invalidate(TRUE);
  Invalidate(TRUE);
}

bool CTextStylesDlg::ChooseFont(LOGFONTA& font, COLORREF& color) {
  if (m_styles.GetSize() == 0) return false;
  font = Current().lf;
  CFontDialog dialog(&font, kFontFlags, nullptr, this);
  dialog.m_cf.rgbColors = Current().crColor;
  if (dialog.DoModal() != IDOK) return false;
  color = dialog.m_cf.rgbColors;
  return true;
}

// The style gets no entry in m_tableIndex and m_nLastExisting stays put; that is what marks it as
// new for OnOK. Increasing m_nCount first makes m_nCount - 1 its working index.
void CTextStylesDlg::AppendStyle(const tagETextStyle& style) {
  m_styles.Add(style);
  ++m_nCount;
  const int at = m_list.AddString(style.szName);
  if (at >= 0) m_list.SetItemData(at, DWORD_PTR(m_nCount - 1));
}

void CTextStylesDlg::OnAddStyle() {
  LOGFONTA font;
  COLORREF color = 0;
  if (!ChooseFont(font, color)) return;
  CString name;
  for (;;) {
    CTextStylesNewDlg ask(this);
    if (ask.DoModal() != IDOK) return;
    // Names are cut before they are compared, so two long names that agree in their first 63 bytes
    // count as the same. An empty or taken name asks again; cancelling also drops the font already
    // chosen.
    name = StyleName(ask.m_strName);
    if (name.IsEmpty()) continue;
    bool taken = false;
    for (int i = 0; i < m_list.GetCount() && !taken; ++i) {
      CString listed;
      m_list.GetText(i, listed);
      taken = listed.CompareNoCase(name) == 0;
    }
    if (!taken) break;
  }
  tagETextStyle style = Current();
  style.lf = font;
  style.crColor = color;
  SetName(style, name);
  AppendStyle(style);
  if (!m_bLocked) m_list.SetCurSel(m_list.GetCount() - 1);
  OnSelChange();
}

void CTextStylesDlg::OnModifyStyle() {
  LOGFONTA font;
  COLORREF color = 0;
  if (!ChooseFont(font, color)) return;
  Current().lf = font;
  Current().crColor = color;
  OnSelChange();
}

void CTextStylesDlg::OnModifyStyleSelectColor() {
  if (m_styles.GetSize() == 0) return;
  CColorDialog dialog(Current().crColor, 0, this);
  if (dialog.DoModal() != IDOK) return;
  Current().crColor = dialog.GetColor();
  OnSelChange();
}

void CTextStylesDlg::OnDeleteStyle() {
  if (m_nCurrent < 0 || m_nCurrent >= m_styles.GetSize()) return;
  const CString name(m_styles[m_nCurrent].szName);
  if (m_nCurrent < CETextStyleMgr::kBuiltInStyles) {
    AfxMessageBox(Message(IDS_CANNOT_DELETE_BUILT_IN, name), MB_ICONEXCLAMATION | MB_OK);
    return;
  }
  AfxMessageBox(Message(IDS_STYLE_DELETED, name), MB_ICONEXCLAMATION | MB_OK);
  // Only styles from the handed-in table are reported to the caller. Suppose user styles 7 and 8
  // of a ten-entry table are deleted in turn: the second also sits at working index 7 by then, yet
  // m_tableIndex gives 8.
  if (m_nCurrent <= m_nLastExisting) {
    --m_nLastExisting;
    m_deleted.Add(m_tableIndex[m_nCurrent]);
    m_tableIndex.RemoveAt(m_nCurrent);
  }
  m_styles.RemoveAt(m_nCurrent);
  int sel = m_list.GetCurSel();
  if (sel >= 0) m_list.DeleteString(UINT(sel));
  --m_nCount;
  if (sel >= m_list.GetCount()) sel = m_list.GetCount() - 1;
  // Styles behind the deleted one moved down by one in m_styles, so their item data must follow.
  // This needs the old m_nCurrent and therefore comes before OnSelChange replaces it.
  for (int i = 0; i < m_list.GetCount(); ++i) {
    const int data = int(m_list.GetItemData(i));
    if (data > m_nCurrent) m_list.SetItemData(i, DWORD_PTR(data - 1));
  }
  m_list.SetCurSel(sel);
  OnSelChange();
}

void CTextStylesDlg::OnBnClickedToLibraryButton() {
  if (m_nCurrent < CETextStyleMgr::kBuiltInStyles || m_nCurrent >= m_styles.GetSize()) return;
  const tagETextStyle& style = m_styles[m_nCurrent];
  {
    CETextStyleLib library;  // reads the file; writes it when it goes away
    const int found = library.FindName(style.szName);
    if (found < 0) {
      library.Add(style);
    } else {
      CString caption;
      caption.LoadString(IDS_LIBRARY_CAPTION);
      if (MessageBoxA(Message(IDS_LIBRARY_REPLACE, style.szName), caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
      library[found] = style;
    }
    AfxMessageBox(Message(IDS_LIBRARY_STORED, style.szName), MB_OK);
  }
  OnSelChange();
}

void CTextStylesDlg::OnBnClickedFromLibraryButton() {
  {
    CETextStyleLib library;  // reads the file; writes it when it goes away
    CTextStylesLibDialog dialog(&library, this);
    if (dialog.DoModal() == IDOK) {
      const int sel = m_list.GetCurSel();
      // Looking each style up in the growing working copy also filters out a style chosen twice.
      for (int i = 0; i < dialog.m_chosen.GetSize(); ++i)
        if (m_styles.Find(dialog.m_chosen[i]) < 0) AppendStyle(dialog.m_chosen[i]);
      if (!m_bLocked) m_list.SetCurSel(sel);
    }
  }
  OnSelChange();
}

int CTextStylesDlg::ChosenTableIndex(int tableSize) const {
  // Kept styles map back through m_tableIndex. New ones follow the full old table, deleted entries
  // included: with ten entries and one deletion m_nLastExisting is 8, so the first new style,
  // working index 9, gets 10 + (9 - 8 - 1) = 10.
  if (m_nCurrent <= m_nLastExisting) return m_nCurrent >= 0 ? m_tableIndex[m_nCurrent] : 0;
  return tableSize + (m_nCurrent - m_nLastExisting - 1);
}

void CTextStylesDlg::OnOK() {
  if (m_pStyles != nullptr) {
    // Has to be worked out before the loop below appends to the table, since the old size is the
    // base for new styles.
    m_nChosen = ChosenTableIndex(m_pStyles->GetSize());
    for (int i = 0; i < m_list.GetCount(); ++i) {
      const int working = int(m_list.GetItemData(i));
      if (working >= 0 && working <= m_nLastExisting && working < m_styles.GetSize())
        (*m_pStyles)[m_tableIndex[working]] = m_styles[working];
    }
    for (int i = m_nLastExisting + 1; i < m_styles.GetSize(); ++i) m_pStyles->Add(m_styles[i]);
  }
  m_styles.RemoveAll();
  CDialog::OnOK();
}
