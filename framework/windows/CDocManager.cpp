/*
 * Keeps the application's document templates in one list and carries out the work that spans them:
 * saving or closing all documents, counting them, and the File Open and File New commands. Opening
 * builds a filter from the templates' strings, asks for a file name and hands it to the
 * application object. New goes straight to a template, asking the user first when there are
 * several. Templates can also wait in a static list until a null AddDocTemplate call moves them
 * into a manager.
 */
#include "framework/windows/CDocManager.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CDocTemplate.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CFileDialog.h"
#include "framework/windows/CNewTypeDlg.h"
#include "framework/windows/CWinApp.h"
#include "platform/windows/FileChooser.h"

IMPLEMENT_DYNAMIC(CDocManager, CObject)

CPtrList* CDocManager::pStaticList = nullptr;
CDocManager* CDocManager::pStaticDocManager = nullptr;
BOOL CDocManager::bStaticInit = TRUE;

namespace {
const UINT kIdFailedToCreate = 61700;
const UINT kIdOpenTitle = 61440;
const UINT kMaxPath = 260;

}  // namespace

CDocManager::CDocManager() : m_templateList(10) {}

CDocManager::~CDocManager() {
  // GetNext moves pos on before the element is removed, so the walk stays valid. Templates without
  // m_bAutoDelete are left alone and remain their creator's to free.
  for (POSITION pos = m_templateList.GetHeadPosition(); pos != nullptr;) {
    POSITION here = pos;
    CDocTemplate* pTemplate = static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
    if (pTemplate->m_bAutoDelete) {
      m_templateList.RemoveAt(here);
      delete pTemplate;
    }
  }
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate) {
  // A null pointer is not an error but the signal to take over the waiting templates. Each goes
  // back through this method, so it is loaded and appended in its original order; the static list
  // is then freed.
  if (pTemplate != nullptr) {
    pTemplate->LoadTemplate();
    m_templateList.AddTail(pTemplate);
    return;
  }
  if (pStaticList != nullptr) {
    while (!pStaticList->IsEmpty()) AddDocTemplate(static_cast<CDocTemplate*>(pStaticList->RemoveHead()));
    delete pStaticList;
    pStaticList = nullptr;
  }
  bStaticInit = FALSE;
}

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const {
  return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
}

BOOL CDocManager::SaveAllModified() {
  // The first template that refuses ends the walk, so later ones are not asked. Documents saved
  // before that stay saved.
  for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr;)
    if (!GetNextDocTemplate(pos)->SaveAllModified()) return FALSE;
  return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession) {
  for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr;)
    GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

int CDocManager::GetOpenDocumentCount() {
  int count = 0;
  for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr;) {
    CDocTemplate* pTemplate = GetNextDocTemplate(pos);
    for (POSITION docPos = pTemplate->GetFirstDocPosition(); docPos != nullptr;) {
      pTemplate->GetNextDoc(docPos);
      ++count;
    }
  }
  return count;
}

// Appends one name and pattern pair, each ended by a NUL. The name "Text" with extensions
// ".txt;.log" adds "Text", NUL, "*.txt;*.log", NUL. A template lacking either string adds nothing.
void _AfxAppendFilterSuffix(CString& filter, AFX_FILEDIALOG_FILTERS& ofn, CDocTemplate* pTemplate,
                            CString* pstrDefaultExt) {
  CString strFilterExt;
  CString strFilterName;
  if (!pTemplate->GetDocString(strFilterExt, CDocTemplate::filterExt) || strFilterExt.IsEmpty() ||
      !pTemplate->GetDocString(strFilterName, CDocTemplate::filterName) || strFilterName.IsEmpty())
    return;
  if (pstrDefaultExt != nullptr) pstrDefaultExt->Empty();
  filter += strFilterName;
  // The explicit length makes a string of one NUL character; a plain empty literal would append
  // nothing.
  filter += CString("", 1);
  // With ".txt;.log" start goes 0, 5, 10 and stops past the length of 9. Empty pieces between
  // semicolons are skipped.
  for (int start = 0; start <= strFilterExt.GetLength();) {
    int semicolon = strFilterExt.Find(';', start);
    if (semicolon == -1) semicolon = strFilterExt.GetLength();
    const CString ext = strFilterExt.Mid(start, semicolon - start);
    start = semicolon + 1;
    if (ext.IsEmpty()) continue;
    // Only the first extension becomes the default, without its dot. The filter index counts from
    // 1, so it is the number of pairs added so far plus one.
    if (pstrDefaultExt != nullptr && pstrDefaultExt->IsEmpty()) {
      *pstrDefaultExt = ext.Mid(1);
      ofn.strDefExt = *pstrDefaultExt;
      ofn.nFilterIndex = ofn.nMaxCustFilter + 1;
    }
    filter += "*";
    filter += ext;
    filter += ";";
  }
  // The last ';' ends the entry.
  filter = filter.Left(filter.GetLength() - 1);
  filter += CString("", 1);
  ++ofn.nMaxCustFilter;
}

