/*
 * Opens small editor controls over the cells of a list and puts the row back afterwards.
 * GetListCell turns a column or the mouse position into a rectangle in dialog coordinates,
 * BeginListEdit moves the editor there and hands the list the area to leave out, and EndListEdit
 * rebuilds the row and clears that area. The new row text comes from FormatItemString, so a
 * subclass has to store the edited value before it ends the edit.
 */
#include "score-dialogs/CEMFDialog.h"

#include <algorithm>
#include <vector>

#include "framework/foundation/Win32Keyboard.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CListBox.h"
#include "services/CScrollListBox.h"

CEMFDialog::CEMFDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CEMFDialog::EditorKind CEMFDialog::KindOfEditor(int id) {
  if (id >= kFirstEditId && id <= kLastEditId) return kEditField;
  if (id >= kFirstComboId && id <= kLastComboId) return kComboBox;
  if (id >= kFirstSpinId && id <= kLastSpinId) return kSpinButton;
  return kNoEditor;
}

CScrollListBox* CEMFDialog::FrameList(CListBox* list) const {
  if (auto* own = dynamic_cast<CScrollListBox*>(GetDlgItem(IDC_EMF_LIST))) return own;
  return dynamic_cast<CScrollListBox*>(list);
}

CRect CEMFDialog::RectInDialog(const CWnd* control) const {
  CRect r;
  control->GetWindowRect(&r);
  ScreenToClient(&r);
  return r;
}

int CEMFDialog::GetListCell(CListBox* list, POINT* cell, RECT* rect, BOOL hitTest) {
  if (list == nullptr || cell == nullptr) return 0;
  const int row = list->GetCurSel();
  CRect rowRect(0, 0, 0, 0);
  if (row >= 0) list->GetItemRect(row, &rowRect);
  const int columns = std::max(0, list->GetNumTabStops());
  std::vector<int> widths(size_t(columns), 0);
  if (columns > 0) list->GetTabStops(columns, widths.data());

  int wanted = cell->x;
  int x = 0;
  if (hitTest) {
    POINT mouse{0, 0};
    GetCursorPos(&mouse);
    list->ScreenToClient(&mouse);
    x = mouse.x;
  }
  // Column i runs from the right edge of column i-1 over its own width.
  int left = 0, column = columns;
  // Widths of 20, 100 and 40 put the right edges at 20, 120 and 160, so x = 125 stops at i = 2
  // with left = 120. Without a match, column keeps its starting value, the column count.
  for (int i = 0; i < columns; ++i) {
    const int right = left + widths[size_t(i)];
    if (hitTest ? (x >= left && x < right) : (i == wanted)) {
      column = i;
      break;
    }
    left = right;
  }
  CRect found(left, rowRect.top, column < columns ? left + widths[size_t(column)] : rowRect.right, rowRect.bottom);
  if (column == columns) {
    int last = 0;
    for (int w : widths) last += w;
    found.left = last;
    // With widths adding up to 160 and a row ending at 150, the maximum gives an empty strip at
    // 160 instead of a negative width.
    found.right = std::max(last, int(rowRect.right));
  }
  if (hitTest) {
    cell->x = column;
    cell->y = row;
  }
  if (rect != nullptr) {
    const CRect listRect = RectInDialog(list);
    // Item rectangles are relative to the list, so the list's place in the dialog is added.
    found.OffsetRect(listRect.left, listRect.top);
    *rect = found;
  }
  return column;
}

void CEMFDialog::BeginListEdit(CListBox* list, int editorId, const RECT* cell) {
  const EditorKind kind = KindOfEditor(editorId);
  CWnd* editor = GetDlgItem(editorId);
  if (kind == kNoEditor || editor == nullptr || cell == nullptr) return;
  const CRect r(*cell);
  editor->MoveWindow(r.left, r.top, r.Width(), r.Height());
  editor->ShowWindow(SW_SHOW);
  if (kind == kEditField) static_cast<CEdit*>(editor)->SetSel(0, -1);
  editor->SetFocus();
  editor->Invalidate();
  if (kind == kSpinButton) return;
  // The list frames the cell being edited, in its own coordinates.
  if (auto* frameList = FrameList(list)) {
    // The reverse of the shift in GetListCell: a cell at 130 in a list at 30 becomes 100, and 98
    // after the enlargement.
    CRect inList = r;
    const CRect listRect = RectInDialog(frameList);
    inList.OffsetRect(-listRect.left, -listRect.top);
    inList.InflateRect(2, 2);
    frameList->m_rectExclude = inList;
    frameList->Invalidate(FALSE);
  }
}

void CEMFDialog::EndListEdit(CListBox* list, int editorId, POINT cell) {
  const EditorKind kind = KindOfEditor(editorId);
  if (kind == kNoEditor) return;
  // A row outside the list skips only the rewrite; the frame and the editor are still cleared
  // below.
  if (list != nullptr && cell.y >= 0 && cell.y < list->GetCount()) {
    const int sel = list->GetCurSel();
    const int top = list->GetTopIndex();
    // Deleting and inserting can disturb the scroll position and the selection, so both were read
    // beforehand and are put back.
    list->DeleteString(UINT(cell.y));
    list->InsertString(cell.y, FormatItemString(cell.y));
    list->SetTopIndex(top);
    if (sel >= 0) list->SetCurSel(sel);
  }
  if (auto* frameList = FrameList(list)) {
    frameList->m_rectExclude.SetRectEmpty();
    frameList->Invalidate(FALSE);
  }
  if (kind == kSpinButton) return;  // the dialog hides its spin button itself
  if (CWnd* editor = GetDlgItem(editorId)) editor->ShowWindow(SW_HIDE);
}

CString CEMFDialog::FormatItemString(int) { return CString(); }
