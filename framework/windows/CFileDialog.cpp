// CFileDialog: construction, the type popup, listing and extensions, and
// the answer written into the record.
#include "framework/windows/CFileDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "framework/windows/CComboBox.h"
#include "framework/windows/Win32Messages.h"
#include "platform/menus/Menu.h"
#include "platform/windows/DialogNib.h"
#include "platform/windows/FileChooser.h"
#include "platform/windows/PopupButton.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {

// Runs an open or save dialog around an OPENFILENAME record. The constructor fills m_ofn, and
// DoModal loads the layout, has CustomizeTypeCombo split the filter into names and patterns, and
// passes a request to plat::ChooseFiles. While the dialog is up, it calls back into FilterProc,
// ValidateExtension and EventHandler. ProcessDialogResult then writes the chosen paths into the
// record's buffer. The state they share is m_nTypeIndex, the chosen type counted from 0 with -1
// for none, whereas the record's nFilterIndex counts from 1.
constexpr UINT kHelpOpen = 28676;
constexpr UINT kHelpSave = 28677;
// The longest name in bytes; the terminator then goes at index 259.
constexpr UINT kMaxName = 259;
constexpr plat::FourCC kPane = plat::fourCC("usrp");
constexpr plat::FourCC kCombo = plat::fourCC("Comb");

// Zero is the Win32 answer of a hook that leaves a message to the dialog.
UINT_PTR FileDialogHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Empty parts are kept: "a;;b" gives "a", "" and "b", and an empty string gives one empty part.
// The result thus has at least one entry.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd, DWORD dwSize)
    : CCommonDialog(pParentWnd), m_nOFNSize(dwSize ? dwSize : 84) {
  // The block handed out by GetOFN; at least one record, whatever size was asked.
  m_pOFN = static_cast<OPENFILENAME*>(std::calloc(1, std::max<size_t>(m_nOFNSize, sizeof(OPENFILENAME))));
  std::memset(&m_ofn, 0, sizeof m_ofn);
  std::memset(m_szFileTitle, 0, sizeof m_szFileTitle);
  std::memset(m_szFileName, 0, sizeof m_szFileName);
  m_ofn.lStructSize = m_nOFNSize;
  // The record points into this object's own arrays, so a copy of the record is good only as long
  // as the dialog object lives.
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof m_szFileName;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
  // Just the pointer is stored, so the caller's string must last until DoModal has read it.
  m_ofn.lpstrDefExt = lpszDefExt;
  // OFN_EXPLORER also decides the separator in ProcessReplyRecord and which template name
  // SetTemplate takes.
  m_ofn.Flags = dwFlags | OFN_ENABLEHOOK | OFN_EXPLORER;
  if (dwFlags & OFN_ENABLETEMPLATE) m_ofn.Flags &= ~DWORD(OFN_ENABLESIZING);
  m_ofn.hInstance = nullptr;
  m_ofn.lpfnHook = FileDialogHook;
  m_ofn.nFilterIndex = 0;
  m_bOpenFileDialog = bOpenFileDialog;
  m_nIDHelp = bOpenFileDialog ? kHelpOpen : kHelpSave;
  // Just the part after the last '/' is proposed: "/a/b/song.txt" becomes "song.txt".
  if (lpszFileName) {
    const char* slash = std::strrchr(lpszFileName, '/');
    const char* name = slash ? slash + 1 : lpszFileName;
    std::strncpy(m_szFileName, name, kMaxName);
    // strncpy writes no terminator when the name fills the whole length.
    m_szFileName[kMaxName] = '\0';
  }
  if (lpszFilter) {
    std::string filter(lpszFilter);
    // "Text|*.txt||" becomes "Text" and "*.txt", each ended by a zero byte, and one more zero
    // byte. The closing "||" yields the empty description at which CustomizeTypeCombo stops.
    for (char& c : filter)
      if (c == '|') c = '\0';
    // The length is passed because the text now holds zero bytes. lpstrFilter points into
    // m_strFilter, which therefore must not change while the record is in use.
    m_strFilter = CString(filter.data(), int(filter.size()));
    m_ofn.lpstrFilter = m_strFilter.GetString();
    m_ofn.nFilterIndex = 1;
  }
  m_bTypePopupPending = true;
  m_nTypeIndex = -1;
  m_nLastCustomWidth = m_nLastCustomHeight = 0;
}

