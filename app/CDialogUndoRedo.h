// CDialogUndoRedo: the drop-down under the undo or redo button listing the
// actions that can be undone (or redone), the next one first. Hovering a row
// highlights every row from the top to it and the label under the list says
// how many actions that is; a click undoes (or redoes) that many at once and
// lays the pages out again. Leaving the drop-down closes it unchanged.
// Layout 25003: the list 35018 and the label 35019. Main thread only.
#pragma once

#include "framework/windows/CDialog.h"
#include "services/CMenuListBox.h"

class CMainFrame;
class CDocument;
class CUndoManager;

class CDialogUndoRedo : public CDialog {
  DECLARE_DYNAMIC(CDialogUndoRedo)
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 25003, IDC_LIST = 35018, IDC_LABEL = 35019 };
  // The commands the list acts for.
  enum : unsigned { kUndo = 57643, kRedo = 57644 };

  explicit CDialogUndoRedo(CWnd* parent = nullptr);
  ~CDialogUndoRedo() override;

  void SetMainFrame(CMainFrame* frame) { m_pMainFrame = frame; }
  // The document the list undoes or redoes in, with its history.
  void SetDocument(CDocument* document, CUndoManager* history);
  // What the drop-down lists when it opens: the undo or redo list (kUndo or
  // kRedo), placed under the anchor (screen coordinates).
  void Prepare(unsigned command, const CRect& anchor);
  // Fills the list from the history for the command (kUndo or kRedo); the
  // number of rows.
  int Fill(unsigned command);
  // Places the drop-down under the anchor (screen coordinates) with room for
  // count rows (at most 30; more scroll).
  void SizeOnListLength(const CRect* anchor, int count);
  unsigned GetKind() const { return m_nKind; }
  CMenuListBox& GetList() { return m_List; }

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  // The list's click: undoes or redoes the highlighted rows.
  void OnLbnSelchangeListUndoredo();

 private:
  CMainFrame* m_pMainFrame = nullptr;
  CDocument* m_pDocument = nullptr;
  CUndoManager* m_pHistory = nullptr;
  unsigned m_nKind = kUndo;
  CRect m_Anchor;
  CMenuListBox m_List;
};
