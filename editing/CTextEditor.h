// CTextEditor: edits a private copy of one styled text (CTextData) in place
// on the score page: a caret (byte column and line), a selection between an
// anchor and an end point (in either order; empty when they are equal), the
// keys and characters that change the text, and plain-text copy, cut and
// paste through the clipboard (lines joined by CR LF when copied; a line
// feed breaks the line when pasted, other control bytes are dropped). It
// draws the text, its selection (grey) and a caret that the view's timer 3
// blinks every 500 ms. The editor never touches the score: the editing
// context copies its text back when the edit ends.
//
// The caret column may lie beyond the end of its line after a vertical move
// (so that moving back restores it); editing and drawing read such a column
// as the line's end.
//
// Coordinates are those of the view's drawing context, y downwards: the
// rectangle's left and top are where the text is drawn.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/WinFont.h"
#include "framework/foundation/WinTypes.h"
#include "score-base/styled-text/CTextData.h"

class CDC;
class CETextStyleMgr;
class CTextDataDrawer;
class ITextEditorView;

class CTextEditor {
 public:
  enum { kCaretTimer = 3, kCaretBlink = 500 };

  // An empty one-line text in style 0 at (x, y); starts the caret timer.
  CTextEditor(int x, int y, double zoom, ITextEditorView* view);
  virtual ~CTextEditor();
  CTextEditor(const CTextEditor&) = delete;
  CTextEditor& operator=(const CTextEditor&) = delete;

  // Copies the lines and the style; the caret is kept inside the new text.
  void SetData(const CTextData& data);
  const CTextData& GetData() const { return m_text; }
  void SetStyle(int style) { m_text.SetStyle(style); }
  // The unscaled font of the text's style (style 0 out of range); an empty
  // record without styles.
  LOGFONT GetLogFont() const;
  void StartTimer();
  void StopTimer();
  virtual CTextDataDrawer* CreateTextDataDrawer(CDC* dc, CTextData* text, CETextStyleMgr* styles,
                                                double zoom, bool centred);
  // Sizes the rectangle to the text; a style-1 text (a lyric) is centred on
  // the anchor.
  void CorrectRectangle(CTextDataDrawer* drawer);
  void Draw(CDC* dc, bool withCaret);
  void DrawCarret(CDC* dc, bool on);
  void DrawSelection(CDC* dc, CTextDataDrawer* drawer);
  void GetSel(int& startCol, int& startLine, int& endCol, int& endLine) const;
  bool IsCarretAtBegin() const { return m_caretLine == 0 && m_caretCol == 0; }
  bool IsCarretAtEnd() const;

  // A click inside the rectangle moves the caret there and the selection's
  // end (and with newSelection its anchor) to it; false outside.
  bool OnClick(const CPoint& p, bool newSelection);
  // Dragging with the left button (flag 1) extends the selection.
  void OnMouseMove(const CPoint& p, UINT flags);
  // Keys by their virtual codes; extend (Shift) extends the selection.
  bool ProcessKey(UINT key, bool extend);
  // Inserts a printable byte (any byte with force); false when refused.
  bool ProcessChar(UINT c, bool force);
  void OnEnter();
  virtual void OnBackspace(bool ignoreSelection);
  void OnDel();
  void OnLeft();
  void OnRight();
  void OnUp();
  void OnDown();
  void OnPageUp();
  void OnPageDown();
  void OnHome();
  void OnEnd();
  void StartSelection();
  void SetSelection();
  void DeleteSelected();
  CString GetSelectedText() const;
  void Copy();
  void Cut();
  void Paste();

  bool IsModified() const { return m_bModified; }
  void SetModified(bool modified) { m_bModified = modified; }
  const CRect& GetRect() const { return m_rect; }
  int GetCaretCol() const { return m_caretCol; }
  int GetCaretLine() const { return m_caretLine; }
  void SetCaret(int col, int line) {
    m_caretCol = col;
    m_caretLine = line;
  }
  unsigned char GetSyllableFlag() const { return m_syllableFlag; }
  void SetSyllableFlag(unsigned char flag) { m_syllableFlag = flag; }

 protected:
  virtual void IncrementCaretPosition() { ++m_caretCol; }
  virtual void DecrementCaretPosition() { --m_caretCol; }
  // Keeps the caret inside the text: line in range, column 0 to the line's
  // length.
  virtual void VerifyPosition();
  virtual int GetXPosForLineChange(int col, int oldLine, int newLine);
  bool HasSelection() const;
  void ClearSelection();
  int LineLength(int line) const { return m_text.GetLine(line).GetLength(); }
  // Moves the caret to line `line` (clamped) keeping the column as the
  // line change gives it.
  void MoveToLine(int line);

  bool m_bModified;
  CPoint m_anchor;
  CRect m_rect;
  CTextData m_text;
  CETextStyleMgr* m_pStyles;
  int m_caretCol;
  int m_caretLine;
  int m_selAnchorCol;
  int m_selEndCol;
  int m_selAnchorLine;
  int m_selEndLine;
  double m_zoom;
  ITextEditorView* m_pView;
  unsigned char m_syllableFlag;
};
