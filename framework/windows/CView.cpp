// CView: creation in its hosting view, command routing to the document,
// activation, updates, the snapshot and the printing entry points.
#include "framework/windows/CView.h"

#include <cstring>

#include "framework/drawing/CDC.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CCreateContext.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/QZMacView.h"
#include "framework/windows/Win32Windows.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

// Hosts a view in a platform view of its own and ties it to a parent window, a document and a
// frame. Create makes the hosting view, sets the handles, then runs OnCreate, which joins the
// document of the creation context; commands the view does not handle go on to that document. By
// default painting and printing both end in OnDraw, and an update just invalidates.
// Mac_RestoreState and Mac_InvalidateStoredState share the snapshot fields.
IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_PAINT()
  {WM_MOUSEACTIVATE, 0, 0, 0, AfxSig_i_WWW_2, AFX_PMSG_CAST(int (CView::*)(CWnd*, UINT, UINT), &ThisClass::OnMouseActivate)},
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_COMMAND_EX(ID_WINDOW_SPLIT, OnSplitCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_SPLIT, OnUpdateSplitCmd)
  ON_UPDATE_COMMAND_UI(ID_NEXT_PANE, OnUpdateNextPaneMenu)
  ON_COMMAND_EX(ID_NEXT_PANE, OnNextPaneCmd)
  ON_UPDATE_COMMAND_UI(ID_PREV_PANE, OnUpdateNextPaneMenu)
  ON_COMMAND_EX(ID_PREV_PANE, OnNextPaneCmd)
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

namespace {
const char kViewClassName[] = "AfxFrameOrView70s";
const plat::FourCC kViewSignature = plat::fourCC("View");
}  // namespace

CView::CView() : m_pDocument(nullptr), m_hSnapshot(nullptr), m_rectSnapshot{}, m_bTakingSnapshot(false) {}

// The derived parts are already gone here, so a virtual call made on the view while it leaves the
// document reaches CView's own version.
CView::~CView() {
  if (m_hSnapshot) m_hSnapshot->release();
  m_hSnapshot = nullptr;
  if (m_pDocument) RemoveFromDocument();
}

// ---- Creation and destruction --------------------------------------------------

BOOL CView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                   UINT nID, void* pContext) {
  plat::Window* window = pParentWnd ? pParentWnd->PlatformWindow() : nullptr;
  if (!window) return FALSE;
  // The platform takes origin and size: a RECT of 10, 20, 110, 70 becomes origin 10, 20 and size
  // 100 by 50.
  const plat::Rect frame = plat::makeRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  plat::View* hosting = nullptr;
  // Both the error code and the pointer count: a hosting view returned along with an error is
  // still disposed of.
  if (QZMacView::Create(&hosting, this, frame, window) != plat::kNoErr || !hosting) {
    if (hosting) hosting->dispose();
    return FALSE;
  }
  // The window and view handles are the same value; m_hWindow names the enclosing platform window.
  // They are set before OnCreate, so creation code can already use them.
  m_hWnd = m_hView = HandleOf(hosting->handle());
  m_bOwnsHandle = true;
  RememberPtrToProperty();
  m_hWindow = HandleOf(window->handle());
  hosting->setID(plat::ViewID{kViewSignature, int32_t(nID)});
  SetWindowLongA(m_hWnd, GWL_STYLE, LONG(dwStyle));
  pParentWnd->MacSetChild(int(nID), this);
  m_pParent = pParentWnd;
  // A parent without a view of its own, such as a top-level window, takes the child in its
  // window's content view.
  plat::View* container = pParentWnd->PlatformView();
  if (!container) container = window->contentView();
  if (hosting->superview() != container) container->addSubview(hosting);
  hosting->setVisible(true);

  CREATESTRUCT cs = AfxMakeCreateStruct(lpszClassName, lpszWindowName, dwStyle, 0, rect, pParentWnd->m_hWnd,
                                        nullptr, pContext);
  // Any result but 0 is a failure, not just the -1 of the base class, and undoes the steps above.
  if (OnCreate(&cs) == 0) return TRUE;
  // A view whose creation failed leaves nothing behind.
  RemoveHandlers();
  // The links to the view go while its handle is still valid; the handle fields are cleared only
  // after the dispose.
  RemovePtrFromProperty();
  pParentWnd->MacRemoveChild(this);
  hosting->dispose();
  m_hWnd = m_hView = m_hWindow = nullptr;
  m_pParent = nullptr;
  m_bOwnsHandle = false;
  return FALSE;
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = kViewClassName;
  // A plain border is turned into the client edge, and its bit cleared so that the view does not
  // ask for both.
  if (cs.style & LONG(WS_BORDER)) {
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    cs.style &= ~LONG(WS_BORDER);
  }
  return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // The cast is unchecked: whatever is passed to Create as pContext must be a CCreateContext or
  // null. With null the view starts without a document.
  auto* context = static_cast<CCreateContext*>(lpcs ? lpcs->lpCreateParams : nullptr);
  if (context && context->m_pCurrentDoc) AddToDocument(context->m_pCurrentDoc);
  return 0;
}

void CView::OnDestroy() {
  if (CWnd* parent = GetParentFrame()) {
    auto* frame = static_cast<CFrameWnd*>(parent);
    // The frame must let go of the view before the base class tears it down, or it would keep a
    // pointer to a destroyed view.
    if (frame->GetActiveView() == this) frame->SetActiveView(nullptr, TRUE);
  }
  CWnd::OnDestroy();
}

