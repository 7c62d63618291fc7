// CEMFDialog: a dialog whose list (control 1120) is edited in place. A click
// on a cell opens a small editor (an edit field, a combo box or a spin
// button, ordinary controls of the dialog hidden until needed) exactly over
// that cell; closing the editor writes the row back into the list.
//
// The editor's kind follows from its control identifier: 1152 to 1167 edit
// fields, 1136 to 1151 combo boxes, 2061 to 2065 spin buttons. Identifiers
// outside these ranges are ignored. While an edit field or a combo box is
// open, a CScrollListBox list keeps the cell (enlarged by 2 pixels on every
// side) as its edit frame and paints no row over it.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"

class CListBox;
class CScrollListBox;

class CEMFDialog : public CDialog {
 public:
  enum : int {
    IDC_EMF_LIST = 1120,
    kFirstEditId = 1152,
    kLastEditId = 1167,
    kFirstComboId = 1136,
    kLastComboId = 1151,
    kFirstSpinId = 2061,
    kLastSpinId = 2065
  };
  enum EditorKind { kNoEditor, kEditField, kComboBox, kSpinButton };

  CEMFDialog(UINT templateId, CWnd* parent = nullptr);

  // Shows the editor over the cell (dialog coordinates).
  virtual void BeginListEdit(CListBox* list, int editorId, const RECT* cell);
  // Closes the editor and rewrites the cell's row (column in x, row in y).
  virtual void EndListEdit(CListBox* list, int editorId, POINT cell);
  // A row's text as the list shows it, columns separated by tabs; empty
  // here.
  virtual CString FormatItemString(int row);

  // The column of a cell of the selected row. With hitTest, the column
  // under the mouse is found and stored (x, with the selected row in y);
  // without, the column is taken from the cell. A point right of the last
  // column, or a column that does not exist, gives the strip from the last
  // column to the row's right edge and the column count. The rectangle gets
  // the cell in dialog coordinates.
  int GetListCell(CListBox* list, POINT* cell, RECT* rect, BOOL hitTest);

  static EditorKind KindOfEditor(int editorId);

 protected:
  // The control's rectangle in this dialog's client coordinates.
  CRect RectInDialog(const CWnd* control) const;
  // The list that frames the edited cell: the dialog's list 1120 when it
  // is a CScrollListBox, else the given one when it is.
  CScrollListBox* FrameList(CListBox* list) const;
};