CFileDialog::~CFileDialog() { std::free(m_pOFN); }

// ---- Paths ---------------------------------------------------------------------

CString CFileDialog::GetPathName() const {
  const char* first = m_ofn.lpstrFile;
  if (!first) return CString();
  size_t n = std::strlen(first);
  // The buffer may hold a folder ending in '/' followed by a separate name: "/music/" and "a.mid"
  // give "/music/a.mid". Otherwise the first string is the whole path, as ProcessReplyRecord
  // writes it.
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && n > 0 && first[n - 1] == '/' && first[n + 1] != '\0')
    return CString((std::string(first) + (first + n + 1)).c_str());
  return CString(first);
}

// A position is simply an address in the answer buffer, so the buffer must stay unchanged during a
// walk.
POSITION CFileDialog::GetStartPosition() const { return reinterpret_cast<POSITION>(m_ofn.lpstrFile); }

CString CFileDialog::GetNextPathName(POSITION& pos) const {
  const char* at = reinterpret_cast<const char*>(pos);
  if (!at) return CString();
  CString path(at);
  const char* next = at + std::strlen(at) + 1;
  const char* end = m_ofn.lpstrFile + m_ofn.nMaxFile;
  // The walk ends at an empty string or at the end of the buffer, whichever comes first.
  pos = (next < end && *next) ? reinterpret_cast<POSITION>(const_cast<char*>(next)) : nullptr;
  return path;
}

void CFileDialog::SetTemplate(LPCSTR lpWin3ID, LPCSTR lpWin4ID) {
  m_ofn.Flags |= OFN_ENABLETEMPLATE;
  m_ofn.lpTemplateName = (m_ofn.Flags & OFN_EXPLORER) ? lpWin4ID : lpWin3ID;
}

void CFileDialog::SetTemplate(UINT nWin3ID, UINT nWin4ID) {
  // The numbers travel as pointer values, the Win32 way of naming a resource by ID; they are not
  // addresses of text and must not be read as such.
  SetTemplate(reinterpret_cast<LPCSTR>(uintptr_t(nWin3ID)), reinterpret_cast<LPCSTR>(uintptr_t(nWin4ID)));
}

int CFileDialog::GetHIToolboxVersion() {
  static int version = 0;
  return version;
}

void CFileDialog::OnInitDone() {
  if (CWnd* parent = GetParent()) parent->CenterWindow();
}

BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The base class sees the notification first. Its return value is not used, and the cases below
  // may replace what it left in pResult.
  CWnd::OnNotify(wParam, lParam, pResult);
  auto* note = reinterpret_cast<OFNOTIFY*>(lParam);
  if (!note) return FALSE;
  switch (int(note->hdr.code)) {
    case CDN_INITDONE: OnInitDone(); return TRUE;
    case CDN_SELCHANGE: OnFileNameChange(); return TRUE;
    case CDN_FOLDERCHANGE: OnFolderChange(); return TRUE;
    case CDN_SHAREVIOLATION:
      if (pResult) *pResult = LRESULT(OnShareViolation(note->pszFile));
      return TRUE;
    case CDN_HELP:
      // WM_COMMANDHELP follows only when the first command returns 0, that is, when nothing
      // handled it.
      if (!SendMessage(WM_COMMAND, 0xE146, 0)) SendMessage(WM_COMMANDHELP, 0, 0);
      return TRUE;
    case CDN_FILEOK:
      if (pResult) *pResult = LRESULT(OnFileNameOK());
      return TRUE;
    case CDN_TYPECHANGE: OnTypeChange(); return TRUE;
    default: return FALSE;
  }
}

