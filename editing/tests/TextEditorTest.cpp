// The in-place text editor on a private text copy: caret moves that keep
// their column over short lines, keys that extend or clear the selection,
// deletion at the text's ends, typing, copy and paste through the clipboard
// as plain text, clicks, and the text drawer's line height and caret.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editing/CTextEditor.h"
#include "editing/ITextEditorView.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "platform/events/Event.h"
#include "platform/windows/Keys.h"
#include "score-drawing/CTextDataDrawer.h"
#include "services/ClipboardText.h"
#include "score-base/user-libraries/CETextStyleMgr.h"

namespace {

class FakeView : public ITextEditorView {
 public:
  void SetEditorTimer(UINT id, UINT elapse) override { timers.push_back({id, elapse}); }
  void KillEditorTimer(UINT id) override { killed.push_back(id); }
  CDC* GetEditorDC() override { return dc; }
  CETextStyleMgr* GetEditorTextStyles() override { return &styles; }

  std::vector<std::pair<UINT, UINT>> timers;
  std::vector<UINT> killed;
  CDC* dc = nullptr;
  CETextStyleMgr styles;
};

CTextData text(std::vector<std::string> lines) {
  CTextData t;
  t.GetLines().clear();
  for (const std::string& l : lines) t.GetLines().push_back(CString(l.c_str()));
  return t;
}

std::vector<std::string> lines(const CTextEditor& e) {
  std::vector<std::string> out;
  for (const CString& l : e.GetData().GetLines()) out.push_back(std::string(l.GetString(), size_t(l.GetLength())));
  return out;
}

enum : UINT { kBack = 8, kReturn = 13, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kDelete = 46 };

struct Editor : ::testing::Test {
  void SetUp() override { plat::setCurrentModifiers(0); }
  FakeView view;
  CTextEditor editor{10, 20, 100, &view};
};

}  // namespace

TEST_F(Editor, StartsTheCaretBlinkAndRestartsItOnEveryKey) {
  ASSERT_EQ(view.timers.size(), 1u);
  EXPECT_EQ(view.timers[0], std::make_pair(3u, 500u));
  EXPECT_TRUE(editor.ProcessKey(123, false));  // not handled, still true
  EXPECT_EQ(view.timers.size(), 2u);
  editor.StopTimer();
  EXPECT_EQ(view.killed, std::vector<UINT>{3});
}