BOOL CDocManager::DoPromptFileName(CString& fileName, UINT, DWORD lFlags, BOOL bOpenFileDialog,
                                   CDocTemplate* pTemplate) {
  const DWORD flags = lFlags | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  CString filter;
  AFX_FILEDIALOG_FILTERS ofn;
  CString strDefault;
  if (pTemplate != nullptr) {
    _AfxAppendFilterSuffix(filter, ofn, pTemplate, &strDefault);
  } else {
    BOOL bFirst = TRUE;
    for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr;) {
      // Only the first template in the list may supply the default extension and the preselected
      // filter.
      _AfxAppendFilterSuffix(filter, ofn, GetNextDocTemplate(pos), bFirst ? &strDefault : nullptr);
      bFirst = FALSE;
    }
  }

  CFileDialog dlgFile(bOpenFileDialog, nullptr, nullptr, flags, nullptr, nullptr, 0);
  // The filter text as the record holds it: pairs ended by NULs.
  dlgFile.m_ofn.lpstrFilter = filter.GetString();
  dlgFile.m_ofn.nFilterIndex = ofn.nFilterIndex;
  dlgFile.m_ofn.nMaxCustFilter = ofn.nMaxCustFilter;
  // The dialog's record holds bare pointers into filter, defExt and buffer, so all three must live
  // until DoModal returns.
  const std::string defExt = std::string(ofn.strDefExt);
  dlgFile.m_ofn.lpstrDefExt = defExt.empty() ? nullptr : defExt.c_str();
  std::vector<char> buffer(kMaxPath, '\0');
  // At most 259 characters are copied into the zeroed buffer, so the last byte is always a
  // terminator. The dialog writes its choice into the same buffer, and fileName changes only on
  // IDOK.
  std::strncpy(buffer.data(), fileName.GetString(), kMaxPath - 1);
  dlgFile.m_ofn.lpstrFile = buffer.data();
  dlgFile.m_ofn.nMaxFile = kMaxPath;
  if (dlgFile.DoModal() != IDOK) return FALSE;
  fileName = buffer.data();
  return TRUE;
}

void CDocManager::OnFileOpen() {
  CString newName;
  if (!DoPromptFileName(newName, kIdOpenTitle, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr)) return;
  if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(newName);
}

void CDocManager::OnFileNew() {
  if (m_templateList.IsEmpty()) {
    AfxMessageBox(kIdFailedToCreate);
    return;
  }
  CDocTemplate* pTemplate = static_cast<CDocTemplate*>(m_templateList.GetHead());
  // The chooser appears only when there is a real choice; a single template is used directly.
  // Cancelling, or leaving without a selection, creates nothing.
  if (m_templateList.GetCount() > 1) {
    CNewTypeDlg dlg(&m_templateList);
    if (dlg.DoModal() != IDOK || dlg.m_pSelectedTemplate == nullptr) return;
    pTemplate = dlg.m_pSelectedTemplate;
  }
  pTemplate->OpenDocumentFile(nullptr, TRUE);
}