// ---- The type popup ------------------------------------------------------------

BOOL CFileDialog::LoadCustomization() {
  // A window that is still valid is kept, so a second DoModal does not load the layout again.
  if (plat::Window::isValid(PlatHandle(m_hWnd))) return TRUE;
  auto nib = plat::DialogNib::open("d0");
  plat::Window* window = nib ? nib->createWindow("0") : nullptr;
  if (!window) return FALSE;
  m_hWnd = m_hWindow = HandleOf(window->handle());
  m_hView = nullptr;
  m_bOwnsHandle = true;
  RememberPtrToProperty();
  return TRUE;
}

BOOL CFileDialog::CustomizeTypeCombo() {
  // Cleared before anything can fail, so that DoModal and OnCustomizeEvent do not both fill the
  // menu.
  m_bTypePopupPending = false;
  plat::Window* w = plat::Window::fromHandle(PlatHandle(m_hWindow));
  plat::View* popup = w ? w->contentView()->findByID(plat::ViewID{kCombo, 100}) : nullptr;
  plat::PopupButton* button = plat::PopupButton::of(popup);
  if (!button) {
    m_nTypeIndex = -1;
    return FALSE;
  }
  // Having no filter is no failure: the index stays -1 and FilterProc then lists every file.
  if (!m_ofn.lpstrFilter) {
    m_nTypeIndex = -1;
    return TRUE;
  }
  plat::Menu* menu = button->menu();
  m_filterPatterns.clear();
  m_filterNames.clear();
  // From counting from 1 to counting from 0: nFilterIndex 2 gives 1, and 0 gives -1, no type.
  m_nTypeIndex = int(m_ofn.nFilterIndex) - 1;
  menu->deleteItem(1);  // the layout's placeholder
  // Each round takes one description and one pattern and steps over their zero bytes. The two
  // lists grow together, so an index means the same type in both.
  for (const char* p = m_ofn.lpstrFilter; *p;) {
    std::string description = p;
    p += description.size() + 1;
    if (!*p) {
      // A description without a pattern.
      m_nTypeIndex = -1;
      return FALSE;
    }
    std::string pattern = p;
    p += pattern.size() + 1;
    menu->appendItem(description, 0);
    m_filterNames.push_back(description);
    m_filterPatterns.push_back(pattern);
  }
  const int count = int(m_filterPatterns.size());
  popup->setMinimum(1);
  popup->setMaximum(count);
  // An index past the end shows the last entry but chooses no type: with 3 types and nFilterIndex
  // 5 the popup stands at 3 and m_nTypeIndex is -1.
  if (int(m_ofn.nFilterIndex) > count) {
    m_nTypeIndex = -1;
    popup->setValue(count);
  } else {
    popup->setValue(m_nTypeIndex < 0 ? 1 : m_nTypeIndex + 1);
  }
  return TRUE;
}

// ---- Listing and extensions ----------------------------------------------------

BOOL CFileDialog::FilterProc(const char* path, bool isFolder, void* dialog) {
  const auto* self = static_cast<const CFileDialog*>(dialog);
  // Folders are listed under every type, so that the user can still move through them.
  if (!self || self->m_nTypeIndex < 0 || isFolder) return TRUE;
  if (!path) return FALSE;
  const char* dot = std::strrchr(path, '.');
  if (!dot || dot == path) return FALSE;
  const std::string extension = dot + 1;
  const size_t type = size_t(self->m_nTypeIndex);
  if (type >= self->m_filterPatterns.size()) return TRUE;
  for (const std::string& entry : Split(self->m_filterPatterns[type], ';')) {
    // Entries have the form "*.ext", so the extension starts at index 2 and the shortest usable
    // entry has three characters.
    if (entry.size() < 3) return FALSE;
    if (entry[2] == '*') return TRUE;
    const std::string ext = entry.substr(2);
    bool same = true;
    // Case is ignored and just the shorter length is compared: "*.htm" accepts "page.HTML", and
    // "*.html" accepts "page.htm".
    for (size_t i = 0; i < std::min(ext.size(), extension.size()); ++i)
      if (std::tolower(static_cast<unsigned char>(ext[i])) != std::tolower(static_cast<unsigned char>(extension[i]))) {
        same = false;
        break;
      }
    if (same) return TRUE;
  }
  return FALSE;
}

