/*
 * Edits a text of several lines in place on a view: keys, characters and clicks change the text
 * and the caret, and drawing measures the text anew and refits the rectangle that later clicks are
 * tested against. Positions are pairs of column and line, a column being a byte offset within its
 * line. The selection runs from an anchor to an end, in either order, and equal ends mean that
 * nothing is selected. ProcessKey moves the caret first and then extends or drops the selection,
 * while typed and pasted characters replace it.
 */
#include "editing/CTextEditor.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "editing/ITextEditorView.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CPen.h"
#include "platform/events/Event.h"
#include "platform/windows/Keys.h"
#include "score-drawing/CTextDataDrawer.h"
#include "services/ClipboardText.h"
#include "score-base/user-libraries/CETextStyleMgr.h"

namespace {

// Virtual key codes the editor handles.
enum : UINT {
  kBackspace = 8,
  kReturn = 13,
  kPageUp = 33,
  kPageDown = 34,
  kEnd = 35,
  kHome = 36,
  kLeft = 37,
  kUp = 38,
  kRight = 39,
  kDown = 40,
  kDelete = 46,
};

const COLORREF kSelectionGrey = 0xAAAAAA;

}  // namespace

// The size of 100 by 100 holds only until the first drawing fits the rectangle to the text. A null
// view is allowed: there are then no styles and no timer.
CTextEditor::CTextEditor(int x, int y, double zoom, ITextEditorView* view)
    : m_bModified(false),
      m_anchor(x, y),
      m_rect(x, y, x + 100, y + 100),
      m_pStyles(view != nullptr ? view->GetEditorTextStyles() : nullptr),
      m_caretCol(0),
      m_caretLine(0),
      m_selAnchorCol(0),
      m_selEndCol(0),
      m_selAnchorLine(0),
      m_selEndLine(0),
      m_zoom(zoom),
      m_pView(view),
      m_syllableFlag(0) {
  StartTimer();
}

CTextEditor::~CTextEditor() {}

// The caret keeps its place if the new text reaches that far, and is otherwise pulled back into
// it.
void CTextEditor::SetData(const CTextData& data) {
  m_text = data;
  VerifyPosition();
}

// Falls back to the first style if the text's style index is out of range, and to a zeroed font if
// there are no styles at all.
LOGFONT CTextEditor::GetLogFont() const {
  LOGFONT lf;
  std::memset(&lf, 0, sizeof lf);
  if (m_pStyles == nullptr || m_pStyles->GetSize() == 0) return lf;
  const int i = m_text.GetStyle();
  return m_pStyles->GetAt(i >= 0 && i < m_pStyles->GetSize() ? i : 0).lf;
}

void CTextEditor::StartTimer() {
  if (m_pView != nullptr) m_pView->SetEditorTimer(kCaretTimer, kCaretBlink);
}

void CTextEditor::StopTimer() {
  if (m_pView != nullptr) m_pView->KillEditorTimer(kCaretTimer);
}

// The caller owns the drawer and deletes it after use. OnClick may pass a null device context.
CTextDataDrawer* CTextEditor::CreateTextDataDrawer(CDC* dc, CTextData* text, CETextStyleMgr* styles,
                                                   double zoom, bool centred) {
  return new CTextDataDrawer(dc, text, styles, zoom, centred);
}

// ---------------------------------------------------------------------------
// Geometry and drawing

void CTextEditor::CorrectRectangle(CTextDataDrawer* drawer) {
  // Style 1 is centred on the anchor, so its left edge moves as the text grows; other styles keep
  // theirs. With the anchor at 200 and a width of 60, style 1 gives left 170 and right 235, the
  // last 5 being extra room.
  const int width = drawer->GetTextWidth();
  if (m_text.GetStyle() == 1) m_rect.left = m_anchor.x - width / 2;
  m_rect.right = m_rect.left + width + 5;
  m_rect.bottom = m_rect.top + drawer->GetTextHeight();
}

