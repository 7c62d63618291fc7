// The score's text styles edited in the running application on the bundled
// sample score, with a style "Tempo" (5) and two texts in the first bar:
// "Allegro" in that style and "dolce" in the first style. Chosen from the
// menu bar, the styles dialog's OK changes the styles as one undo step that
// undo takes back byte for byte, the texts of a changed style are measured
// anew, the lyrics are drawn in their recoloured style, a deleted style's
// texts fall back to the first style, and Cancel changes nothing. A right
// click on a syllable being typed opens the dialog over it: the editor is
// set aside while the dialog runs, and the style list stays locked. The
// window with the recoloured lyrics is kept as text-styles-score.png.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/tests/ModalSteps.h"
#include "app/tests/ScoreWindowSteps.h"
#include "editing/CTextEditor.h"
#include "framework/foundation/Win32MessageCodes.h"
#include "framework/windows/CFrameWnd.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Alert.h"
#include "platform/windows/ColorChooser.h"
#include "platform/windows/FontPanel.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "score-model/atoms/COpScoreTextStylesChange.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "ui/CTextStylesDlg.h"

using test_support::pumpUntil;

namespace {

const UINT kWmCommand = 0x0111;
const int kTempo = 5, kLyrics = 1;

class TextStylesCommand : public SampleScoreWindow {
 protected:
  void SetUp() override {
    SampleScoreWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    plat::HeadlessColorChooser::Reset();
    plat::HeadlessFontPanel::Reset();
    Activate();
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    // The style and the two texts, made as a step of their own.
    CScoreOperator* op = ctx->GetOperator();
    CMeasure* bar = grid->GetStaffRef(0)->GetMeasure(0);
    ASSERT_NE(bar, nullptr);
    op->BeginOperation(44125);
    CETextStyleMgr styles(score->GetTextStyles());
    tagETextStyle tempo = styles[0];
    std::strcpy(tempo.szName, "Tempo");
    tempo.lf.lfHeight = -20;
    ASSERT_EQ(styles.Add(tempo), kTempo);
    CScoreAtomOperation::ExecuteThrough(op, new COpScoreTextStylesChange(score, styles));
    allegro = CTextChunk::Create(op, bar, 0);
    dolce = CTextChunk::Create(op, bar, 0);
    ASSERT_NE(allegro, nullptr);
    ASSERT_NE(dolce, nullptr);
    allegro->SetData(op, CTextData(CString("Allegro"), kTempo));
    allegro->SetBasePitchEx(op, 0x8014);
    dolce->SetData(op, CTextData(CString("dolce"), 0));
    dolce->SetBasePitchEx(op, 0x7FF4);
    op->FinishOperation();
    view->RecalculateTexts();
    score->RearrangePages(nullptr);
    Paint();
  }
  void TearDown() override {
    if (plat::Menu::shownPopUp() != nullptr) plat::Menu::closePopUp();
    plat::HeadlessColorChooser::Reset();
    plat::HeadlessFontPanel::Reset();
    SampleScoreWindow::TearDown();
  }
  void Paint() {
    view->SetScrollPosition(CPoint(0, 0));
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    const int painted = view->GetPaintedCount();
    view->Invalidate(TRUE);
    ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > painted; }));
  }
  // Selects the list entry of working index `style` as the user does.
  static void Choose(CTextStylesDlg& dialog, int style) {
    for (int i = 0; i < dialog.m_list.GetCount(); ++i)
      if (int(dialog.m_list.GetItemData(i)) == style) dialog.m_list.SetCurSel(i);
    dialog.OnSelChange();
  }
  // The hit-test rectangle of a chunk on the first line's first staff.
  CStaffRect* RectOf(CChunk* chunk) {
    CQVFStaff* staff = ctx->GetPage()->GetSystem(0)->GetStaffOfNum(0);
    for (int index : staff->GetObjectRects())
      if (CStaffRect* r = staff->GetRectPool()->GetAt(index); r != nullptr && r->GetChunk() == chunk) return r;
    return nullptr;
  }
  // Pixels of the window's score drawn in pure red.
  int RedPixels(std::vector<uint8_t>& px, int& w, int& h) {
    px.clear();
    if (!view->PlatformView()->capture(&px, &w, &h)) return -1;
    int n = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4) n += px[i] > 0xE0 && px[i + 1] < 0x20 && px[i + 2] < 0x20;
    return n;
  }

  CTextChunk* allegro = nullptr;
  CTextChunk* dolce = nullptr;
};

}  // namespace

TEST_F(TextStylesCommand, OKRestylesTheTextsAsOneStepAndCancelChangesNothing) {
  const std::vector<char> before = ScoreBytes(score);
  const int allegroWidth = allegro->GetWidth(), dolceWidth = dolce->GetWidth();
  ASSERT_GT(allegroWidth, 0);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  const int redBefore = RedPixels(px, w, h);
  for (const int result : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(result);
    const int steps = Steps();
    int shown = -1;
    plat::HeadlessFontPanel::QueueSelection(plat::FontChoice{"DejaVu Sans", 24, true, false});
    plat::HeadlessColorChooser::QueueAnswer(plat::RGB16{0xFF00, 0, 0});
    Ticker user({[&] {
      auto* dialog = RunningDialog<CTextStylesDlg>();
      if (dialog == nullptr) return false;
      shown = dialog->m_nCurrent;
      Choose(*dialog, kTempo);
      dialog->OnModifyStyle();
      Choose(*dialog, kLyrics);
      dialog->OnModifyStyleSelectColor();
      if (result == IDOK)
        dialog->SendMessage(kWmCommand, IDOK, 0);
      else
        dialog->EndDialog(IDCANCEL);
      return true;
    }});
    ChooseFromMenuBar(COrkenna4View::ID_TEXT_STYLES);
    ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
    EXPECT_EQ(shown, 0) << "the command opens on the first style";
    if (result == IDCANCEL) {
      EXPECT_EQ(Steps(), steps);
      EXPECT_TRUE(ScoreBytes(score) == before);
      continue;
    }
    ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; }));
    const tagETextStyle& style = score->GetTextStyles()[kTempo];
    EXPECT_STREQ(style.lf.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(style.lf.lfHeight, -32);
    EXPECT_EQ(score->GetTextStyles()[kLyrics].crColor, COLORREF(0x0000FF));
    EXPECT_GT(allegro->GetWidth(), allegroWidth) << "measured again in the larger font";
    EXPECT_EQ(dolce->GetWidth(), dolceWidth) << "another style's text stays";
    Paint();
    EXPECT_GT(RedPixels(px, w, h), redBefore + 100) << "the lyrics drawn in their style's new colour";
    EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/text-styles-score.png", px.data(), w, h,
                               size_t(w) * 4));
    Undo();
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
    EXPECT_EQ(allegro->GetWidth(), allegroWidth);
  }
}

