/*
 * Carries the undo or redo drop-down from opening to click. SetDocument and Prepare have to be
 * called before the dialog opens, since OnInitDialog fills the list from the stored history and
 * sizes the window by the row count. Mouse moves go both ways: those over the list are passed down
 * to it, and the list reports its highlight back through OnMouseMove with a special x value. A
 * selection change runs the actions, updates the views and closes the dialog.
 */
#include "app/CDialogUndoRedo.h"

#include "app/CMainFrame.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CDocument.h"
#include "operations/CUndoManager.h"
#include "operations/IScoreDocument.h"
#include "score-model/structure/CScore.h"

IMPLEMENT_DYNAMIC(CDialogUndoRedo, CDialog)

BEGIN_MESSAGE_MAP(CDialogUndoRedo, CDialog)
  ON_WM_ACTIVATE()
  ON_CONTROL(LBN_SELCHANGE, CDialogUndoRedo::IDC_LIST, OnLbnSelchangeListUndoredo)
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

namespace {

const UINT kIdUndoMany = 61600;
const UINT kIdRedoMany = 61601;
const UINT kIdUndoOne = 61602;
const UINT kIdRedoOne = 61603;
const int kWidth = 200;
const int kMostRows = 30;

}  // namespace

CDialogUndoRedo::CDialogUndoRedo(CWnd* parent) : CDialog(UINT(IDD), parent) { m_List.m_pOwner = this; }

CDialogUndoRedo::~CDialogUndoRedo() = default;

void CDialogUndoRedo::SetDocument(CDocument* document, CUndoManager* history) {
  m_pDocument = document;
  m_pHistory = history;
}

int CDialogUndoRedo::Fill(unsigned command) {
  m_nKind = command;
  if (m_pHistory == nullptr) return 0;
  // Both command numbers, 57643 and 57644, fit in 16 bits, so the cast loses nothing.
  m_pHistory->UpdateContentsList(&m_List, static_cast<unsigned short>(command));
  return command == kUndo ? m_pHistory->GetUndoStackLength() : m_pHistory->GetRedoStackLength();
}

void CDialogUndoRedo::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_List);
}

void CDialogUndoRedo::Prepare(unsigned command, const CRect& anchor) {
  m_nKind = command;
  m_Anchor = anchor;
}

BOOL CDialogUndoRedo::OnInitDialog() {
  CDialog::OnInitDialog();
  SizeOnListLength(&m_Anchor, Fill(m_nKind));
  return TRUE;
}

void CDialogUndoRedo::SizeOnListLength(const CRect* anchor, int count) {
  const int h = m_List.GetItemHeight(0);
  const int n = count > kMostRows ? kMostRows : count;
  // The label needs room below the rows. Five rows of height 16 give a list 80 high, the label
  // from 88 to 102 and a window 115 high.
  MoveWindow(anchor->left, anchor->bottom, kWidth, (n + 1) * h + 19);
  m_List.MoveWindow(0, 0, kWidth, n * h);
  if (CWnd* label = GetDlgItem(IDC_LABEL)) {
    label->MoveWindow(0, n * h + 8, kWidth, 14);
    delete label;
  }
}

void CDialogUndoRedo::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CDialog::OnActivate(nState, pWndOther, bMinimized);
  // The first row at once, with the one-action text.
  m_List.OnMouseMove(0, CPoint(0, 0));
  if (nState == WA_INACTIVE) {
    ReleaseCapture();
    EndDialog(IDCANCEL);
  }
}

void CDialogUndoRedo::OnMouseMove(UINT nFlags, CPoint point) {
  CRect list;
  m_List.GetWindowRect(&list);
  ScreenToClient(&list);
  if (list.PtInRect(point)) {
    // The list expects its own coordinates, so its top left corner is taken off the point.
    m_List.OnMouseMove(nFlags, CPoint(point.x - list.left, point.y - list.top));
    Invalidate();
    return;
  }
  if (point.x == -1) {
    // The list's report: y is the last highlighted row.
    CString text;
    if (point.y == 0) {
      text.LoadString(m_nKind == kUndo ? kIdUndoOne : kIdRedoOne);
    } else if (point.y > 0) {
      CString format;
      format.LoadString(m_nKind == kUndo ? kIdUndoMany : kIdRedoMany);
      // Rows count from 0, so a highlight ending at row 4 stands for five actions. A negative y
      // leaves the text empty.
      text.Format(format, point.y + 1);
    }
    SetDlgItemText(IDC_LABEL, text);
  } else if (point.x == 0) {
    SetDlgItemText(IDC_LABEL, "");
  }
  CDialog::OnMouseMove(nFlags, point);
}

void CDialogUndoRedo::OnLbnSelchangeListUndoredo() {
  if (m_pDocument == nullptr || m_pHistory == nullptr) return;
  const int n = m_List.GetNumOfSelected();
  if (n < 0) return;
  // n is the index of the last highlighted row, so n = 2 runs three actions. The loop ends early
  // when the history refuses one; the views are updated all the same.
  for (int i = 0; i <= n; ++i)
    if (!(m_nKind == kUndo ? m_pHistory->Undo() : m_pHistory->Redo())) break;
  if (auto* scoreDocument = dynamic_cast<IScoreDocument*>(m_pDocument); scoreDocument != nullptr && scoreDocument->HasScore()) {
    scoreDocument->GetScore()->RearrangePages(nullptr);
    scoreDocument->GetScore()->RearrangePages(nullptr);
  }
  // With no sender named, no view is left out of the update.
  m_pDocument->UpdateAllViews(nullptr, 0, nullptr);
  ReleaseCapture();
  EndDialog(IDOK);
}