void CTextEditor::Draw(CDC* dc, bool withCaret) {
  CTextDataDrawer* drawer = CreateTextDataDrawer(dc, &m_text, m_pStyles, m_zoom, false);
  // The rectangle comes first because everything below is placed by it. The selection is painted
  // before the text, which would otherwise be covered, and the caret last.
  CorrectRectangle(drawer);
  if (HasSelection()) DrawSelection(dc, drawer);
  drawer->Draw(m_rect.left, m_rect.top);
  if (withCaret) drawer->DrawCarret(m_rect.left, m_rect.top, m_caretCol, m_caretLine, true);
  delete drawer;
}

void CTextEditor::DrawCarret(CDC* dc, bool on) {
  CTextDataDrawer* drawer = CreateTextDataDrawer(dc, &m_text, m_pStyles, m_zoom, false);
  CorrectRectangle(drawer);
  drawer->DrawCarret(m_rect.left, m_rect.top, m_caretCol, m_caretLine, on);
  delete drawer;
}

void CTextEditor::DrawSelection(CDC* dc, CTextDataDrawer* drawer) {
  if (dc == nullptr || drawer == nullptr) return;
  CBrush brush(kSelectionGrey);
  CPen pen(PS_SOLID, 1, kSelectionGrey);
  CBrush* oldBrush = dc->SelectObject(&brush);
  CPen* oldPen = dc->SelectObject(&pen);
  int startCol, startLine, endCol, endLine;
  GetSel(startCol, startLine, endCol, endLine);
  drawer->DrawSelection(dc, m_rect.left, m_rect.top, startCol, startLine, endCol, endLine);
  // The previous pen and brush must be back in the device context before the local ones are
  // destroyed at the end of the function.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// ---------------------------------------------------------------------------
// Caret and selection

void CTextEditor::GetSel(int& startCol, int& startLine, int& endCol, int& endLine) const {
  const bool anchorFirst = m_selAnchorLine < m_selEndLine ||
                           (m_selAnchorLine == m_selEndLine && m_selAnchorCol <= m_selEndCol);
  startCol = anchorFirst ? m_selAnchorCol : m_selEndCol;
  startLine = anchorFirst ? m_selAnchorLine : m_selEndLine;
  endCol = anchorFirst ? m_selEndCol : m_selAnchorCol;
  endLine = anchorFirst ? m_selEndLine : m_selAnchorLine;
}

bool CTextEditor::IsCarretAtEnd() const {
  return m_caretLine == m_text.GetLineCount() - 1 && m_caretCol == LineLength(m_caretLine);
}

bool CTextEditor::HasSelection() const {
  return m_selAnchorCol != m_selEndCol || m_selAnchorLine != m_selEndLine;
}

void CTextEditor::ClearSelection() { m_selAnchorCol = m_selEndCol = m_selAnchorLine = m_selEndLine = 0; }

void CTextEditor::StartSelection() {
  m_selAnchorCol = m_selEndCol = m_caretCol;
  m_selAnchorLine = m_selEndLine = m_caretLine;
}

// Moves only the end to the caret; the anchor stays, which is what makes a selection grow or
// shrink.
void CTextEditor::SetSelection() {
  m_selEndCol = m_caretCol;
  m_selEndLine = m_caretLine;
}

// The line is settled first, since the column's limit depends on it. Callers use this by setting
// INT_MAX for "the last one". With no lines the line index becomes 0.
void CTextEditor::VerifyPosition() {
  m_caretLine = std::clamp(m_caretLine, 0, std::max(0, m_text.GetLineCount() - 1));
  m_caretCol = std::clamp(m_caretCol, 0, LineLength(m_caretLine));
}

int CTextEditor::GetXPosForLineChange(int col, int, int) { return col; }

// The column is taken from before the move and is not limited to the new line here. Going from
// column 10 to a line of 4 bytes leaves the caret at 10, and the next long line finds it there
// again. Code that edits at the caret must therefore limit the column to the line itself.
void CTextEditor::MoveToLine(int line) {
  const int oldCol = m_caretCol, oldLine = m_caretLine;
  m_caretLine = line;
  VerifyPosition();
  m_caretCol = GetXPosForLineChange(oldCol, oldLine, m_caretLine);
}

void CTextEditor::OnLeft() {
  // At the start of a line the caret goes to the end of the line above; VerifyPosition turns
  // INT_MAX into that line's length.
  if (m_caretCol == 0 && m_caretLine > 0) {
    OnUp();
    m_caretCol = INT_MAX;
  } else {
    DecrementCaretPosition();
  }
  VerifyPosition();
}

void CTextEditor::OnRight() {
  // The test is "at or past the end" because a move between lines may have left the column beyond
  // it.
  if (m_caretCol >= LineLength(m_caretLine) && m_caretLine < m_text.GetLineCount() - 1) {
    OnDown();
    m_caretCol = 0;
  } else {
    IncrementCaretPosition();
  }
  VerifyPosition();
}

void CTextEditor::OnUp() { MoveToLine(m_caretLine - 1); }
void CTextEditor::OnDown() { MoveToLine(m_caretLine + 1); }
void CTextEditor::OnPageUp() { MoveToLine(0); }
void CTextEditor::OnPageDown() { MoveToLine(INT_MAX); }

void CTextEditor::OnHome() {
  m_caretCol = 0;
  VerifyPosition();
}

void CTextEditor::OnEnd() {
  m_caretCol = INT_MAX;
  VerifyPosition();
}

// A point outside the rectangle changes nothing and returns false. Otherwise the end of the
// selection follows the caret. A new selection brings the anchor along and so starts empty, while
// a drag leaves the anchor where the button went down.
bool CTextEditor::OnClick(const CPoint& p, bool newSelection) {
  if (!m_rect.PtInRect(p)) return false;
  CDC* dc = m_pView != nullptr ? m_pView->GetEditorDC() : nullptr;
  CTextDataDrawer* drawer = CreateTextDataDrawer(dc, &m_text, m_pStyles, m_zoom, false);
  drawer->GetCarretPosForPoint(p.x - m_rect.left, p.y - m_rect.top, m_caretCol, m_caretLine);
  delete drawer;
  VerifyPosition();
  SetSelection();
  if (newSelection) {
    m_selAnchorCol = m_caretCol;
    m_selAnchorLine = m_caretLine;
  }
  return true;
}

void CTextEditor::OnMouseMove(const CPoint& p, UINT flags) {
  if (flags & 1) OnClick(p, false);
}

// ---------------------------------------------------------------------------
// Keys and characters

bool CTextEditor::ProcessKey(UINT key, bool extend) {
  // The anchor has to be set before the key moves the caret. An existing selection keeps its
  // anchor and is extended from there.
  if (extend && !HasSelection()) StartSelection();
  const bool command = (plat::currentModifiers() & plat::kCmdKey) != 0;
  bool handled = true;
  switch (key) {
    case kBackspace: OnBackspace(false); break;
    case kReturn: OnEnter(); break;
    case kPageUp: OnPageUp(); break;
    case kPageDown: OnPageDown(); break;
    case kEnd: OnEnd(); break;
    case kHome: OnHome(); break;
    case kLeft: command ? OnHome() : OnLeft(); break;
    case kUp: command ? OnPageUp() : OnUp(); break;
    case kRight: command ? OnEnd() : OnRight(); break;
    case kDown: command ? OnPageDown() : OnDown(); break;
    case kDelete: OnDel(); break;
    default: handled = false; break;
  }
  // A key not handled here leaves the selection standing, so that the character it may produce can
  // still replace the selected text in ProcessChar.
  if (extend)
    SetSelection();
  else if (handled)
    ClearSelection();
  StartTimer();
  return true;
}

bool CTextEditor::ProcessChar(UINT c, bool force) {
  // Control characters and 127 are refused unless forced, before the text or the selection is
  // touched.
  if (!force && (c <= 31 || c == 127)) return false;
  m_bModified = true;
  if (HasSelection()) DeleteSelected();
  m_text.InsertCharacter(std::min(m_caretCol, LineLength(m_caretLine)), m_caretLine, char(c));
  // The line is one byte longer by now, so its length less 1 is the length before the insertion.
  // With the caret at column 10 on "abc" the character goes in at 3, and the caret becomes min(10,
  // 3) + 1 = 4.
  m_caretCol = std::min(m_caretCol, LineLength(m_caretLine) - 1) + 1;
  VerifyPosition();
  return true;
}

void CTextEditor::OnEnter() {
  m_bModified = true;
  if (HasSelection()) DeleteSelected();
  m_text.DivideLine(std::min(m_caretCol, LineLength(m_caretLine)), m_caretLine);
  ++m_caretLine;
  m_caretCol = 0;
  VerifyPosition();
}

// DeleteSelected passes true while its selection is still there; without that the two methods
// would call each other without end.
void CTextEditor::OnBackspace(bool ignoreSelection) {
  m_bModified = true;
  if (!ignoreSelection && HasSelection()) {
    DeleteSelected();
    return;
  }
  const int col = std::min(m_caretCol, LineLength(m_caretLine));
  if (col > 0) {
    m_text.DeleteCharacter(col - 1, m_caretLine);
    m_caretCol = col - 1;
  } else if (m_caretLine > 0) {
    // The column is taken before the lines are joined, while the length is still that of the upper
    // line alone. Joining "abc" and "de" leaves the caret at 3, between the two parts.
    --m_caretLine;
    m_caretCol = LineLength(m_caretLine);
    m_text.JoinLines(m_caretLine);
  }
  VerifyPosition();
}

void CTextEditor::OnDel() {
  m_bModified = true;
  if (HasSelection()) {
    DeleteSelected();
  } else if (m_caretCol >= LineLength(m_caretLine)) {
    if (m_caretLine < m_text.GetLineCount() - 1) m_text.JoinLines(m_caretLine);
  } else {
    m_text.DeleteCharacter(m_caretCol, m_caretLine);
  }
  VerifyPosition();
}

void CTextEditor::DeleteSelected() {
  m_bModified = true;
  int startCol, startLine, endCol, endLine;
  GetSel(startCol, startLine, endCol, endLine);
  // The ends are put in text order with the caret at the back one, because the loop deletes
  // backwards. For columns 1 to 3 of "abcd" the caret goes from 3 to 2 to 1, meets the anchor and
  // leaves "ad". A line break between the ends is removed as one step.
  m_caretCol = m_selEndCol = endCol;
  m_caretLine = m_selEndLine = endLine;
  m_selAnchorCol = startCol;
  m_selAnchorLine = startLine;
  // Removed byte by byte from the back; each step must move the caret, so
  // a selection end outside the text cannot hold the loop.
  while (HasSelection()) {
    const int col = m_caretCol, line = m_caretLine;
    OnBackspace(true);
    SetSelection();
    if (m_caretCol == col && m_caretLine == line) break;
  }
}

CString CTextEditor::GetSelectedText() const {
  int startCol, startLine, endCol, endLine;
  GetSel(startCol, startLine, endCol, endLine);
  auto part = [&](int line, int from, int to) {
    const CString s = m_text.GetLine(line);
    // Both ends are limited to the line, so a column past its end yields less text and INT_MAX
    // means "to the end of the line".
    from = std::clamp(from, 0, s.GetLength());
    to = std::clamp(to, from, s.GetLength());
    return std::string(s.GetString() + from, size_t(to - from));
  };
  std::string out;
  if (startLine == endLine) {
    out = part(startLine, startCol, endCol);
  } else {
    // Lines are joined with CR LF and the last one gets none. From column 1 of "abc" to column 1
    // of "de" below it, the result is "bc", a break and "d".
    out = part(startLine, startCol, INT_MAX) + "\r\n";
    for (int line = startLine + 1; line < endLine; ++line) out += part(line, 0, INT_MAX) + "\r\n";
    out += part(endLine, 0, endCol);
  }
  return CString(out.c_str(), int(out.size()));
}

void CTextEditor::Copy() {
  if (!HasSelection()) return;
  SetClipboardText(GetSelectedText().GetString());
}

void CTextEditor::Cut() {
  if (!HasSelection()) return;
  // The text must reach the clipboard before it is deleted.
  Copy();
  DeleteSelected();
}

void CTextEditor::Paste() {
  m_bModified = true;
  const CString text = GetClipboardText();
  for (int i = 0; i < text.GetLength(); ++i) {
    // Read as unsigned, since bytes above 127 could otherwise be negative and fail the test below.
    // Of the control characters only a line feed acts, so CR LF makes one line break and not two.
    // The first byte that takes effect also replaces the selection, which is why none is deleted
    // here.
    const unsigned char b = static_cast<unsigned char>(text.GetString()[i]);
    if (b > 31)
      ProcessChar(b, false);
    else if (b == 10)
      OnEnter();
  }
}