TEST_F(Editor, DeletingAtTheTextsEndsChangesNothingButMarksItModified) {
  editor.SetData(text({"ab", "cd"}));
  EXPECT_FALSE(editor.IsModified());
  editor.ProcessKey(kBack, false);
  EXPECT_EQ(lines(editor), (std::vector<std::string>{"ab", "cd"}));
  EXPECT_TRUE(editor.IsModified());
  editor.SetCaret(2, 1);
  editor.OnDel();
  EXPECT_EQ(lines(editor), (std::vector<std::string>{"ab", "cd"}));
  // Between the lines both keys join them.
  editor.SetCaret(2, 0);
  editor.OnDel();
  EXPECT_EQ(lines(editor), (std::vector<std::string>{"abcd"}));
  editor.OnEnter();
  EXPECT_EQ(lines(editor), (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(std::make_pair(editor.GetCaretCol(), editor.GetCaretLine()), std::make_pair(0, 1));
  editor.OnBackspace(false);
  EXPECT_EQ(lines(editor), (std::vector<std::string>{"abcd"}));
  EXPECT_EQ(editor.GetCaretCol(), 2);
}

TEST_F(Editor, AVerticalMoveKeepsItsColumnOverAShortLine) {
  editor.SetData(text({"abcdefghijklmnopqrst", "xyz", "abcdefghijklmnopqrst"}));
  editor.SetCaret(10, 2);
  editor.ProcessKey(kUp, false);
  EXPECT_EQ(editor.GetCaretLine(), 1);
  editor.ProcessKey(kUp, false);
  EXPECT_EQ(editor.GetCaretCol(), 10);
  editor.ProcessKey(kDown, false);
  editor.ProcessChar('!', false);  // typed at the short line's end
  EXPECT_EQ(lines(editor)[1], "xyz!");
  EXPECT_EQ(editor.GetCaretCol(), 4);
  // Left from a line's start goes to the previous line's end; right from a
  // line's end to the next line's start.
  editor.SetCaret(0, 1);
  editor.ProcessKey(kLeft, false);
  EXPECT_EQ(std::make_pair(editor.GetCaretCol(), editor.GetCaretLine()), std::make_pair(20, 0));
  editor.ProcessKey(kRight, false);
  EXPECT_EQ(std::make_pair(editor.GetCaretCol(), editor.GetCaretLine()), std::make_pair(0, 1));
  EXPECT_FALSE(editor.IsCarretAtBegin());
  // With Command, up and right go to the text's first line and the line's end.
  plat::setCurrentModifiers(plat::kCmdKey);
  editor.ProcessKey(kUp, false);
  editor.ProcessKey(kRight, false);
  EXPECT_EQ(std::make_pair(editor.GetCaretCol(), editor.GetCaretLine()), std::make_pair(20, 0));
  editor.ProcessKey(kDown, false);
  editor.ProcessKey(kRight, false);
  EXPECT_TRUE(editor.IsCarretAtEnd());
}

TEST_F(Editor, ShiftExtendsTheSelectionAndAPlainArrowClearsIt) {
  editor.SetData(text({"abcdef"}));
  editor.SetCaret(1, 0);
  editor.ProcessKey(kRight, true);
  editor.ProcessKey(kRight, true);
  int sc, sl, ec, el;
  editor.GetSel(sc, sl, ec, el);
  EXPECT_EQ(std::vector<int>({sc, sl, ec, el}), std::vector<int>({1, 0, 3, 0}));
  EXPECT_EQ(std::string(editor.GetSelectedText().GetString()), "bc");
  editor.ProcessChar('X', false);  // replaces the selection
  EXPECT_EQ(lines(editor)[0], "aXdef");
  editor.ProcessKey(kLeft, true);
  editor.ProcessKey(kLeft, false);
  editor.GetSel(sc, sl, ec, el);
  EXPECT_EQ(std::vector<int>({sc, sl, ec, el}), std::vector<int>({0, 0, 0, 0}));
}

TEST_F(Editor, ControlCharactersAreRefusedUnlessForced) {
  editor.SetData(text({"ab"}));
  editor.SetCaret(1, 0);
  EXPECT_FALSE(editor.ProcessChar(9, false));
  EXPECT_FALSE(editor.ProcessChar(127, false));
  EXPECT_FALSE(editor.IsModified());
  EXPECT_TRUE(editor.ProcessChar(0xC3, false));  // bytes above 127 are text
  EXPECT_TRUE(editor.ProcessChar(9, true));
  EXPECT_EQ(lines(editor)[0], "a\xC3\tb");
}

TEST_F(Editor, CopyJoinsLinesWithCrLfAndPasteSplitsOnLineFeeds) {
  editor.SetData(text({"abcd", "ef", "gh"}));
  editor.SetCaret(1, 2);
  editor.StartSelection();
  editor.SetCaret(2, 0);
  editor.SetSelection();  // anchor after the end: ordered when read
  editor.Copy();
  EXPECT_EQ(std::string(GetClipboardText().GetString()), "cd\r\nef\r\ng");
  editor.Cut();
  EXPECT_EQ(lines(editor), (std::vector<std::string>{"abh"}));
  EXPECT_EQ(editor.GetCaretCol(), 2);

  ASSERT_NE(SetClipboardText("ab\r\ncd\tx\x7f"), 0);
  CTextEditor paste(0, 0, 100, &view);
  paste.Paste();
  EXPECT_EQ(lines(paste), (std::vector<std::string>{"ab", "cdx"}));
  EXPECT_TRUE(paste.IsModified());
}

TEST(TextDataDrawer, LinesAreScaledFromTheStylesPointSize) {
  CETextStyleMgr styles;
  styles[0].lf.lfHeight = 12;
  CTextData three;
  three.GetLines().assign(3, CString("x"));
  CTextDataDrawer drawer(nullptr, &three, &styles, 100, false);
  EXPECT_EQ(drawer.GetLineHeight(), 1143);
  // The text reaches three lines below its top edge (y grows downwards).
  EXPECT_EQ(drawer.GetTextHeight(), 3429);
  three.SetStyle(99);  // out of range: style 0
  CTextDataDrawer other(nullptr, &three, &styles, 50, false);
  EXPECT_EQ(other.GetLineHeight(), 571);
}

TEST(TextDataDrawer, ClicksFindTheCaretAndOutsideClicksChangeNothing) {
  DrawingCanvas canvas(400, 200);
  FakeView view;
  view.dc = &canvas.dc();
  view.styles[0].lf.lfHeight = 16;
  CTextEditor editor(20, 30, 2, &view);
  editor.SetData(text({"mmmm", "mm"}));
  editor.Draw(&canvas.dc(), true);
  const CRect r = editor.GetRect();
  ASSERT_GT(r.Width(), 10);
  CTextData one = text({"mmmm"});
  CTextDataDrawer drawer(&canvas.dc(), &one, &view.styles, 2, false);
  const int w1 = drawer.GetXCarretPos(0, 1), h = drawer.GetLineHeight();
  ASSERT_EQ(r.Height(), 2 * h);
  // Inside the second character of the first line: the caret goes before it.
  EXPECT_TRUE(editor.OnClick(CPoint(r.left + w1 + 1, r.top + 1), true));
  EXPECT_EQ(std::make_pair(editor.GetCaretCol(), editor.GetCaretLine()), std::make_pair(1, 0));
  // Dragging onto the second line extends the selection.
  editor.OnMouseMove(CPoint(r.left + 2 * w1 + w1 / 2, r.top + h + 1), 1);
  int sc, sl, ec, el;
  editor.GetSel(sc, sl, ec, el);
  EXPECT_EQ(std::vector<int>({sc, sl, ec, el}), std::vector<int>({1, 0, 2, 1}));
  EXPECT_FALSE(editor.OnClick(CPoint(r.right + 5, r.top + 1), true));
  editor.GetSel(sc, sl, ec, el);
  EXPECT_EQ(std::vector<int>({sc, sl, ec, el}), std::vector<int>({1, 0, 2, 1}));
  // The drawn text and its caret leave ink inside the rectangle.
  int minX, minY, maxX, maxY;
  ASSERT_TRUE(canvas.inkBounds(&minX, &minY, &maxX, &maxY));
  EXPECT_GE(minX, r.left - 2);
  EXPECT_LE(maxY, r.bottom + h / 10 + 1);
}