std::string CFileDialog::SavePattern() const {
  if (m_filterPatterns.empty()) return std::string();
  // With no type chosen, the first pattern stands in, so a saved name still gets an extension.
  size_t index = m_nTypeIndex < 0 ? 0 : size_t(m_nTypeIndex);
  return index < m_filterPatterns.size() ? m_filterPatterns[index] : std::string();
}

void CFileDialog::ValidateExtension(plat::FileDialogSession& params) {
  const std::string name = params.saveName();
  const std::string corrected = ValidateExtension(CString(name.c_str())).GetString();
  // The name is written back only when it changed, since OnOSEvent comes through here again and
  // again while a save dialog is up.
  if (corrected != name) params.setSaveName(corrected);
}

CString CFileDialog::ValidateExtension(const CString& name) const {
  std::string pattern = SavePattern();
  // The all-files type ("*.*") names no extension to keep.
  if (pattern.empty() || pattern == "*.*") return name;
  size_t first = pattern.find_first_not_of('*'), last = pattern.find_last_not_of('*');
  // "*.txt" is reduced to ".txt". A pattern of stars alone leaves an empty extension, which the
  // next test finds at the end of any name, so the name stays as it is.
  std::string ext = first == std::string::npos ? std::string() : pattern.substr(first, last - first + 1);
  std::string n = name.GetString();
  // The size test comes first because the subtraction would wrap for a name shorter than the
  // extension. The comparison minds case: with "*.txt", "song.TXT" becomes "song.txt".
  if (n.size() >= ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0) return name;
  // With "*.txt", "song.doc" becomes "song.txt" and "song", having no dot, becomes "song.txt" too.
  size_t dot = n.rfind('.');
  if (dot != std::string::npos)
    n.replace(dot, std::string::npos, ext);
  else
    n += ext;
  return CString(n.c_str());
}

// ---- The answer ------------------------------------------------------------------

BOOL CFileDialog::ProcessReplyRecord(std::vector<std::string> paths) {
  if (paths.empty() || !m_ofn.lpstrFile || m_ofn.nMaxFile == 0) return FALSE;
  // The answer is in byte order of the paths, not in the order of selection. The vector is a copy,
  // so the caller's stays as it was.
  std::sort(paths.begin(), paths.end());
  const bool explorer = (m_ofn.Flags & OFN_EXPLORER) != 0;
  size_t at = 0;
  for (const std::string& p : paths) {
    // The 2 covers the separator and the closing zero byte. "/a/x" and "/a/y" need 4+1+4+1+1 = 11
    // bytes. The first path that does not fit ends the list, even if a later one would.
    if (at + p.size() + 2 > m_ofn.nMaxFile) break;
    std::memcpy(m_ofn.lpstrFile + at, p.c_str(), p.size());
    at += p.size();
    m_ofn.lpstrFile[at++] = explorer ? '\0' : ' ';
  }
  m_ofn.lpstrFile[std::min<size_t>(at, m_ofn.nMaxFile - 1)] = '\0';
  return TRUE;
}

