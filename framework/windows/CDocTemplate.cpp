/*
 * Implements what a document template does whatever its document list looks like: loading its
 * strings and menu bars, matching paths, making documents and passing save, close and idle calls
 * on. The list itself belongs to derived classes and is reached only through GetFirstDocPosition
 * and GetNextDoc. Whether loading happens at once hangs on CDocManager::bStaticInit, which the
 * constructor and both Set...Info methods test.
 */
#include "framework/windows/CDocTemplate.h"

#include <memory>
#include <string>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CPtrList.h"
#include "framework/foundation/Win32Files.h"
#include "framework/windows/CDocManager.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CMenu.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuNib.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {
  // Static objects in different source files have no fixed construction order, so the first
  // template to arrive makes the shared list and manager. It is not auto-deleted, and loading
  // waits until the application adopts it.
  if (CDocManager::bStaticInit) {
    m_bAutoDelete = FALSE;
    if (CDocManager::pStaticList == nullptr) CDocManager::pStaticList = new CPtrList(10);
    if (CDocManager::pStaticDocManager == nullptr) CDocManager::pStaticDocManager = new CDocManager;
    CDocManager::pStaticList->AddTail(this);
  } else {
    m_bAutoDelete = TRUE;
    // The base's own loading: a derived template loads its part in its own
    // constructor.
    CDocTemplate::LoadTemplate();
  }
}

CDocTemplate::~CDocTemplate() {
  DisposeMenuBar(m_hMenuInPlace);
  DisposeMenuBar(m_hMenuEmbedding);
  DisposeMenuBar(m_hMenuInPlaceServer);
}

HMENU CDocTemplate::LoadMenuBar(UINT nID) {
  // The ID becomes a decimal name, so 128 looks up "128". A layout that cannot be opened gives
  // null, and LoadTemplate then tries again on its next call.
  std::unique_ptr<plat::MenuNib> nib = plat::MenuNib::open(kMenuLayoutFile);
  if (!nib) return nullptr;
  return reinterpret_cast<HMENU>(nib->createMenuBar(std::to_string(nID)));
}

void CDocTemplate::DisposeMenuBar(HMENU& hMenu) {
  plat::Menu* menu = reinterpret_cast<plat::Menu*>(hMenu);
  // The bar shown belongs to the window that shows it.
  if (menu != nullptr && menu != plat::Menu::rootMenu()) menu->dispose();
  // Clearing the caller's handle makes a second disposal harmless and lets LoadTemplate load that
  // bar again.
  hMenu = nullptr;
}

// May run repeatedly: each part loads only while it is missing, so a later SetServerInfo or
// SetContainerInfo adds its bars without replacing those already held. An ID of 0 means no such
// bar.
void CDocTemplate::LoadTemplate() {
  if (m_strDocStrings.IsEmpty()) m_strDocStrings.LoadString(m_nIDResource);
  if (m_nIDEmbeddingResource != 0 && m_hMenuEmbedding == nullptr)
    m_hMenuEmbedding = LoadMenuBar(m_nIDEmbeddingResource);
  if (m_nIDServerResource != 0 && m_hMenuInPlaceServer == nullptr)
    m_hMenuInPlaceServer = LoadMenuBar(m_nIDServerResource);
  if (m_nIDContainerResource != 0 && m_hMenuInPlace == nullptr)
    m_hMenuInPlace = LoadMenuBar(m_nIDContainerResource);
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = nullptr; }

// The enum value is the zero-based part number: filterExt (4) of "A\nB\nC\nSong\n.mid" gives
// ".mid".
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
  return AfxExtractSubString(rString, m_strDocStrings, static_cast<int>(index), '\n');
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCSTR lpszPathName, CDocument*& rpDocMatch) {
  rpDocMatch = nullptr;
  // Open documents are checked before the extension, so a path already open is reported as such
  // whatever its extension.
  for (POSITION pos = GetFirstDocPosition(); pos != nullptr;) {
    CDocument* pDoc = GetNextDoc(pos);
    if (AfxComparePath(pDoc->GetPathName(), lpszPathName)) {
      rpDocMatch = pDoc;
      return yesAlreadyOpen;
    }
  }
  CString strFilterExt;
  if (GetDocString(strFilterExt, filterExt) && !strFilterExt.IsEmpty()) {
    LPCSTR lpszDot = PathFindExtension(lpszPathName);
    // With the filter extension ".mid", "C:\SONG.MID" yields yesAttemptNative.
    if (lpszDot != nullptr && *lpszDot == '.' && strFilterExt.CompareNoCase(lpszDot) == 0) return yesAttemptNative;
  }
  return yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (m_pDocClass == nullptr) return nullptr;
  CObject* pObject = m_pDocClass->CreateObject();
  if (pObject == nullptr) return nullptr;
  // The cast is unchecked, so m_pDocClass must describe a class derived from CDocument.
  CDocument* pDoc = static_cast<CDocument*>(pObject);
  AddDocument(pDoc);
  return pDoc;
}

BOOL CDocTemplate::SaveAllModified() {
  for (POSITION pos = GetFirstDocPosition(); pos != nullptr;)
    if (!GetNextDoc(pos)->SaveModified()) return FALSE;
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  // Closing a document takes it out of the list: always close the first.
  POSITION pos = GetFirstDocPosition();
  while (pos != nullptr) {
    // GetNextDoc moves pos on before the close, so the walk does not stand on the entry being
    // removed.
    CDocument* pDoc = GetNextDoc(pos);
    pDoc->OnCloseDocument();
  }
}

void CDocTemplate::OnIdle() {
  for (POSITION pos = GetFirstDocPosition(); pos != nullptr;) GetNextDoc(pos)->OnIdle();
}

BOOL CDocTemplate::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocTemplate::SetServerInfo(UINT nIDOleEmbedding, UINT nIDOleInPlaceServer, CRuntimeClass* pOleFrameClass,
                                 CRuntimeClass* pOleViewClass) {
  m_nIDServerResource = nIDOleInPlaceServer;
  m_nIDEmbeddingResource = nIDOleEmbedding;
  m_pOleFrameClass = pOleFrameClass;
  m_pOleViewClass = pOleViewClass;
  // During static initialisation only the IDs and classes are recorded.
  if (!CDocManager::bStaticInit) LoadTemplate();
}

void CDocTemplate::SetContainerInfo(UINT nIDOleInPlaceContainer) {
  m_nIDContainerResource = nIDOleInPlaceContainer;
  if (!CDocManager::bStaticInit) LoadTemplate();
}