// The style goes from the dialog; the score's table keeps its entry and
// the style's text falls back to the first style, as one step.
TEST_F(TextStylesCommand, ADeletedStylesTextsFallBackToTheFirstStyle) {
  const std::vector<char> before = ScoreBytes(score);
  const int steps = Steps(), entries = score->GetTextStyles().GetSize();
  Ticker user({[&] {
    auto* dialog = RunningDialog<CTextStylesDlg>();
    if (dialog == nullptr) return false;
    Choose(*dialog, kTempo);
    dialog->OnDeleteStyle();
    dialog->SendMessage(kWmCommand, IDOK, 0);
    return true;
  }});
  ChooseFromMenuBar(COrkenna4View::ID_TEXT_STYLES);
  ASSERT_TRUE(pumpUntil([&] { return user.Done() && Steps() == steps + 1; }));
  EXPECT_EQ(plat::HeadlessAlerts::TakeShown().size(), 1u) << "the deletion is told";
  EXPECT_EQ(score->GetTextStyles().GetSize(), entries);
  EXPECT_EQ(allegro->GetData().GetStyle(), 0);
  EXPECT_EQ(dolce->GetData().GetStyle(), 0);
  Undo();
  EXPECT_TRUE(ScoreBytes(score) == before);
  EXPECT_EQ(allegro->GetData().GetStyle(), kTempo);
}

// A right click on the syllable being typed: while the dialog runs the
// editor is parked (set aside, drawn without caret); afterwards it edits
// on. A lyric's dialog keeps its style list locked, so the lyric keeps its
// style while the style itself may change. (A free text's right click, with
// the list open, is tested on the editing controller.)
TEST_F(TextStylesCommand, ARightClickOnTheTypedSyllableOpensTheLockedStyles) {
  thePal.UncheckAll(true);
  thePal.UpdateCommandsState(16530);  // the lyric tool, as while the user types
  CMeasureChunk* first = grid->GetStaffRef(0)->GetMeasure(0)->GetFirstChunk(CVerticalEventChunk::kType);
  CStaffRect* rect = RectOf(first);
  ASSERT_NE(rect, nullptr);
  ctx->StartLyricEditing(rect, CScoreContext::kLyricLine0);
  for (char ch : std::string("Ah")) view->SendMessage(0x0102, UINT(ch), 0);
  CTextEditor* editor = ctx->GetTextEditor();
  ASSERT_NE(editor, nullptr);
  const int steps = Steps();
  bool parked = false, listEnabled = true;
  int shown = -1;
  plat::HeadlessColorChooser::QueueAnswer(plat::RGB16{0, 0x8000, 0});
  Ticker user({[&] {
    auto* dialog = RunningDialog<CTextStylesDlg>();
    if (dialog == nullptr) return false;
    parked = ctx->GetParkedTextEditor() == editor && ctx->GetTextEditor() == nullptr;
    listEnabled = dialog->m_list.PlatformView()->isEnabled();
    shown = dialog->m_nCurrent;
    dialog->OnModifyStyleSelectColor();
    dialog->SendMessage(kWmCommand, IDOK, 0);
    return true;
  }});
  // The click in the middle of the editor, in the window's coordinates.
  const CRect r = editor->GetRect();
  const CPoint scroll = view->GetScrollPosition();
  const plat::Point at{double(r.CenterPoint().x - scroll.x + COrkenna4View::kRulerStrip),
                       double(r.CenterPoint().y - scroll.y + COrkenna4View::kRulerStrip)};
  ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kPress, at, 2, 0));
  ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kRelease, at, 2, 0));
  ASSERT_TRUE(pumpUntil([&] { return user.Done(); })) << "the dialog opened";
  ASSERT_TRUE(pumpUntil([&] { return ctx->GetTextEditor() == editor; }));
  EXPECT_TRUE(parked) << "the editor was set aside while the dialog ran";
  EXPECT_EQ(ctx->GetParkedTextEditor(), nullptr);
  EXPECT_FALSE(listEnabled) << "a lyric's style list is locked";
  EXPECT_EQ(shown, kLyrics);
  EXPECT_EQ(editor->GetData().GetStyle(), kLyrics);
  EXPECT_EQ(score->GetTextStyles()[kLyrics].crColor, COLORREF(0x008000)) << "the lyrics' style itself changed";
  EXPECT_EQ(Steps(), steps + 1);
  ctx->FinishTextEditing(true);
  EXPECT_NE(std::string(static_cast<CVerticalEventChunk*>(first)->GetLyric(0).GetText().GetString()).find("Ah"),
            std::string::npos)
      << "what was typed before the dialog is kept";
}
