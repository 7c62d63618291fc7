// CView: the framework's abstract view, the window object that shows a
// document inside a frame (or a splitter pane). It is hosted in a view of
// its own (QZMacView) that forwards drawing to OnDraw and size changes to
// OnSize; it belongs to one document, to which it routes the commands it
// does not handle; it takes part in frame activation; and it keeps an
// off-screen snapshot of itself that derived views draw back to remove
// temporary drawing (Mac_RestoreState), dropped with
// Mac_InvalidateStoredState.
//
// Contract:
// - Create makes the hosting view inside the parent, binds it and runs
//   OnCreate, which lets the creation context's document add the view; it
//   answers FALSE when the hosting view was not made or OnCreate failed,
//   and leaves no platform object behind then.
// - OnDraw is pure: every concrete view draws there, with a device context
//   on the draw event's graphics context.
// - PostNcDestroy deletes the object; the destructor releases the snapshot
//   and removes the view from its document. Main thread only.
#pragma once

#include "framework/foundation/CSize.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CWnd.h"
#include "platform/graphics/Geometry.h"

namespace plat {
class Image;
}

class CCmdUI;
class CDocument;
class CFrameWnd;
class CPreviewView;
class CPrintInfo;
struct CCreateContext;

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
  DECLARE_MESSAGE_MAP()

 public:
  CView();
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }

  // ---- Creation and destruction ----
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, void* pContext = nullptr) override;
  using CWnd::CreateEx;
  BOOL CreateEx(DWORD, LPCSTR, LPCSTR, DWORD, const RECT&, CWnd*, UINT, LPVOID = nullptr) override { return TRUE; }
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT lpcs) override;
  void OnDestroy() override;
  void PostNcDestroy() override;
  void CalcWindowRect(LPRECT, UINT = 0) override {}
  BOOL IsView() const override { return TRUE; }

  // ---- Commands ----
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // ---- Drawing and updates ----
  void OnDraw(CDC* pDC) override = 0;
  void OnPaint() override;
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  // The WM_INITIALUPDATE entry: OnInitialUpdate; 0.
  LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);

  // ---- Activation ----
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
  virtual void OnActivateFrame(UINT, CFrameWnd*) {}
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);

  // ---- Scroll bars and splitters ----
  CScrollBar* GetScrollBarCtrl(int nBar) const override;
  // The parent of pWnd when it is a splitter window; with bAnyState FALSE,
  // null while an ancestor of pWnd is minimised.
  static CWnd* GetParentSplitter(const CWnd* pWnd, BOOL bAnyState);
  virtual BOOL OnScroll(UINT, UINT, BOOL = TRUE) { return FALSE; }
  virtual BOOL OnScrollBy(CSize, BOOL = TRUE) { return FALSE; }
  virtual void OnUpdateSplitCmd(CCmdUI*) {}
  virtual BOOL OnSplitCmd(UINT) { return FALSE; }
  virtual void OnUpdateNextPaneMenu(CCmdUI*) {}
  virtual BOOL OnNextPaneCmd(UINT) { return FALSE; }

  // ---- Snapshot ----
  void Mac_InvalidateStoredState();
  void Mac_RestoreState(CDC* pDC);

  // ---- Printing (the printing loop belongs to the printing classes) ----
  virtual void Mac_SetupPrintPage(CPrintInfo*) {}
  virtual BOOL Mac_IsPrintingToPDF() const { return FALSE; }
  virtual CString Mac_CreatePrintToPDFFilePath() { return CString(); }
  virtual BOOL IsSelected(const CObject*) const { return FALSE; }
  virtual BOOL OnPreparePrinting(CPrintInfo*) { return TRUE; }
  virtual void OnBeginPrinting(CDC*, CPrintInfo*) {}
  virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnEndPrinting(CDC*, CPrintInfo*) {}
  virtual void OnEndPrintPreview(CDC*, CPrintInfo*, POINT, CPreviewView*) {}
  virtual void OnFilePrint();
  virtual void OnFilePrintPreview();
  BOOL DoPreparePrinting(CPrintInfo* pInfo);
  BOOL DoPrintPreview(UINT, CView*, CRuntimeClass*, CPreviewView*) { return FALSE; }

  // ---- Fields ----
  CDocument* m_pDocument;
  plat::Image* m_hSnapshot;
  plat::Rect m_rectSnapshot;
  bool m_bTakingSnapshot;

 protected:
  // Whether the window object is a splitter window (by its run-time class).
  static bool IsSplitter(const CWnd* pWnd);
  // The steps that reach the document (CViewDocuments.cpp).
  void AddToDocument(CDocument* pDoc);
  void RemoveFromDocument();
  BOOL DocumentOnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
};
