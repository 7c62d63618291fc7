/*
 * Holds recent paths in a fixed array of m_nSize strings, where an empty string marks an unused
 * slot. ReadList fills the slots from the profile, Add and Remove shift them in memory, and
 * WriteList stores them, so a change outlives the run once WriteList has been called. UpdateMenu
 * turns slots into menu items through GetDisplayName and stops at the first empty one, so it
 * relies on the used slots standing together at the front, as Add and Remove keep them.
 */
#include "framework/windows/CRecentFileList.h"

#include <cstring>

#include "framework/foundation/CFileException.h"
#include "framework/foundation/Win32Files.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/CWinApp.h"

namespace {
const size_t kRecentMaxPath = 260;

CString EntryName(const CString& format, int nNumber) {
  CString entry;
  entry.Format(format, nNumber);
  return entry;
}
}  // namespace

// m_nSize is declared before m_arrNames, so it is already set when the array is allocated. A size
// of zero or less still allocates one string.
CRecentFileList::CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nSize(nSize < 0 ? 0 : nSize),
      m_arrNames(new CString[m_nSize > 0 ? m_nSize : 1]),
      m_strSectionName(lpszSection),
      m_strEntryFormat(lpszEntryFormat),
      m_nStart(nStart),
      m_nMaxDisplayLength(nMaxDispLen) {}

CRecentFileList::~CRecentFileList() { delete[] m_arrNames; }

void CRecentFileList::Add(LPCSTR lpszPathName) {
  char full[kRecentMaxPath];
  if (lpszPathName == nullptr || std::strlen(lpszPathName) >= kRecentMaxPath || !AfxFullPath(full, lpszPathName))
    AfxThrowFileException(CFileException::badPath, -1, lpszPathName);
  if (m_nSize == 0) return;
  // With four slots A B C D, adding C stops at 2 and gives C A B D; adding E runs to 3 and gives E
  // A B C. The last slot needs no comparison, since it is overwritten either way.
  int nIndex = 0;
  for (; nIndex < m_nSize - 1; ++nIndex)
    if (AfxComparePath(m_arrNames[nIndex], full)) break;
  // nIndex: the match, or the last entry (which drops out).
  for (; nIndex > 0; --nIndex) m_arrNames[nIndex] = m_arrNames[nIndex - 1];
  m_arrNames[0] = full;
}

void CRecentFileList::Remove(int nIndex) {
  if (nIndex < 0 || nIndex >= m_nSize) return;
  m_arrNames[nIndex].Empty();
  for (int i = nIndex; i < m_nSize - 1; ++i) m_arrNames[i] = m_arrNames[i + 1];
  m_arrNames[m_nSize - 1].Empty();
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCSTR, int, BOOL) const {
  if (nIndex < 0 || nIndex >= m_nSize || m_arrNames[nIndex].IsEmpty()) return FALSE;
  strName = m_arrNames[nIndex];
  return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
  CMenu* pMenu = pCmdUI->m_pMenu;
  // Taken before the placeholder is first deleted, so that an emptied list can show its text
  // again.
  if (pMenu != nullptr && m_strSavedMenuText.IsEmpty())
    pMenu->GetMenuString(pCmdUI->m_nID, m_strSavedMenuText, MF_BYCOMMAND);
  if (m_nSize == 0 || m_arrNames[0].IsEmpty()) {
    if (!m_strSavedMenuText.IsEmpty()) pCmdUI->SetText(m_strSavedMenuText);
    pCmdUI->Enable(FALSE);
    return;
  }
  if (pMenu == nullptr) return;
  for (int i = 0; i < m_nSize; ++i) pMenu->DeleteMenu(pCmdUI->m_nID + i, MF_BYCOMMAND);
  for (int i = 0; i < m_nSize; ++i) {
    CString strName;
    if (!GetDisplayName(strName, i)) break;
    CString text;
    // With m_nStart 0 the items count 1, 2 and so on to 15, and the sixteenth gets 0.
    text.Format("%d %s", static_cast<int>((i + m_nStart + 1) % 16), static_cast<LPCSTR>(strName));
    // A menu inserts after the item addressed: address the one before the
    // placeholder's place, so that the list stands where the placeholder was.
    pMenu->InsertMenu(pCmdUI->m_nIndex - 1, MF_BYPOSITION, pCmdUI->m_nID, text);
    ++pCmdUI->m_nIndex;
    ++pCmdUI->m_nID;
  }
  // The loop leaves m_nIndex one past the last inserted item, so it steps back onto that item.
  --pCmdUI->m_nIndex;
  pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
  pCmdUI->m_bEnableChanged = TRUE;
}

void CRecentFileList::ReadList() {
  CWinApp* app = AfxGetApp();
  for (int n = 1; n <= m_nSize; ++n)
    m_arrNames[n - 1] = app ? app->GetProfileString(m_strSectionName, EntryName(m_strEntryFormat, n), "") : CString();
}

void CRecentFileList::WriteList() {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return;
  app->WriteProfileString(m_strSectionName, nullptr, nullptr);
  // An empty slot is skipped but its number is not reused, so ReadList puts the others back in the
  // same slots.
  for (int n = 1; n <= m_nSize; ++n)
    if (!m_arrNames[n - 1].IsEmpty())
      app->WriteProfileString(m_strSectionName, EntryName(m_strEntryFormat, n), m_arrNames[n - 1]);
}