int CFileDialog::ProcessDialogResult(bool chosen, const std::vector<std::string>& paths) {
  // Cancelling leaves the record untouched. Below, 3 is returned when no answer could be made, as
  // for an empty list of paths.
  if (!chosen) return IDCANCEL;
  if (m_bOpenFileDialog) {
    if (!ProcessReplyRecord(paths)) return 3;
    // Back to counting from 1; no type (-1) becomes 0.
    m_ofn.nFilterIndex = DWORD(m_nTypeIndex + 1);
    return IDOK;
  }
  // The save answer: the folder, a '/', the name, then the type's extension.
  if (paths.empty()) return 3;
  const std::string& full = paths.front();
  size_t slash = full.rfind('/');
  // For a file in the root, "/a.txt", the folder is empty and the '/' added below restores the
  // path.
  std::string folder = slash == std::string::npos ? std::string() : full.substr(0, slash);
  std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
  if (name.empty() || folder.size() + 2 > m_ofn.nMaxFile || name.size() > kMaxName) return 3;
  std::string answer = folder + "/";
  if (answer.size() + name.size() + 1 > m_ofn.nMaxFile) return 3;
  answer += name;
  std::string pattern = SavePattern();
  if (!pattern.empty() && pattern != "*.*") {
    std::string ext = pattern.substr(1);
    // The extension is added when the name does not contain it: "/m/song" with "*.txt" becomes
    // "/m/song.txt". If it would not fit with the terminator, the name goes out without it.
    if (name.find(ext) == std::string::npos && answer.size() + ext.size() + 1 <= m_ofn.nMaxFile) answer += ext;
  }
  std::memcpy(m_ofn.lpstrFile, answer.c_str(), answer.size() + 1);
  m_ofn.nFilterIndex = DWORD(m_nTypeIndex + 1);
  return IDOK;
}

// ---- The dialog's course ---------------------------------------------------------

void CFileDialog::EventHandler(int selector, plat::FileDialogSession& params, void* dialog) {
  auto* self = static_cast<CFileDialog*>(dialog);
  if (!self) return;
  switch (selector) {
    case plat::kFileDialogEvent: self->OnOSEvent(params); break;
    case plat::kFileDialogCustomize: self->OnCustomizeEvent(params); break;
    case plat::kFileDialogStart: self->OnStartEvent(params); break;
    case plat::kFileDialogTerminate: self->OnTerminateEvent(params); break;
    default: break;
  }
}

void CFileDialog::OnOSEvent(plat::FileDialogSession& params) {
  // The type must be taken over first, because ValidateExtension picks the extension by
  // m_nTypeIndex.
  OnMouseDownEvent(params);
  if (!m_bOpenFileDialog) ValidateExtension(params);
}

void CFileDialog::OnMouseDownEvent(plat::FileDialogSession& params) {
  // The user's pick in the dialog's type menu is the chosen type from now
  // on; the dialog lists its files again through FilterProc by itself.
  const int chosen = params.chosenFilter();
  // An index outside the list is ignored and the earlier type stays chosen.
  if (chosen >= 0 && chosen < int(m_filterPatterns.size())) m_nTypeIndex = chosen;
}

void CFileDialog::OnCustomizeEvent(plat::FileDialogSession& params) {
  if (m_bTypePopupPending && !CustomizeTypeCombo()) return;
  plat::Window* window = plat::Window::fromHandle(PlatHandle(m_hWindow));
  const plat::Rect own = window ? window->contentView()->frame() : plat::Rect{};
  plat::Rect& area = params.customArea;
  const int left = int(area.origin.x), top = int(area.origin.y);
  int right = int(area.maxX()), bottom = int(area.maxY());
  const int desiredRight = left + int(own.size.width), desiredBottom = top + int(own.size.height);
  bool keepBottom = false;
  // An area still at zero takes the layout's width and height: 300 by 40 gives right 300 and
  // bottom 40.
  if (right == 0 && bottom == 0) {
    right = desiredRight;
  } else {
    // If the dialog then offers 250 by 30, both edges differ from the last ones and are too small,
    // so they grow back to 300 and 40. A bottom of 60 would be kept, as it leaves room enough.
    if (right != m_nLastCustomWidth && right < desiredRight) right = desiredRight;
    keepBottom = bottom == m_nLastCustomHeight || bottom >= desiredBottom;
  }
  if (!keepBottom) bottom = desiredBottom;
  area.size.width = right - left;
  area.size.height = bottom - top;
  // Despite their names, these two hold the right and bottom edges, against which the next event
  // is compared.
  m_nLastCustomWidth = int16_t(right);
  m_nLastCustomHeight = int16_t(bottom);
}

