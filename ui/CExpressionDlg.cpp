/*
 * Reads a text library of expressions into a list that owns its entries, and runs the dialog that
 * offers them one language at a time with the meaning of the current text. Opening the dialog
 * reloads the list, takes the language from a preset expression, fills the combo box and then
 * shows the members. Later messages go the other way: each handler first pulls the controls into
 * the members with UpdateData, then refills the box or looks the text up again. The language is a
 * static member shared by every instance of the dialog.
 */
#include "ui/CExpressionDlg.h"

#include <cstdio>
#include <cstring>

#include "framework/windows/CDataExchange.h"
#include "platform/files/Bundle.h"
#include "platform/windows/View.h"

namespace {

// Section headers and the languages they choose, in language order.
const char* const kHeaders[] = {"@italian", "@german", "@french", "@english"};

void TrimBoth(CString& s) {
  s.TrimLeft();
  s.TrimRight();
}

}  // namespace

CExpressionList::~CExpressionList() { Empty(); }

void CExpressionList::Empty() {
  // GetNext moves pos on before the entry it returns is deleted, so the walk does not depend on a
  // freed entry.
  POSITION pos = GetHeadPosition();
  while (pos != nullptr) delete GetNext(pos);
  // The nodes still hold the deleted pointers here; left in place, they would be deleted again by
  // the next Empty, which the destructor also calls.
  RemoveAll();
}

bool CExpressionList::Load(const CString& path) {
  FILE* file = std::fopen(path.GetString(), "rb");
  if (file == nullptr) return false;
  // Entries ahead of the first known header count as language 0.
  int language = 0;
  char buffer[kMaxLine + 1];
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    const size_t length = std::strlen(buffer);
    // A line longer than the buffer: the rest of it, up to its line feed,
    // is passed over so that the next line is read whole.
    if (length == kMaxLine && buffer[length - 1] != '\n') {
      // A line of exactly 1023 characters leaves just its line feed to read here. The variable is
      // an int so that EOF stays distinct from every byte value.
      int c;
      while ((c = std::fgetc(file)) != EOF && c != '\n') {
      }
    }
    CString line(buffer);
    TrimBoth(line);
    // The trimmed line is measured whole, with bar and meaning: "f|x" has 3 characters and is
    // dropped, "f|xy" is kept.
    if (line.GetLength() <= 3) continue;
    if (line[0] == '@') {
      CString header = line;
      header.MakeLower();
      for (int k = 0; k < 4; ++k)
        if (header == kHeaders[k]) language = k;
      continue;
    }
    // Only the first bar splits, so "a|b|c" gives "a" and "b|c". The parts are not trimmed again:
    // blanks beside the bar stay in them.
    const int bar = line.Find('|');
    if (bar < 0)
      AddTail(new CExpressionEntity(language, CString(), line));
    else
      AddTail(new CExpressionEntity(language, line.Left(bar), line.Mid(bar + 1)));
  }
  std::fclose(file);
  return true;
}

const CExpressionEntity* CExpressionList::Find(const CString& expression) const {
  POSITION pos = GetHeadPosition();
  while (pos != nullptr) {
    const CExpressionEntity* entity = GetNext(pos);
    // The first match in file order wins, so an expression listed under two languages is reported
    // with the earlier one.
    if (entity->m_strExpression.CompareNoCase(expression) == 0) return entity;
  }
  return nullptr;
}

int CExpressionList::FindLanguage(CString expression) const {
  const CExpressionEntity* entity = Find(expression);
  // The 0 for an unknown expression is also the number of Italian; a caller cannot tell the two
  // apart from this result.
  return entity == nullptr ? 0 : entity->m_nLanguage;
}

CString CExpressionList::FindDescription(CString expression) const {
  const CExpressionEntity* entity = Find(expression);
  return entity == nullptr ? CString() : entity->m_strDescription;
}

void CExpressionList::FillForLanguage(CComboBox& combo, int language) const {
  combo.ResetContent();
  POSITION pos = GetHeadPosition();
  while (pos != nullptr) {
    const CExpressionEntity* entity = GetNext(pos);
    if (entity->m_nLanguage == language) combo.AddString(entity->m_strExpression);
  }
}