// Views must therefore be allocated with new, and nothing may touch the object after this call.
void CView::PostNcDestroy() { delete this; }

// ---- Commands ----------------------------------------------------------------------

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The view's own message map comes first; the document sees only what it leaves unhandled.
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (!m_pDocument) return FALSE;
  // The object lives until the return, so it covers the document's whole handling of the command.
  CPushRoutingView push(this);
  return DocumentOnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- Drawing and updates -------------------------------------------------------------

void CView::OnDraw(CDC*) { SetHandlerResult(false); }

void CView::OnPaint() {
  // A painting context has no graphics context of its own here: what is
  // drawn through it shows nowhere. Views draw from the draw event.
  CDC dc;
  OnPrepareDC(&dc, nullptr);
  OnDraw(&dc);
}

// No sender, a zero hint and no hint object: an override of OnUpdate must accept these as the
// first, full update.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

// ---- Activation -----------------------------------------------------------------------

void CView::OnActivateView(BOOL bActivate, CView*, CView*) {
  // Focus is taken only within the active top-level window, so activating a view in the background
  // does not pull focus there. Deactivation needs nothing.
  if (bActivate && IsTopParentActive()) SetFocus();
}

int CView::OnMouseActivate(CWnd*, UINT, UINT) {
  // The window object's answer is 0 (activate); 3 and 4 would keep the
  // view from becoming active.
  const int result = 0;
  if (CWnd* parent = GetParentFrame()) static_cast<CFrameWnd*>(parent)->SetActiveView(this, TRUE);
  return result;
}

// ---- Scroll bars and splitters ------------------------------------------------------------

bool CView::IsSplitter(const CWnd* pWnd) {
  // Walking up the base classes makes classes derived from the splitter count too.
  for (CRuntimeClass* c = pWnd ? pWnd->GetRuntimeClass() : nullptr; c; c = c->m_pBase)
    if (std::strcmp(c->m_pszClassName, "CSplitterWnd") == 0) return true;
  return false;
}

CWnd* CView::GetParentSplitter(const CWnd* pWnd, BOOL bAnyState) {
  if (!pWnd) return nullptr;
  CWnd* parent = pWnd->GetParent();
  if (!parent || !IsSplitter(parent)) return nullptr;
  // The walk starts at the splitter itself, so a minimised splitter also gives null; the state of
  // pWnd is not looked at.
  if (!bAnyState)
    for (CWnd* up = parent; up; up = up->GetParent())
      if (up->IsIconic()) return nullptr;
  return parent;
}

CScrollBar* CView::GetScrollBarCtrl(int nBar) const {
  if (CWnd* splitter = GetParent(); splitter && IsSplitter(splitter)) {
    const UINT nID = UINT(GetDlgCtrlID());
    if (nID < AFX_IDW_PANE_FIRST || nID > AFX_IDW_PANE_LAST) return nullptr;
    const UINT pane = nID - AFX_IDW_PANE_FIRST;
    // Pane ids run 16 to a row: pane 18 is row 1, column 2, so its horizontal bar is the first id
    // plus 2 and its vertical bar the first id plus 1. Panes of a column share a horizontal bar,
    // those of a row a vertical one.
    const UINT id = nBar == SB_HORZ ? AFX_IDW_HSCROLL_FIRST + pane % 16 : AFX_IDW_VSCROLL_FIRST + pane / 16;
    return static_cast<CScrollBar*>(splitter->GetDlgItem(int(id)));
  }
  CWnd* parent = GetParentFrame();
  if (!parent) return nullptr;
  auto* frame = static_cast<CFrameWnd*>(parent);
  if (nBar == SB_HORZ) return frame->m_pHorzScrollBar;
  if (nBar == SB_VERT) return frame->m_pVertScrollBar;
  return nullptr;
}

// ---- Snapshot --------------------------------------------------------------------------------

void CView::Mac_InvalidateStoredState() {
  // Calls that arrive while Mac_RestoreState is making the image are ignored.
  if (m_bTakingSnapshot) return;
  if (m_hSnapshot) m_hSnapshot->release();
  m_hSnapshot = nullptr;
}

void CView::Mac_RestoreState(CDC* pDC) {
  CDC* dc = pDC;
  // Without a context from the caller the view borrows its own and prepares it; a context passed
  // in is used as it stands.
  if (!dc) {
    dc = GetDC();
    if (!dc) return;
    OnPrepareDC(dc, nullptr);
  }
  plat::View* hosting = PlatformView();
  // The image is made on first need and reused until it is invalidated. The same call fills
  // m_rectSnapshot, so the two belong together.
  if (!m_hSnapshot && hosting) {
    m_bTakingSnapshot = true;
    m_hSnapshot = hosting->createOffscreenImage(&m_rectSnapshot);
    m_bTakingSnapshot = false;
  }
  // What lies behind a view that is not fully opaque shows through, so the parent has to repaint
  // as well.
  if (hosting && QZMacView::OpacityOf(hosting) != 1.0f)
    if (CWnd* parent = GetParent()) parent->Invalidate(TRUE);
  if (m_hSnapshot)
    if (plat::GraphicsContext* gc = AfxContextFromHdc(dc->GetSafeHdc()))
      gc->drawImageTopDown(plat::makeRect(0, 0, m_rectSnapshot.size.width, m_rectSnapshot.size.height), m_hSnapshot);
  // Only the borrowed context is given back; the caller's remains the caller's.
  if (!pDC) ReleaseDC(dc);
}