BOOL CFileDialog::OnStartEvent(plat::FileDialogSession&) {
  plat::Window* window = plat::Window::fromHandle(PlatHandle(m_hWindow));
  return window && window->contentView()->findByID(plat::ViewID{kPane, 100}) != nullptr;
}

void CFileDialog::OnTerminateEvent(plat::FileDialogSession&) {}

// ---- Running -----------------------------------------------------------------------

INT_PTR CFileDialog::DoModal() {
  if (!LoadCustomization()) return IDCANCEL;
  // This has to come before the request is built, since it fills the pattern and name lists copied
  // into it below.
  if (m_bTypePopupPending) CustomizeTypeCombo();
  plat::FileChoiceRequest request;
  request.open = m_bOpenFileDialog != FALSE;
  request.multiple = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
  request.mustExist = (m_ofn.Flags & OFN_FILEMUSTEXIST) != 0;
  request.confirmOverwrite = (m_ofn.Flags & OFN_OVERWRITEPROMPT) != 0;
  if (m_ofn.lpstrInitialDir) request.initialFolder = m_ofn.lpstrInitialDir;
  if (m_ofn.lpstrTitle) request.title = m_ofn.lpstrTitle;
  // Just a save dialog proposes a name; here the buffer is input, and later it receives the
  // answer.
  if (!request.open && m_ofn.lpstrFile) request.proposedName = m_ofn.lpstrFile;
  if (m_ofn.lpstrDefExt) request.defaultExtension = m_ofn.lpstrDefExt;
  for (size_t i = 0; i < m_filterPatterns.size(); ++i)
    request.filters.push_back(plat::FileFilter{m_filterNames[i], Split(m_filterPatterns[i], ';')});
  // With no type chosen, the last one is preselected: 2 out of three types, or -1 when there are
  // none.
  request.selectedFilter = m_nTypeIndex < 0 ? int(m_filterPatterns.size()) - 1 : m_nTypeIndex;
  // The dialog's own judgement of files and names, for the type the user
  // chooses in it.
  request.accept = [this](const std::string& path, int index) {
    // FilterProc reads the type from the object, so the asked one is put in for the call and the
    // old one restored; a mere question must not change the choice.
    int saved = m_nTypeIndex;
    m_nTypeIndex = index;
    BOOL listed = FilterProc(path.c_str(), false, this);
    m_nTypeIndex = saved;
    return listed != FALSE;
  };
  request.onEvent = [this](int kind, plat::FileDialogSession& session) { EventHandler(kind, session, this); };
  request.correctName = [this](const std::string& name, int index) {
    int saved = m_nTypeIndex;
    // A negative index leaves the current type in force for the correction.
    if (index >= 0) m_nTypeIndex = index;
    std::string corrected = ValidateExtension(CString(name.c_str())).GetString();
    m_nTypeIndex = saved;
    return corrected;
  };
  std::vector<std::string> paths;
  int filterIndex = -1;
  bool chosen = plat::ChooseFiles(request, paths, filterIndex);
  // The final type is stored before the result is processed, because ProcessDialogResult takes
  // both nFilterIndex and the saved file's extension from it.
  if (chosen && filterIndex >= 0 && filterIndex < int(m_filterPatterns.size())) m_nTypeIndex = filterIndex;
  return ProcessDialogResult(chosen, paths);
}