int CExpressionDlg::m_nLanguage = 0;

BEGIN_MESSAGE_MAP(CExpressionDlg, CDialog)
  ON_COMMAND(CExpressionDlg::IDC_FIRST_LANGUAGE, OnLangChange)
  ON_COMMAND(CExpressionDlg::IDC_FIRST_LANGUAGE + 1, OnLangChange)
  ON_COMMAND(CExpressionDlg::IDC_FIRST_LANGUAGE + 2, OnLangChange)
  ON_COMMAND(CExpressionDlg::IDC_LAST_LANGUAGE, OnLangChange)
  ON_CONTROL(CBN_EDITCHANGE, CExpressionDlg::IDC_EXPRESSION, OnExpressionChange)
  ON_CONTROL(CBN_SELCHANGE, CExpressionDlg::IDC_EXPRESSION, OnExpressionSelChange)
END_MESSAGE_MAP()

CExpressionDlg::CExpressionDlg(CWnd* parent) : CDialog(IDD, parent) {
  m_ComboBox.m_kind = plat::fourCC("ComE");  // the combo box with a text field
}

CString CExpressionDlg::LibraryPath() const {
  std::string folder = plat::BundleResourcesFolder();
  // An empty folder gets no slash, which leaves the bare file name as a relative path.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return CString((folder + kLibraryName).c_str());
}

void CExpressionDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_EXPRESSION, m_ComboBox);
  DDX_CBString(pDX, IDC_EXPRESSION, m_strExpression);
  DDX_Text(pDX, IDC_DESCRIPTION, m_strDescription);
  // The language buttons are a radio set of their own IDs, one a language.
  if (pDX->m_bSaveAndValidate) {
    const int checked = GetCheckedRadioButton(IDC_FIRST_LANGUAGE, IDC_LAST_LANGUAGE);
    // With no button checked the result is 0, outside the range, and the language in force stays.
    if (checked >= IDC_FIRST_LANGUAGE && checked <= IDC_LAST_LANGUAGE) m_nLanguage = checked - IDC_FIRST_LANGUAGE;
  } else {
    CheckRadioButton(IDC_FIRST_LANGUAGE, IDC_LAST_LANGUAGE, IDC_FIRST_LANGUAGE + m_nLanguage);
  }
}

BOOL CExpressionDlg::OnInitDialog() {
  // The base call runs the first data exchange, which binds m_ComboBox to its control; filling the
  // box below depends on that.
  CDialog::OnInitDialog();
  m_List.Empty();
  m_List.Load(LibraryPath());  // a missing library leaves the list empty
  m_pDescription = GetDlgItem(IDC_DESCRIPTION);
  // A preset expression overrides the remembered language, and one that the library lacks selects
  // language 0. Without a preset the last choice stands.
  if (!m_strExpression.IsEmpty()) m_nLanguage = m_List.FindLanguage(m_strExpression);
  m_List.FillForLanguage(m_ComboBox, m_nLanguage);
  // This comes after the filling because ResetContent also empties the box's text field; the
  // exchange puts the expression back and checks the language's button.
  UpdateData(FALSE);
  m_strDescription = m_List.FindDescription(m_strExpression);
  if (m_pDescription != nullptr) m_pDescription->SetWindowText(m_strDescription);
  return TRUE;
}

void CExpressionDlg::OnLangChange() {
  // The typed text is saved before the refill wipes it and is restored by the second exchange. The
  // expression is unchanged, so its meaning needs no new lookup.
  UpdateData(TRUE);
  m_List.FillForLanguage(m_ComboBox, m_nLanguage);
  UpdateData(FALSE);
}

void CExpressionDlg::OnExpressionChange() {
  UpdateData(TRUE);
  m_strDescription = m_List.FindDescription(m_strExpression);
  // Only the meaning is written back. A full UpdateData(FALSE) would also rewrite the combo box in
  // the middle of the user's typing.
  if (m_pDescription != nullptr) m_pDescription->SetWindowText(m_strDescription);
}

void CExpressionDlg::OnExpressionSelChange() { OnExpressionChange(); }
